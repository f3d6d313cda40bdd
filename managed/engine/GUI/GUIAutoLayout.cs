namespace QuarnEngine
{
    /// Controls without rectangles: each call takes the next rectangle of the current layout group
    /// (recording its size during the layout event) and calls the matching GUI control with it.
    /// Also the layout options scripts pass to these calls.
    public class GUIAutoLayout
    {
        /// A label with the text in the skin's label style, at the next place of the layout.
        public static void Label(string text, params GUIAutoLayoutOption[] options)
        {
            DoLabel(GUIContent.Temp(text), GUI.s_Skin.label, options);
        }

        /// A label with the content in the style, at the next place of the layout.
        public static void Label(GUIContent content, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            DoLabel(content, style, options);
        }

        static void DoLabel(GUIContent content, GUIStyle style, GUIAutoLayoutOption[] options)
        {
            GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        /// GUI.Button with the text at the next place of the layout: true in the event it is clicked.
        public static bool Button(string text, params GUIAutoLayoutOption[] options)
        {
            return DoButton(GUIContent.Temp(text), GUI.s_Skin.button, options);
        }

        /// GUI.Button with the content in the style at the next place of the layout.
        public static bool Button(GUIContent content, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            return DoButton(content, style, options);
        }

        static bool DoButton(GUIContent content, GUIStyle style, GUIAutoLayoutOption[] options)
        {
            return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style);
        }

        /// A one-line text field at the next place of the layout: the text as edited, at most maxLength characters.
        public static string TextField(string text, int maxLength, params GUIAutoLayoutOption[] options)
        {
            return DoTextField(text, maxLength, false, GUI.s_Skin.textField, options);
        }

        // The field's rectangle has room for the input method's pending composition while the
        // field has the keyboard; the field edits and returns the text without it.
        static string DoTextField(string text, int maxLength, bool multiline, GUIStyle style, GUIAutoLayoutOption[] options)
        {
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            GUIContent content = GUIContent.Temp(text);
            bool focused = GUIUtility.keyboardControl == id;
            if (focused)
                content.text = text + Input.compositionString;
            Rect position = GUILayoutUtility.GetRect(content, style, options);
            if (focused)
                content.text = text;
            GUI.DoTextField(position, id, content, multiline, maxLength, style, null, '\0');
            return content.text;
        }

        /// Empty room along the current group's direction, nothing across it.
        public static void Space(float pixels)
        {
            GUIUtility.CheckOnGUI();
            if (GUILayoutUtility.current.topLevel.vertical)
                GUILayoutUtility.ReserveRect(0, 0, pixels, pixels, GUILayoutUtility.spaceStyle, new GUIAutoLayoutOption[] { Height(pixels) });
            else
                GUILayoutUtility.ReserveRect(pixels, pixels, 0, 0, GUILayoutUtility.spaceStyle, new GUIAutoLayoutOption[] { Width(pixels) });
        }

        /// Starts a group whose controls are laid out side by side, up to EndHorizontal.
        public static void BeginHorizontal(params GUIAutoLayoutOption[] options)
        {
            BeginHorizontal(GUIContent.none, GUIStyle.none, options);
        }

        /// A box is drawn around the group when it has a style or a content.
        public static void BeginHorizontal(GUIContent content, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            GUIAutoLayoutGroup g = GUILayoutUtility.BeginLayoutGroup(style, options, typeof(GUIAutoLayoutGroup));
            g.vertical = false;
            if (!object.ReferenceEquals(style, GUIStyle.none) || !object.ReferenceEquals(content, GUIContent.none))
                GUI.Box(g.rect, content, style);
        }

        /// Ends the group BeginHorizontal began.
        public static void EndHorizontal()
        {
            GUILayoutUtility.EndLayoutGroup();
        }

        /// Starts a group whose controls are laid out one under the other, up to EndVertical.
        public static void BeginVertical(params GUIAutoLayoutOption[] options)
        {
            BeginVertical(GUIContent.none, GUIStyle.none, options);
        }

        /// BeginVertical with a box of the style drawn around the group.
        public static void BeginVertical(GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            BeginVertical(GUIContent.none, style, options);
        }

        /// A box is drawn around the group only when it has a style.
        public static void BeginVertical(GUIContent content, GUIStyle style, params GUIAutoLayoutOption[] options)
        {
            GUIAutoLayoutGroup g = GUILayoutUtility.BeginLayoutGroup(style, options, typeof(GUIAutoLayoutGroup));
            g.vertical = true;
            if (!object.ReferenceEquals(style, GUIStyle.none))
                GUI.Box(g.rect, content, style);
        }

        /// Ends the group BeginVertical began.
        public static void EndVertical()
        {
            GUILayoutUtility.EndLayoutGroup();
        }

        /// A layout group at a fixed rectangle of the screen, up to EndArea.
        public static void BeginArea(Rect screenRect)
        {
            BeginArea(screenRect, GUIContent.none, GUIStyle.none);
        }

        /// A layout group placed at a fixed rectangle of the screen (not inside the current group),
        /// whose children count from its corner.
        public static void BeginArea(Rect screenRect, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            GUIAutoLayoutGroup g = GUILayoutUtility.BeginLayoutArea(style, typeof(GUIAutoLayoutGroup));
            if (Event.current.type == EventType.Layout)
            {
                g.resetCoords = true;
                g.minWidth = g.maxWidth = screenRect.width;
                g.minHeight = g.maxHeight = screenRect.height;
                g.rect = Rect.MinMaxRect(screenRect.x, screenRect.y, g.rect.xMax, g.rect.yMax);
            }
            GUI.BeginGroup(g.rect, content, style);
        }

        /// After a used event the area stays open for the rest of the pass.
        public static void EndArea()
        {
            GUIUtility.CheckOnGUI();
            if (Event.current.type == EventType.Used)
                return;
            GUILayoutUtility.current.layoutGroups.Pop();
            GUILayoutUtility.current.topLevel = (GUIAutoLayoutGroup)GUILayoutUtility.current.layoutGroups.Peek();
            GUI.EndGroup();
        }

        /// An option: the control is exactly this wide.
        public static GUIAutoLayoutOption Width(float width)
        {
            return new GUIAutoLayoutOption(GUIAutoLayoutOption.kFixedWidth, width);
        }

        /// An option: the control is exactly this high.
        public static GUIAutoLayoutOption Height(float height)
        {
            return new GUIAutoLayoutOption(GUIAutoLayoutOption.kFixedHeight, height);
        }

        /// An option: the control is at most this wide.
        public static GUIAutoLayoutOption MaxWidth(float maxWidth)
        {
            return new GUIAutoLayoutOption(GUIAutoLayoutOption.kMaxWidth, maxWidth);
        }
    }
}
