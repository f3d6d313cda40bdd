using QuarnEngine;

/// Passes the event camera's pointer and text events on to another object, each kind behind its own
/// switch, under the same message name and with the same argument. Key and tooltip messages stay.
public class UIEventForwarder : MonoBehaviour
{
    public GameObject forwardTarget;
    public bool forwardHover;
    public bool forwardPress;
    public bool forwardClick;
    public bool forwardDoubleClick;
    public bool forwardSelect;
    public bool forwardDrag;
    public bool forwardDrop;
    public bool forwardText;
    public bool forwardSubmit;
    public bool forwardScroll;

    void Forward(bool on, string message, object argument)
    {
        if (on && forwardTarget != null)
            forwardTarget.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    void Forward(bool on, string message)
    {
        if (on && forwardTarget != null)
            forwardTarget.SendMessage(message, SendMessageOptions.DontRequireReceiver);
    }

    void OnHoverStateChanged(bool state) { Forward(forwardHover, UIKitNames.HoverMessage, state); }
    void OnPressStateChanged(bool state) { Forward(forwardPress, UIKitNames.PressMessage, state); }
    void OnClicked() { Forward(forwardClick, UIKitNames.ClickMessage); }
    void OnDoubleClicked() { Forward(forwardDoubleClick, UIKitNames.DoubleClickMessage); }
    void OnSelectionChanged(bool state) { Forward(forwardSelect, UIKitNames.SelectionMessage, state); }
    void OnDragMoved(Vector2 delta) { Forward(forwardDrag, UIKitNames.DragMessage, delta); }
    void OnDropReceived(GameObject dropped) { Forward(forwardDrop, UIKitNames.DropMessage, dropped); }
    void OnTextTyped(string text) { Forward(forwardText, UIKitNames.TextMessage, text); }
    void OnSubmitted() { Forward(forwardSubmit, UIKitNames.SubmitMessage); }
    void OnScrollWheel(float delta) { Forward(forwardScroll, UIKitNames.ScrollMessage, delta); }
}
