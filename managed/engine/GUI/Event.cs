using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// What happened in a GUI event; the pass runs the GUI code once for each.
    public enum EventType
    {
        /// A mouse button (or a touch) went down.
        MouseDown = 0,
        /// A mouse button (or a touch) came up.
        MouseUp = 1,
        /// The mouse moved with no button held.
        MouseMove = 2,
        /// The mouse moved with a button held (or a touch moved).
        MouseDrag = 3,
        /// A key went down, or a character was typed.
        KeyDown = 4,
        /// A key came up.
        KeyUp = 5,
        /// The scroll wheel turned; delta holds how far.
        ScrollWheel = 6,
        /// The GUI is drawn: controls draw themselves in this event.
        Repaint = 7,
        /// The first event of each frame's pass: the automatic layout records its controls' sizes.
        Layout = 8,
        /// Reserved: nothing on this platform makes it; the pass filters it as a mouse-button
        /// event.
        Reserved9 = 9,
        /// Reserved: nothing on this platform makes it; the pass filters it as a mouse-button
        /// event.
        Reserved10 = 10,
        /// An event this control or pass is not to handle.
        Ignore = 11,
        /// An event a control has used up (Event.Use).
        Used = 12,
        /// A command event carrying a command name; nothing on this platform sends one.
        Command13 = 13,
        /// A command event carrying a command name; nothing on this platform sends one.
        Command14 = 14,
    }

    /// The modifier keys held during a GUI event, as flags.
    [Flags]
    public enum EventModifiers
    {
        /// No modifier.
        None = 0,
        /// A shift key is held.
        Shift = 1,
        /// A control key is held.
        Control = 2,
        /// An alt key is held.
        Alt = 4,
        /// A command key is held.
        Command = 8,
        /// The key is on the numeric keypad.
        Numeric = 16,
        /// Caps lock is on.
        CapsLock = 32,
        /// The key is a function key (KeyboardEvent sets it for the arrows, insert, home, end, the page
        /// keys, backspace, delete and F1 to F15).
        FunctionKey = 64,
    }

    /// One input event of the immediate-mode GUI. Its values live in a native record that the event
    /// owns (made by the constructors, freed by the finalizer) or takes over (made from a pointer);
    /// every field access is an internal call, which raises NullReferenceException on an event
    /// without record. The GUI code reads the current event through `current`.
    public sealed class Event
    {
#pragma warning disable 0649
        internal IntPtr nativeRecord;
#pragma warning restore 0649

        private static Event s_Current;
        private static Event s_MasterEvent;
        private static Dictionary<string, int> s_KeyNameSwitch;

        /// A new event with a record of its own.
        public Event()
        {
            Init();
        }

        /// A copy of the other event.
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }

        // Takes over the record at the pointer.
        internal Event(IntPtr ptr)
        {
            InitPtr(ptr);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitCopy(Event other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitPtr(IntPtr ptr);

        ~Event()
        {
            Cleanup();
        }

        /// The stored type, unfiltered.
        public extern EventType rawType
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        /// What happened (a key, a mouse button, a repaint, ...), as the current GUI pass lets it through.
        public extern EventType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The stored type as the current GUI pass lets it through for one control.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern EventType GetTypeForControl(int controlID);

        /// The mouse position in GUI coordinates (pixels from the top left).
        public Vector2 mousePosition
        {
            get
            {
                Vector2 value;
                Internal_GetMousePosition(out value);
                return value;
            }
            set { Internal_SetMousePosition(value); }
        }

        private void Internal_SetMousePosition(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMousePosition(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMousePosition(out Vector2 value);

        /// How far the mouse moved since the last event.
        public Vector2 delta
        {
            get
            {
                Vector2 value;
                Internal_GetMouseDelta(out value);
                return value;
            }
            set { Internal_SetMouseDelta(value); }
        }

        private void Internal_SetMouseDelta(Vector2 value)
        {
            INTERNAL_CALL_Internal_SetMouseDelta(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_GetMouseDelta(out Vector2 value);

        /// Always the ray from (0, 1, 0) along (0, 1, 0); the event's own data is not read.
        public Ray ray
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        /// The mouse button of a mouse event, from 0.
        public extern int button
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The modifier keys held down.
        public extern EventModifiers modifiers
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The pressure of a touch or pen.
        public extern float pressure
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The number of clicks in a row of a mouse event.
        public extern int clickCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The character a key event typed.
        public extern char character
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The empty string when there is none.
        public extern string commandName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        /// The key of a key event (stored in 16 bits).
        public extern KeyCode keyCode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        private bool GetModifier(EventModifiers bit)
        {
            return (modifiers & bit) != 0;
        }

        private void SetModifier(EventModifiers bit, bool value)
        {
            if (value)
                modifiers = modifiers | bit;
            else
                modifiers = modifiers & ~bit;
        }

        /// Whether Shift is held.
        public bool shift { get { return GetModifier(EventModifiers.Shift); } set { SetModifier(EventModifiers.Shift, value); } }
        /// Whether Control is held.
        public bool control { get { return GetModifier(EventModifiers.Control); } set { SetModifier(EventModifiers.Control, value); } }
        /// Whether Alt is held.
        public bool alt { get { return GetModifier(EventModifiers.Alt); } set { SetModifier(EventModifiers.Alt, value); } }
        /// Whether Command is held.
        public bool command { get { return GetModifier(EventModifiers.Command); } set { SetModifier(EventModifiers.Command, value); } }
        /// Whether Caps Lock is on.
        public bool capsLock { get { return GetModifier(EventModifiers.CapsLock); } set { SetModifier(EventModifiers.CapsLock, value); } }
        /// Whether the key is on the numeric keypad.
        public bool numeric { get { return GetModifier(EventModifiers.Numeric); } set { SetModifier(EventModifiers.Numeric, value); } }
        /// Whether the key is a function key.
        public bool functionKey { get { return GetModifier(EventModifiers.FunctionKey); } }

        /// The event the GUI is handling now; a null value makes the master event current.
        public static Event current
        {
            get { return s_Current; }
            set
            {
                if (value == null)
                    value = s_MasterEvent;
                s_Current = value;
                Internal_SetNativeEvent(value.nativeRecord);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SetNativeEvent(IntPtr ptr);

        // Called by the engine at the start of each input event it hands to the GUI.
        private static void Internal_MakeMasterEventCurrent()
        {
            if (s_MasterEvent == null)
                s_MasterEvent = new Event();
            s_Current = s_MasterEvent;
            Internal_SetNativeEvent(s_MasterEvent.nativeRecord);
        }

        /// The stored type becomes Used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Use();

        /// True for KeyDown and KeyUp events.
        public bool isKey
        {
            get
            {
                EventType t = type;
                return t == EventType.KeyDown || t == EventType.KeyUp;
            }
        }

        /// True for the mouse events.
        public bool isMouse
        {
            get
            {
                EventType t = type;
                return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseDrag;
            }
        }

        // Names of KeyboardEvent, in case order; two names share a case where a key has two.
        private static readonly string[] kKeyNames = {
            "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
            "[.]", "[/]", "[-]", "[+]", "equals", "[=]", "enter", "up", "down", "left", "right",
            "insert", "home", "end", "pgdown", "page up", "pgup", "page down", "backspace", "delete", "tab",
            "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15",
            "escape", "return", "space",
        };

        /// A key-down event from a key string: leading modifier characters ("&amp;" Alt, "^" Control,
        /// "%" Command, "#" Shift), then a key name, a single character, or a KeyCode member name.
        /// A string it cannot read is logged and gives key code 0.
        public static Event KeyboardEvent(string key)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            if (key == null || key.Length == 0)
                return e;

            int start = 0;
            bool reading = true;
            while (reading && start < key.Length)
            {
                switch (key[start])
                {
                    case '&': e.modifiers |= EventModifiers.Alt; start++; break;
                    case '^': e.modifiers |= EventModifiers.Control; start++; break;
                    case '%': e.modifiers |= EventModifiers.Command; start++; break;
                    case '#': e.modifiers |= EventModifiers.Shift; start++; break;
                    default: reading = false; break;
                }
            }
            string name = key.Substring(start).ToLower();

            if (s_KeyNameSwitch == null)
            {
                Dictionary<string, int> table = new Dictionary<string, int>(49);
                for (int i = 0; i < kKeyNames.Length; i++)
                    table[kKeyNames[i]] = i;
                s_KeyNameSwitch = table;
            }
            int which;
            if (s_KeyNameSwitch.TryGetValue(name, out which))
            {
                ApplyKeyName(e, which);
                return e;
            }
            if (name.Length == 1)
            {
                e.character = name[0];
                e.keyCode = (KeyCode)e.character;
                if (e.modifiers != EventModifiers.None)
                    e.character = '\0';
                return e;
            }
            try
            {
                e.keyCode = (KeyCode)Enum.Parse(typeof(KeyCode), name, true);
            }
            catch (ArgumentException)
            {
                Debug.LogError(EngineString.Format("Unable to find key name that matches '{0}'", new object[] { key }));
            }
            return e;
        }

        private static void ApplyKeyName(Event e, int which)
        {
            if (which <= 9)
            {
                e.character = (char)('0' + which);
                e.keyCode = (KeyCode)(256 + which);
                return;
            }
            switch (which)
            {
                case 10: e.character = '.'; e.keyCode = KeyCode.KeypadPeriod; return;
                case 11: e.character = '/'; e.keyCode = KeyCode.KeypadDivide; return;
                case 12: e.character = '-'; e.keyCode = KeyCode.KeypadMinus; return;
                case 13: e.character = '+'; e.keyCode = KeyCode.KeypadPlus; return;
                case 14:
                case 15: e.character = '='; e.keyCode = KeyCode.KeypadEquals; return;
                case 16: e.character = '\n'; e.keyCode = KeyCode.KeypadEnter; return;
                case 30: e.keyCode = KeyCode.Tab; return;
                case 46: e.keyCode = KeyCode.Escape; return;
                case 47:
                    e.character = '\n';
                    e.keyCode = KeyCode.Return;
                    e.modifiers &= ~EventModifiers.FunctionKey;
                    return;
                case 48:
                    e.character = ' ';
                    e.keyCode = KeyCode.Space;
                    e.modifiers &= ~EventModifiers.FunctionKey;
                    return;
            }
            KeyCode code;
            if (which >= 31)
                code = (KeyCode)(282 + which - 31);
            else
            {
                switch (which)
                {
                    case 17: code = KeyCode.UpArrow; break;
                    case 18: code = KeyCode.DownArrow; break;
                    case 19: code = KeyCode.LeftArrow; break;
                    case 20: code = KeyCode.RightArrow; break;
                    case 21: code = KeyCode.Insert; break;
                    case 22: code = KeyCode.Home; break;
                    case 23: code = KeyCode.End; break;
                    case 24:
                    case 27: code = KeyCode.PageDown; break;
                    case 25:
                    case 26: code = KeyCode.PageUp; break;
                    case 28: code = KeyCode.Backspace; break;
                    default: code = KeyCode.Delete; break;
                }
            }
            e.keyCode = code;
            e.modifiers |= EventModifiers.FunctionKey;
        }

        /// A hash of the key code (key events) or mouse position (mouse events) and the modifiers.
        public override int GetHashCode()
        {
            int h = 1;
            if (isKey)
                h = (int)keyCode;
            if (isMouse)
                h = mousePosition.GetHashCode();
            return (h * 37) | (int)modifiers;
        }

        /// True for an event of the same type and modifiers, and the same key (key events) or mouse position (mouse events); false for events of other kinds.
        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (object.ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKey)
                return keyCode == other.keyCode;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        /// "Event: &lt;type&gt;" with the key, character and modifiers of a key event or the position of a mouse event.
        public override string ToString()
        {
            if (isKey)
            {
                if (character == '\0')
                    return EngineString.Format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}", new object[] { type, modifiers, keyCode });
                return EngineString.Format("Event:" + type + "   Character:" + (int)character + "   Modifiers:" + modifiers + "   KeyCode:" + keyCode, new object[0]);
            }
            if (isMouse)
                return EngineString.Format("Event: {0}   Position: {1} Modifiers: {2}", new object[] { type, mousePosition, modifiers });
            if (type == EventType.Command13 || type == EventType.Command14)
                return EngineString.Format("Event: {0}  \"{1}\"", new object[] { type, commandName });
            return "Event: " + type;
        }
    }
}
