using System.Collections;
using QuarnEngine;

// Follow forms: called once per frame by a script, each moves one property a step of critically
// damped smoothing toward a target. No component, no state between calls (the smoothing velocity
// starts at zero every call).
public partial class HashTween
{
    const string AlphaMissingError = "An alpha follow needs an alpha.";

    static float Damp(float current, float target, float smoothTime)
    {
        float velocity = 0f;
        return Mathf.SmoothDamp(current, target, ref velocity, smoothTime, float.PositiveInfinity, FrameTime());
    }

    static float DampAngle(float current, float target, float smoothTime)
    {
        float velocity = 0f;
        return Mathf.SmoothDampAngle(current, target, ref velocity, smoothTime, float.PositiveInfinity, FrameTime());
    }

    static Vector3 Damp(Vector3 current, Vector3 target, float smoothTime)
    {
        return new Vector3(Damp(current.x, target.x, smoothTime), Damp(current.y, target.y, smoothTime), Damp(current.z, target.z, smoothTime));
    }

    static Vector3 DampAngles(Vector3 current, Vector3 target, float smoothTime)
    {
        return new Vector3(DampAngle(current.x, target.x, smoothTime), DampAngle(current.y, target.y, smoothTime),
                           DampAngle(current.z, target.z, smoothTime));
    }

    static float FollowTimeOf(Hashtable table)
    {
        return table.Contains(TweenKeys.duration) ? (float)table[TweenKeys.duration] * DefaultValues.followTimeFraction
                                                  : DefaultValues.followTime;
    }

    // The value named by key (a Transform's value by read, or a Vector3), else, with perAxis, the
    // current value with the x, y and z keys' components.
    static Vector3 TargetOf(Hashtable table, string key, Vector3 current, System.Func<Transform, Vector3> read, bool perAxis)
    {
        if (table.Contains(key))
        {
            object value = table[key];
            if (value != null && value.GetType() == typeof(Transform)) return read((Transform)value);
            if (value is Vector3) return (Vector3)value;
            return current;
        }
        if (!perAxis)
            return current;
        if (table.Contains(TweenKeys.x)) current.x = (float)table[TweenKeys.x];
        if (table.Contains(TweenKeys.y)) current.y = (float)table[TweenKeys.y];
        if (table.Contains(TweenKeys.z)) current.z = (float)table[TweenKeys.z];
        return current;
    }

