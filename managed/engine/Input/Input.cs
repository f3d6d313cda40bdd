using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// The frame's input as the application shell and the input manager collected it: keys and
    /// mouse buttons (held, went down this frame, went up this frame), the mouse, named axes, typed
    /// text, the touches of this frame and the IME composition state. Answers change once per
    /// frame. On the touch screen the mouse is emulated: button i is held while more than i fingers
    /// are down and the position is the mean of this frame's touches.
    public sealed class Input
    {
        // Codes 1 to 569; 0 answers false; any other raises QuarnException "Invalid KeyCode enum.".
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyDownInt(int key);

        /// Over all axes of that name the value of largest magnitude; 0 when none has the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        /// True while the key is held down (and in the frame it went down).
        public static bool GetKey(KeyCode key)
        {
            return GetKeyInt((int)key);
        }

        /// True in the frame the key went down.
        public static bool GetKeyDown(KeyCode key)
        {
            return GetKeyDownInt((int)key);
        }

        /// True in the frame the key came up.
        public static bool GetKeyUp(KeyCode key)
        {
            return GetKeyUpInt((int)key);
        }

        /// Key code 323 + button; a button whose code falls outside 0..569 answers false.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        /// True in the frame the mouse button went down (key code 323 + button).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        /// True in the frame the mouse button came up (key code 323 + button).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        /// The mouse position in screen pixels from the bottom left; z is 0.
        public static extern Vector3 mousePosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// The text typed this frame.
        public static extern string inputString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// This frame's touches; the count is read once, so a table that shrinks meanwhile raises.
        public static Touch[] touches
        {
            get
            {
                int count = touchCount;
                Touch[] result = new Touch[count];
                for (int i = 0; i < count; i++)
                    result[i] = GetTouch(i);
                return result;
            }
        }

        /// An index below 0 or not below touchCount raises QuarnException "Index out of bounds.".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Touch GetTouch(int index);

        /// The number of touches this frame.
        public static extern int touchCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Whether the host reports more than one touch at a time.
        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// Whether the text input method composes characters.
        public static extern IMECompositionMode imeCompositionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The characters the text input method is composing, not yet typed.
        public static extern string compositionString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);

        /// Where the text input method shows its composition window, in screen pixels.
        public static Vector2 compositionCursorPos
        {
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }
    }
}
