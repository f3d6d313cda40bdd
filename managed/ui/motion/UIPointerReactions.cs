using QuarnEngine;

/// Tints its target toward a hover or a press colour and back to its own, with a short colour tween.
/// Hover and press feedback: each reaction starts a short tween on its target when the event
/// camera reports the pointer over or pressing the object, and puts the target back at rest when
/// it is disabled mid-tween.
public class UITintReaction : MonoBehaviour
{
    /// The object tinted: its widget, else its renderer's material, else its light; null is the reaction's own object.
    public GameObject reactionTarget;
    /// The colour while the pointer is over the control.
    public Color hoverValue = new Color(0.6f, 1f, 0.2f, 1f);
    /// The colour while the control is pressed.
    public Color pressedValue = new Color(0.5f, 0.5f, 0.5f, 1f);
    /// The length of each colour change, in seconds (0.2 by default).
    public float reactionSeconds = 0.2f;
    /// The target's own colour, taken at start, which it returns to.
    protected Color restValue;
    /// Whether the rest colour has been taken.
    protected bool isStarted;
    /// Whether the pointer was last seen over the control; re-enabling then replays the hover as it now is.
    protected bool isHovered;

    /// The target's own colour, which it returns to (taken on first use); setting it changes the colour returned to.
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

    /// Takes the target's colour now as its rest colour; with nothing to tint it logs a warning and switches the reaction off.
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

    /// Replays the hover as it now is when the reaction comes back on after the pointer was over it.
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

    /// Tints toward the press colour on press, and on release back to the hover colour or the rest colour, while enabled.
    public virtual void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Color c = pressed ? pressedValue : (UICamera.HasEntryFor(gameObject) ? hoverValue : restValue);
        UIColorTween.StartOn(reactionTarget, reactionSeconds, c);
    }

    /// Tints toward the hover colour when the pointer comes over and back to the rest colour when it leaves, while enabled.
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
    /// The colour while the button is disabled.
    public Color disabledValue = new Color(0.5f, 0.5f, 0.5f, 1f);

    /// Whether the button is enabled, that is whether its object's collider is; setting it switches the collider and fades to the matching colour.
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

    /// Fades (or, immediate, sets) the target to the rest colour or the disabled colour.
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

    /// Replays the hover when the button is enabled, or shows the disabled colour at once.
    protected override void OnEnable()
    {
        if (IsEnabled)
            base.OnEnable();
        else
            ShowEnabled(false, true);
    }

    /// Reacts to hover as the tint reaction does, only while the button is enabled.
    public override void OnHoverStateChanged(bool over)
    {
        if (IsEnabled)
            base.OnHoverStateChanged(over);
    }

    /// Reacts to a press as the tint reaction does, only while the button is enabled.
    public override void OnPressStateChanged(bool pressed)
    {
        if (IsEnabled)
            base.OnPressStateChanged(pressed);
    }
}

/// Moves its target by an offset from its own place while the pointer is over or pressing the control, with a short eased position tween.
public class UIOffsetReaction : MonoBehaviour
{
    /// The transform moved; null at start is the reaction's own.
    public Transform reactionTarget;
    /// The offset from the rest position while the pointer is over the control, in the parent's units.
    public Vector3 hoverValue = Vector3.zero;
    /// The offset from the rest position while the control is pressed, in the parent's units (2 right and 2 down by default).
    public Vector3 pressedValue = new Vector3(2f, -2f, 0f);
    /// The length of each move, in seconds (0.2 by default).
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

    /// Moves to the press offset on press, and on release to the hover offset or the rest position, while enabled.
    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Move(pressed ? restValue + pressedValue : (UICamera.HasEntryFor(gameObject) ? restValue + hoverValue : restValue));
    }

    /// Moves to the hover offset when the pointer comes over and back to the rest position when it leaves, while enabled.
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

/// Turns its target from its own rotation while the pointer is over or pressing the control, with a short eased rotation tween.
public class UITurnReaction : MonoBehaviour
{
    /// The transform turned; null at start is the reaction's own.
    public Transform reactionTarget;
    /// The turn from the rest rotation while the pointer is over the control, as Euler angles in degrees.
    public Vector3 hoverValue = Vector3.zero;
    /// The turn from the rest rotation while the control is pressed, as Euler angles in degrees.
    public Vector3 pressedValue = Vector3.zero;
    /// The length of each turn, in seconds (0.2 by default).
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

    /// Turns to the press rotation on press, and on release to the hover rotation or the rest rotation, while enabled.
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

    /// Turns to the hover rotation when the pointer comes over and back to the rest rotation when it leaves, while enabled.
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

/// Scales its target from its own scale while the pointer is over or pressing the control, with a short eased scale tween.
public class UIScaleReaction : MonoBehaviour
{
    /// The transform scaled; null at start is the reaction's own.
    public Transform reactionTarget;
    /// The factors on the rest scale while the pointer is over the control (1.1 by default).
    public Vector3 hoverValue = new Vector3(1.1f, 1.1f, 1.1f);
    /// The factors on the rest scale while the control is pressed (1.05 by default).
    public Vector3 pressedValue = new Vector3(1.05f, 1.05f, 1.05f);
    /// The length of each change, in seconds (0.2 by default).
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

    /// Scales to the press factors on press, and on release to the hover factors or the rest scale, while enabled.
    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if (!isStarted)
            Start();
        Resize(pressed ? pressedValue : (UICamera.HasEntryFor(gameObject) ? hoverValue : Vector3.one));
    }

    /// Scales to the hover factors when the pointer comes over and back to the rest scale when it leaves, while enabled.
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
