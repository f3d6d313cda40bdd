using QuarnEngine;

/// Hover and press feedback: each reaction starts a short tween on its target when the event
/// camera reports the pointer over or pressing the object, and puts the target back at rest when
/// it is disabled mid-tween.
public class UITintReaction : MonoBehaviour
{
    public GameObject reactionTarget;
    public Color hoverValue = new Color(0.6f, 1f, 0.2f, 1f);
    public Color pressedValue = new Color(0.5f, 0.5f, 0.5f, 1f);
    public float reactionSeconds = 0.2f;
    protected Color restValue;
    protected bool isStarted;
    protected bool isHovered;

    public Color RestValue
    {
        get
        {
            if (!isStarted)
                Capture();
            return restValue;
        }
        set { restValue = value; }
    }

    public void Capture()
    {
        if (reactionTarget == null)
            reactionTarget = gameObject;
        UIWidget w = reactionTarget.GetComponent<UIWidget>();
        Renderer r;
        Light l;
        if (w != null)
        {
            restValue = w.Color;
        }
        else if ((r = reactionTarget.GetComponent<Renderer>()) != null)
        {
            restValue = r.material.color;
        }
        else if ((l = reactionTarget.GetComponent<Light>()) != null)
        {
            restValue = l.color;
        }
        else
        {
            Debug.LogWarning(UIKitHelpers.DescribePath(gameObject) + UIKitNames.NothingToTintWarning, this);
            enabled = false;
        }
        OnEnable();
    }

    void Start()
    {
        if (!isStarted)
        {
            Capture();
            isStarted = true;
        }
    }

    protected virtual void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void OnDisable()
    {
        if (!isStarted || reactionTarget == null)
            return;
        UIColorTween tween = reactionTarget.GetComponent<UIColorTween>();
        if (tween != null)
        {
            tween.CurrentValue = restValue;
            tween.enabled = false;
        }
    }

    public virtual void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Color c = pressed ? pressedValue : (UICamera.HasEntryFor(gameObject) ? hoverValue : restValue);
        UIColorTween.StartOn(reactionTarget, reactionSeconds, c);
    }

    public virtual void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        UIColorTween.StartOn(reactionTarget, reactionSeconds, over ? hoverValue : restValue);
        isHovered = over;
    }
}

/// A tint reaction whose enabled state is its object's collider, with a tint of its own while
/// disabled.
public class UITintButton : UITintReaction
{
    public Color disabledValue = new Color(0.5f, 0.5f, 0.5f, 1f);

    public bool IsEnabled
    {
        get
        {
            Collider c = GetComponent<Collider>();
            return c != null && c.enabled;
        }
        set
        {
            Collider c = GetComponent<Collider>();
            if (c == null || c.enabled == value)
                return;
            c.enabled = value;
            ShowEnabled(value, false);
        }
    }

    public void ShowEnabled(bool enabledLook, bool immediate)
    {
        if (reactionTarget == null)
            return;
        if (!isStarted)
        {
            isStarted = true;
            Capture();
        }
        Color c = enabledLook ? RestValue : disabledValue;
        UIColorTween tween = UIColorTween.StartOn(reactionTarget, 0.15f, c);
        if (immediate)
        {
            tween.CurrentValue = c;
            tween.enabled = false;
        }
    }

    protected override void OnEnable()
    {
        if (IsEnabled)
            base.OnEnable();
        else
            ShowEnabled(false, true);
    }

    public override void OnHoverStateChanged(bool over)
    {
        if (IsEnabled)
            base.OnHoverStateChanged(over);
    }

    public override void OnPressStateChanged(bool pressed)
    {
        if (IsEnabled)
            base.OnPressStateChanged(pressed);
    }
}

public class UIOffsetReaction : MonoBehaviour
{
    public Transform reactionTarget;
    public Vector3 hoverValue = Vector3.zero;
    public Vector3 pressedValue = new Vector3(2f, -2f, 0f);
    public float reactionSeconds = 0.2f;
    Vector3 restValue;
    bool isStarted;
    bool isHovered;

    void Start()
    {
        isStarted = true;
        if (reactionTarget == null)
            reactionTarget = transform;
        restValue = reactionTarget.localPosition;
    }

    void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void OnDisable()
    {
        if (!isStarted || reactionTarget == null)
            return;
        UIPositionTween tween = reactionTarget.GetComponent<UIPositionTween>();
        if (tween != null)
        {
            tween.CurrentValue = restValue;
            tween.enabled = false;
        }
    }

    void Move(Vector3 to)
    {
        UIPositionTween.StartOn(reactionTarget.gameObject, reactionSeconds, to).easing = UITweener.EasingMode.AccelerateDecelerate;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Move(pressed ? restValue + pressedValue : (UICamera.HasEntryFor(gameObject) ? restValue + hoverValue : restValue));
    }

    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Move(over ? restValue + hoverValue : restValue);
        isHovered = over;
    }
}

public class UITurnReaction : MonoBehaviour
{
    public Transform reactionTarget;
    public Vector3 hoverValue = Vector3.zero;
    public Vector3 pressedValue = Vector3.zero;
    public float reactionSeconds = 0.2f;
    Quaternion restValue;
    bool isStarted;
    bool isHovered;

    void Start()
    {
        isStarted = true;
        if (reactionTarget == null)
            reactionTarget = transform;
        restValue = reactionTarget.localRotation;
    }

    void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void OnDisable()
    {
        if (!isStarted || reactionTarget == null)
            return;
        UIRotationTween tween = reactionTarget.GetComponent<UIRotationTween>();
        if (tween != null)
        {
            tween.CurrentValue = restValue;
            tween.enabled = false;
        }
    }

    void Turn(Quaternion to)
    {
        UIRotationTween.StartOn(reactionTarget.gameObject, reactionSeconds, to).easing = UITweener.EasingMode.AccelerateDecelerate;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        if (pressed)
            Turn(restValue * Quaternion.FromEulerDegrees(pressedValue));
        else
            Turn(UICamera.HasEntryFor(gameObject) ? restValue * Quaternion.FromEulerDegrees(hoverValue) : restValue);
    }

    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Turn(over ? restValue * Quaternion.FromEulerDegrees(hoverValue) : restValue);
        isHovered = over;
    }
}

public class UIScaleReaction : MonoBehaviour
{
    public Transform reactionTarget;
    public Vector3 hoverValue = new Vector3(1.1f, 1.1f, 1.1f);
    public Vector3 pressedValue = new Vector3(1.05f, 1.05f, 1.05f);
    public float reactionSeconds = 0.2f;
    Vector3 restValue;
    bool isStarted;
    bool isHovered;

    void Start()
    {
        isStarted = true;
        if (reactionTarget == null)
            reactionTarget = transform;
        restValue = reactionTarget.localScale;
    }

    void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    void OnDisable()
    {
        if (!isStarted || reactionTarget == null)
            return;
        UIScaleTween tween = reactionTarget.GetComponent<UIScaleTween>();
        if (tween != null)
        {
            tween.CurrentValue = restValue;
            tween.enabled = false;
        }
    }

    void Resize(Vector3 factor)
    {
        Vector3 to = new Vector3(restValue.x * factor.x, restValue.y * factor.y, restValue.z * factor.z);
        UIScaleTween.StartOn(reactionTarget.gameObject, reactionSeconds, to).easing = UITweener.EasingMode.AccelerateDecelerate;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Resize(pressed ? pressedValue : (UICamera.HasEntryFor(gameObject) ? hoverValue : Vector3.one));
    }

    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Resize(over ? hoverValue : Vector3.one);
        isHovered = over;
    }
}
