using QuarnEngine;

/// Shows the up object while its item is not pressed and the down object while it is. The press
/// ends at the item's press end, or, with `useTouchLift`, only when the touch is lifted (dragging
/// off the item then keeps it down).
public class SkUIPressStateButton : SkUIControl
{
    /// The object shown while the item is not pressed; may be null.
    public GameObject upStateObject;
    /// The object shown while the item is pressed; may be null.
    public GameObject downStateObject;
    /// Whether the press lasts until the touch lifts, wherever it is, in place of ending at the item's press
    /// end.
    public bool useTouchLift;
    /// Whether the button shows as pressed.
    public bool pressed;

    /// Whether the press lasts until the touch lifts (useTouchLift); a change takes effect at the next enable.
    public bool UseTouchLift
    {
        get { return useTouchLift; }
        set { useTouchLift = value; }
    }

    void Awake()
    {
        ShowState();
    }

    void OnEnable()
    {
        if (sourceItem != null)
            LinkPress(HandlePressStart, HandleRelease, useTouchLift, true);
    }

    void OnDisable()
    {
        if (sourceItem != null)
            LinkPress(HandlePressStart, HandleRelease, useTouchLift, false);
    }

    void HandlePressStart()
    {
        pressed = true;
        ShowState();
    }

    void HandleRelease()
    {
        pressed = false;
        ShowState();
    }

    /// Activates the up or the down object to match the pressed state.
    public void ShowState()
    {
        SetObjectActiveIfPresent(upStateObject, !pressed);
        SetObjectActiveIfPresent(downStateObject, pressed);
    }
}
