using QuarnEngine;

public delegate void SkUIScrollbarChanged(SkUIScrollbar scrollbar);

/// A one-axis scrollbar of UI items: a track that jumps the thumb to a pressed point, a thumb
/// that follows the finger, step buttons that step once on press and repeat while held (first
/// after 0.55 s, then every 0.45 s, in real time) and wheel steps while the pointer hovers over
/// the track. Its value (0..1) is published through `ValueChanged` and a message, and shown by
/// moving `thumbVisual`: towards +x or -y as the value grows.
public class SkUIScrollbar : MonoBehaviour
{
    public enum ScrollbarAxis
    {
        Horizontal = 0,
        Vertical = 1,
    }

    const float FirstRepeatDelay = 0.55f;
    const float RepeatDelay = 0.45f;

    public SkUIItem trackItem;
    public SkUIItem thumbItem;
    public Transform thumbVisual;
    public SkUIItem backButton;
    [System.NonSerialized] public SkUIHoverItem backButtonHover;
    public SkUIItem forwardButton;
    [System.NonSerialized] public SkUIHoverItem forwardButtonHover;
    public SkUIProgressGauge valueProgressBar;
    public SkUILayoutRect trackLayout;
    public string valueMessageName = "";
    public event SkUIScrollbarChanged ValueChanged;
    public float trackSpan;
    public float thumbSpan;
    public float stepScale = 1f;
    public bool wheelScrollEnabled = true;
    public ScrollbarAxis axis = ScrollbarAxis.Vertical;
    [System.NonSerialized] bool isThumbDragged;
    [System.NonSerialized] bool isWheelSubscribed;
    public float value;
    [System.NonSerialized] Vector3 thumbGrabOffset;
    [System.NonSerialized] int heldStepDirection;
    [System.NonSerialized] float stepPressTime;
    [System.NonSerialized] float stepRepeatCount;

    public float StepFraction
    {
        get { return 0.1f; }
    }

    public int HeldStepDirection
    {
        get { return heldStepDirection; }
    }

    public SkUILayoutRect GetTrackLayout()
    {
        return trackLayout;
    }

    /// Moves the reshape handler to the new layout, enabled or not.
    public void SetTrackLayout(SkUILayoutRect layout)
    {
        if (layout == trackLayout)
            return;
        if (trackLayout != null)
            trackLayout.OnReshape -= HandleTrackReshape;
        trackLayout = layout;
        if (trackLayout != null)
            trackLayout.OnReshape += HandleTrackReshape;
    }

    // A longer track; the thumb keeps its place until the next value change.
    void HandleTrackReshape(Vector3 dMin, Vector3 dMax)
    {
        trackSpan += axis == ScrollbarAxis.Horizontal ? dMax.x - dMin.x : dMax.y - dMin.y;
    }

    public GameObject GetMessageTarget()
    {
        return trackItem == null ? null : trackItem.messageTarget;
    }

    public void SetMessageTarget(GameObject target)
    {
        if (trackItem != null && trackItem.messageTarget != target)
            trackItem.messageTarget = target;
    }

    public float GetValue()
    {
        return value;
    }

    public void SetValue(float v)
    {
        value = Mathf.Clamp01(v);
        SkUIScrollbarChanged handlers = ValueChanged;
        if (handlers != null)
            handlers(this);
        UpdateVisual();
        GameObject target = GetMessageTarget();
        if (target != null && !string.IsNullOrEmpty(valueMessageName))
            target.SendMessage(valueMessageName, this, SendMessageOptions.RequireReceiver);
    }

    public void SetValueNoNotify(float v)
    {
        value = Mathf.Clamp01(v);
        UpdateVisual();
    }

    public void ScrollBackStep()
    {
        Step(-1);
    }

    public void ScrollForwardStep()
    {
        Step(1);
    }

    void Step(int direction)
    {
        float change = StepFraction * direction * stepScale;
        SetValue(axis == ScrollbarAxis.Horizontal ? value - change : value + change);
    }

    void UpdateVisual()
    {
        if (valueProgressBar != null)
            valueProgressBar.Level = value;
        if (thumbVisual == null)
            return;
        Vector3 p = thumbVisual.localPosition;
        float travel = (trackSpan - thumbSpan) * value;
        if (axis == ScrollbarAxis.Horizontal)
            p.x = travel;
        else
            p.y = -travel;
        thumbVisual.localPosition = p;
    }

    // A track without travel (thumb as long as the track) stays at the start.
    void ValueFromWorldPoint(Vector3 p)
    {
        if (thumbVisual == null)
            return;
        Vector3 local = thumbVisual.parent != null ? thumbVisual.parent.InverseTransformPoint(p) : p;
        float along = axis == ScrollbarAxis.Horizontal ? local.x : -local.y;
        float travel = trackSpan - thumbSpan;
        SetValue(travel == 0f ? 0f : along / travel);
    }

    void HandleTrackPress()
    {
        Vector3 world;
        if (SkUIInputManager.Instance.PointerWorldPoint(trackItem, out world))
            ValueFromWorldPoint(world);
    }

    void HandleThumbPress()
    {
        Vector3 world;
        if (!SkUIInputManager.Instance.PointerWorldPoint(thumbItem, out world))
            return;
        if (!isThumbDragged)
            SkUIInputManager.Instance.OnInputPassDone += ThumbDragFrame;
        isThumbDragged = true;
        thumbGrabOffset = thumbItem.transform.position - world;
        thumbGrabOffset.z = 0f;
        ShowButtonsHovered(true);
    }

