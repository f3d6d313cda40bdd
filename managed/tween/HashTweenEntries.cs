using System.Collections;
using QuarnEngine;

// The static entry points: each requests one tween of one kind and method on a game object, as a
// table form and a positional form that builds the table.
public partial class HashTween
{
    const string ValueArgumentsError = "A value tween needs its from, to and on-update arguments.";
    const string ValueTypeError = "A value tween's from argument must be a float, Vector2, Vector3, Color or Rect.";
    const string ScreenFadeError = "There is no screen fade to tween.";

    /// The screen-fade overlay; until one exists the screen-fade entries log their error.
    public static GameObject screenFadeObject;

    static void Launch(GameObject target, Hashtable table, string kindText, string methodText)
    {
        table[TweenKeys.kind] = kindText;
        table[TweenKeys.method] = methodText;
        Attach(target, table);
    }

    static void DefaultLinear(Hashtable table)
    {
        if (!table.Contains(TweenKeys.ease))
            table[TweenKeys.ease] = EaseType.Linear;
    }

    // A Transform under the entry's own key stands for where that transform is now.
    static void SnapshotTransform(Hashtable table, string key)
    {
        Transform other = table[key] as Transform;
        if (other == null || table[key].GetType() != typeof(Transform))
            return;
        table[TweenKeys.position] = other.position;
        table[TweenKeys.rotation] = other.eulerAngles;
        table[TweenKeys.scale] = other.localScale;
    }

    /// Runs a move of nothing in no time on the target, so the first real tween starts without delay.
    public static void WarmUp(GameObject target)
    {
        TweenMoveBy(target, Vector3.zero, 0f);
    }

    /// Tweens a value (float, Vector2, Vector3, Rect or Color) from the table's "from" to its "to", calling its "onupdate" method with each step; a table without them logs an error.
    public static void TweenValue(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        if (!table.Contains(TweenKeys.onUpdate) || !table.Contains(TweenKeys.from) || !table.Contains(TweenKeys.to))
        {
            Debug.LogError(ValueArgumentsError);
            return;
        }
        object from = table[TweenKeys.from];
        System.Type type = from == null ? null : from.GetType();
        string methodText;
        if (type == typeof(Vector2)) methodText = TweenKeys.vector2Method;
        else if (type == typeof(Vector3)) methodText = TweenKeys.vector3Method;
        else if (type == typeof(Rect)) methodText = TweenKeys.rectMethod;
        else if (type == typeof(float)) methodText = TweenKeys.floatMethod;
        else if (type == typeof(Color)) methodText = TweenKeys.colorMethod;
        else
        {
            Debug.LogError(ValueTypeError);
            return;
        }
        DefaultLinear(table);
        Launch(target, table, TweenKeys.valueKind, methodText);
    }

    /// Moves the target to the table's position (or to a transform's position at launch time, or to its x, y and z keys), or along the table's "path".
    public static void SnapshotTweenA(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        SnapshotTransform(table, TweenKeys.position);
        Launch(target, table, TweenKeys.moveKind, TweenKeys.toMethod);
    }

    /// Moves the target to the position over time seconds.
    public static void SnapshotTweenA(GameObject target, Vector3 position, float time)
    {
        SnapshotTweenA(target, Hash(TweenKeys.position, position, TweenKeys.duration, time));
    }

    /// Moves the target by the table's amount along its own axes (or the world's, by the space key).
    public static void TweenMoveBy(GameObject target, Hashtable table)
    {
        Launch(target, NormalizeArgs(table), TweenKeys.moveKind, TweenKeys.byMethod);
    }

    /// Moves the target by the amount along its own axes over time seconds.
    public static void TweenMoveBy(GameObject target, Vector3 amount, float time)
    {
        TweenMoveBy(target, Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }

    /// Moves the target by the table's amount, as TweenMoveBy does.
    public static void TweenMoveAdd(GameObject target, Hashtable table)
    {
        Launch(target, NormalizeArgs(table), TweenKeys.moveKind, TweenKeys.addMethod);
    }

    /// Moves the target by the amount over time seconds, as TweenMoveBy does.
    public static void TweenMoveAdd(GameObject target, Vector3 amount, float time)
    {
        TweenMoveAdd(target, Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }

    /// Scales the target to the table's scale (or to a transform's local scale at launch time, or to its x, y and z keys).
    public static void SnapshotTweenB(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        SnapshotTransform(table, TweenKeys.scale);
        Launch(target, table, TweenKeys.scaleKind, TweenKeys.toMethod);
    }

    /// Scales the target to the scale over time seconds.
    public static void SnapshotTweenB(GameObject target, Vector3 scale, float time)
    {
        SnapshotTweenB(target, Hash(TweenKeys.scale, scale, TweenKeys.duration, time));
    }

    /// Scales the target by adding the table's amount to its scale.
    public static void TweenScaleAdd(GameObject target, Hashtable table)
    {
        Launch(target, NormalizeArgs(table), TweenKeys.scaleKind, TweenKeys.addMethod);
    }

    /// Adds the amount to the target's scale over time seconds.
    public static void TweenScaleAdd(GameObject target, Vector3 amount, float time)
    {
        TweenScaleAdd(target, Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }

    /// Scales the target by multiplying its scale by the table's amount.
    public static void TweenScaleBy(GameObject target, Hashtable table)
    {
        Launch(target, NormalizeArgs(table), TweenKeys.scaleKind, TweenKeys.byMethod);
    }

    /// Multiplies the target's scale by the amount over time seconds.
    public static void TweenScaleBy(GameObject target, Vector3 amount, float time)
    {
        TweenScaleBy(target, Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }

    /// Fades the screen-fade overlay from the table's amount of opacity; an error is logged while there is no overlay.
    public static void TweenScreenFadeFrom(Hashtable table)
    {
        if (screenFadeObject == null) { Debug.LogError(ScreenFadeError); return; }
        TweenColorFrom(screenFadeObject, table);
    }

    /// Fades the screen-fade overlay from that opacity over time seconds.
    public static void TweenScreenFadeFrom(float amount, float time)
    {
        if (screenFadeObject == null) { Debug.LogError(ScreenFadeError); return; }
        TweenScreenFadeFrom(Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }

    /// Fades the screen-fade overlay to the table's amount of opacity; an error is logged while there is no overlay.
    public static void TweenScreenFadeTo(Hashtable table)
    {
        if (screenFadeObject == null) { Debug.LogError(ScreenFadeError); return; }
        TweenColorTo(screenFadeObject, table);
    }

    /// Fades the screen-fade overlay to that opacity over time seconds.
    public static void TweenScreenFadeTo(float amount, float time)
    {
        if (screenFadeObject == null) { Debug.LogError(ScreenFadeError); return; }
        TweenScreenFadeTo(Hash(TweenKeys.amount, amount, TweenKeys.duration, time));
    }
}
