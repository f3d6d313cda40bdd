using QuarnEngine;

/// A handler of a button's change of highlight (pressed or hovered), given the button.
public delegate void SkUIHighlightChanged(SkUIUpDownHoverButton button);

/// Up, down and hover objects for one item. The highlight state is "pressed or hovered": the item's
/// events raise `OnHighlightChanged` only when that state as a whole changes, and send no message;
/// a change made through `IsHighlighted` also sends `highlightChangedMessage`.
public class SkUIUpDownHoverButton : SkUIControl
{
    /// The object shown while the item is neither pressed nor hovered; may be null.
    public GameObject upStateObject;
    /// The object shown while the item is pressed; may be null.
    public GameObject downStateObject;
    /// The object shown while the pointer is over the item; may be null.
    public GameObject hoverStateObject;
    /// The method called on the message target, with the button, when IsHighlighted is changed by a script;
    /// empty for none.
    public string highlightChangedMessage = "";
    /// Raised when the highlight state (pressed or hovered) as a whole changes.
    public event SkUIHighlightChanged OnHighlightChanged;
    /// Whether the press lasts until the touch lifts, wherever it is, in place of ending at the item's press
    /// end.
    public bool useTouchLift;
    /// Whether the item is pressed, as last reported.
    public bool pressed;
    /// Whether the pointer is over the item, as last reported.
    public bool hovered;

    /// Whether the press lasts until the touch lifts (useTouchLift); a change takes effect at the next enable.
    public bool UseTouchLift
    {
        get { return useTouchLift; }
        set { useTouchLift = value; }
    }

    /// Whether the item is pressed or hovered; writing true shows the hover state (not the press), writing false
    /// clears both, and a change raises OnHighlightChanged and sends highlightChangedMessage.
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

    /// Activates the state objects to match: the up object when neither pressed nor hovered, else the down or
    /// hover object; a down object shared with the hover object (or both missing) shows for either state.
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
