using QuarnEngine;

/// Passes the event camera's pointer and text events on to another object, each kind behind its own
/// switch, under the same message name and with the same argument. Key and tooltip messages stay.
public class UIEventForwarder : MonoBehaviour
{
    /// The object the forwarded messages go to; null forwards nothing.
    public GameObject forwardTarget;
    /// Whether hover changes ("OnHoverStateChanged") are passed on.
    public bool forwardHover;
    /// Whether presses and releases ("OnPressStateChanged") are passed on.
    public bool forwardPress;
    /// Whether clicks ("OnClicked") are passed on.
    public bool forwardClick;
    /// Whether double clicks ("OnDoubleClicked") are passed on.
    public bool forwardDoubleClick;
    /// Whether selection changes ("OnSelectionChanged") are passed on.
    public bool forwardSelect;
    /// Whether drag moves ("OnDragMoved") are passed on.
    public bool forwardDrag;
    /// Whether drops ("OnDropReceived") are passed on.
    public bool forwardDrop;
    /// Whether typed text ("OnTextTyped") is passed on.
    public bool forwardText;
    /// Whether submits ("OnSubmitted") are passed on.
    public bool forwardSubmit;
    /// Whether scroll-wheel turns ("OnScrollWheel") are passed on.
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
