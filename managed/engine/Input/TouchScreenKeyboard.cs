using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Keyboard layouts of the on-screen keyboard; the number is passed to the keyboard unchanged.
    public enum TouchKeyboardLayout
    {
        /// The platform's default keyboard.
        Default = 0,
        /// A keyboard of plain ASCII letters.
        ASCIICapable = 1,
        /// Digits and punctuation.
        NumbersAndPunctuation = 2,
        /// A keyboard for typing web addresses.
        URL = 3,
        /// A pad of digits only.
        NumberPad = 4,
        /// A telephone keypad.
        PhonePad = 5,
        /// A keyboard for a person's name or a phone number.
        NamePhonePad = 6,
        /// A keyboard for typing e-mail addresses.
        EmailAddress = 7,
    }

    // What the native constructor reads: the layout and four truth values.
    internal struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        public int keyboardType;
        public int autocorrection;
        public int multiline;
        public int secure;
        public int alert;
    }

    /// The on-screen keyboard as a script sees it: opened with a text and options, then polled each
    /// frame for its text, whether it is shown and whether the player finished. The one field is the
    /// native record (0 for none, and after Destroy).
    public class TouchScreenKeyboard
    {
#pragma warning disable 0649
        internal IntPtr keyboardHandle;
#pragma warning restore 0649

        /// Shows the on-screen keyboard with this text, layout, options and a placeholder shown
        /// while the text is empty.
        public TouchScreenKeyboard(string text, TouchKeyboardLayout keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, string textPlaceholder)
        {
            TouchScreenKeyboard_InternalConstructorHelperArguments arguments =
                new TouchScreenKeyboard_InternalConstructorHelperArguments();
            arguments.keyboardType = Convert.ToInt32(keyboardType);
            arguments.autocorrection = Convert.ToInt32(autocorrection);
            arguments.multiline = Convert.ToInt32(multiline);
            arguments.secure = Convert.ToInt32(secure);
            arguments.alert = Convert.ToInt32(alert);
            TouchScreenKeyboard_InternalConstructorHelper(ref arguments, text, textPlaceholder);
        }

        ~TouchScreenKeyboard()
        {
            Destroy();
        }

        /// Shows the on-screen keyboard with this text, layout, options and a placeholder shown
        /// while the text is empty.
        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        /// Shows the on-screen keyboard with this text, layout and options, without a placeholder.
        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }

        /// Shows the on-screen keyboard with this text, layout and options, not as an alert, without a
        /// placeholder.
        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

        /// Shows a one-line, plain on-screen keyboard with this text and layout.
        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection)
        {
            return Open(text, keyboardType, autocorrection, false, false, false, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void TouchScreenKeyboard_InternalConstructorHelper(
            ref TouchScreenKeyboard_InternalConstructorHelperArguments arguments, string text, string textPlaceholder);

        /// Frees the native record; later getters answer "" or false and setters do nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Destroy();

        /// The keyboard's text as the player typed it so far; "" once destroyed.
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// Hides (true) or shows the keyboard's own text-input line.
        public static extern bool hideInput { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// Whether the keyboard is shown now; setting true shows it again with an empty text, false
        /// hides it.
        public extern bool active { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// True once the player finished typing (pressed the keyboard's done key); false once
        /// destroyed.
        public extern bool done { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