    // While the thumb is dragged both step buttons show their hovered state.
    void ShowButtonsHovered(bool hovered)
    {
        if (backButtonHover != null)
            backButtonHover.PointerOver = hovered;
        if (forwardButtonHover != null)
            forwardButtonHover.PointerOver = hovered;
    }

    void ThumbDragFrame()
    {
        Vector3 world;
        if (SkUIInputManager.Instance.PointerWorldPoint(thumbItem, out world))
            ValueFromWorldPoint(world + thumbGrabOffset);
    }

    void HandleThumbLift()
    {
        if (!isThumbDragged)
            return;
        SkUIInputManager.Instance.OnInputPassDone -= ThumbDragFrame;
        isThumbDragged = false;
        ShowButtonsHovered(false);
    }

    void StartStepping(int direction)
    {
        StartSteppingAt(direction, Time.realtimeSinceStartup);
    }

    internal void StartSteppingAt(int direction, float now)
    {
        stepPressTime = now;
        stepRepeatCount = 0f;
        if (heldStepDirection == 0)
            SkUIInputManager.Instance.OnInputPassDone += RepeatFrame;
        heldStepDirection = direction;
        Step(direction);
    }

    internal void StopStepping()
    {
        if (heldStepDirection == 0)
            return;
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (manager != null)
            manager.OnInputPassDone -= RepeatFrame;
        heldStepDirection = 0;
    }

    void HandleBackPress()
    {
        StartStepping(-1);
    }

    void HandleForwardPress()
    {
        StartStepping(1);
    }

    void RepeatFrame()
    {
        RepeatAt(Time.realtimeSinceStartup);
    }

    // At most one repeat per frame, timed from the press in real time.
    internal void RepeatAt(float now)
    {
        if (heldStepDirection == 0)
            return;
        float elapsed = now - stepPressTime;
        float delay = stepRepeatCount == 0f ? FirstRepeatDelay : RepeatDelay;
        if (elapsed > delay)
        {
            stepRepeatCount += 1f;
            stepPressTime += delay;
            Step(heldStepDirection);
        }
    }

    void HandleTrackHoverStart()
    {
        if (!wheelScrollEnabled || isWheelSubscribed)
            return;
        SkUIInputManager.Instance.OnScrollWheel += HandleWheel;
        isWheelSubscribed = true;
    }

    void HandleTrackHoverEnd()
    {
        if (!isWheelSubscribed)
            return;
        SkUIInputManager.Instance.OnScrollWheel -= HandleWheel;
        isWheelSubscribed = false;
    }

    void HandleWheel(float w)
    {
        if (w > 0f)
            ScrollBackStep();
        else if (w < 0f)
            ScrollForwardStep();
    }

    void Awake()
    {
        if (backButton != null)
            backButtonHover = backButton.GetComponent<SkUIHoverItem>();
        if (forwardButton != null)
            forwardButtonHover = forwardButton.GetComponent<SkUIHoverItem>();
    }

    void Start()
    {
        UpdateVisual();
    }

    void OnEnable()
    {
        if (trackItem != null)
        {
            trackItem.OnPressStart += HandleTrackPress;
            trackItem.OnHoverStart += HandleTrackHoverStart;
            trackItem.OnHoverEnd += HandleTrackHoverEnd;
        }
        if (thumbItem != null)
        {
            thumbItem.OnPressStart += HandleThumbPress;
            thumbItem.OnTouchLift += HandleThumbLift;
        }
        if (backButton != null)
        {
            backButton.OnPressStart += HandleBackPress;
            backButton.OnPressEnd += StopStepping;
        }
        if (forwardButton != null)
        {
            forwardButton.OnPressStart += HandleForwardPress;
            forwardButton.OnPressEnd += StopStepping;
        }
        // The setter links the layout whether enabled or not: take such a link out first, so that
        // each change is counted once.
        if (trackLayout != null)
        {
            trackLayout.OnReshape -= HandleTrackReshape;
            trackLayout.OnReshape += HandleTrackReshape;
        }
    }

    void OnDisable()
    {
        if (trackItem != null)
        {
            trackItem.OnPressStart -= HandleTrackPress;
            trackItem.OnHoverStart -= HandleTrackHoverStart;
            trackItem.OnHoverEnd -= HandleTrackHoverEnd;
        }
        if (thumbItem != null)
        {
            thumbItem.OnPressStart -= HandleThumbPress;
            thumbItem.OnTouchLift -= HandleThumbLift;
        }
        if (backButton != null)
        {
            backButton.OnPressStart -= HandleBackPress;
            backButton.OnPressEnd -= StopStepping;
        }
        if (forwardButton != null)
        {
            forwardButton.OnPressStart -= HandleForwardPress;
            forwardButton.OnPressEnd -= StopStepping;
        }
        if (trackLayout != null)
            trackLayout.OnReshape -= HandleTrackReshape;
        SkUIInputManager manager = SkUIInputManager.InstanceIfExists;
        if (isThumbDragged && manager != null)
            manager.OnInputPassDone -= ThumbDragFrame;
        isThumbDragged = false;
        if (isWheelSubscribed && manager != null)
            manager.OnScrollWheel -= HandleWheel;
        isWheelSubscribed = false;
        StopStepping();
    }
}
