namespace QuarnEngine
{
    // Toolbars and selection grids: a grid of buttons of which one is selected.
    public partial class GUI
    {
        // The toolbar's edge styles are the skin's styles named after its style with these suffixes.
        internal const string ToolbarFirstSuffix = "left";
        internal const string ToolbarMiddleSuffix = "mid";
        internal const string ToolbarLastSuffix = "right";
        internal const string GridColumnsWarning =
            "You are trying to create a SelectionGrid with zero or less elements to be displayed in the horizontal direction. Set xCount to a positive value.";

        /// A row of buttons with the texts: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, string[] texts) { return Toolbar(position, selected, GUIContent.Temp(texts), s_Skin.button); }
        /// A row of buttons with the pictures: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, Texture[] images) { return Toolbar(position, selected, GUIContent.Temp(images), s_Skin.button); }
        /// A row of buttons with the contents: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, GUIContent[] content) { return Toolbar(position, selected, content, s_Skin.button); }
        /// A row of buttons with the texts in the style: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(texts), style); }
        /// A row of buttons with the pictures in the style: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(images), style); }

        /// A row of buttons with the contents, in the style's first, middle and last variants: the index of the selected one, changed when another is clicked.
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindStyles(ref style, out first, out middle, out last);
            return DoButtonGrid(position, selected, contents, contents.Length, style, first, middle, last);
        }

        /// A grid of buttons with the texts, xCount to a row: the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, null); }
        /// A grid of buttons with the pictures, xCount to a row: the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, null); }
        /// A grid of buttons with the contents, xCount to a row: the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] content, int xCount) { return SelectionGrid(position, selected, content, xCount, null); }
        /// A grid of buttons with the texts, xCount to a row in the style: the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, style); }
        /// A grid of buttons with the pictures, xCount to a row in the style: the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, style); }

