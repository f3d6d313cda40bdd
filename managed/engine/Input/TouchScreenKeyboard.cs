using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// Keyboard layouts of the on-screen keyboard; the number is passed to the keyboard unchanged.
    public enum TouchKeyboardLayout
    {
        Default = 0,
        ASCIICapable = 1,
        NumbersAndPunctuation = 2,
        URL = 3,
        NumberPad = 4,
        PhonePad = 5,
        NamePhonePad = 6,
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

        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert, string textPlaceholder)
        {
            return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
        }

        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, alert, "");
        }

        public static TouchScreenKeyboard Open(string text, TouchKeyboardLayout keyboardType, bool autocorrection,
                                               bool multiline, bool secure)
        {
            return Open(text, keyboardType, autocorrection, multiline, secure, false, "");
        }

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

        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern bool hideInput { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern bool active { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern bool done { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
