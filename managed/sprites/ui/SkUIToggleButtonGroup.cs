using QuarnEngine;

public delegate void SkUIToggleButtonGroupEvent(SkUIToggleButtonGroup group);

/// Turns toggle buttons into a radio group: at most one member is on, and the group reports the
/// chosen button and its index. Empty slots of `buttons` are skipped everywhere.
public class SkUIToggleButtonGroup : MonoBehaviour
{
    public SkUIToggleButton[] buttons;
    public GameObject messageTarget;
    public SkUIToggleButton chosenButton;
    public string selectionChangedMessage = "";
    public event SkUIToggleButtonGroupEvent OnSelectionChanged;
    public int chosenIndex;

    public SkUIToggleButton[] Buttons
    {
        get { return buttons; }
    }

    public int ChosenIndex
    {
        get { return chosenIndex; }
        set
        {
            if (value == chosenIndex)
                return;
            chosenIndex = value;
            SelectByIndex();
        }
    }

    public SkUIToggleButton ChosenButton
    {
        get { return chosenButton; }
        set { HandleButtonToggled(value); }
    }

    /// Runs after the members' own start-up, so they exist and show their state; subclasses may
    /// start the group differently.
    protected virtual void Start()
    {
        Attach();
    }

    public void ReplaceButtons(SkUIToggleButton[] newButtons)
    {
        Detach();
        buttons = newButtons;
        Attach();
    }

    void Attach()
    {
        if (buttons != null)
            foreach (SkUIToggleButton button in buttons)
            {
                if (button == null)
                    continue;
                button.InGroup = true;
                button.IsChecked = false;
                button.OnFlipped += HandleButtonToggled;
            }
        SelectByIndex();
    }

    void Detach()
    {
        if (buttons == null)
            return;
        foreach (SkUIToggleButton button in buttons)
        {
            if (button == null)
                continue;
            button.InGroup = false;
            button.OnFlipped -= HandleButtonToggled;
            button.IsChecked = false;
        }
    }

    void SelectByIndex()
    {
        if (buttons != null && chosenIndex >= 0 && chosenIndex < buttons.Length && buttons[chosenIndex] != null)
        {
            buttons[chosenIndex].IsChecked = true;
            return;
        }
        chosenIndex = -1;
        HandleButtonToggled(null);
    }

    void HandleButtonToggled(SkUIToggleButton button)
    {
        if (button != null && !button.IsChecked)
            return;
        if (buttons != null)
            foreach (SkUIToggleButton member in buttons)
                if (member != null && member != button)
                    member.IsChecked = false;
        if (button == chosenButton)
            return;
        chosenButton = button;
        FindSelectedIndex();
        SkUIToggleButtonGroupEvent handlers = OnSelectionChanged;
        if (handlers != null)
            handlers(this);
        if (messageTarget != null && !string.IsNullOrEmpty(selectionChangedMessage))
            messageTarget.SendMessage(selectionChangedMessage, this, SendMessageOptions.RequireReceiver);
    }

    void FindSelectedIndex()
    {
        chosenIndex = -1;
        if (chosenButton == null || buttons == null)
            return;
        for (int i = 0; i < buttons.Length; i++)
            if (buttons[i] == chosenButton)
            {
                chosenIndex = i;
                return;
            }
    }
}
