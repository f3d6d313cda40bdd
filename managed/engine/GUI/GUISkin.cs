using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QuarnEngine
{
    /// The text-editing settings of a skin.
    [Serializable]
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord = true;
        [SerializeField] bool m_TripleClickSelectsLine = true;
        [SerializeField] Color m_CursorColor = Color.white;
        [SerializeField] float m_CursorFlashSpeed = -1;
        [SerializeField] Color m_SelectionColor = new Color(0.5f, 0.5f, 1, 1);

        /// The colour of the text cursor.
        public Color cursorColor { get { return m_CursorColor; } }
        /// The colour behind selected text.
        public Color selectionColor { get { return m_SelectionColor; } }

        /// Seconds per blink cycle; a negative (or not-a-number) value reads as the engine's default.
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
        }

        internal bool doubleClickSelectsWord { get { return m_DoubleClickSelectsWord; } }
        internal bool tripleClickSelectsLine { get { return m_TripleClickSelectsLine; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashSpeed();
    }

    /// The look of the immediate-mode GUI in one engine object: twenty built-in styles, custom
    /// styles found by name, and the text-editing settings. One skin at a time is current.
    [Serializable]
    public sealed class GUISkin : ScriptableObject, IEnumerable
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_textField;
        [SerializeField] GUIStyle m_textArea;
        [SerializeField] GUIStyle m_window;
        [SerializeField] GUIStyle m_horizontalSlider;
        [SerializeField] GUIStyle m_horizontalSliderThumb;
        [SerializeField] GUIStyle m_verticalSlider;
        [SerializeField] GUIStyle m_verticalSliderThumb;
        [SerializeField] GUIStyle m_horizontalScrollbar;
        [SerializeField] GUIStyle m_horizontalScrollbarThumb;
        [SerializeField] GUIStyle m_horizontalScrollbarLeftButton;
        [SerializeField] GUIStyle m_horizontalScrollbarRightButton;
        [SerializeField] GUIStyle m_verticalScrollbar;
        [SerializeField] GUIStyle m_verticalScrollbarThumb;
        [SerializeField] GUIStyle m_verticalScrollbarUpButton;
        [SerializeField] GUIStyle m_verticalScrollbarDownButton;
        [SerializeField] GUIStyle m_ScrollView;
        [SerializeField] internal GUIStyle[] m_CustomStyles;
        [SerializeField] GUISettings m_Settings = new GUISettings();

        Dictionary<string, GUIStyle> m_Styles;
        static GUIStyle ms_Error;
        internal static GUISkin current;

        // The names under which the built-in styles are indexed, in field order.
        static readonly string[] s_BuiltinNames = {
            "box", "button", "toggle", "label", "textField", "textArea", "window", "horizontalSlider",
            "horizontalSliderThumb", "verticalSlider", "verticalSliderThumb", "horizontalScrollbar",
            "horizontalScrollbarThumb", "horizontalScrollbarLeftButton", "horizontalScrollbarRightButton",
            "verticalScrollbar", "verticalScrollbarThumb", "verticalScrollbarUpButton",
            "verticalScrollbarDownButton", "scrollView",
        };

        /// A new skin.
        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        internal void OnEnable()
        {
            Apply();
            foreach (GUIStyle style in m_Styles.Values)
                style.Apply();
        }

        internal static GUIStyle error
        {
            get
            {
                if (ms_Error == null)
                    ms_Error = new GUIStyle();
                return ms_Error;
            }
        }

        /// The style of boxes.
        public GUIStyle box { get { return m_box; } set { m_box = value; Apply(); } }
        /// The style of buttons.
        public GUIStyle button { get { return m_button; } set { m_button = value; Apply(); } }
        /// The style of toggles.
        public GUIStyle toggle { get { return m_toggle; } set { m_toggle = value; Apply(); } }
        /// The style of labels.
        public GUIStyle label { get { return m_label; } set { m_label = value; Apply(); } }
        /// The style of one-line text fields.
        public GUIStyle textField { get { return m_textField; } set { m_textField = value; Apply(); } }
        /// The style of text areas.
        public GUIStyle textArea { get { return m_textArea; } set { m_textArea = value; Apply(); } }
        /// The style of windows.
        public GUIStyle window { get { return m_window; } set { m_window = value; Apply(); } }
        /// The style of horizontal sliders' troughs.
        public GUIStyle horizontalSlider { get { return m_horizontalSlider; } set { m_horizontalSlider = value; Apply(); } }
        /// The style of horizontal sliders' thumbs.
        public GUIStyle horizontalSliderThumb { get { return m_horizontalSliderThumb; } set { m_horizontalSliderThumb = value; Apply(); } }
        /// The style of vertical sliders' troughs.
        public GUIStyle verticalSlider { get { return m_verticalSlider; } set { m_verticalSlider = value; Apply(); } }
        /// The style of vertical sliders' thumbs.
        public GUIStyle verticalSliderThumb { get { return m_verticalSliderThumb; } set { m_verticalSliderThumb = value; Apply(); } }
        /// The style of horizontal scrollbars' troughs.
        public GUIStyle horizontalScrollbar { get { return m_horizontalScrollbar; } set { m_horizontalScrollbar = value; Apply(); } }
        /// The style of horizontal scrollbars' thumbs.
        public GUIStyle horizontalScrollbarThumb { get { return m_horizontalScrollbarThumb; } set { m_horizontalScrollbarThumb = value; Apply(); } }
        /// The style of horizontal scrollbars' left arrows.
        public GUIStyle horizontalScrollbarLeftButton { get { return m_horizontalScrollbarLeftButton; } set { m_horizontalScrollbarLeftButton = value; Apply(); } }
        /// The style of horizontal scrollbars' right arrows.
        public GUIStyle horizontalScrollbarRightButton { get { return m_horizontalScrollbarRightButton; } set { m_horizontalScrollbarRightButton = value; Apply(); } }
        /// The style of vertical scrollbars' troughs.
        public GUIStyle verticalScrollbar { get { return m_verticalScrollbar; } set { m_verticalScrollbar = value; Apply(); } }
        /// The style of vertical scrollbars' thumbs.
        public GUIStyle verticalScrollbarThumb { get { return m_verticalScrollbarThumb; } set { m_verticalScrollbarThumb = value; Apply(); } }
        /// The style of vertical scrollbars' up arrows.
        public GUIStyle verticalScrollbarUpButton { get { return m_verticalScrollbarUpButton; } set { m_verticalScrollbarUpButton = value; Apply(); } }
        /// The style of vertical scrollbars' down arrows.
        public GUIStyle verticalScrollbarDownButton { get { return m_verticalScrollbarDownButton; } set { m_verticalScrollbarDownButton = value; Apply(); } }
        /// The style of scroll views' backgrounds.
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; Apply(); } }
        /// The skin's further styles, found by name with GetStyle.
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; Apply(); } }
        /// The skin's text-editing settings.
        public GUISettings settings { get { return m_Settings; } }

        // Rebuilds the index after a change.
        internal void Apply()
        {
            if (m_CustomStyles == null)
                Debug.Log("customStyles is null");
            BuildStyleCache();
        }

        GUIStyle[] BuiltinStyles()
        {
            return new GUIStyle[] {
                m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window, m_horizontalSlider,
                m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb, m_horizontalScrollbar,
                m_horizontalScrollbarThumb, m_horizontalScrollbarLeftButton, m_horizontalScrollbarRightButton,
                m_verticalScrollbar, m_verticalScrollbarThumb, m_verticalScrollbarUpButton,
                m_verticalScrollbarDownButton, m_ScrollView,
            };
        }

        void BuildStyleCache()
        {
            if (m_box == null) m_box = new GUIStyle();
            if (m_button == null) m_button = new GUIStyle();
            if (m_toggle == null) m_toggle = new GUIStyle();
            if (m_label == null) m_label = new GUIStyle();
            if (m_window == null) m_window = new GUIStyle();
            if (m_textField == null) m_textField = new GUIStyle();
            if (m_textArea == null) m_textArea = new GUIStyle();
            if (m_horizontalSlider == null) m_horizontalSlider = new GUIStyle();
            if (m_horizontalSliderThumb == null) m_horizontalSliderThumb = new GUIStyle();
            if (m_verticalSlider == null) m_verticalSlider = new GUIStyle();
            if (m_verticalSliderThumb == null) m_verticalSliderThumb = new GUIStyle();
            if (m_horizontalScrollbar == null) m_horizontalScrollbar = new GUIStyle();
            if (m_horizontalScrollbarThumb == null) m_horizontalScrollbarThumb = new GUIStyle();
            if (m_horizontalScrollbarLeftButton == null) m_horizontalScrollbarLeftButton = new GUIStyle();
            if (m_horizontalScrollbarRightButton == null) m_horizontalScrollbarRightButton = new GUIStyle();
            if (m_verticalScrollbar == null) m_verticalScrollbar = new GUIStyle();
            if (m_verticalScrollbarThumb == null) m_verticalScrollbarThumb = new GUIStyle();
            if (m_verticalScrollbarUpButton == null) m_verticalScrollbarUpButton = new GUIStyle();
            if (m_verticalScrollbarDownButton == null) m_verticalScrollbarDownButton = new GUIStyle();
            if (m_ScrollView == null) m_ScrollView = new GUIStyle();

            m_Styles = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            GUIStyle[] builtin = BuiltinStyles();
            for (int i = 0; i < builtin.Length; i++)
            {
                m_Styles[s_BuiltinNames[i]] = builtin[i];
                builtin[i].name = s_BuiltinNames[i];
            }
            if (m_CustomStyles != null)
                foreach (GUIStyle style in m_CustomStyles)
                    if (style != null)
                        m_Styles[style.name] = style;
            error.stretchHeight = true;
            error.normal.textColor = Color.red;
        }

        /// The style of that name (the error style, with a warning, when there is none).
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (Event.current != null ? Event.current.type.ToString() : "Ignore"));
            return error;
        }

        /// The style of that name, letter case ignored; null when there is none.
        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin is NULL");
                return null;
            }
            if (m_Styles == null)
                BuildStyleCache();
            GUIStyle style;
            return styleName != null && m_Styles.TryGetValue(styleName, out style) ? style : null;
        }

        internal void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
        }

        /// Visits the skin's styles, built-in and custom.
        public IEnumerator GetEnumerator()
        {
            if (m_Styles == null)
                BuildStyleCache();
            return m_Styles.Values.GetEnumerator();
        }
    }
}
