using QuarnEngine;

public delegate void SkUIHighlightChanged(SkUIUpDownHoverButton button);

/// Up, down and hover objects for one item. The highlight state is "pressed or hovered": the item's
/// events raise `OnHighlightChanged` only when that state as a whole changes, and send no message;
/// a change made through `IsHighlighted` also sends `highlightChangedMessage`.
public class SkUIUpDownHoverButton : SkUIControl
{
    public GameObject upStateObject;
    public GameObject downStateObject;
    public GameObject hoverStateObject;
    public string highlightChangedMessage = "";
    public event SkUIHighlightChanged OnHighlightChanged;
    public bool useTouchLift;
    public bool pressed;
    public bool hovered;

    public bool UseTouchLift
    {
        get { return useTouchLift; }
        set { useTouchLift = value; }
    }

    /// Writing true shows the hover state (not the press); writing false clears both.
    public bool IsHighlighted
    {
        get { return pressed || hovered; }
        set
        {
            if (value == (pressed || hovered))
                return;
            if (value)
                hovered = true;
            else
                pressed = hovered = false;
            ShowState();
            RaiseHighlightChanged();
            NotifyTarget(highlightChangedMessage, this);
        }
    }

    void Awake()
    {
        ShowState();
    }

    void OnEnable()
    {
        if (sourceItem == null)
            return;
        LinkPress(HandlePressStart, HandleRelease, useTouchLift, true);
        LinkHover(HandleHoverStart, HandleHoverEnd, true);
    }

    void OnDisable()
    {
        if (sourceItem == null)
            return;
        LinkPress(HandlePressStart, HandleRelease, useTouchLift, false);
        LinkHover(HandleHoverStart, HandleHoverEnd, false);
    }

    void RaiseHighlightChanged()
    {
        SkUIHighlightChanged handlers = OnHighlightChanged;
        if (handlers != null)
            handlers(this);
    }

    // One flag of the pair changes; the report follows only when the other one was clear.
    void Switch(ref bool flag, bool value, bool other)
    {
        if (flag == value)
            return;
        flag = value;
        ShowState();
        if (!other)
            RaiseHighlightChanged();
    }

    void HandlePressStart()
    {
        Switch(ref pressed, true, hovered);
    }

    void HandleRelease()
    {
        Switch(ref pressed, false, hovered);
    }

    void HandleHoverStart()
    {
        Switch(ref hovered, true, pressed);
    }

    void HandleHoverEnd()
    {
        Switch(ref hovered, false, pressed);
    }

    /// A down object shared with the hover object (or both missing) shows for either state.
    public void ShowState()
    {
        SetObjectActiveIfPresent(upStateObject, !pressed && !hovered);
        if (downStateObject == hoverStateObject)
            SetObjectActiveIfPresent(downStateObject, pressed || hovered);
        else
        {
            SetObjectActiveIfPresent(downStateObject, pressed);
            SetObjectActiveIfPresent(hoverStateObject, hovered);
        }
    }
}
