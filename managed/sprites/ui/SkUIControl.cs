using QuarnEngine;

/// The base of the item-driven controls: the item whose events drive the control, its message
/// target, and the state-object switch and change report the controls share. A change is reported
/// in one order: store the state, switch the state objects, raise the control's event, then
/// `NotifyTarget` with the control's message name.
public class SkUIControl : MonoBehaviour
{
    /// The item whose events drive the control; the control links to it when enabled (null: the control does
    /// nothing).
    public SkUIItem sourceItem;

    /// The source item's message target, which the control's messages go to; null without a source item.
    public GameObject MessageTarget
    {
        get { return sourceItem == null ? null : sourceItem.messageTarget; }
        set
        {
            if (sourceItem != null)
                sourceItem.messageTarget = value;
        }
    }

    /// Links (or unlinks) press and release handlers to the item; the press ends at the touch
    /// lift or at the item's press end.
    protected void LinkPress(System.Action press, System.Action release, bool useTouchLift, bool link)
    {
        if (link)
        {
            sourceItem.OnPressStart += press;
            if (useTouchLift)
                sourceItem.OnTouchLift += release;
            else
                sourceItem.OnPressEnd += release;
        }
        else
        {
            sourceItem.OnPressStart -= press;
            if (useTouchLift)
                sourceItem.OnTouchLift -= release;
            else
                sourceItem.OnPressEnd -= release;
        }
    }

    /// Links (or unlinks) a tap handler and a press handler to the item.
    protected void LinkTapAndPress(System.Action tap, System.Action press, bool link)
    {
        if (link)
        {
            sourceItem.OnTap += tap;
            sourceItem.OnPressStart += press;
        }
        else
        {
            sourceItem.OnTap -= tap;
            sourceItem.OnPressStart -= press;
        }
    }

    /// Links (or unlinks) hover start and end handlers to the item.
    protected void LinkHover(System.Action start, System.Action end, bool link)
    {
        if (link)
        {
            sourceItem.OnHoverStart += start;
            sourceItem.OnHoverEnd += end;
        }
        else
        {
            sourceItem.OnHoverStart -= start;
            sourceItem.OnHoverEnd -= end;
        }
    }

    /// Activates or deactivates a state object.
    public static void SetObjectActive(GameObject target, bool active)
    {
        target.SetActive(active);
    }

    /// Activates or deactivates a state object; a missing one is skipped without error.
    public static void SetObjectActiveIfPresent(GameObject target, bool active)
    {
        if (target != null)
            SetObjectActive(target, active);
    }

    /// Sends the method name with the argument to the message target, a receiver required; an
    /// empty name or a missing target sends nothing.
    public void NotifyTarget(string methodName, object argument)
    {
        GameObject target = MessageTarget;
        if (target != null && !string.IsNullOrEmpty(methodName))
            target.SendMessage(methodName, argument, SendMessageOptions.RequireReceiver);
    }
}
