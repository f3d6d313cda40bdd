using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

// Something whose mesh rebuild waits in the commit queue (the kit's label meshes).
public interface SkQueuedCommit
{
    // False once the object was destroyed: the queue then skips it.
    bool StillExists();
    void Commit();
}

// Label mesh changes of a frame wait here and are committed at once before a kit camera draws
// (SkOrthoCamera.PrepareForDraw), so each change is built once per frame however often it
// happened.
public sealed class SkLabelCommitQueue
{
    static readonly SkLabelCommitQueue shared = new SkLabelCommitQueue();
    readonly List<SkQueuedCommit> pending = new List<SkQueuedCommit>();

    public static SkLabelCommitQueue Shared
    {
        get { return shared; }
    }

    public void Enqueue(SkQueuedCommit item)
    {
        if (!pending.Contains(item))
            pending.Add(item);
    }

    public int PendingCount
    {
        get { return pending.Count; }
    }

    public static void Flush()
    {
        shared.FlushPending();
    }

    public void FlushPending()
    {
        // Commits may queue further work; take the list as it stands first.
        SkQueuedCommit[] items = pending.ToArray();
        pending.Clear();
        foreach (SkQueuedCommit item in items)
            if (item != null && item.StillExists())
                item.Commit();
    }

    // A coroutine that flushes once, in the step in which it is started, and then finishes.
    public IEnumerator FlushRoutine()
    {
        FlushPending();
        yield break;
    }
}
