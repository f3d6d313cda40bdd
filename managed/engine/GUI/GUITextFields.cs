using System;

namespace QuarnEngine
{
    // Text fields, text areas and password fields. Typing happens in the on-screen keyboard: a tap
    // on a field makes it the keyboard control and opens the keyboard with the field's text; each
    // repaint the field takes the keyboard's text, and when the keyboard is done the field lets it
    // go and marks the GUI changed. The field's state is its TextEditor, kept under its control ID.
    public partial class GUI
    {

        /// A one-line text field in the skin's style: the text as the user edits it.
        public static string TextField(Rect position, string text) { return TextField(position, text, -1, s_Skin.textField); }
        /// A one-line text field of at most maxLength characters: the text as the user edits it.
        public static string TextField(Rect position, string text, int maxLength) { return TextField(position, text, maxLength, s_Skin.textField); }
        /// A one-line text field in the style: the text as the user edits it.
        public static string TextField(Rect position, string text, GUIStyle style) { return TextField(position, text, -1, style); }

        /// A one-line text field of at most maxLength characters (-1: any) in the style: the text as the user edits it.
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Temp(text);
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard, position), content, false, maxLength, style);
            return content.text;
        }

        /// A one-line text field showing the content's text and picture: the text as the user edits it.
        public static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent temp = GUIContent.Temp(content.text, content.image);
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard, position), temp, false, maxLength, style);
            return temp.text;
        }

        /// A text field of several lines in the skin's style: the text as the user edits it.
        public static string TextArea(Rect position, string text) { return TextArea(position, text, -1, s_Skin.textArea); }
        /// A text field of several lines and at most maxLength characters: the text as the user edits it.
        public static string TextArea(Rect position, string text, int maxLength) { return TextArea(position, text, maxLength, s_Skin.textArea); }
        /// A text field of several lines in the style: the text as the user edits it.
        public static string TextArea(Rect position, string text, GUIStyle style) { return TextArea(position, text, -1, style); }

        /// A text field of several lines and at most maxLength characters (-1: any) in the style: the text as the user edits it.
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.Temp(text);
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard, position), content, true, maxLength, style);
            return content.text;
        }

        /// A password field that shows maskChar for every character, in the skin's text field style.
        public static string PasswordField(Rect position, string password, char maskChar)
        {
            return PasswordField(position, password, maskChar, -1, s_Skin.textField);
        }

        /// A password field of at most maxLength characters that shows maskChar for every character.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength)
        {
            return PasswordField(position, password, maskChar, maxLength, s_Skin.textField);
        }

        /// A password field in the style that shows maskChar for every character.
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style)
        {
            return PasswordField(position, password, maskChar, -1, style);
        }

        /// The keyboard edits the real password (opened as secure text); the field draws the mask.
        /// The password comes back changed only when the keyboard delivered a new one.
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            string shown = PasswordFieldShownText(password, maskChar);
            GUIContent content = GUIContent.Temp(shown);
            bool oldChanged = changed;
            changed = false;
            DoTextField(position, GUIUtility.GetControlID(FocusType.Keyboard), content, false, maxLength, style, password,
                        maskChar);
            string result = changed ? content.text : password;
            changed = changed || oldChanged;
            return result;
        }

        /// The mask on repaint and mouse down (as long as the password), the password otherwise.
        public static string PasswordFieldShownText(string password, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return "".PadRight(password.Length, maskChar);
            return password;
        }

        /// Runs a text field of control ID id for the current event, reading and writing the
        /// content's text (cut to maxLength when that is 0 or more); the shared core of TextField
        /// and TextArea.
        public static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style)
        {
            DoTextField(position, id, content, multiline, maxLength, style, null, '\0');
        }

        /// Runs a text field for the current event as the shorter form does; with secureText set it
        /// is a password field that opens the keyboard secure and draws maskChar in place of each
        /// character.
        public static void DoTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                         GUIStyle style, string secureText, char maskChar)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
            GUIUtility.CheckOnGUI();
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.SyncFocusAndClamp();

            Event e = Event.current;
            switch (e.type)
            {
                case EventType.MouseDown:
                    if (!position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (hotTextField != -1 && hotTextField != id)
                    {
                        TextEditor other = (TextEditor)GUIUtility.QueryStateObject(typeof(TextEditor), hotTextField);
                        if (other != null)
                            other.onScreenKeyboard = null;
                    }
                    hotTextField = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    editor.onScreenKeyboard = TouchScreenKeyboard.Open(secureText ?? content.text,
                                                                       TouchKeyboardLayout.Default, true, multiline,
                                                                       secureText != null);
                    e.Use();
                    break;
                case EventType.Repaint:
                    if (editor.onScreenKeyboard != null)
                    {
                        content.text = editor.onScreenKeyboard.text;
                        if (maxLength >= 0 && content.text.Length > maxLength)
                            content.text = content.text.Substring(0, maxLength);
                        if (editor.onScreenKeyboard.done)
                        {
                            editor.onScreenKeyboard = null;
                            changed = true;
                        }
                    }
                    string real = content.text;
                    if (secureText != null)
                        content.text = PasswordFieldShownText(real, maskChar);
                    style.Draw(position, content, id, false);
                    content.text = real;
                    break;
            }
        }
    }
}
