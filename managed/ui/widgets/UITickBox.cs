using QuarnEngine;

/// Called with a tick box's new state when it changes.
public delegate void TickChangedHandler(bool state);

/// The kit's check box: a click flips its state, shown by fading a check mark (and optionally an
/// animation) and announced to a handler and by a message. Tick boxes with the same group root
/// form a radio group in which at most one is checked.
public class UITickBox : MonoBehaviour
{
    /// The tick box whose change is being announced, for the handler and the receivers of the message; null otherwise.
    public static UITickBox current;

    /// The check mark, shown at alpha 1 while checked and 0 while not; null for none.
    public UIWidget checkWidget;
    /// A legacy animation played onward on check and backward on uncheck; null for none.
    public Animation checkAnimation;
    /// The root of the box's radio group: checking the box unchecks every other box below it with the same root; null for a box on its own.
    public Transform radioGroupRoot;
    /// The object that gets stateMessage with the new state; null at start is the box's own object.
    public GameObject stateReceiver;
    /// The message sent to stateReceiver with the new state ("OnCheckedChanged"); null or empty sends none.
    public string stateMessage = UIKitNames.CheckedMessage;
    /// Called with the new state on every change, before the message.
    public TickChangedHandler stateChangedHandler;
    /// The box's transform, taken at wake-up.
    public Transform ownTransform;
    /// Whether the check mark shows or hides at once rather than fading in 0.15 seconds.
    public bool instantCheck;
    /// Whether the box is checked at start (on by default); Start announces that state.
    public bool startsChecked = true;
    /// Whether a radio box may be unchecked so that none of its group is checked.
    public bool noneAllowed;
    /// An older stored switch: at wake-up it makes the parent the radio group root (when none is set) and is then cleared.
    public bool legacyParentGroup;
    bool isChecked = true;
    bool isStarted;

    /// Whether the box is checked; setting it checks or unchecks it as a click would, except that a started radio box is not unchecked unless noneAllowed.
    public bool IsChecked
    {
        get { return isChecked; }
        set
        {
            // A radio box cannot be unchecked directly unless the group allows none checked.
            if (radioGroupRoot != null && !value && !noneAllowed && isStarted)
                return;
            Apply(value);
        }
    }

    void Awake()
    {
        ownTransform = transform;
        if (checkWidget != null)
            checkWidget.Alpha = startsChecked ? 1f : 0f;
        if (legacyParentGroup)
        {
            legacyParentGroup = false;
            if (radioGroupRoot == null)
                radioGroupRoot = ownTransform.parent;
        }
    }

    void Start()
    {
        if (stateReceiver == null)
            stateReceiver = gameObject;
        isChecked = !startsChecked;
        isStarted = true;
        Apply(startsChecked);
    }

    /// Flips the box while it is enabled.
    public void OnClicked()
    {
        if (enabled)
            IsChecked = !isChecked;
    }

    /// Sets the state, unchecking the rest of a radio group, showing the check mark and announcing the change; before start it only sets the starting state.
    public void Apply(bool state)
    {
        if (!isStarted)
        {
            isChecked = state;
            startsChecked = state;
            if (checkWidget != null)
                checkWidget.Alpha = state ? 1f : 0f;
            return;
        }
        if (state == isChecked)
            return;
        if (radioGroupRoot != null && state)
        {
            UITickBox[] group = radioGroupRoot.GetComponentsInChildren<UITickBox>(true);
            for (int i = 0; i < group.Length; ++i)
                if (group[i] != this && group[i].radioGroupRoot == radioGroupRoot)
                    group[i].Apply(false);
        }
        isChecked = state;
        if (checkWidget != null)
        {
            if (instantCheck)
                checkWidget.Alpha = state ? 1f : 0f;
            else
                UIAlphaTween.StartOn(checkWidget.gameObject, 0.15f, state ? 1f : 0f);
        }
        current = this;
        if (stateChangedHandler != null)
            stateChangedHandler(isChecked);
        if (stateReceiver != null && !string.IsNullOrEmpty(stateMessage))
            stateReceiver.SendMessage(stateMessage, isChecked, SendMessageOptions.DontRequireReceiver);
        current = null;
        if (checkAnimation != null)
            ActiveAnimation.Launch(checkAnimation, state ? PlayDirection.Onward : PlayDirection.Backward);
    }
}

/// Enables or disables a behaviour with the tick box on its object (inverted when asked).
public class UITickBoxComponentSwitch : MonoBehaviour
{
    /// The behaviour switched with the box; null switches nothing.
    public Behaviour switchedBehaviour;
    /// Whether the behaviour is on while the box is unchecked, rather than checked.
    public bool invert;
    bool subscribed;

    void Start()
    {
        UITickBox box = GetComponent<UITickBox>();
        if (box == null)
            return;
        box.stateChangedHandler += ApplyState;
        subscribed = true;
    }

    /// Switches the behaviour on or off by the box's state, while this switch is enabled.
    public void ApplyState(bool state)
    {
        if (enabled && switchedBehaviour != null)
            switchedBehaviour.enabled = invert ? !state : state;
    }

    /// Applies a state sent by message while the switch is not subscribed to the box's handler.
    /// The state arrives once whichever way: through the handler once subscribed, else here.
    public void OnCheckedChanged(bool state)
    {
        if (!subscribed)
            ApplyState(state);
    }
}

/// Activates or deactivates an object with the tick box on its object (inverted when asked).
public class UITickBoxObjectSwitch : MonoBehaviour
{
    /// The object activated with the box; null switches nothing.
    public GameObject switchedObject;
    /// Whether the object is active while the box is unchecked, rather than checked.
    public bool invert;

    void Start()
    {
        UITickBox box = GetComponent<UITickBox>();
        if (box != null)
            OnCheckedChanged(box.IsChecked);
    }

    /// Activates or deactivates the object's hierarchy by the box's state, and refreshes the panel above it.
    public void OnCheckedChanged(bool state)
    {
        if (switchedObject == null)
            return;
        UIKitHelpers.SetHierarchyActive(switchedObject, invert ? !state : state);
        UIDrawPanel panel = UIKitHelpers.FindInSelfOrAncestors<UIDrawPanel>(switchedObject);
        if (panel != null)
            panel.ForceUpdate();
    }
}
