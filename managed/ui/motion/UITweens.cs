using QuarnEngine;

// The tween components: one property each, driven by the eased value of UITweener. Targets are
// looked up once and cached, so a running tween does no component search per frame.

public class UIColorTween : UITweener
{
    UIWidget widget;
    Material material;
    Light cachedLight;
    public Color startValue = Color.white;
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

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Color.Lerp(startValue, endValue, v);
    }

    public static UIColorTween StartOn(GameObject target, float durationSeconds, Color colour)
    {
        UIColorTween tween = StartOn<UIColorTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = colour;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

public class UIAlphaTween : UITweener
{
    UIWidget widget;
    UIDrawPanel panel;
    public float startValue = 1f;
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

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Mathf.Lerp(startValue, endValue, v);
    }

    public static UIAlphaTween StartOn(GameObject target, float durationSeconds, float alpha)
    {
        UIAlphaTween tween = StartOn<UIAlphaTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = alpha;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Without a camera on its object the tween reads 0 and writes nothing.
public class UIFieldOfViewTween : UITweener
{
    Camera cachedCamera;
    public float startValue;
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

    public float CurrentValue
    {
        get { Camera c = TargetCamera; return c != null ? c.fieldOfView : 0f; }
        set { Camera c = TargetCamera; if (c != null) c.fieldOfView = value; }
    }

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    public static UIFieldOfViewTween StartOn(GameObject target, float durationSeconds, float degrees)
    {
        UIFieldOfViewTween tween = StartOn<UIFieldOfViewTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = degrees;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

/// Without a camera on its object the tween reads 0 and writes nothing.
public class UIOrthoSizeTween : UITweener
{
    Camera cachedCamera;
    public float startValue;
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

    public float CurrentValue
    {
        get { Camera c = TargetCamera; return c != null ? c.orthographicSize : 0f; }
        set { Camera c = TargetCamera; if (c != null) c.orthographicSize = value; }
    }

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    public static UIOrthoSizeTween StartOn(GameObject target, float durationSeconds, float size)
    {
        UIOrthoSizeTween tween = StartOn<UIOrthoSizeTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = size;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

public class UIPositionTween : UITweener
{
    Transform cachedTransform;
    public Vector3 startValue = Vector3.zero;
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

    public Vector3 CurrentValue
    {
        get { return Target.localPosition; }
        set { Target.localPosition = value; }
    }

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
    }

    public static UIPositionTween StartOn(GameObject target, float durationSeconds, Vector3 position)
    {
        UIPositionTween tween = StartOn<UIPositionTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = position;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

public class UIRotationTween : UITweener
{
    Transform cachedTransform;
    public Vector3 startValue = Vector3.zero;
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

    public Quaternion CurrentValue
    {
        get { return Target.localRotation; }
        set { Target.localRotation = value; }
    }

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = Quaternion.Slerp(Quaternion.FromEulerDegrees(startValue), Quaternion.FromEulerDegrees(endValue), v);
    }

    public static UIRotationTween StartOn(GameObject target, float durationSeconds, Quaternion rotation)
    {
        UIRotationTween tween = StartOn<UIRotationTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue.eulerAngles;
        tween.endValue = rotation.eulerAngles;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

public class UIScaleTween : UITweener
{
    Transform cachedTransform;
    UITableLayout table;
    public Vector3 startValue = Vector3.one;
    public Vector3 endValue = Vector3.one;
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

    public Vector3 CurrentValue
    {
        get { return Target.localScale; }
        set { Target.localScale = value; }
    }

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
    public Transform fromTransform;
    public Transform toTransform;
    Transform cachedTransform;
    public bool reparentOnFinish;
    Vector3 startPosition;
    Quaternion startRotation;
    Vector3 startScale;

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

    public static UITransformTween StartOn(GameObject target, float durationSeconds, Transform to)
    {
        return StartOn(target, durationSeconds, null, to);
    }

    public static UITransformTween StartOn(GameObject target, float durationSeconds, Transform from, Transform to)
    {
        UITransformTween tween = StartOn<UITransformTween>(target, durationSeconds);
        tween.fromTransform = from;
        tween.toTransform = to;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}

public class UIVolumeTween : UITweener
{
    AudioSource source;
    public float startValue;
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

    public float CurrentValue
    {
        get { AudioSource s = Source; return s != null ? s.volume : 0f; }
        set { AudioSource s = Source; if (s != null) s.volume = value; }
    }

    public override void ApplyValue(float v, bool finished)
    {
        CurrentValue = startValue * (1f - v) + endValue * v;
        AudioSource s = source;
        if (s != null)
            s.enabled = s.volume > 0.01f;
    }

    public static UIVolumeTween StartOn(GameObject target, float durationSeconds, float volume)
    {
        UIVolumeTween tween = StartOn<UIVolumeTween>(target, durationSeconds);
        tween.startValue = tween.CurrentValue;
        tween.endValue = volume;
        tween.FinishAtOnceIfInstant();
        return tween;
    }
}
