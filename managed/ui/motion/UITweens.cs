using QuarnEngine;

// The tween components: one property each, driven by the eased value of UITweener. Targets are
// looked up once and cached, so a running tween does no component search per frame.

/// Tweens a colour: of the widget on the object (or the first under it), of its renderer's material and of its light.
public class UIColorTween : UITweener
{
    UIWidget widget;
    Material material;
    Light cachedLight;
    /// The colour at the start (white by default).
    public Color startValue = Color.white;
    /// The colour at the end (white by default).
    public Color endValue = Color.white;

    void Awake()
    {
        widget = GetComponent<UIWidget>();
        if (widget == null)
            widget = GetComponentInChildren<UIWidget>();
        Renderer r = GetComponent<Renderer>();
        if (r != null)
            material = r.material;
        cachedLight = GetComponent<Light>();
    }

    /// The colour now: the widget's, else the light's, else the material's, else black; setting it writes all three, and a light goes off when nearly black.
    public Color CurrentValue
    {
        get
        {
            if (widget != null)
                return widget.Color;
            if (cachedLight != null)
                return cachedLight.color;
            if (material != null)
                return material.color;
            return Color.black;
        }
        set
        {
            if (widget != null)
                widget.Color = value;
            if (material != null)
                material.color = value;
            if (cachedLight != null)
            {
                cachedLight.color = value;
                cachedLight.enabled = value.r + value.g + value.b > 0.01f;
            }
        }
    }

