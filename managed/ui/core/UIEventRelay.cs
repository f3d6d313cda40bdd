using QuarnEngine;

/// Handles an event of a UI object that carries no value.
public delegate void UIObjectHandler(GameObject go);
/// Handles a UI object's switch to a new state (hovered, pressed, selected).
public delegate void UIBoolHandler(GameObject go, bool state);
/// Handles a UI object's event with a number, such as a wheel's scroll amount.
public delegate void UIFloatHandler(GameObject go, float delta);
/// Handles a UI object's event with a 2D amount, such as the pointer's move in a drag.
public delegate void UIVectorHandler(GameObject go, Vector2 delta);
/// Handles a UI object's event that involves a second object, such as the one dropped on it.
public delegate void UIObjectPairHandler(GameObject go, GameObject other);
/// Handles a UI object's event with a text, such as the characters typed while it is selected.
public delegate void UIStringHandler(GameObject go, string text);
/// Handles a UI object's key press.
public delegate void UIKeyHandler(GameObject go, KeyCode key);

/// Passes the event messages its object receives on to delegates, so code can listen to an object
/// without a behaviour of its own. Each handler gets the relay's object and the message's argument.
public class UIEventRelay : MonoBehaviour
{
    /// A value of the caller's own, kept with the relay; the relay never reads it.
    public object relayValue;
    /// Called on the OnSubmitted message, which a text input field sends to its receiver (by
    /// default its own object) when its text is submitted.
    public UIObjectHandler Submitted;
    /// Called when the object is clicked.
    public UIObjectHandler Clicked;
    /// Called when the object is double-clicked.
    public UIObjectHandler DoubleClicked;
    /// Called when the pointer comes over the object (true) or leaves it (false).
    public UIBoolHandler HoverChanged;
    /// Called when the object is pressed (true) or released (false).
    public UIBoolHandler PressChanged;
    /// Called when the object is selected (true) or loses the selection (false).
    public UIBoolHandler SelectionChanged;
    /// Called with the wheel's scroll amount while the pointer is over the object.
    public UIFloatHandler ScrollWheel;
    /// Called with the pointer's move while the object is dragged.
    public UIVectorHandler DragMoved;
    /// Called with the dragged object when it is dropped on this one.
    public UIObjectPairHandler DropReceived;
    /// Called with the characters typed while the object is selected.
    public UIStringHandler TextTyped;
    /// Called with the arrow key, Tab or Escape pressed while the object is selected (axes count as
    /// arrows).
    public UIKeyHandler KeyPressed;

    /// The object's relay, added when it has none.
    public static UIEventRelay ForObject(GameObject go)
    {
        UIEventRelay relay = go.GetComponent<UIEventRelay>();
        if (relay == null)
            relay = go.AddComponent<UIEventRelay>();
        return relay;
    }

    void OnSubmitted() { if (Submitted != null) Submitted(gameObject); }
    void OnClicked() { if (Clicked != null) Clicked(gameObject); }
    void OnDoubleClicked() { if (DoubleClicked != null) DoubleClicked(gameObject); }
    void OnHoverStateChanged(bool state) { if (HoverChanged != null) HoverChanged(gameObject, state); }
    void OnPressStateChanged(bool state) { if (PressChanged != null) PressChanged(gameObject, state); }
    void OnSelectionChanged(bool state) { if (SelectionChanged != null) SelectionChanged(gameObject, state); }
    void OnScrollWheel(float delta) { if (ScrollWheel != null) ScrollWheel(gameObject, delta); }
    void OnDragMoved(Vector2 delta) { if (DragMoved != null) DragMoved(gameObject, delta); }
    void OnDropReceived(GameObject other) { if (DropReceived != null) DropReceived(gameObject, other); }
    void OnTextTyped(string text) { if (TextTyped != null) TextTyped(gameObject, text); }
    void OnKeyPressed(KeyCode key) { if (KeyPressed != null) KeyPressed(gameObject, key); }
}
