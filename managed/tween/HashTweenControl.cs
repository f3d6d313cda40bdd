using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

// Stopping, pausing, resuming and counting tweens from outside, on one object (optionally with
// its whole hierarchy) or on every registered tween, filtered by kind text or name.
public partial class HashTween
{
    // A kind text selects every tween whose kind followed by its method starts with it (lower case).
    static bool MatchesKind(string kindText, string methodText, string filter)
    {
        string both = ((kindText ?? "") + (methodText ?? "")).ToLower();
        filter = filter.ToLower();
        return both.Length >= filter.Length && both.Substring(0, filter.Length) == filter;
    }

    static List<GameObject> RegisteredTargets()
    {
        List<GameObject> targets = new List<GameObject>(registry.Count);
        foreach (Hashtable table in registry)
            targets.Add(table[TweenKeys.target] as GameObject);
        return targets;
    }

    delegate void TweenAction(HashTween tween);

    static void ForEachTween(GameObject target, bool includeChildren, string kindFilter, string nameFilter, TweenAction action)
    {
        if (target == null)
            return;
        foreach (HashTween tween in target.GetComponents<HashTween>())
        {
            if (kindFilter != null && !MatchesKind(tween.kind, tween.method, kindFilter))
                continue;
            if (nameFilter != null && tween.tweenName != nameFilter)
                continue;
            action(tween);
        }
        if (!includeChildren)
            return;
        foreach (Transform child in target.transform)
            ForEachTween(child.gameObject, true, kindFilter, nameFilter, action);
    }

    static void StopOne(HashTween tween) { tween.Discard(); }

    // Keeps what is left of a pending delay wait (the first or a loop's restart), stops that wait
    // and disables the component. A paused tween is left as it is: the forms over the registry
    // reach an object once for each of its tweens, and a second pause would cut the delay again.
    // What is left is never below nothing (a pause in the frame the delay runs out leaves 0, and
    // resuming then begins it); a tween that is running has no wait to cut.
    static void PauseOne(HashTween tween)
    {
        if (tween.paused)
            return;
        tween.StopDelayWait();
        tween.paused = true;
        tween.enabled = false;
    }

    static void ResumeOne(HashTween tween) { tween.enabled = true; }

    /// Stops the target's tweens.
    public static void StopTweens(GameObject target) { ForEachTween(target, false, null, null, StopOne); }
    /// Stops the target's tweens, and its descendants' when includeChildren.
    public static void StopTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, StopOne); }
    /// Stops the target's tweens whose kind and method begin with the text.
    public static void StopTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, StopOne); }
    /// Stops the target's tweens whose kind and method begin with the text, and its descendants' when includeChildren.
    public static void StopTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, StopOne); }

    /// Stops every tween whose kind and method begin with the text.
    public static void StopTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweens(target, kindText);
    }

    /// Stops every tween.
    public static void StopTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweens(target);
        registry.Clear();
    }

    /// Stops the target's tweens of that name.
    public static void StopTweensNamed(GameObject target, string name) { ForEachTween(target, false, null, name, StopOne); }
    /// Stops the target's tweens of that name, and its descendants' when includeChildren.
    public static void StopTweensNamed(GameObject target, string name, bool includeChildren) { ForEachTween(target, includeChildren, null, name, StopOne); }

    /// Stops every tween of that name.
    public static void StopTweensNamed(string name)
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweensNamed(target, name);
    }

    /// Pauses the target's tweens.
    public static void PauseTweens(GameObject target) { ForEachTween(target, false, null, null, PauseOne); }
    /// Pauses the target's tweens, and its descendants' when includeChildren.
    public static void PauseTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, PauseOne); }
    /// Pauses the target's tweens whose kind and method begin with the text.
    public static void PauseTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, PauseOne); }
    /// Pauses the target's tweens whose kind and method begin with the text, and its descendants' when includeChildren.
    public static void PauseTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, PauseOne); }

    /// Pauses every tween whose kind and method begin with the text.
    public static void PauseTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            PauseTweens(target, kindText);
    }

    /// Pauses every tween.
    public static void PauseTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            PauseTweens(target);
    }

    /// Resumes the target's tweens.
    public static void ResumeTweens(GameObject target) { ForEachTween(target, false, null, null, ResumeOne); }
    /// Resumes the target's tweens, and its descendants' when includeChildren.
    public static void ResumeTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, ResumeOne); }
    /// Resumes the target's tweens whose kind and method begin with the text.
    public static void ResumeTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, ResumeOne); }
    /// Resumes the target's tweens whose kind and method begin with the text, and its descendants' when includeChildren.
    public static void ResumeTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, ResumeOne); }

    /// Resumes every tween whose kind and method begin with the text.
    public static void ResumeTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            ResumeTweens(target, kindText);
    }

    /// Resumes every tween.
    public static void ResumeTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            ResumeTweens(target);
    }

    /// The number of registered tweens.
    public static int CountTweens() { return registry.Count; }

    /// The number of tweens whose kind and method begin with the text.
    public static int CountTweens(string kindText)
    {
        int count = 0;
        foreach (Hashtable table in registry)
            if (MatchesKind(table[TweenKeys.kind] as string, table[TweenKeys.method] as string, kindText))
                count++;
        return count;
    }

    /// The number of the target's tweens.
    public static int CountTweens(GameObject target)
    {
        return target.GetComponents<HashTween>().Length;
    }

    /// The number of the target's tweens whose kind and method begin with the text.
    public static int CountTweens(GameObject target, string kindText)
    {
        int count = 0;
        foreach (HashTween tween in target.GetComponents<HashTween>())
            if (MatchesKind(tween.kind, tween.method, kindText))
                count++;
        return count;
    }
}