    /// Sets the colour between startValue and endValue at the eased value.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Color.Lerp(startValue, endValue, v);
    }

    /// Tweens an object's colour from what it is now to a colour over a duration, at once for none.
    public static UIColorTween StartOn(GameObject target, float durationSeconds, Color colour)
    {
        UIColorTween tween = StartOn<UIColorTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = colour;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the alpha of the panel on the object, or else of its widget (or the first widget under it).
public class UIAlphaTween : UITweener
{
    UIWidget widget;
    UIDrawPanel panel;
    /// The alpha at the start (1 by default).
    public float startValue = 1f;
    /// The alpha at the end (1 by default).
    public float endValue = 1f;

    void Awake()
    {
        panel = GetComponent<UIDrawPanel>();
        if (panel == null)
        {
            widget = GetComponent<UIWidget>();
            if (widget == null)
                widget = GetComponentInChildren<UIWidget>();
        }
    }

    /// The alpha now, of the widget or the panel (0 with neither); setting it writes the one found.
    public float CurrentValue
    {
        get
        {
            if (widget != null)
                return widget.Color.a;
            if (panel != null)
                return panel.Alpha;
            return 0f;
        }
        set
        {
            if (widget != null)
                widget.Alpha = value;
            else if (panel != null)
                panel.Alpha = value;
        }
    }

    /// Sets the alpha between startValue and endValue at the eased value.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Mathf.Lerp(startValue, endValue, v);
    }

    /// Tweens an object's alpha from what it is now to a value over a duration, at once for none.
    public static UIAlphaTween StartOn(GameObject target, float durationSeconds, float alpha)
    {
        UIAlphaTween tween = StartOn<UIAlphaTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = alpha;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the field of view of the camera on the object. Without a camera on its object the
/// tween reads 0 and writes nothing.
public class UIFieldOfViewTween : UITweener
{
    Camera cachedCamera;
    /// The field of view at the start, in degrees.
    public float startValue;
    /// The field of view at the end, in degrees.
    public float endValue;

    Camera TargetCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = GetComponent<Camera>();
            return cachedCamera;
        }
    }

    /// The camera's field of view now, in degrees; 0 without a camera.
    public float CurrentValue
    {
        get { Camera c = TargetCamera; return c != null ? c.fieldOfView : 0f; }
        set { Camera c = TargetCamera; if (c != null) c.fieldOfView = value; }
    }

    /// Sets the field of view between startValue and endValue at the eased value.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    /// Tweens a camera's field of view from what it is now to an angle in degrees over a duration, at once for none.
    public static UIFieldOfViewTween StartOn(GameObject target, float durationSeconds, float degrees)
    {
        UIFieldOfViewTween tween = StartOn<UIFieldOfViewTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = degrees;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the orthographic size of the camera on the object. Without a camera on its object the
/// tween reads 0 and writes nothing.
public class UIOrthoSizeTween : UITweener
{
    Camera cachedCamera;
    /// The orthographic size at the start.
    public float startValue;
    /// The orthographic size at the end.
    public float endValue;

    Camera TargetCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = GetComponent<Camera>();
            return cachedCamera;
        }
    }

    /// The camera's orthographic size now; 0 without a camera.
    public float CurrentValue
    {
        get { Camera c = TargetCamera; return c != null ? c.orthographicSize : 0f; }
        set { Camera c = TargetCamera; if (c != null) c.orthographicSize = value; }
    }

    /// Sets the orthographic size between startValue and endValue at the eased value.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    /// Tweens a camera's orthographic size from what it is now to a size over a duration, at once for none.
    public static UIOrthoSizeTween StartOn(GameObject target, float durationSeconds, float size)
    {
        UIOrthoSizeTween tween = StartOn<UIOrthoSizeTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = size;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the object's local position.
public class UIPositionTween : UITweener
{
    Transform cachedTransform;
    /// The local position at the start.
    public Vector3 startValue = Vector3.zero;
    /// The local position at the end.
    public Vector3 endValue = Vector3.zero;

    Transform Target
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    /// The object's local position now.
    public Vector3 CurrentValue
    {
        get { return Target.localPosition; }
        set { Target.localPosition = value; }
    }

    /// Sets the local position between startValue and endValue at the eased value.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    /// Tweens an object's local position from where it is now to a position over a duration, at once for none.
    public static UIPositionTween StartOn(GameObject target, float durationSeconds, Vector3 position)
    {
        UIPositionTween tween = StartOn<UIPositionTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = position;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the object's local rotation between two sets of Euler angles, along the shortest turn.
public class UIRotationTween : UITweener
{
    Transform cachedTransform;
    /// The local rotation at the start, as Euler angles in degrees.
    public Vector3 startValue = Vector3.zero;
    /// The local rotation at the end, as Euler angles in degrees.
    public Vector3 endValue = Vector3.zero;

    Transform Target
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    /// The object's local rotation now.
    public Quaternion CurrentValue
    {
        get { return Target.localRotation; }
        set { Target.localRotation = value; }
    }

    /// Sets the local rotation between startValue and endValue at the eased value, along the shortest turn.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Quaternion.Slerp(Quaternion.FromEulerDegrees(startValue), Quaternion.FromEulerDegrees(endValue), v);
    }

    /// Tweens an object's local rotation from what it is now to a rotation over a duration, at once for none.
    public static UIRotationTween StartOn(GameObject target, float durationSeconds, Quaternion rotation)
    {
        UIRotationTween tween = StartOn<UIRotationTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue.eulerAngles;
        tween.endValue = rotation.eulerAngles;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the object's local scale, and can have the table layout above it arrange again as it changes.
public class UIScaleTween : UITweener
{
    Transform cachedTransform;
    UITableLayout table;
    /// The local scale at the start (1 1 1 by default).
    public Vector3 startValue = Vector3.one;
    /// The local scale at the end (1 1 1 by default).
    public Vector3 endValue = Vector3.one;
    /// Whether every step asks the UITableLayout above the object to arrange again; it goes off when there is none.
    public bool repositionTable;

    Transform Target
    {
        get
        {
            if (cachedTransform == null)
                cachedTransform = transform;
            return cachedTransform;
        }
    }

    /// The object's local scale now.
    public Vector3 CurrentValue
    {
        get { return Target.localScale; }
        set { Target.localScale = value; }
    }

    /// Sets the local scale between startValue and endValue at the eased value, and asks the table above to arrange again when repositionTable is set.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
        if (!repositionTable)
            return;
        if (table == null)
        {
            table = UIKitHelpers.FindInSelfOrAncestors<UITableLayout>(gameObject);
            if (table == null)
            {
                repositionTable = false;
                return;
            }
        }
        table.repositionRequested = true;
    }

    /// Tweens an object's local scale from what it is now to a scale over a duration, at once for none.
    public static UIScaleTween StartOn(GameObject target, float durationSeconds, Vector3 scale)
    {
        UIScaleTween tween = StartOn<UIScaleTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = scale;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Blends the whole pose from a source transform (or the pose recorded at the first apply) to a
/// target transform, and can move the object under the target when done.
public class UITransformTween : UITweener
{
    /// The pose at the start; null starts from the object's own pose as it was at the first step.
    public Transform fromTransform;
    /// The pose at the end; null leaves the object alone.
    public Transform toTransform;
    Transform cachedTransform;
    /// Whether the object goes under toTransform when a one-shot run ends.
    public bool reparentOnFinish;
    Vector3 startPosition;
    Quaternion startRotation;
    Vector3 startScale;

    /// Sets the world position, rotation and local scale between the start pose and toTransform's at the eased value, and on a one-shot run's end moves the object under toTransform when asked.
    public override void ApplyValue(float v, bool finished)
    {
        if (toTransform == null)
            return;
        if (cachedTransform == null)
        {
            cachedTransform = transform;
            startPosition = cachedTransform.position;
            startRotation = cachedTransform.rotation;
            startScale = cachedTransform.localScale;
        }
        if (fromTransform != null)
        {
            cachedTransform.position = fromTransform.position * (1f - v) + toTransform.position * v;
            cachedTransform.localScale = fromTransform.localScale * (1f - v) + toTransform.localScale * v;
            cachedTransform.rotation = Quaternion.Slerp(fromTransform.rotation, toTransform.rotation, v);
        }
        else
        {
            cachedTransform.position = startPosition * (1f - v) + toTransform.position * v;
            cachedTransform.localScale = startScale * (1f - v) + toTransform.localScale * v;
            cachedTransform.rotation = Quaternion.Slerp(startRotation, toTransform.rotation, v);
        }
        if (reparentOnFinish && finished)
            cachedTransform.parent = toTransform;
    }

    /// Tweens an object from its own pose to a transform's over a duration, at once for none.
    public static UITransformTween StartOn(GameObject target, float durationSeconds, Transform to)
    {
        return StartOn(target, durationSeconds, null, to);
    }

    /// Tweens an object from one transform's pose (null: its own) to another's over a duration, at once for none.
    public static UITransformTween StartOn(GameObject target, float durationSeconds, Transform from, Transform to)
    {
        UITransformTween tween = StartOn<UITransformTween>(target, durationSeconds);
        tween.fromTransform = from;
        tween.toTransform = to;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Tweens the volume of the audio source on the object (or the first under it), switching the source off while nearly silent.
public class UIVolumeTween : UITweener
{
    AudioSource source;
    /// The volume at the start (0 by default).
    public float startValue;
    /// The volume at the end (1 by default).
    public float endValue = 1f;

    AudioSource Source
    {
        get
        {
            if (source == null)
            {
                source = GetComponent<AudioSource>();
                if (source == null)
                    source = GetComponentInChildren<AudioSource>();
                if (source == null)
                {
                    Debug.LogError(UIKitNames.MissingAudioSourceError, this);
                    enabled = false;
                }
            }
            return source;
        }
    }

    /// The audio source's volume now; without a source, 0, with an error logged and the tween switched off.
    public float CurrentValue
    {
        get { AudioSource s = Source; return s != null ? s.volume : 0f; }
        set { AudioSource s = Source; if (s != null) s.volume = value; }
    }

    /// Sets the volume between startValue and endValue at the eased value, switching the source off at 0.01 or less.
    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
        AudioSource s = source;
        if (s != null)
            s.enabled = s.volume > 0.01f;
    }

    /// Tweens an object's audio volume from what it is now to a volume over a duration, at once for none.
    public static UIVolumeTween StartOn(GameObject target, float durationSeconds, float volume)
    {
        UIVolumeTween tween = StartOn<UIVolumeTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = volume;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}
