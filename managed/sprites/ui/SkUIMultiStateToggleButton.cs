using QuarnEngine;

public delegate void SkUIMultiStateToggleButtonEvent(SkUIMultiStateToggleButton button);

/// Cycles through a row of state objects: the object at the current index is active, and each tap
/// (or, with `advanceOnPress`, each press) moves to the next one, wrapping to the first.
public class SkUIMultiStateToggleButton : SkUIControl
{
    public GameObject[] stateObjects;
    public string stateChangedMessage = "";
    public event SkUIMultiStateToggleButtonEvent OnStateChanged;
    public bool advanceOnPress;
    public int currentState;

    int StateCount
    {
        get { return stateObjects == null ? 0 : stateObjects.Length; }
    }

    /// Writing clamps to the states there are; a change is shown, raised and sent.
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

    /// Touches only objects whose state is wrong, so their activation callbacks run on real changes.
    public void ShowState()
    {
        for (int i = 0; i < StateCount; i++)
        {
            GameObject state = stateObjects[i];
            if (state == null)
                continue;
            bool wanted = i == currentState;
            if (state.activeInHierarchy != wanted)
                SetObjectActive(state, wanted);
        }
    }
}