    /// Moves the target one smoothing step toward the table's position (a Vector3 or a Transform's position, else its x, y and z keys); call it every frame, and a target with a rigid body moves by the body.
    public static void FollowPosition(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform moved = target.transform;
        Vector3 before = moved.position;
        float time = FollowTimeOf(table);
        bool local = LocalOf(table);
        Vector3 current = local ? moved.localPosition : moved.position;
        Vector3 next = Damp(current, TargetOf(table, TweenKeys.position, current, t => t.position, true), time);
        if (table.Contains(TweenKeys.orientToPath) && (bool)table[TweenKeys.orientToPath])
            table[TweenKeys.lookTarget] = next;
        if (table.Contains(TweenKeys.lookTarget))
            FollowLook(target, table);
        if (local) moved.localPosition = next;
        else moved.position = next;
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = moved.position;
            moved.position = before;
            body.MovePosition(after);
        }
    }

    /// Moves the target one smoothing step toward the position, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowPosition(GameObject target, Vector3 position, float time)
    {
        FollowPosition(target, Hash(TweenKeys.position, position, TweenKeys.duration, time));
    }

    /// Moves the target's local scale one smoothing step toward the table's scale (a Vector3 or a Transform's local scale, else its x, y and z keys); call it every frame.
    public static void FollowScale(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform scaled = target.transform;
        Vector3 current = scaled.localScale;
        scaled.localScale = Damp(current, TargetOf(table, TweenKeys.scale, current, t => t.localScale, true), FollowTimeOf(table));
    }

    /// Moves the target's local scale one smoothing step toward the scale, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowScale(GameObject target, Vector3 scale, float time)
    {
        FollowScale(target, Hash(TweenKeys.scale, scale, TweenKeys.duration, time));
    }

    /// Turns the target one smoothing step toward the table's rotation (Euler angles in degrees, or a Transform's), the short way round each axis; call it every frame, and a table without a rotation turns it toward zero angles.
    public static void FollowRotation(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        bool local = LocalOf(table);
        Vector3 current = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 next = DampAngles(current, TargetOf(table, TweenKeys.rotation, Vector3.zero, t => t.eulerAngles, false), FollowTimeOf(table));
        if (local) turned.localEulerAngles = next;
        else turned.eulerAngles = next;
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = turned.eulerAngles;
            turned.eulerAngles = before;
            body.MoveRotation(Quaternion.FromEulerDegrees(after));
        }
    }

    /// Turns the target one smoothing step toward the Euler angles, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowRotation(GameObject target, Vector3 rotation, float time)
    {
        FollowRotation(target, Hash(TweenKeys.rotation, rotation, TweenKeys.duration, time));
    }

    /// Moves the volume and pitch of the target's audio source (or the table's "audiosource") one smoothing step toward the table's; call it every frame, and without a source it logs an error.
    public static void FollowAudio(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        AudioSource source = table.Contains(TweenKeys.audioSource) ? (AudioSource)table[TweenKeys.audioSource]
                                                                    : target.GetComponent<AudioSource>();
        if (!source)
        {
            Debug.LogError(AudioSourceError);
            return;
        }
        float time = FollowTimeOf(table);
        float volume = table.Contains(TweenKeys.volume) ? (float)table[TweenKeys.volume] : source.volume;
        float pitch = table.Contains(TweenKeys.pitch) ? (float)table[TweenKeys.pitch] : source.pitch;
        float nextVolume = DampAngle(source.volume, volume, time), nextPitch = DampAngle(source.pitch, pitch, time);
        source.volume = nextVolume;
        source.pitch = nextPitch;
    }

    /// Moves the volume and pitch of the target's audio source one smoothing step toward these, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowAudio(GameObject target, float volume, float pitch, float time)
    {
        FollowAudio(target, Hash(TweenKeys.volume, volume, TweenKeys.pitch, pitch, TweenKeys.duration, time));
    }

    /// Moves the colour of the target's renderer material (else its light) one smoothing step toward the table's colour (its "color", else its r, g, b and a keys), and its children's too unless "includechildren" is false; call it every frame.
    public static void FollowColor(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        if (!table.Contains(TweenKeys.includeChildren) || (bool)table[TweenKeys.includeChildren])
            foreach (Transform child in target.transform)
                FollowColor(child.gameObject, table);
        Renderer drawn = target.GetComponent<Renderer>();
        Light lamp = target.GetComponent<Light>();
        Color current = new Color(0f, 0f, 0f, 0f);
        if (drawn) current = drawn.material.color;
        else if (lamp) current = lamp.color;
        Color goal = ColorOf(table, current);
        float time = FollowTimeOf(table);
        Color next = new Color(Damp(current.r, goal.r, time), Damp(current.g, goal.g, time), Damp(current.b, goal.b, time),
                               Damp(current.a, goal.a, time));
        if (drawn) drawn.material.color = next;
        else if (lamp) lamp.color = next;
    }

    /// Moves the colour of the target and its children one smoothing step toward the colour, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowColor(GameObject target, Color color, float time)
    {
        FollowColor(target, Hash(TweenKeys.color, color, TweenKeys.duration, time));
    }

    /// Moves the alpha of the target and its children one smoothing step toward the table's "alpha" (in any case), as FollowColor does; without it, it logs an error. The caller's table is not written to.
    public static void FollowAlpha(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        if (!table.Contains(TweenKeys.alpha))
        {
            Debug.LogError(AlphaMissingError);
            return;
        }
        table[TweenKeys.a] = table[TweenKeys.alpha];
        FollowColor(target, table);
    }

    /// Moves the alpha of the target and its children one smoothing step toward the value, with a smoothing time of followTimeFraction of time seconds; call it every frame.
    public static void FollowAlpha(GameObject target, float alpha, float time)
    {
        FollowAlpha(target, Hash(TweenKeys.alpha, alpha, TweenKeys.duration, time));
    }

    /// Turns the target one smoothing step toward facing the table's "looktarget" (a point or a Transform), only about the "axis" when one is named; call it every frame, and without a look target it logs an error.
    public static void FollowLook(GameObject target, Hashtable table)
    {
        table = NormalizeArgs(table);
        float time;
        if (table.Contains(TweenKeys.lookTime))
            time = (float)table[TweenKeys.lookTime] * DefaultValues.followTimeFraction;
        else if (table.Contains(TweenKeys.duration))
            time = (float)table[TweenKeys.duration] * 0.15f * DefaultValues.followTimeFraction;
        else
            time = DefaultValues.followTime;
        Transform turned = target.transform;
        Vector3 start = turned.eulerAngles;
        if (!table.Contains(TweenKeys.lookTarget))
        {
            Debug.LogError(LookTargetError);
            return;
        }
        TurnToward(turned, table[TweenKeys.lookTarget], table);
        Vector3 facing = turned.eulerAngles;
        turned.eulerAngles = start;
        turned.eulerAngles = DampAngles(start, facing, time);
        if (table.Contains(TweenKeys.axis))
            turned.eulerAngles = KeepOneAxis(table[TweenKeys.axis] as string, start, turned.eulerAngles);
    }

    /// Turns the target one smoothing step toward facing the point, with a smoothing time of 0.15 x followTimeFraction of time seconds; call it every frame.
    public static void FollowLook(GameObject target, Vector3 point, float time)
    {
        FollowLook(target, Hash(TweenKeys.lookTarget, point, TweenKeys.duration, time));
    }

    // A move, shake or punch with a look target keeps turning toward it after its applier moved it.
    internal void LateUpdate()
    {
        if (args.Contains(TweenKeys.lookTarget) && running &&
            (kind == TweenKeys.moveKind || kind == TweenKeys.shakeKind || kind == TweenKeys.punchKind))
            FollowLook(gameObject, args);
    }
}