        /// A grid of buttons with the contents, xCount to a row, in the style (the skin's button style for null): the index of the selected one, changed when another is clicked.
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = s_Skin.button;
            return DoButtonGrid(position, selected, contents, xCount, style, style, style, style);
        }

        // The toolbar's first, middle and last styles: the skin's styles named after the style with
        // the three suffixes, the middle one standing in for a missing end.
        internal static void FindStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle, out GUIStyle last)
        {
            if (style == null)
                style = s_Skin.button;
            string name = style.name;
            GUISkin skin = s_Skin;
            middle = (skin != null ? skin.FindStyle(name + ToolbarMiddleSuffix) : null) ?? style;
            first = (skin != null ? skin.FindStyle(name + ToolbarFirstSuffix) : null) ?? middle;
            last = (skin != null ? skin.FindStyle(name + ToolbarLastSuffix) : null) ?? middle;
        }

        internal static int DoButtonGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                         GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogWarning(GridColumnsWarning);
                return selected;
            }
            int id = GUIUtility.GetControlID(s_ButtonGridHash, FocusType.Native, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float width, height;
            GridElementSize(position, count, xCount, rows, style, firstStyle, midStyle, lastStyle, out width, out height);

            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(e.mousePosition))
                    {
                        Rect[] rects = CalcMouseRects(position, count, xCount, width, height, style, firstStyle, midStyle, lastStyle);
                        if (GetButtonGridMouseSelection(rects, e.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            e.Use();
                        }
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                        e.Use();
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                        changed = true;
                        Rect[] rects = CalcMouseRects(position, count, xCount, width, height, style, firstStyle, midStyle, lastStyle);
                        return GetButtonGridMouseSelection(rects, e.mousePosition, true);
                    }
                    break;
                case EventType.Repaint:
                    RepaintButtonGrid(position, id, selected, contents, xCount, width, height, style, firstStyle, midStyle, lastStyle);
                    break;
            }
            return selected;
        }

        static void GridElementSize(Rect position, int count, int xCount, int rows, GUIStyle style, GUIStyle firstStyle,
                                    GUIStyle midStyle, GUIStyle lastStyle, out float width, out float height)
        {
            float spacingX = 0f;
            if (xCount == 2)
                spacingX = Mathf.Max(firstStyle.margin.right, lastStyle.margin.left);
            else if (xCount > 2)
                spacingX = Mathf.Max(firstStyle.margin.right, midStyle.margin.left) + Mathf.Max(midStyle.margin.right, lastStyle.margin.left) +
                           Mathf.Max(midStyle.margin.left, midStyle.margin.right) * (xCount - 3);
            float spacingY = Mathf.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            width = (position.width - spacingX) / xCount;
            height = (position.height - spacingY) / rows;
            if (style.fixedWidth != 0f)
                width = style.fixedWidth;
            if (style.fixedHeight != 0f)
                height = style.fixedHeight;
        }

        static void RepaintButtonGrid(Rect position, int id, int selected, GUIContent[] contents, int xCount, float width,
                                      float height, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            Rect local = new Rect(0f, 0f, position.width, position.height);
            Rect[] rects = CalcMouseRects(local, count, xCount, width, height, style, firstStyle, midStyle, lastStyle);
            Event e = Event.current;
            bool hot = GUIUtility.hotControl == id;
            int hover = hot ? GetButtonGridMouseSelection(rects, e.mousePosition, true) : -1;
            GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(e.mousePosition);
            bool hoverAllowed = (enabled || hot) && (hot || GUIUtility.hotControl == 0);
            for (int i = 0; i < count; i++)
            {
                if (i == selected)
                    continue;
                GridStyle(i, count, style, firstStyle, midStyle, lastStyle)
                    .Draw(rects[i], contents[i], i == hover && hoverAllowed, hot && enabled, false, false);
            }
            if (selected >= 0 && selected < count)
                GridStyle(selected, count, style, firstStyle, midStyle, lastStyle)
                    .Draw(rects[selected], contents[selected], selected == hover && hoverAllowed, hot, true, false);
            if (hover >= 0)
                tooltip = contents[hover].tooltip;
            GUIClip.Pop();
        }

        static GUIStyle GridStyle(int i, int count, GUIStyle style, GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            if (count == 1)
                return style;
            if (i == 0)
                return firstStyle;
            return i == count - 1 ? lastStyle : midStyle;
        }

        // The elements' rectangles: rows of xCount from the rectangle's corner, each snapped to whole
        // pixels, spaced by the margins between neighbouring styles.
        internal static Rect[] CalcMouseRects(Rect position, int count, int xCount, float elemWidth, float elemHeight, GUIStyle style,
                                             GUIStyle firstStyle, GUIStyle midStyle, GUIStyle lastStyle)
        {
            Rect[] rects = new Rect[count];
            float x = position.x, y = position.y;
            int column = 0;
            GUIStyle edge = count > 1 ? firstStyle : style;
            for (int i = 0; i < count; i++)
            {
                Rect r = new Rect(x, y, elemWidth, elemHeight);
                r.width = Mathf.Round(r.xMax) - Mathf.Round(r.x);
                r.x = Mathf.Round(r.x);
                rects[i] = r;
                GUIStyle next = i == count - 2 ? lastStyle : midStyle;
                x += r.width + Mathf.Max(edge.margin.right, next.margin.left);
                if (++column >= xCount)
                {
                    column = 0;
                    y += elemHeight + Mathf.Max(style.margin.top, style.margin.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        // The element under the point; else, when asked, the nearest one by its clamped point (the
        // first of equal distances); else -1.
        internal static int GetButtonGridMouseSelection(Rect[] rects, Vector2 point, bool findNearest)
        {
            for (int i = 0; i < rects.Length; i++)
                if (rects[i].Contains(point))
                    return i;
            if (!findNearest)
                return -1;
            float best = 10000000f;
            int nearest = -1;
            for (int i = 0; i < rects.Length; i++)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(point.x, r.xMin, r.xMax), Mathf.Clamp(point.y, r.yMin, r.yMax));
                float d = (point - clamped).sqrMagnitude;
                if (d < best)
                {
                    nearest = i;
                    best = d;
                }
            }
            return nearest;
        }
    }
}
