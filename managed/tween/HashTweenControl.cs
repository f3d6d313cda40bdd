using System.Collections;
using System.Collections.Generic;
using QuarnEngine;

/// Stopping, pausing, resuming and counting tweens from outside, on one object (optionally with
/// its whole hierarchy) or on every registered tween, filtered by kind text or name.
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

    // Keeps what is left of a pending delay, stops the delay wait and disables the component.
    static void PauseOne(HashTween tween)
    {
        if (tween.delaySeconds > 0f)
        {
            tween.delaySeconds -= GameTime() - tween.delayBegan;
            tween.StopCoroutine("WaitThenBegin");
        }
        tween.paused = true;
        tween.enabled = false;
    }

    static void ResumeOne(HashTween tween) { tween.enabled = true; }

    public static void StopTweens(GameObject target) { ForEachTween(target, false, null, null, StopOne); }
    public static void StopTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, StopOne); }
    public static void StopTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, StopOne); }
    public static void StopTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, StopOne); }

    public static void StopTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweens(target, kindText);
    }

    public static void StopTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweens(target);
        registry.Clear();
    }

    public static void StopTweensNamed(GameObject target, string name) { ForEachTween(target, false, null, name, StopOne); }
    public static void StopTweensNamed(GameObject target, string name, bool includeChildren) { ForEachTween(target, includeChildren, null, name, StopOne); }

    public static void StopTweensNamed(string name)
    {
        foreach (GameObject target in RegisteredTargets())
            StopTweensNamed(target, name);
    }

    public static void PauseTweens(GameObject target) { ForEachTween(target, false, null, null, PauseOne); }
    public static void PauseTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, PauseOne); }
    public static void PauseTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, PauseOne); }
    public static void PauseTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, PauseOne); }

    public static void PauseTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            PauseTweens(target, kindText);
    }

    public static void PauseTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            PauseTweens(target);
    }

    public static void ResumeTweens(GameObject target) { ForEachTween(target, false, null, null, ResumeOne); }
    public static void ResumeTweens(GameObject target, bool includeChildren) { ForEachTween(target, includeChildren, null, null, ResumeOne); }
    public static void ResumeTweens(GameObject target, string kindText) { ForEachTween(target, false, kindText, null, ResumeOne); }
    public static void ResumeTweens(GameObject target, string kindText, bool includeChildren) { ForEachTween(target, includeChildren, kindText, null, ResumeOne); }

    public static void ResumeTweens(string kindText)
    {
        foreach (GameObject target in RegisteredTargets())
            ResumeTweens(target, kindText);
    }

    public static void ResumeTweens()
    {
        foreach (GameObject target in RegisteredTargets())
            ResumeTweens(target);
    }

    public static int CountTweens() { return registry.Count; }

    public static int CountTweens(string kindText)
    {
        int count = 0;
        foreach (Hashtable table in registry)
            if (MatchesKind(table[TweenKeys.kind] as string, table[TweenKeys.method] as string, kindText))
                count++;
        return count;
    }

    public static int CountTweens(GameObject target)
    {
        return target.GetComponents<HashTween>().Length;
    }

    public static int CountTweens(GameObject target, string kindText)
    {
        int count = 0;
        foreach (HashTween tween in target.GetComponents<HashTween>())
            if (MatchesKind(tween.kind, tween.method, kindText))
                count++;
        return count;
    }
}
