using QuarnEngine;

public delegate void SkUIToggleButtonEvent(SkUIToggleButton button);

/// An on/off control showing one of two state objects; it flips when its item is tapped (or, with
/// `toggleOnPress`, pressed). A member of a group that is on cannot be switched off by the user.
public class SkUIToggleButton : SkUIControl
{
    public GameObject offStateObject;
    public GameObject onStateObject;
    public string toggledMessage = "";
    public event SkUIToggleButtonEvent OnFlipped;
    public bool toggleOnPress;
    public bool isChecked = true;
    public bool inGroup;

    /// Writing raises `OnFlipped` on a change but sends no message: only a user flip does.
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

    public void ShowState()
    {
        SetObjectActiveIfPresent(offStateObject, !isChecked);
        SetObjectActiveIfPresent(onStateObject, isChecked);
    }
}
