using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QuarnEngine
{
    /// Where a text sits inside its rectangle.
    public enum TextAnchor
    {
        /// At the top left.
        UpperLeft = 0,
        /// At the top, centred across.
        UpperCenter = 1,
        /// At the top right.
        UpperRight = 2,
        /// At the left, centred up and down.
        MiddleLeft = 3,
        /// Centred both ways.
        MiddleCenter = 4,
        /// At the right, centred up and down.
        MiddleRight = 5,
        /// At the bottom left.
        LowerLeft = 6,
        /// At the bottom, centred across.
        LowerCenter = 7,
        /// At the bottom right.
        LowerRight = 8,
    }

    /// Where a content's image goes relative to its text.
    public enum ImagePosition
    {
        /// The image to the left of the text.
        ImageLeft = 0,
        /// The image above the text.
        ImageAbove = 1,
        /// Only the image; the text is not shown.
        ImageOnly = 2,
        /// Only the text; the image is not shown.
        TextOnly = 3,
    }

    /// What becomes of text that does not fit its rectangle.
    public enum TextClipping
    {
        /// The text runs on past the rectangle.
        Overflow = 0,
        /// The text is cut off at the rectangle's edge.
        Clip = 1,
    }

    // The arguments of one style drawing, packed for one call into the engine.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstIndex;
        public int lastIndex;
        public Color cursorColor;
        public Color selectionColor;
        public int isHover;
        public int isActive;
        public int on;
        public int hasKeyboardFocus;
        public int drawSelectionAsComposition;
    }

    /// One look-and-interaction state of a style: a background image and a text colour. Taken from
    /// a style it borrows part of the style's native record (and keeps the style alive); made with
    /// its constructor it owns a free-standing record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyleState
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;
#pragma warning disable 0414
        Texture2D m_Background;
