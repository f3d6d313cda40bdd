using QuarnEngine;

/// A key that presses and clicks its control: the control's object gets the press and click
/// messages the event camera would send, so its reactions and actions work from the key. Idle while
/// a text field has the focus, so typing the key's letter into a field does not click.
public class UIHotkeyPress : MonoBehaviour
{
    /// The key, as a KeyCode number; 0 for none.
    public int hotkey;

    /// Sends the press message when the key goes down, and the release and click messages when it comes up, unless a text field has the focus.
    public void Update()
    {
        if (UICamera.textFieldFocused || hotkey == 0)
            return;
        KeyCode key = (KeyCode)hotkey;
        if (Input.GetKeyDown(key))
            gameObject.SendMessage(UIKitNames.PressMessage, true, SendMessageOptions.DontRequireReceiver);
        if (Input.GetKeyUp(key))
        {
            gameObject.SendMessage(UIKitNames.PressMessage, false, SendMessageOptions.DontRequireReceiver);
            gameObject.SendMessage(UIKitNames.ClickMessage, SendMessageOptions.DontRequireReceiver);
        }
    }
}
