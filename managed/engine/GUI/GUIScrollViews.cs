namespace QuarnEngine
{
    // Groups and scroll views: regions that clip what is drawn between their begin and end calls
    // and make their corner the origin of the controls inside. A scroll view shows a part of a
    // content rectangle that may be larger, with scrollbars, the mouse wheel and scrolling a
    // rectangle into view.
    public partial class GUI
    {
        // The states of the scroll views begun and not yet ended in this pass, innermost on top.
        static readonly GUIObjectStack s_ScrollViewStates = new GUIObjectStack();

        // What a scroll view keeps between passes, under its control ID.
        internal sealed class ScrollViewState
        {
            public Rect position;
            public Rect visibleRect;
            public Rect viewRect;
            public Vector2 scrollPosition;
            /// The scroll view moved itself (wheel, scrolling into view): its next begin call
            /// returns the state's position instead of the caller's.
            public bool apply;

            public ScrollViewState()
            {
            }

            public void ScrollTo(Rect position)
            {
                ScrollTowards(position, float.PositiveInfinity);
            }

            /// Scrolls by at most maxDelta towards showing the rectangle (content coordinates);
            /// false when it already shows. A rectangle larger than the view is centred.
            public bool ScrollTowards(Rect position, float maxDelta)
            {
                Vector2 v = ScrollNeeded(position);
                if (v.sqrMagnitude < 0.0001f)
                    return false;
                if (maxDelta == 0)
                    return true;
                if (v.magnitude > maxDelta)
                    v = v.normalized * maxDelta;
                scrollPosition += v;
                apply = true;
                return true;
            }

            Vector2 ScrollNeeded(Rect position)
            {
                Rect shown = visibleRect;
                shown.x += scrollPosition.x;
                shown.y += scrollPosition.y;
                if (position.width > visibleRect.width)
                {
                    position.x += (position.width - visibleRect.width) * 0.5f;
                    position.width = visibleRect.width;
                }
                if (position.height > visibleRect.height)
                {
                    position.y += (position.height - visibleRect.height) * 0.5f;
                    position.height = visibleRect.height;
                }
                Vector2 v = Vector2.zero;
                if (position.xMax > shown.xMax)
                    v.x = position.xMax - shown.xMax;
                else if (position.x < shown.x)
                    v.x = -(shown.x - position.x);
                if (position.yMax > shown.yMax)
                    v.y = position.yMax - shown.yMax;
                else if (position.y < shown.y)
                    v.y = -(shown.y - position.y);
                v.x = Mathf.Clamp(v.x, viewRect.x - scrollPosition.x, viewRect.x + viewRect.width - visibleRect.width - scrollPosition.x);
                v.y = Mathf.Clamp(v.y, viewRect.y - scrollPosition.y, viewRect.y + viewRect.height - visibleRect.height - scrollPosition.y);
                return v;
            }
        }

        // ----- Groups

        /// Starts a group at the rectangle: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        /// Starts a group at the rectangle, drawn with the text: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Temp(text), GUIStyle.none); }
        /// Starts a group at the rectangle, drawn with the picture: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Temp(image), GUIStyle.none); }
        /// Starts a group at the rectangle, drawn with the content: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        /// Starts a group at the rectangle, drawn with the style's box: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        /// Starts a group at the rectangle, drawn with the text in the style: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Temp(text), style); }
        /// Starts a group at the rectangle, drawn with the picture in the style: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Temp(image), style); }

        /// Starts a group at the rectangle, drawn as a box of the content in the style unless both are none: the controls up to EndGroup count from its corner and are clipped to it.
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHash, FocusType.Passive);
            if (!object.ReferenceEquals(content, GUIContent.none) || !object.ReferenceEquals(style, GUIStyle.none))
            {
                Event e = Event.current;
                if (e.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(e.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        /// Ends the group BeginGroup began.
        public static void EndGroup()
        {
            GUIClip.Pop();
        }

        // ----- Scroll views

        /// Starts a scroll view: position on the screen, showing viewRect scrolled by scrollPosition, up to EndScrollView; the scroll position as the user moves it.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, s_Skin.horizontalScrollbar,
                                   s_Skin.verticalScrollbar, s_Skin.scrollView);
        }

        /// BeginScrollView that shows the horizontal or vertical scrollbar always when asked (else only when the view is larger than position).
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   s_Skin.horizontalScrollbar, s_Skin.verticalScrollbar, s_Skin.scrollView);
        }

        /// BeginScrollView with the two scrollbars in the styles.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar,
                                   verticalScrollbar, s_Skin.scrollView);
        }

        /// BeginScrollView with both choices of always showing a scrollbar and the two scrollbar styles.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                   horizontalScrollbar, verticalScrollbar, null);
        }

        /// Every event takes seven control IDs (the view's and three per scrollbar, shown or not), so
        /// the IDs of the controls after it match between passes. The visible rectangle and the clip
        /// both lose what a shown bar takes, its margin towards the content included.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect,
                                              bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollviewHash, FocusType.Passive);
            ScrollViewState state = (ScrollViewState)GUIUtility.GetStateObject(typeof(ScrollViewState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.visibleRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            state.viewRect = viewRect;
            s_ScrollViewStates.Push(state);

            Rect screenRect = new Rect(position);
            Event e = Event.current;
            switch (e.type)
            {
                case EventType.Layout:
                    GUIUtility.GetControlID(s_SliderHash, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
                    GUIUtility.GetControlID(s_SliderHash, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
                    break;
                case EventType.Used:
                    break;
                default:
                {
                    bool needsHorizontal = alwaysShowHorizontal;
                    bool needsVertical = alwaysShowVertical;
                    float barHeight = horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                    float barWidth = verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                    if (needsHorizontal || viewRect.width > screenRect.width)
                    {
                        state.visibleRect.height = position.height - barHeight;
                        screenRect.height -= barHeight;
                        needsHorizontal = true;
                    }
                    if (needsVertical || viewRect.height > screenRect.height)
                    {
                        state.visibleRect.width = position.width - barWidth;
                        screenRect.width -= barWidth;
                        needsVertical = true;
                        if (!needsHorizontal && viewRect.width > screenRect.width)
                        {
                            state.visibleRect.height = position.height - barHeight;
                            screenRect.height -= barHeight;
                            needsHorizontal = true;
                        }
                    }
                    if (e.type == EventType.Repaint && background != null && !object.ReferenceEquals(background, GUIStyle.none))
                        background.Draw(position, position.Contains(e.mousePosition), false, needsHorizontal && needsVertical, false);

                    if (needsHorizontal && !object.ReferenceEquals(horizontalScrollbar, GUIStyle.none))
                        scrollPosition.x = HorizontalScrollbar(
                            new Rect(position.x, position.y + position.height - horizontalScrollbar.fixedHeight, screenRect.width,
                                     horizontalScrollbar.fixedHeight),
                            scrollPosition.x, screenRect.width, 0, viewRect.width, horizontalScrollbar);
                    else
                    {
                        TakeHiddenScrollbarIDs();
                        scrollPosition.x = !object.ReferenceEquals(horizontalScrollbar, GUIStyle.none)
                                               ? 0
                                               : Mathf.Clamp(scrollPosition.x, 0, Mathf.Max(viewRect.width - position.width, 0));
                    }
                    if (needsVertical && !object.ReferenceEquals(verticalScrollbar, GUIStyle.none))
                        scrollPosition.y = VerticalScrollbar(
                            new Rect(screenRect.x + screenRect.width + verticalScrollbar.margin.left, screenRect.y,
                                     verticalScrollbar.fixedWidth, screenRect.height),
                            scrollPosition.y, screenRect.height, 0, viewRect.height, verticalScrollbar);
                    else
                    {
                        TakeHiddenScrollbarIDs();
                        scrollPosition.y = !object.ReferenceEquals(verticalScrollbar, GUIStyle.none)
                                               ? 0
                                               : Mathf.Clamp(scrollPosition.y, 0, Mathf.Max(viewRect.height - position.height, 0));
                    }
                    break;
                }
            }
            GUIClip.Push(screenRect,
                         new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)),
                         Vector2.zero, false);
            return scrollPosition;
        }

        // The IDs a scrollbar would have taken: its own and its two arrow buttons'.
        static void TakeHiddenScrollbarIDs()
        {
            GUIUtility.GetControlID(s_SliderHash, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
            GUIUtility.GetControlID(s_RepeatButtonHash, FocusType.Passive);
        }

        /// Ends the scroll view BeginScrollView began, the mouse wheel scrolling it.
        public static void EndScrollView()
        {
            EndScrollView(true);
        }

        /// The wheel over the view scrolls 20 pixels per unit of delta; the script sees the new
        /// position at the view's next begin call.
        public static void EndScrollView(bool handleScrollWheel)
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStates.Peek();
            GUIUtility.CheckOnGUI();
            GUIClip.Pop();
            s_ScrollViewStates.Pop();
            Event e = Event.current;
            if (handleScrollWheel && e.type == EventType.ScrollWheel && state.position.Contains(e.mousePosition))
            {
                Vector2 delta = e.delta;
                state.scrollPosition.x = Mathf.Clamp(state.scrollPosition.x + delta.x * 20f, 0,
                                                     state.viewRect.width - state.visibleRect.width);
                state.scrollPosition.y = Mathf.Clamp(state.scrollPosition.y + delta.y * 20f, 0,
                                                     state.viewRect.height - state.visibleRect.height);
                state.apply = true;
                e.Use();
            }
        }

        /// Scrolls the scroll views around the current one so the rectangle is in view.
        public static void ScrollTo(Rect position)
        {
            if (s_ScrollViewStates.Count > 0)
                ((ScrollViewState)s_ScrollViewStates.Peek()).ScrollTo(position);
        }

        /// ScrollTo by at most maxDelta; true while still scrolling.
        public static bool ScrollTowards(Rect position, float maxDelta)
        {
            if (s_ScrollViewStates.Count == 0)
                return false;
            return ((ScrollViewState)s_ScrollViewStates.Peek()).ScrollTowards(position, maxDelta);
        }
    }
}
