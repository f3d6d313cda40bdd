using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// How DrawTexture fits an image into its rectangle.
    public enum ScaleMode
    {
        /// The image fills the rectangle, stretched to its shape.
        StretchToFill = 0,
        /// The image fills the rectangle at its own shape, cut off where it overhangs.
        ScaleAndCrop = 1,
        /// The whole image at its own shape, as large as fits, centred in the rectangle.
        ScaleToFit = 2,
    }

    /// The immediate-mode GUI that scripts call from OnGUI: its shared state and the simple
    /// controls. Every control draws itself and reacts to the current event in one call. Beside
    /// labels, boxes, textures, buttons, toggles and windows it has toolbars and selection grids,
    /// groups and scroll views, sliders and scrollbars, and text fields, text areas and password
    /// fields (typed on the on-screen keyboard).
    public partial class GUI
    {
        static float s_ScrollStepSize = 10f;
        static int s_RepeatOwner;
        static int s_HotTextField = -1;
        internal static GUISkin s_Skin;
        static Rect s_ToolTipRect;
        static readonly int s_BoxHash = "Box".GetHashCode();
        static readonly int s_RepeatButtonHash = "repeatButton".GetHashCode();
        static readonly int s_ToggleHash = "Toggle".GetHashCode();
        static readonly int s_ButtonGridHash = "ButtonGrid".GetHashCode();
        static readonly int s_SliderHash = "Slider".GetHashCode();
        static readonly int s_BeginGroupHash = "BeginGroup".GetHashCode();
        static readonly int s_ScrollviewHash = "scrollView".GetHashCode();

        // ----- State

        /// The tint of everything the GUI draws (background and content).
        public static Color color
        {
            get { Color c; INTERNAL_get_color(out c); return c; }
            set { INTERNAL_set_color(ref value); }
        }

        /// The tint of what the GUI draws behind its contents.
        public static Color backgroundColor
        {
            get { Color c; INTERNAL_get_backgroundColor(out c); return c; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        /// The tint of the GUI's texts and pictures.
        public static Color contentColor
        {
            get { Color c; INTERNAL_get_contentColor(out c); return c; }
            set { INTERNAL_set_contentColor(ref value); }
        }

        /// Set when a control changed its value since this was last cleared.
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// Whether the controls that follow react to input.
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        /// The order of the behaviours' GUIs: a lower depth is drawn over a higher one.
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        /// The skin the controls take their styles from; null sets the default skin. Only within OnGUI.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.CheckOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.CheckOnGUI();
                if (value == null)
                    value = GUIUtility.GetDefaultSkin();
                s_Skin = value;
                if (value != null)
                    value.MakeCurrent();
            }
        }

        /// The transformation applied to everything the GUI draws.
        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        /// The tooltip of the control under the mouse ("" when none).
        public static string tooltip
        {
            get
            {
                string text = Internal_GetTooltip();
                return text ?? "";
            }
            set { Internal_SetTooltip(value); }
        }

        /// The tooltip of the control under the mouse, as the engine keeps it.
        protected static string mouseTooltip
        {
            get { return Internal_GetMouseTooltip(); }
        }

        /// The rectangle of the control whose tooltip shows.
        protected static Rect tooltipRect
        {
            get { return s_ToolTipRect; }
            set { s_ToolTipRect = value; }
        }

        internal static float scrollStepSize { get { return s_ScrollStepSize; } }
        internal static int scrollTroughSide { get; set; }
        internal static int repeatOwner { get { return s_RepeatOwner; } set { s_RepeatOwner = value; } }
        internal static int hotTextField { get { return s_HotTextField; } set { s_HotTextField = value; } }

        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();
        /// Names the next control, for FocusControl and GetNameOfFocusedControl.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNextControlName(string name);
        /// The name of the control that has the keyboard focus.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetNameOfFocusedControl();
        /// Gives the keyboard focus to the control of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusControl(string name);

        // ----- Labels, boxes, textures

        /// Draws the text as a label in the rectangle in the skin's label style.
        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), s_Skin.label); }
        /// Draws the picture as a label in the rectangle in the skin's label style.
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), s_Skin.label); }
        /// Draws the content as a label in the rectangle in the skin's label style.
        public static void Label(Rect position, GUIContent content) { Label(position, content, s_Skin.label); }
        /// Draws the text as a label in the rectangle in the style.
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        /// Draws the picture as a label in the rectangle in the style.
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Temp(image), style); }

        /// Draws the content as a label in the rectangle in the style.
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            DoLabel(position, content, style.m_Ptr);
        }

        static void DoLabel(Rect position, GUIContent content, IntPtr style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, style);
        }

        /// Draws a box with the text in the rectangle in the skin's box style.
        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), s_Skin.box); }
        /// Draws a box with the picture in the rectangle in the skin's box style.
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), s_Skin.box); }
        /// Draws a box with the content in the rectangle in the skin's box style.
        public static void Box(Rect position, GUIContent content) { Box(position, content, s_Skin.box); }
        /// Draws a box with the text in the rectangle in the style.
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        /// Draws a box with the picture in the rectangle in the style.
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Temp(image), style); }

        /// Draws a box with the content in the rectangle in the style.
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHash, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        /// Draws the texture stretched over the rectangle, alpha-blended.
        public static void DrawTexture(Rect position, Texture image)
        {
            DrawTexture(position, image, ScaleMode.StretchToFill, true, 0);
        }

        /// Draws the texture into the rectangle as the scale mode fits it, alpha-blended.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode)
        {
            DrawTexture(position, image, scaleMode, true, 0);
        }

        /// Draws the texture into the rectangle as the scale mode fits it.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend)
        {
            DrawTexture(position, image, scaleMode, alphaBlend, 0);
        }

        /// Draws the texture into the rectangle as the scale mode fits it, tinted by color; an imageAspect of 0 takes the texture's own. A null texture logs a warning.
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("null texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            Rect screen, source;
            if (!CalculateScaledTextureRects(position, scaleMode, imageAspect, out screen, out source))
                return;
            Color tint = color;
            INTERNAL_CALL_DrawGUITexture(ref screen, image, ref source, ref tint, alphaBlend);
        }

        /// Draws the part texCoords (0 to 1) of the texture over the rectangle, alpha-blended.
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords)
        {
            DrawTextureWithTexCoords(position, image, texCoords, true);
        }

        /// Draws the part texCoords (0 to 1) of the texture over the rectangle, tinted by color.
        public static void DrawTextureWithTexCoords(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            Color tint = color;
            INTERNAL_CALL_DrawGUITexture(ref position, image, ref texCoords, ref tint, alphaBlend);
        }

        /// The screen and source rectangles of a texture drawn with a scale mode; false (outputs
        /// untouched) for an unknown mode.
        public static bool CalculateScaledTextureRects(Rect position, ScaleMode scaleMode, float imageAspect,
                                                         out Rect outScreenRect, out Rect outSourceRect)
        {
            outScreenRect = new Rect();
            outSourceRect = new Rect();
            float destAspect = position.width / position.height;
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    outScreenRect = position;
                    outSourceRect = new Rect(0, 0, 1, 1);
                    return true;
                case ScaleMode.ScaleAndCrop:
                    outScreenRect = position;
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outSourceRect = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outSourceRect = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case ScaleMode.ScaleToFit:
                    if (imageAspect < destAspect)
                    {
                        float s = imageAspect / destAspect;
                        outScreenRect = new Rect(position.x + position.width * (1 - s) * 0.5f, position.y, s * position.width, position.height);
                    }
                    else
                    {
                        float s = destAspect / imageAspect;
                        outScreenRect = new Rect(position.x, position.y + position.height * (1 - s) * 0.5f, position.width, s * position.height);
                    }
                    outSourceRect = new Rect(0, 0, 1, 1);
                    return true;
            }
            return false;
        }

        // ----- Buttons and toggles

        /// A button with the text in the skin's button style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, string text) { return DoButton(position, GUIContent.Temp(text), s_Skin.button.m_Ptr); }
        /// A button with the picture in the skin's button style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, Texture image) { return DoButton(position, GUIContent.Temp(image), s_Skin.button.m_Ptr); }
        /// A button with the content in the skin's button style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, GUIContent content) { return DoButton(position, content, s_Skin.button.m_Ptr); }
        /// A button with the text in the style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, string text, GUIStyle style) { return DoButton(position, GUIContent.Temp(text), style.m_Ptr); }
        /// A button with the picture in the style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, Texture image, GUIStyle style) { return DoButton(position, GUIContent.Temp(image), style.m_Ptr); }
        /// A button with the content in the style: true in the event the mouse is released over it after pressing it.
        public static bool Button(Rect position, GUIContent content, GUIStyle style) { return DoButton(position, content, style.m_Ptr); }

        static bool DoButton(Rect position, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, style);
        }

        /// A button with the text in the skin's button style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Temp(text), s_Skin.button, FocusType.Native); }
        /// A button with the picture in the skin's button style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Temp(image), s_Skin.button, FocusType.Native); }
        /// A button with the content in the skin's button style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, s_Skin.button, FocusType.Native); }
        /// A button with the text in the style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(text), style, FocusType.Native); }
        /// A button with the picture in the style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(image), style, FocusType.Native); }
        /// A button with the content in the style that is true in every frame it is held down with the mouse over it.
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }

        static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_RepeatButtonHash, focusType, position);
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        e.Use();
                    }
                    return false;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return false;
                    GUIUtility.hotControl = 0;
                    e.Use();
                    return position.Contains(e.mousePosition);
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return id == GUIUtility.hotControl && position.Contains(e.mousePosition);
            }
            return false;
        }

        /// A toggle with the text in the skin's toggle style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), s_Skin.toggle); }
        /// A toggle with the picture in the skin's toggle style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Temp(image), s_Skin.toggle); }
        /// A toggle with the content in the skin's toggle style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, s_Skin.toggle); }
        /// A toggle with the text in the style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        /// A toggle with the picture in the style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(image), style); }

        /// A toggle with the content in the style: the value, flipped in the event it is clicked.
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return DoToggle(position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, style.m_Ptr);
        }

        static bool DoToggle(Rect position, int id, bool value, GUIContent content, IntPtr style)
        {
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, style);
        }

        // ----- Windows

        /// The function that makes a window's contents; it gets the window's id.
        public delegate void WindowFunction(int id);

        /// A window of that id at clientRect with the title text, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), s_Skin.window, s_Skin, true); }
        /// A window of that id at clientRect with the title picture, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image) { return DoWindow(id, clientRect, func, GUIContent.Temp(image), s_Skin.window, s_Skin, true); }
        /// A window of that id at clientRect with the title content, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoWindow(id, clientRect, func, content, s_Skin.window, s_Skin, true); }
        /// A window of that id at clientRect with the title text in the style, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(text), style, s_Skin, true); }
        /// A window of that id at clientRect with the title picture in the style, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style) { return DoWindow(id, clientRect, func, GUIContent.Temp(image), style, s_Skin, true); }
        /// A window of that id at clientRect with the title content in the style, whose contents func makes; the window's rectangle as the user moves it.
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style) { return DoWindow(id, clientRect, func, title, style, s_Skin, true); }

        /// A modal window of that id at clientRect with the title text: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(text), s_Skin.window, s_Skin); }
        /// A modal window of that id at clientRect with the title picture: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(image), s_Skin.window, s_Skin); }
        /// A modal window of that id at clientRect with the title content: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content) { return DoModalWindow(id, clientRect, func, content, s_Skin.window, s_Skin); }
        /// A modal window of that id at clientRect with the title text in the style: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(text), style, s_Skin); }
        /// A modal window of that id at clientRect with the title picture in the style: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style) { return DoModalWindow(id, clientRect, func, GUIContent.Temp(image), style, s_Skin); }
        /// A modal window of that id at clientRect with the title content in the style: while it shows, only it takes input.
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style) { return DoModalWindow(id, clientRect, func, content, style, s_Skin); }

        static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        /// Within a window function: dragging inside the rectangle (window space) moves the window.
        public static void DragWindow(Rect position)
        {
            INTERNAL_CALL_DragWindow(ref position);
        }

        /// DragWindow over the whole window.
        public static void DragWindow()
        {
            DragWindow(new Rect(0, 0, 10000, 10000));
        }

        // The engine runs a window's function through here, in the window's own layout cache and
        // with the skin it was declared with. On the layout event the window's tree begins with
        // its style (and its size as options when the rectangle is forced) and is laid out after
        // the function.
        internal static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width, float height, GUIStyle style)
        {
            GUILayoutUtility.SelectLayoutCache(id, true);
            GUISkin saved = skin;
            if (Event.current.type == EventType.Layout)
            {
                if (forceRect != 0)
                    GUILayoutUtility.BeginWindow(id, style, new GUIAutoLayoutOption[] { GUIAutoLayout.Width(width), GUIAutoLayout.Height(height) });
                else
                    GUILayoutUtility.BeginWindow(id, style, null);
            }
            skin = _skin;
            try
            {
                func(id);
                if (Event.current.type == EventType.Layout)
                    GUILayoutUtility.Layout();
            }
            finally
            {
                skin = saved;
            }
        }

        /// Windows declared between these two calls are laid out and drawn there; the layout state of
        /// the GUI around them is kept.
        public static void BeginWindows(int skinMode, int editorWindowInstanceID)
        {
            GUILayoutUtility.LayoutCache cache = GUILayoutUtility.current;
            GUIAutoLayoutGroup topLevel = cache.topLevel;
            GUIObjectStack groups = cache.layoutGroups;
            GUIAutoLayoutGroup windows = cache.windows;
            Matrix4x4 m = matrix;
            Internal_BeginWindows();
            matrix = m;
            cache.topLevel = topLevel;
            cache.layoutGroups = groups;
            cache.windows = windows;
        }

        /// Ends what BeginWindows began.
        public static void EndWindows()
        {
            GUILayoutUtility.LayoutCache cache = GUILayoutUtility.current;
            GUIAutoLayoutGroup topLevel = cache.topLevel;
            GUIObjectStack groups = cache.layoutGroups;
            GUIAutoLayoutGroup windows = cache.windows;
            Internal_EndWindows();
            cache.topLevel = topLevel;
            cache.layoutGroups = groups;
            cache.windows = windows;
        }

        /// Draws the window over the others.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToFront(int windowID);
        /// Draws the window under the others.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void BringWindowToBack(int windowID);
        /// Gives the window the keyboard focus.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FocusWindow(int windowID);
        /// Takes the keyboard focus from every window.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_EndWindows();

        // ----- Natives

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_contentColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawGUITexture(ref Rect screenRect, Texture image, ref Rect sourceRect, ref Color color, bool alphaBlend);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DragWindow(ref Rect position);
    }
}
