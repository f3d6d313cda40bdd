using QuarnEngine;

/// A handler of a toggle group's change of selection, given the group.
public delegate void SkUIToggleButtonGroupEvent(SkUIToggleButtonGroup group);

/// Turns toggle buttons into a radio group: at most one member is on, and the group reports the
/// chosen button and its index. Empty slots of `buttons` are skipped everywhere.
public class SkUIToggleButtonGroup : MonoBehaviour
{
    /// The member buttons; empty slots are skipped.
    public SkUIToggleButton[] buttons;
    /// The object that receives selectionChangedMessage; null sends none.
    public GameObject messageTarget;
    /// The button that is on; null when none is.
    public SkUIToggleButton chosenButton;
    /// The method called on messageTarget, with the group, when the chosen button changes; empty for none.
    public string selectionChangedMessage = "";
    /// Raised when the chosen button changes, before the message is sent.
    public event SkUIToggleButtonGroupEvent OnSelectionChanged;
    /// The index of the chosen button in buttons; -1 when none is.
    public int chosenIndex;

    /// The member buttons.
    public SkUIToggleButton[] Buttons
    {
        get { return buttons; }
    }

    /// The index of the chosen button (-1 for none); writing another index switches that button on, or, out of
    /// range or on an empty slot, all off.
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

    /// The button that is on (null for none); writing one that is on makes it the choice and switches the others
    /// off, writing one that is off changes nothing, writing null switches all off.
    public SkUIToggleButton ChosenButton
    {
        get { return chosenButton; }
        set { HandleButtonToggled(value); }
    }

    /// Takes the members into the group (each switched off) and switches on the one at chosenIndex; it runs
    /// after the members' own start-up, so they exist and show their state, and subclasses may start the group
    /// differently.
    protected virtual void Start()
    {
        Attach();
    }

    /// Releases the old members (switched off, out of the group), takes the new ones and switches on the one at
    /// chosenIndex.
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
