using System.Collections;
using QuarnEngine;

// Entry points of the colour, audio, look, rotate, shake and punch kinds and the from forms.
public partial class HashTween
{
    // Colour tweens run on every child too (unless the include-children key is false); the
    // children's copies are marked and fire no callbacks.
    static void ColorChildren(GameObject target, Hashtable table, System.Action<GameObject, Hashtable> entry)
    {
        if (table.Contains(TweenKeys.includeChildren) && !(bool)table[TweenKeys.includeChildren])
            return;
        foreach (Transform child in target.transform)
        {
            Hashtable copy = (Hashtable)table.Clone();
            copy[TweenKeys.isChild] = true;
            entry(child.gameObject, copy);
        }
    }

    /// Tweens the target's colour to the table's colour.
    public static void TweenColorTo(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        ColorChildren(target, table, TweenColorTo);
        DefaultLinear(table);
        Launch(target, table, TweenKeys.colorKind, TweenKeys.toMethod);
    }

    /// Tweens the target's colour to the colour over time seconds.
    public static void TweenColorTo(GameObject target, Color color, float time)
    {
        TweenColorTo(target, Hash(TweenKeys.color, color, TweenKeys.duration, time));
    }

    /// Sets the target's colour to the table's colour and tweens it back to the one it had.
    public static void TweenColorFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        ColorChildren(target, table, TweenColorFrom);
        DefaultLinear(table);
        GUITexture picture = target.GetComponent<GUITexture>();
        GUIText text = picture ? null : target.GetComponent<GUIText>();
        Renderer drawn = picture || text ? null : target.GetComponent<Renderer>();
        Light lamp = picture || text || drawn ? null : target.GetComponent<Light>();
        Color end = new Color(0f, 0f, 0f, 0f);
        if (picture) end = picture.color;
        else if (text) end = text.material.color;
        else if (drawn) end = drawn.material.color;
        else if (lamp) end = lamp.color;
        Color from = ColorOf(table, end);
        if (table.Contains(TweenKeys.amount))
        {
            from.a = (float)table[TweenKeys.amount];
            table.Remove(TweenKeys.amount);
        }
        else if (table.Contains(TweenKeys.alpha))
        {
            from.a = (float)table[TweenKeys.alpha];
            table.Remove(TweenKeys.alpha);
        }
        if (picture) picture.color = from;
        else if (text) text.material.color = from;
        else if (drawn) drawn.material.color = from;
        else if (lamp) lamp.color = from;
        table[TweenKeys.color] = end;
        Launch(target, table, TweenKeys.colorKind, TweenKeys.toMethod);
    }

    /// Sets the target's colour to the colour and tweens it back over time seconds.
    public static void TweenColorFrom(GameObject target, Color color, float time)
    {
        TweenColorFrom(target, Hash(TweenKeys.color, color, TweenKeys.duration, time));
    }

    /// Tweens the target's alpha to the value over time seconds.
    public static void TweenAlphaTo(GameObject target, float alpha, float time)
    {
        TweenColorTo(target, Hash(TweenKeys.alpha, alpha, TweenKeys.duration, time));
    }

    /// The same as TweenColorTo.
    public static void TweenAlphaTo(GameObject target, Hashtable table) { TweenColorTo(target, table); }

    /// Sets the target's alpha to the value and tweens it back over time seconds.
    public static void TweenAlphaFrom(GameObject target, float alpha, float time)
    {
        TweenColorFrom(target, Hash(TweenKeys.alpha, alpha, TweenKeys.duration, time));
    }

    /// The same as TweenColorFrom.
    public static void TweenAlphaFrom(GameObject target, Hashtable table) { TweenColorFrom(target, table); }

    /// Tweens the volume and pitch of the target's audio source to the table's.
    public static void TweenAudioTo(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        DefaultLinear(table);
        Launch(target, table, TweenKeys.audioKind, TweenKeys.toMethod);
    }

    /// Tweens the volume and pitch of the target's audio source to these over time seconds.
    public static void TweenAudioTo(GameObject target, float volume, float pitch, float time)
    {
        TweenAudioTo(target, Hash(TweenKeys.volume, volume, TweenKeys.pitch, pitch, TweenKeys.duration, time));
    }

    /// Sets the volume and pitch of the target's audio source to the table's and tweens them back.
    public static void TweenAudioFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        AudioSource source = table.Contains(TweenKeys.audioSource) ? (AudioSource)table[TweenKeys.audioSource]
                                                                    : target.GetComponent<AudioSource>();
        if (!source)
        {
            Debug.LogError(AudioSourceError);
            return;
        }
        Vector2 end = new Vector2(source.volume, source.pitch), from = end;
        if (table.Contains(TweenKeys.volume)) from.x = (float)table[TweenKeys.volume];
        if (table.Contains(TweenKeys.pitch)) from.y = (float)table[TweenKeys.pitch];
        source.volume = from.x;
        source.pitch = from.y;
        table[TweenKeys.volume] = end.x;
        table[TweenKeys.pitch] = end.y;
        DefaultLinear(table);
        Launch(target, table, TweenKeys.audioKind, TweenKeys.toMethod);
    }

    /// Sets the volume and pitch of the target's audio source to these and tweens them back over time seconds.
    public static void TweenAudioFrom(GameObject target, float volume, float pitch, float time)
    {
        TweenAudioFrom(target, Hash(TweenKeys.volume, volume, TweenKeys.pitch, pitch, TweenKeys.duration, time));
    }

    /// Plays the table's audio clip once on the target after its delay.
    public static void TweenOneShotSound(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        table[TweenKeys.kind] = TweenKeys.oneShotSoundKind;
        table.Remove(TweenKeys.method);
        Attach(target, table);
    }

    /// Plays the clip once on the target after delay seconds.
    public static void TweenOneShotSound(GameObject target, AudioClip clip, float delay)
    {
        TweenOneShotSound(target, Hash(TweenKeys.audioClip, clip, TweenKeys.delay, delay));
    }

    /// Turns the target to look at the table's point (or transform).
    public static void TweenLookTo(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform other = table[TweenKeys.lookTarget] as Transform;
        if (other != null && table[TweenKeys.lookTarget].GetType() == typeof(Transform))
        {
            table[TweenKeys.position] = other.position;
            table[TweenKeys.rotation] = other.eulerAngles;
        }
        Launch(target, table, TweenKeys.lookKind, TweenKeys.toMethod);
    }

    /// Turns the target to look at the point over time seconds.
    public static void TweenLookTo(GameObject target, Vector3 point, float time)
    {
        TweenLookTo(target, Hash(TweenKeys.lookTarget, point, TweenKeys.duration, time));
    }

    /// Turns the target to look at the table's point and tweens it back to its rotation.
    public static void TweenLookFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform turned = target.transform;
        Vector3 saved = turned.eulerAngles;
        TurnToward(turned, table[TweenKeys.lookTarget], table);
        string axis = table[TweenKeys.axis] as string;
        if (axis != null)
            turned.eulerAngles = KeepOneAxis(axis, saved, turned.eulerAngles);
        table[TweenKeys.rotation] = saved;
        Launch(target, table, TweenKeys.rotateKind, TweenKeys.toMethod);
    }

    /// Turns the target to look at the point and tweens it back over time seconds.
    public static void TweenLookFrom(GameObject target, Vector3 point, float time)
    {
        TweenLookFrom(target, Hash(TweenKeys.lookTarget, point, TweenKeys.duration, time));
    }

    static bool LocalOf(Hashtable table)
    {
        return table.Contains(TweenKeys.local) ? (bool)table[TweenKeys.local] : DefaultValues.defaultLocal;
    }

    /// Puts the target at the table's position and moves it back to where it was.
    public static void TweenMoveFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform moved = target.transform;
        bool local = LocalOf(table);
        Vector3 saved = local ? moved.localPosition : moved.position;
        if (table.Contains(TweenKeys.path))
        {
            // The path runs back to where the object stands: it jumps to the path's first point.
            Vector3[] points = PathPoints(table[TweenKeys.path]);
            if (points[points.Length - 1] != moved.position)
            {
                Vector3[] longer = new Vector3[points.Length + 1];
                System.Array.Copy(points, longer, points.Length);
                longer[points.Length] = saved;
                points = longer;
            }
            if (local) moved.localPosition = points[0];
            else moved.position = points[0];
            table[TweenKeys.path] = points;
        }
        else
        {
            Vector3 from = TargetOf(table, TweenKeys.position, saved, t => t.position, true);
            if (local) moved.localPosition = from;
            else moved.position = from;
            table[TweenKeys.position] = saved;
        }
        Launch(target, table, TweenKeys.moveKind, TweenKeys.toMethod);
    }

    /// Puts the target at the position and moves it back over time seconds.
    public static void TweenMoveFrom(GameObject target, Vector3 position, float time)
    {
        TweenMoveFrom(target, Hash(TweenKeys.position, position, TweenKeys.duration, time));
    }

    /// Gives the target the table's scale and scales it back to its own.
    public static void TweenScaleFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform scaled = target.transform;
        Vector3 saved = scaled.localScale;
        scaled.localScale = TargetOf(table, TweenKeys.scale, saved, t => t.localScale, true);
        table[TweenKeys.scale] = saved;
        Launch(target, table, TweenKeys.scaleKind, TweenKeys.toMethod);
    }

    /// Gives the target the scale and scales it back over time seconds.
    public static void TweenScaleFrom(GameObject target, Vector3 scale, float time)
    {
        TweenScaleFrom(target, Hash(TweenKeys.scale, scale, TweenKeys.duration, time));
    }

    /// Turns the target to the table's rotation (Euler angles in degrees).
    public static void TweenRotateTo(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        SnapshotTransform(table, TweenKeys.rotation);
        Launch(target, table, TweenKeys.rotateKind, TweenKeys.toMethod);
    }

    /// Turns the target to the Euler angles over time seconds.
    public static void TweenRotateTo(GameObject target, Vector3 rotation, float time)
    {
        TweenRotateTo(target, Hash(TweenKeys.rotation, rotation, TweenKeys.duration, time));
    }

    /// Gives the target the table's rotation and turns it back to its own.
    public static void TweenRotateFrom(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform turned = target.transform;
        bool local = LocalOf(table);
        Vector3 saved = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 from = TargetOf(table, TweenKeys.rotation, saved, t => t.eulerAngles, true);
        if (local) turned.localEulerAngles = from;
        else turned.eulerAngles = from;
        table[TweenKeys.rotation] = saved;
        Launch(target, table, TweenKeys.rotateKind, TweenKeys.toMethod);
    }

    /// Gives the target the Euler angles and turns it back over time seconds.
    public static void TweenRotateFrom(GameObject target, Vector3 rotation, float time)
    {
        TweenRotateFrom(target, Hash(TweenKeys.rotation, rotation, TweenKeys.duration, time));
    }

    static void Amounted(GameObject target, Hashtable table, string kindText, string methodText)
    {
        Launch(target, NormalizeArgs(table), kindText, methodText);
    }

    static Hashtable AmountTable(Vector3 amount, float time)
    {
        return Hash(TweenKeys.amount, amount, TweenKeys.duration, time);
    }

    /// Turns the target by the table's amount of degrees.
    public static void TweenRotateAdd(GameObject target, Hashtable table) { Amounted(target, table, TweenKeys.rotateKind, TweenKeys.addMethod); }
    /// Turns the target by the amount of degrees over time seconds.
    public static void TweenRotateAdd(GameObject target, Vector3 amount, float time) { TweenRotateAdd(target, AmountTable(amount, time)); }
    /// Turns the target by the table's amount of whole turns.
    public static void TweenRotateBy(GameObject target, Hashtable table) { Amounted(target, table, TweenKeys.rotateKind, TweenKeys.byMethod); }
    /// Turns the target by the amount of whole turns over time seconds.
    public static void TweenRotateBy(GameObject target, Vector3 amount, float time) { TweenRotateBy(target, AmountTable(amount, time)); }

    /// Shakes the target's position by up to the table's amount.
    public static void TweenShakePosition(GameObject target, Hashtable table) { Amounted(target, table, TweenKeys.shakeKind, TweenKeys.positionMethod); }
    /// Shakes the target's position by up to the amount for time seconds.
    public static void TweenShakePosition(GameObject target, Vector3 amount, float time) { TweenShakePosition(target, AmountTable(amount, time)); }
    /// Shakes the target's scale by up to the table's amount.
    public static void TweenShakeScale(GameObject target, Hashtable table) { Amounted(target, table, TweenKeys.shakeKind, TweenKeys.scaleMethod); }
    /// Shakes the target's scale by up to the amount for time seconds.
    public static void TweenShakeScale(GameObject target, Vector3 amount, float time) { TweenShakeScale(target, AmountTable(amount, time)); }
    /// Shakes the target's rotation by up to the table's amount of degrees.
    public static void TweenShakeRotation(GameObject target, Hashtable table) { Amounted(target, table, TweenKeys.shakeKind, TweenKeys.rotationMethod); }
    /// Shakes the target's rotation by up to the amount of degrees for time seconds.
    public static void TweenShakeRotation(GameObject target, Vector3 amount, float time) { TweenShakeRotation(target, AmountTable(amount, time)); }

    // Punches always ease with the punch curve, whatever easing the table gives.
    static void Punch(GameObject target, Hashtable table, string methodText)
    {
        table = NormalizeArgs(table);
        table[TweenKeys.ease] = EaseType.Punch;
        Launch(target, table, TweenKeys.punchKind, methodText);
    }

    /// Knocks the target's position by the table's amount and lets it spring back.
    public static void TweenPunchPosition(GameObject target, Hashtable table) { Punch(target, table, TweenKeys.positionMethod); }
    /// Knocks the target's position by the amount and lets it spring back over time seconds.
    public static void TweenPunchPosition(GameObject target, Vector3 amount, float time) { TweenPunchPosition(target, AmountTable(amount, time)); }
    /// Knocks the target's rotation by the table's amount and lets it spring back.
    public static void TweenPunchRotation(GameObject target, Hashtable table) { Punch(target, table, TweenKeys.rotationMethod); }
    /// Knocks the target's rotation by the amount and lets it spring back over time seconds.
    public static void TweenPunchRotation(GameObject target, Vector3 amount, float time) { TweenPunchRotation(target, AmountTable(amount, time)); }
    /// Knocks the target's scale by the table's amount and lets it spring back.
    public static void TweenPunchScale(GameObject target, Hashtable table) { Punch(target, table, TweenKeys.scaleMethod); }
    /// Knocks the target's scale by the amount and lets it spring back over time seconds.
    public static void TweenPunchScale(GameObject target, Vector3 amount, float time) { TweenPunchScale(target, AmountTable(amount, time)); }
}
