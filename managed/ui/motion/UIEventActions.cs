using QuarnEngine;

/// The pointer event a UIMessageAction answers.
public enum UIActionTrigger
{
    /// A click.
    Click = 0,
    /// The pointer coming over the control.
    HoverStart = 1,
    /// The pointer leaving the control.
    HoverEnd = 2,
    /// A press.
    PressStart = 3,
    /// A release.
    PressEnd = 4,
    /// A double click.
    DoubleClick = 5,
}

/// The pointer event a UISoundAction answers.
public enum UISoundTrigger
{
    /// A click.
    Click = 0,
    /// The pointer coming over the control.
    HoverStart = 1,
    /// The pointer leaving the control.
    HoverEnd = 2,
    /// A press.
    PressStart = 3,
    /// A release.
    PressEnd = 4,
}

/// Sends a message by name to a target object (and optionally its active descendants) when the
/// chosen pointer event reaches the control.
public class UIMessageAction : MonoBehaviour
{
    /// The object the message goes to; null sends it to the control's own object (and the first send sets it so).
    public GameObject messageTarget;
    /// The message sent, with the control's object as its argument; null or empty sends nothing.
    public string messageName;
    /// The pointer event that sends the message (a click by default).
    public UIActionTrigger trigger = UIActionTrigger.Click;
    /// Whether the message also goes to every active descendant of the target.
    public bool includeChildren;
    bool isStarted;
    bool isHovered;

    void Start()
    {
        isStarted = true;
    }

    void OnEnable()
    {
        if (isStarted && isHovered)
            OnHoverStateChanged(UICamera.HasEntryFor(gameObject));
    }

    /// Sends the message when the pointer comes over or leaves the control, if that is the trigger and the action is enabled.
    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if ((over && trigger == UIActionTrigger.HoverStart) || (!over && trigger == UIActionTrigger.HoverEnd))
            Send();
        isHovered = over;
    }

    /// Sends the message on press or release, if that is the trigger and the action is enabled.
    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if ((pressed && trigger == UIActionTrigger.PressStart) || (!pressed && trigger == UIActionTrigger.PressEnd))
            Send();
    }

    /// Sends the message on a click, if that is the trigger and the action is enabled.
    public void OnClicked()
    {
        if (enabled && trigger == UIActionTrigger.Click)
            Send();
    }

    /// Sends the message on a double click, if that is the trigger and the action is enabled.
    public void OnDoubleClicked()
    {
        if (enabled && trigger == UIActionTrigger.DoubleClick)
            Send();
    }

    /// Sends the message now, whatever the trigger.
    public void Send()
    {
        if (string.IsNullOrEmpty(messageName))
            return;
        if (messageTarget == null)
            messageTarget = gameObject;
        if (!includeChildren)
        {
            messageTarget.SendMessage(messageName, gameObject, SendMessageOptions.DontRequireReceiver);
            return;
        }
        Component[] all = messageTarget.GetComponentsInChildren(typeof(Transform));
        for (int i = 0; i < all.Length; ++i)
            all[i].gameObject.SendMessage(messageName, gameObject, SendMessageOptions.DontRequireReceiver);
    }
}

/// Plays a sound clip through the kit's effect player when the chosen pointer event arrives.
public class UISoundAction : MonoBehaviour
{
    /// The clip played; null plays nothing.
    public AudioClip soundClip;
    /// The pointer event that plays the sound (a click by default).
    public UISoundTrigger trigger = UISoundTrigger.Click;
    /// The volume (1: full), times the stored effects volume; a result of 0.01 or less plays nothing.
    public float volume = 1f;
    /// The pitch the effect player's source is set to (1: as recorded).
    public float pitch = 1f;

    /// Plays the sound when the pointer comes over or leaves the control, if that is the trigger and the action is enabled.
    public void OnHoverStateChanged(bool over)
    {
        if (enabled && ((over && trigger == UISoundTrigger.HoverStart) || (!over && trigger == UISoundTrigger.HoverEnd)))
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }

    /// Plays the sound on press or release, if that is the trigger and the action is enabled.
    public void OnPressStateChanged(bool pressed)
    {
        if (enabled && ((pressed && trigger == UISoundTrigger.PressStart) || (!pressed && trigger == UISoundTrigger.PressEnd)))
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }

    /// Plays the sound on a click, if that is the trigger and the action is enabled.
    public void OnClicked()
    {
        if (enabled && trigger == UISoundTrigger.Click)
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }
}

/// Switches a target hierarchy on or off on click; it acts even while disabled.
public class UIActivateAction : MonoBehaviour
{
    /// The object switched; null does nothing.
    public GameObject activationTarget;
    /// Whether a click activates the target (the default) or deactivates it.
    public bool activationState = true;

    /// Activates or deactivates the target's hierarchy as activationState says.
    public void OnClicked()
    {
        if (activationTarget != null)
            UIKitHelpers.SetHierarchyActive(activationTarget, activationState);
    }
}
