using QuarnEngine;

/// A handler of a multi-state button's change of state, given the button.
public delegate void SkUIMultiStateToggleButtonEvent(SkUIMultiStateToggleButton button);

/// Cycles through a row of state objects: the object at the current index is active, and each tap
/// (or, with `advanceOnPress`, each press) moves to the next one, wrapping to the first.
public class SkUIMultiStateToggleButton : SkUIControl
{
    /// One object per state, shown while that state is current; slots may be empty.
    public GameObject[] stateObjects;
    /// The method called on the message target, with the button, after a change of state; empty for none.
    public string stateChangedMessage = "";
    /// Raised after a change of state, before the message is sent.
    public event SkUIMultiStateToggleButtonEvent OnStateChanged;
    /// Whether the button advances when its item is pressed, in place of when it is tapped.
    public bool advanceOnPress;
    /// The index of the current state.
    public int currentState;

    int StateCount
    {
        get { return stateObjects == null ? 0 : stateObjects.Length; }
    }

    /// The index of the current state; writing clamps it to the states there are, and a change is shown, raised
    /// and sent.
    public int CurrentState
    {
        get { return currentState; }
        set
        {
            int clamped = System.Math.Max(0, System.Math.Min(value, StateCount - 1));
            if (clamped == currentState)
                return;
            currentState = clamped;
            ShowState();
            SkUIMultiStateToggleButtonEvent handlers = OnStateChanged;
            if (handlers != null)
                handlers(this);
            NotifyTarget(stateChangedMessage, this);
        }
    }

    /// Moves to the next state, wrapping to the first after the last.
    public void Advance()
    {
        int next = currentState + 1;
        CurrentState = next >= StateCount ? 0 : next;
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
        if (!advanceOnPress)
            Advance();
    }

    void HandlePressStart()
    {
        if (advanceOnPress)
            Advance();
    }

    /// Activates the current state's object and deactivates the others, by their own active flags (so that
    /// states under an inactive parent are right once it shows); objects already right are not touched, so
    /// their activation callbacks run on real changes.
    public void ShowState()
    {
        for (int i = 0; i < StateCount; i++)
        {
            GameObject state = stateObjects[i];
            if (state == null)
                continue;
            bool wanted = i == currentState;
            if (state.activeSelf != wanted)
                SetObjectActive(state, wanted);
        }
    }
}
