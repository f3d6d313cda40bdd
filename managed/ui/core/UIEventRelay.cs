using QuarnEngine;

public delegate void UIObjectHandler(GameObject go);
public delegate void UIBoolHandler(GameObject go, bool state);
public delegate void UIFloatHandler(GameObject go, float delta);
public delegate void UIVectorHandler(GameObject go, Vector2 delta);
public delegate void UIObjectPairHandler(GameObject go, GameObject other);
public delegate void UIStringHandler(GameObject go, string text);
public delegate void UIKeyHandler(GameObject go, KeyCode key);

/// Passes the event messages its object receives on to delegates, so code can listen to an object
/// without a behaviour of its own. Each handler gets the relay's object and the message's argument.
public class UIEventRelay : MonoBehaviour
{
    public object relayValue;
    public UIObjectHandler Submitted;
    public UIObjectHandler Clicked;
    public UIObjectHandler DoubleClicked;
    public UIBoolHandler HoverChanged;
    public UIBoolHandler PressChanged;
    public UIBoolHandler SelectionChanged;
    public UIFloatHandler ScrollWheel;
    public UIVectorHandler DragMoved;
    public UIObjectPairHandler DropReceived;
    public UIStringHandler TextTyped;
    public UIKeyHandler KeyPressed;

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
