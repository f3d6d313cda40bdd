using QuarnEngine;

public enum UIActionTrigger
{
    Click = 0,
    HoverStart = 1,
    HoverEnd = 2,
    PressStart = 3,
    PressEnd = 4,
    DoubleClick = 5,
}

public enum UISoundTrigger
{
    Click = 0,
    HoverStart = 1,
    HoverEnd = 2,
    PressStart = 3,
    PressEnd = 4,
}

/// Sends a message by name to a target object (and optionally its active descendants) when the
/// chosen pointer event reaches the control.
public class UIMessageAction : MonoBehaviour
{
    public GameObject messageTarget;
    public string messageName;
    public UIActionTrigger trigger = UIActionTrigger.Click;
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

    public void OnHoverStateChanged(bool over)
    {
        if (!enabled)
            return;
        if ((over && trigger == UIActionTrigger.HoverStart) || (!over && trigger == UIActionTrigger.HoverEnd))
            Send();
        isHovered = over;
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (!enabled)
            return;
        if ((pressed && trigger == UIActionTrigger.PressStart) || (!pressed && trigger == UIActionTrigger.PressEnd))
            Send();
    }

    public void OnClicked()
    {
        if (enabled && trigger == UIActionTrigger.Click)
            Send();
    }

    public void OnDoubleClicked()
    {
        if (enabled && trigger == UIActionTrigger.DoubleClick)
            Send();
    }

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
    public AudioClip soundClip;
    public UISoundTrigger trigger = UISoundTrigger.Click;
    public float volume = 1f;
    public float pitch = 1f;

    public void OnHoverStateChanged(bool over)
    {
        if (enabled && ((over && trigger == UISoundTrigger.HoverStart) || (!over && trigger == UISoundTrigger.HoverEnd)))
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }

    public void OnPressStateChanged(bool pressed)
    {
        if (enabled && ((pressed && trigger == UISoundTrigger.PressStart) || (!pressed && trigger == UISoundTrigger.PressEnd)))
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }

    public void OnClicked()
    {
        if (enabled && trigger == UISoundTrigger.Click)
            UIKitHelpers.PlayEffect(soundClip, volume, pitch);
    }
}

/// Switches a target hierarchy on or off on click; it acts even while disabled.
public class UIActivateAction : MonoBehaviour
{
    public GameObject activationTarget;
    public bool activationState = true;

    public void OnClicked()
    {
        if (activationTarget != null)
            UIKitHelpers.SetHierarchyActive(activationTarget, activationState);
    }
}
