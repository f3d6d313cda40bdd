using QuarnEngine;

/// A handler of a toggle button's flip, given the button.
public delegate void SkUIToggleButtonEvent(SkUIToggleButton button);

/// An on/off control showing one of two state objects; it flips when its item is tapped (or, with
/// `toggleOnPress`, pressed). A member of a group that is on cannot be switched off by the user.
public class SkUIToggleButton : SkUIControl
{
    /// The object shown while the button is off; may be null.
    public GameObject offStateObject;
    /// The object shown while the button is on; may be null.
    public GameObject onStateObject;
    /// The method called on the message target, with the button, when the user flips it; empty for none.
    public string toggledMessage = "";
    /// Raised at every change of the on state, by the user or by IsChecked.
    public event SkUIToggleButtonEvent OnFlipped;
    /// Whether the button flips when its item is pressed, in place of when it is tapped.
    public bool toggleOnPress;
    /// Whether the button is on (on unless set).
    public bool isChecked = true;
    /// Whether the button belongs to a toggle group: then the user cannot switch it off.
    public bool inGroup;

    /// Whether the button is on; writing raises `OnFlipped` on a change but sends no message: only a user flip
    /// does.
    public bool IsChecked
    {
        get { return isChecked; }
        set
        {
            if (value == isChecked)
                return;
            isChecked = value;
            ShowState();
            RaiseFlipped();
        }
    }

    /// Whether the button belongs to a toggle group, which keeps the user from switching it off; the group sets
    /// it.
    public bool InGroup
    {
        get { return inGroup; }
        set { inGroup = value; }
    }

    void Awake()
    {
        ShowState();
    }

    void OnEnable()
    {
        if (sourceItem != null)
            LinkTapAndPress(HandleTap, HandlePressStart, true);
    }

    void OnDisable()
    {
        if (sourceItem != null)
            LinkTapAndPress(HandleTap, HandlePressStart, false);
    }

    // The tap acts unless the press does.
    void HandleTap()
    {
        if (!toggleOnPress)
            Flip();
    }

    void HandlePressStart()
    {
        if (toggleOnPress)
            Flip();
    }

    /// The user's flip: switches the state (a member of a group that is on stays on), shows it, raises
    /// OnFlipped and sends toggledMessage.
    public void Flip()
    {
        if (isChecked && inGroup)
            return;
        isChecked = !isChecked;
        ShowState();
        RaiseFlipped();
        NotifyTarget(toggledMessage, this);
    }

    void RaiseFlipped()
    {
        SkUIToggleButtonEvent handlers = OnFlipped;
        if (handlers != null)
            handlers(this);
    }

    /// Activates the on or the off object to match the state.
    public void ShowState()
    {
        SetObjectActiveIfPresent(offStateObject, !isChecked);
        SetObjectActiveIfPresent(onStateObject, isChecked);
    }
}
