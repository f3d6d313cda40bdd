using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// Label meshes changed during a frame wait here and are committed together: late in the frame
/// (LateUpdate), before every kit camera draws (SkOrthoCamera.PrepareForDraw), or when a caller
/// flushes. A label is queued once however often it changed. The queue lives on a hidden object
/// that survives level loads, made on first use.
public class SkLabelCommitQueue : MonoBehaviour
{
    /// The name of the hidden object that holds the queue.
    public const string ObjectName = "Sprite kit label commits";

    static SkLabelCommitQueue instance;

    [System.NonSerialized] readonly List<SkLabelMesh> pending = new List<SkLabelMesh>(64);

    /// The number of labels waiting for their commit.
    public int PendingCount
    {
        get { return pending.Count; }
    }

    /// The queue, found in the scene or made on first use on a hidden object that survives level loads.
    public static SkLabelCommitQueue GetInstance()
    {
        // The queue clears the reference when it is destroyed, so a set one is alive.
        if (!ReferenceEquals(instance, null))
            return instance;
        if (instance == null)
        {
            instance = null;
            Object found = Object.FindObjectOfType(typeof(SkLabelCommitQueue));
            if (found != null && found.GetType() == typeof(SkLabelCommitQueue))
                instance = (SkLabelCommitQueue)found;
        }
        if (instance == null)
        {
            GameObject owner = new GameObject(ObjectName);
            owner.hideFlags = (HideFlags)3;
            instance = owner.AddComponent<SkLabelCommitQueue>();
            Object.DontDestroyOnLoad(owner);
        }
        return instance;
    }

    /// The queue when one exists, else null (a flush with no queue has nothing to do).
    public static SkLabelCommitQueue ExistingInstance
    {
        get { return instance; }
    }

    /// Adds a label to the queue, making the queue when there is none; a label's MarkDirty calls it only when
    /// the label had no marks, so a label waits once.
    public static void Enqueue(SkLabelMesh label)
    {
        GetInstance().pending.Add(label);
    }

    /// Flushes the queue when one exists; does nothing otherwise.
    public static void FlushAll()
    {
        SkLabelCommitQueue queue = ExistingInstance;
        if (queue != null)
            queue.Flush();
    }

    /// Commits the labels queued before the flush began, in order, skipping destroyed ones. A label
    /// that could not commit (it has no font yet) keeps its place, so that it is committed once it
    /// has one; labels queued by the commits themselves wait for the next flush.
    public void Flush()
    {
        int n = pending.Count;
        int kept = 0;
        for (int i = 0; i < n; i++)
        {
            SkLabelMesh label = pending[i];
            if (label == null)
                continue;
            label.ApplyPending();
            if (label.UpdateFlags != 0)
                pending[kept++] = label;
        }
        pending.RemoveRange(kept, n - kept);
    }

    void OnEnable()
    {
        StartFlushRoutine();
    }

    void LateUpdate()
    {
        FlushNow();
    }

    /// Starts FlushRoutine on the queue's object, which flushes at once; the queue does it when it is enabled.
    public void StartFlushRoutine()
    {
        StartCoroutine(FlushRoutine());
    }

    /// Flushes the queue now, as its LateUpdate does every frame.
    public void FlushNow()
    {
        Flush();
    }

    /// A coroutine whose first and only step flushes the queue.
    public IEnumerator FlushRoutine()
    {
        Flush();
        yield break;
    }

    void OnDestroy()
    {
        if (ReferenceEquals(instance, this))
            instance = null;
    }
}
