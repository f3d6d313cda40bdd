using QuarnEngine;

/// A handler of a scrollbar's notifying value change, given the scrollbar.
public delegate void SkUIScrollbarChanged(SkUIScrollbar scrollbar);

/// A one-axis scrollbar of UI items: a track that jumps the thumb to a pressed point, a thumb
/// that follows the finger, step buttons that step once on press and repeat while held (first
/// after 0.55 s, then every 0.45 s, in real time) and wheel steps while the pointer hovers over
/// the track. Its value (0..1) is published through `ValueChanged` and a message, and shown by
/// moving `thumbVisual`: towards +x or -y as the value grows.
public class SkUIScrollbar : MonoBehaviour
{
    /// The axis a scrollbar lies along.
    public enum ScrollbarAxis
    {
        /// The thumb moves towards +x as the value grows; a forward step lowers the value.
        Horizontal = 0,
        /// The thumb moves towards -y as the value grows; a forward step raises the value.
        Vertical = 1,
    }

    const float FirstRepeatDelay = 0.55f;
    const float RepeatDelay = 0.45f;

    /// The track: a press jumps the value to the pressed point and a hover lets the wheel step; its message
    /// target gets the value message.
    public SkUIItem trackItem;
    /// The item dragged to set the value.
    public SkUIItem thumbItem;
    /// The transform moved to show the value; its parent's local space is the track's frame.
    public Transform thumbVisual;
    /// The step button of direction -1; may be null.
    public SkUIItem backButton;
    /// The hover item on the back button's object, found when the scrollbar wakes; shown hovered while the
    /// thumb is dragged.
    [System.NonSerialized] public SkUIHoverItem backButtonHover;
    /// The step button of direction +1; may be null.
    public SkUIItem forwardButton;
    /// The hover item on the forward button's object, found when the scrollbar wakes; shown hovered while the
    /// thumb is dragged.
    [System.NonSerialized] public SkUIHoverItem forwardButtonHover;
    /// A progress gauge that also shows the value; may be null.
    public SkUIProgressGauge valueProgressBar;
    /// A layout whose reshapes lengthen or shorten the track; may be null.
    public SkUILayoutRect trackLayout;
    /// The method called on the message target, with the scrollbar, at every notifying value change; empty for
    /// none.
    public string valueMessageName = "";
    /// Raised at every notifying value change (SetValue), even when the value stays the same.
    public event SkUIScrollbarChanged ValueChanged;
    /// The track's length along the axis, in the thumb parent's local units.
    public float trackSpan;
    /// The thumb's length along the axis: the thumb travels trackSpan minus thumbSpan.
    public float thumbSpan;
    /// The factor on the step fraction for the buttons and the wheel.
    public float stepScale = 1f;
    /// Whether the mouse wheel steps the value while the pointer hovers over the track.
    public bool wheelScrollEnabled = true;
    /// The axis the scrollbar lies along (vertical unless set).
    public ScrollbarAxis axis = ScrollbarAxis.Vertical;
    [System.NonSerialized] bool isThumbDragged;
    [System.NonSerialized] bool isWheelSubscribed;
    /// The position from 0 to 1.
    public float value;
    [System.NonSerialized] Vector3 thumbGrabOffset;
    [System.NonSerialized] int heldStepDirection;
    [System.NonSerialized] float stepPressTime;
    [System.NonSerialized] float stepRepeatCount;

    /// The part of the range one step moves (before stepScale): 0.1.
    public float StepFraction
    {
        get { return 0.1f; }
    }

    /// The direction of the step button held down (-1 or +1), else 0.
    public int HeldStepDirection
    {
        get { return heldStepDirection; }
    }

    /// The layout whose reshapes change the track's length.
    public SkUILayoutRect GetTrackLayout()
    {
        return trackLayout;
    }

    /// Sets the layout whose reshapes change the track's length, moving the reshape handler to it, enabled or not.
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

    /// The track item's message target, which gets the value message; null without a track item.
    public GameObject GetMessageTarget()
    {
        return trackItem == null ? null : trackItem.messageTarget;
    }

    /// Sets the track item's message target; nothing without a track item.
    public void SetMessageTarget(GameObject target)
    {
        if (trackItem != null && trackItem.messageTarget != target)
            trackItem.messageTarget = target;
    }

    /// The position from 0 to 1.
    public float GetValue()
    {
        return value;
    }

    /// Stores the value clamped to 0..1, raises ValueChanged, moves the thumb and progress gauge and sends the
    /// value message, changed or not.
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

    /// Stores the value clamped to 0..1 and moves the thumb and progress gauge, raising nothing.
    public void SetValueNoNotify(float v)
    {
        value = Mathf.Clamp01(v);
        UpdateVisual();
    }

    /// One step of direction -1: the value rises on a horizontal bar and falls on a vertical one, by
    /// StepFraction times stepScale.
    public void ScrollBackStep()
    {
        Step(-1);
    }

    /// One step of direction +1: the value falls on a horizontal bar and rises on a vertical one, by
    /// StepFraction times stepScale.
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