#pragma warning restore 0414

        /// A free-standing state with its own record.
        public GUIStyleState()
        {
            Init();
        }

        internal GUIStyleState(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
            CacheBackground();
        }

        ~GUIStyleState()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        internal void CacheBackground()
        {
            m_Background = GetBackgroundInternal();
        }

        /// The colour of the text in this state.
        public Color textColor
        {
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetBackgroundInternal();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_textColor(ref Color value);
    }

    /// The four edge widths of a style part (border, margin, padding, overflow), or free-standing.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        readonly GUIStyle m_SourceStyle;

        /// Four offsets of 0 with a record of their own.
        public RectOffset()
        {
            Init();
        }

        internal RectOffset(GUIStyle sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        /// The left edge's width.
        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// The right edge's width.
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// The top edge's width.
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// The bottom edge's width.
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// left + right.
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// top + bottom.
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// The rectangle grown by the offsets.
        public Rect Add(Rect rect)
        {
            return INTERNAL_CALL_Add(this, ref rect);
        }

        /// The rectangle shrunk by the offsets.
        public Rect Remove(Rect rect)
        {
            return INTERNAL_CALL_Remove(this, ref rect);
        }

        /// "RectOffset (l:… r:… t:… b:…)".
        public override string ToString()
        {
            return EngineString.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", left, right, top, bottom);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }

    /// How a GUI element looks and how much room it takes. The values live in a native style record
    /// that the engine draws and measures with; the handles of its states and offsets are made once
    /// and kept.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class GUIStyle
    {
        internal IntPtr m_Ptr;
        GUIStyleState m_Normal, m_Hover, m_Active, m_OnNormal, m_OnHover, m_OnActive, m_Focused, m_OnFocused;
#pragma warning disable 0169, 0414
        // Border and overflow have no getters; their slots keep the field order of the handle.
        RectOffset m_Border, m_Padding, m_Margin, m_Overflow;
        Font m_FontInternal;
#pragma warning restore 0169, 0414

        /// Whether the styles draw the keyboard-focus state.
        public static bool showKeyboardFocus = true;
        static GUIStyle s_None;

        /// A new empty style.
        public GUIStyle()
        {
            Init();
        }

        /// A new style with all of `other` copied: its name, states, offsets, font and text settings
        /// (`new GUIStyle(GUI.skin.label)` starts from the skin's label). The two are apart from then
        /// on: changing one leaves the other as it was. A null `other` raises NullReferenceException.
        public GUIStyle(GUIStyle other)
        {
            InitCopy(other);
            Apply();
        }

        ~GUIStyle()
        {
            Cleanup();
        }

        // Called by the engine after it read the style, and by skins: refreshes the cached font
        // and backgrounds.
        internal void Apply()
        {
            m_FontInternal = GetFontInternal();
            for (int i = 0; i < 8; i++)
                StateAt(i).CacheBackground();
        }

        GUIStyleState StateAt(int index)
        {
            switch (index)
            {
                case 0: return normal;
                case 1: return hover;
                case 2: return active;
                case 3: return focused;
                case 4: return onNormal;
                case 5: return onHover;
                case 6: return onActive;
                default: return onFocused;
            }
        }

        GUIStyleState State(ref GUIStyleState cache, int index)
        {
            if (cache == null)
                cache = new GUIStyleState(this, GetStyleStatePtr(index));
            return cache;
        }

        RectOffset Offset(ref RectOffset cache, int index)
        {
            if (cache == null)
                cache = new RectOffset(this, GetRectOffsetPtr(index));
            return cache;
        }

        /// The style's name, by which a skin finds it.
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// How the element looks normally.
        public GUIStyleState normal { get { return State(ref m_Normal, 0); } }
        /// How the element looks under the mouse.
        public GUIStyleState hover { get { return State(ref m_Hover, 1); } }
        /// How the element looks while pressed.
        public GUIStyleState active { get { return State(ref m_Active, 2); } }
        /// How the element looks with the keyboard focus.
        public GUIStyleState focused { get { return State(ref m_Focused, 3); } }
        /// How the element looks when it is on (a toggle set, say).
        public GUIStyleState onNormal { get { return State(ref m_OnNormal, 4); } }
        /// How the element looks on and under the mouse.
        public GUIStyleState onHover { get { return State(ref m_OnHover, 5); } }
        /// How the element looks on and pressed.
        public GUIStyleState onActive { get { return State(ref m_OnActive, 6); } }
        /// How the element looks on and with the keyboard focus.
        public GUIStyleState onFocused { get { return State(ref m_OnFocused, 7); } }

        /// The space kept free around the element in a layout.
        public RectOffset margin { get { return Offset(ref m_Margin, 1); } }
        /// The space between the element's edge and its contents.
        public RectOffset padding { get { return Offset(ref m_Padding, 2); } }

        /// Where the picture goes relative to the text.
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// Where the contents sit in the element.
        public extern TextAnchor alignment { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// Whether the text wraps to the element's width.
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// A fixed width, or 0 for none.
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// A fixed height, or 0 for none.
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        /// Whether a layout may widen the element.
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// Whether a layout may make the element taller.
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// The text's size, 0 for the font's own.
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// How far the contents are moved from where they would be.
        public Vector2 contentOffset
        {
            get { Vector2 v; INTERNAL_get_contentOffset(out v); return v; }
            set { INTERNAL_set_contentOffset(ref value); }
        }

        internal Vector2 Internal_clipOffset
        {
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }

        /// One line of the style's font, rounded (ties to even).
        public float lineHeight
        {
            get { return Mathf.Round(Internal_GetLineHeight(m_Ptr)); }
        }

        /// True when wrapped text makes the height depend on the width.
        public bool heightDependsOnWidth
        {
            get { return fixedHeight == 0 && wordWrap && imagePosition != ImagePosition.ImageOnly; }
        }

        /// The shared empty style.
        public static GUIStyle none
        {
            get
            {
                if (s_None == null)
                    s_None = new GUIStyle();
                return s_None;
            }
        }

        /// Draws the style's background in the rectangle in the state the flags name.
        public void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawPacked(m_Ptr, position, GUIContent.none, isHover, isActive, on, hasKeyboardFocus);
        }

        /// Draws the style with the text in the rectangle in the state the flags name.
        public void Draw(Rect position, string text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawPacked(m_Ptr, position, GUIContent.Temp(text), isHover, isActive, on, hasKeyboardFocus);
        }

        /// Draws the style with the content in the rectangle in the state the flags name.
        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawPacked(m_Ptr, position, content, isHover, isActive, on, hasKeyboardFocus);
        }

        /// Draws the style with the content in the state of that control (hover, active, focus).
        public void Draw(Rect position, GUIContent content, int controlID)
        {
            Draw(position, content, controlID, false);
        }

        /// Draws the style with the content in the state of that control, on or off.
        public void Draw(Rect position, GUIContent content, int controlID, bool on)
        {
            if (content == null)
            {
                Debug.LogError("Style.Draw may not be called with GUIContent that is null.");
                return;
            }
            Internal_Draw2(m_Ptr, position, content, controlID, on);
        }

        static void Internal_DrawPacked(IntPtr target, Rect position, GUIContent content, bool isHover, bool isActive,
                                        bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = target;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }

        static void Internal_Draw2(IntPtr style, Rect position, GUIContent content, int controlID, bool on)
        {
            INTERNAL_CALL_Internal_Draw2(style, ref position, content, controlID, on);
        }

        // The cursor colour of the blink phase now: the skin's colour in the first half of a cycle.
        static Color CursorColor()
        {
            Color cursor = new Color(0, 0, 0, 0);
            GUISettings settings = GUI.s_Skin != null ? GUI.s_Skin.settings : null;
            if (settings == null)
                return cursor;
            float speed = settings.cursorFlashSpeed;
            double phase = ((double)Time.realtimeSinceStartup - (double)Internal_GetCursorFlashOffset()) % speed / speed;
            if (speed == 0 || phase < 0.5)
                cursor = settings.cursorColor;
            return cursor;
        }

        /// Draws the text cursor before the character of the content's text.
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            if (Event.current == null || Event.current.type != EventType.Repaint)
                return;
            Color cursor = CursorColor();
            INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, character, ref cursor);
        }

        /// Draws the content with the characters from firstSelectedCharacter to
        /// lastSelectedCharacter selected and the cursor, in the skin's selection colour and the
        /// style's state for this control.
        public void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter,
                                          int lastSelectedCharacter)
        {
            DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
        }

        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int first, int last,
                                            bool drawSelectionAsComposition)
        {
            Event e = Event.current;
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstIndex = first;
            arguments.lastIndex = last;
            arguments.cursorColor = CursorColor();
            arguments.selectionColor = GUI.s_Skin != null ? GUI.s_Skin.settings.selectionColor : new Color(0.5f, 0.5f, 1, 1);
            arguments.isHover = e != null && position.Contains(e.mousePosition) ? 1 : 0;
            arguments.isActive = controlID == GUIUtility.hotControl ? 1 : 0;
            arguments.on = 0;
            arguments.hasKeyboardFocus = controlID == GUIUtility.keyboardControl && showKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }

        /// Where the cursor before that character of the text is drawn.
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 result;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out result);
            return result;
        }

        /// The character index of the text nearest to the pixel position.
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }

        /// The size the content needs in this style, without wrapping.
        public Vector2 CalcSize(GUIContent content)
        {
            Vector2 size;
            Internal_CalcSize(m_Ptr, content, out size);
            return size;
        }

        /// The height the content needs in this style at that width.
        public float CalcHeight(GUIContent content, float width)
        {
            return Internal_CalcHeight(m_Ptr, content, width);
        }

        /// The narrowest and widest the content can be laid out in this style.
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth)
        {
            Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth);
        }

        /// "GUIStyle '&lt;name&gt;'".
        public override string ToString()
        {
            return EngineString.Format("GUIStyle '{0}'", name);
        }

        /// A style of the current skin by name (the error style, with a warning, when it has none).
        public static implicit operator GUIStyle(string str)
        {
            if (GUISkin.current == null)
            {
                Debug.LogError("Unable to use a named GUIStyle without a current skin. Most likely you need to move your GUIStyle initialization code to OnGUI");
                return GUISkin.error;
            }
            return GUISkin.current.GetStyle(str);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetStyleStatePtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern IntPtr GetRectOffsetPtr(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Font GetFontInternal();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int character, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 result);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 size);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
        /// Makes the font the one of the styles that name no font of their own.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDefaultFont(Font font);
    }
}
