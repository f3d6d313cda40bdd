using QuarnEngine;

public delegate void TickChangedHandler(bool state);

/// The kit's check box: a click flips its state, shown by fading a check mark (and optionally an
/// animation) and announced to a handler and by a message. Tick boxes with the same group root
/// form a radio group in which at most one is checked.
public class UITickBox : MonoBehaviour
{
    public static UITickBox current;

    public UIWidget checkWidget;
    public Animation checkAnimation;
    public Transform radioGroupRoot;
    public GameObject stateReceiver;
    public string stateMessage = UIKitNames.CheckedMessage;
    public TickChangedHandler stateChangedHandler;
    public Transform ownTransform;
    public bool instantCheck;
    public bool startsChecked = true;
    public bool noneAllowed;
    public bool legacyParentGroup;
    bool isChecked = true;
    bool isStarted;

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

    public void OnClicked()
    {
        if (enabled)
            IsChecked = !isChecked;
    }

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
    public Behaviour switchedBehaviour;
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

    public void ApplyState(bool state)
    {
        if (enabled && switchedBehaviour != null)
            switchedBehaviour.enabled = invert ? !state : state;
    }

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
    public GameObject switchedObject;
    public bool invert;

    void Start()
    {
        UITickBox box = GetComponent<UITickBox>();
        if (box != null)
            OnCheckedChanged(box.IsChecked);
    }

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
