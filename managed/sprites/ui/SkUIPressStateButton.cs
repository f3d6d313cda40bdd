using QuarnEngine;

/// Shows the up object while its item is not pressed and the down object while it is. The press
/// ends at the item's press end, or, with `useTouchLift`, only when the touch is lifted (dragging
/// off the item then keeps it down).
public class SkUIPressStateButton : SkUIControl
{
    public GameObject upStateObject;
    public GameObject downStateObject;
    public bool useTouchLift;
    public bool pressed;

    /// A change takes effect at the next enable.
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

    public void ShowState()
    {
        SetObjectActiveIfPresent(upStateObject, !pressed);
        SetObjectActiveIfPresent(downStateObject, pressed);
    }
}
