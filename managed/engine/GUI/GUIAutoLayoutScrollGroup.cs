namespace QuarnEngine
{
    /// A layout group whose content may be larger than the group: the children are measured and
    /// placed at the content's size, the group itself at the size it is given, and the scrollbars
    /// it then needs take their room from the client area.
    public class GUIAutoLayoutScrollGroup : GUIAutoLayoutGroup
    {
        /// The horizontal scrollbar's style; its fixed height and top margin are the room the bar
        /// takes (null: none).
        public GUIStyle horizontalScrollbar;
        /// The vertical scrollbar's style; its fixed width and left margin are the room the bar
        /// takes (null: none).
        public GUIStyle verticalScrollbar;
        /// The content's smallest width, from the last width pass.
        public float calcMinWidth;
        /// The content's largest width, from the last width pass.
        public float calcMaxWidth;
        /// The content's smallest height, from the last height pass.
        public float calcMinHeight;
        /// The content's largest height, from the last height pass.
        public float calcMaxHeight;
        /// The width the content was placed at, from the last placement.
        public float clientWidth;
        /// The height the content was placed at, from the last placement.
        public float clientHeight;
        /// Whether the content may be wider than the group (true by default).
        public bool allowHorizontalScroll = true;
        /// Whether the content may be higher than the group (true by default).
        public bool allowVerticalScroll = true;
        /// True when the last horizontal placement found the content wider than the room: the bar's
        /// height is then taken from the client area.
        public bool needsHorizontalScrollbar;
        /// Whether the vertical bar's width is taken from the room before the content is placed;
        /// the layout reads it but never sets it.
        public bool needsVerticalScrollbar;

        /// Makes an empty scroll group that may scroll both ways.
        public GUIAutoLayoutScrollGroup()
        {
        }

        // The room a scrollbar takes: its fixed size and the margin towards the content. A bar
        // without a style takes none.
        float HorizontalBarHeight
        {
            get { return horizontalScrollbar != null ? horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top : 0; }
        }

        float VerticalBarWidth
        {
            get { return verticalScrollbar != null ? verticalScrollbar.fixedWidth + verticalScrollbar.margin.left : 0; }
        }

        /// Measures the content's widths; a group that scrolls sideways then needs at most 32 pixels
        /// of width (or the minimum its options gave).
        public override void MeasureWidth()
        {
            float oldMin = minWidth, oldMax = maxWidth;
            if (allowHorizontalScroll)
            {
                minWidth = 0;
                maxWidth = 0;
            }
            base.MeasureWidth();
            calcMinWidth = minWidth;
            calcMaxWidth = maxWidth;
            if (allowHorizontalScroll)
            {
                if (minWidth > 32)
                    minWidth = 32;
                if (oldMin != 0)
                    minWidth = oldMin;
                if (oldMax != 0)
                {
                    maxWidth = oldMax;
                    stretchWidth = 0;
                }
            }
        }

        /// Measures the content's heights (plus a needed horizontal bar); a group that scrolls up
        /// and down then needs at most 32 pixels of height (or the minimum its options gave).
        public override void MeasureHeight()
        {
            float oldMin = minHeight, oldMax = maxHeight;
            if (allowVerticalScroll)
            {
                minHeight = 0;
                maxHeight = 0;
            }
            base.MeasureHeight();
            calcMinHeight = minHeight;
            calcMaxHeight = maxHeight;
            if (needsHorizontalScrollbar)
            {
                float bar = HorizontalBarHeight;
                minHeight += bar;
                maxHeight += bar;
            }
            if (allowVerticalScroll)
            {
                if (minHeight > 32)
                    minHeight = 32;
                if (oldMin != 0)
                    minHeight = oldMin;
                if (oldMax != 0)
                {
                    maxHeight = oldMax;
                    stretchHeight = 0;
                }
            }
        }

        /// Takes the given width, placing the content at its smallest width when the room is
        /// narrower (a horizontal bar is then needed).
        public override void PlaceHorizontally(float x, float width)
        {
            float available = width;
            if (needsVerticalScrollbar)
                available -= VerticalBarWidth;
            if (allowHorizontalScroll && available < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.PlaceHorizontally(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.PlaceHorizontally(x, available);
                rect.width = width;
                clientWidth = available;
            }
        }

        /// Takes the given height, placing the content at its smallest height when the room is
        /// lower; the content is placed again narrower first when the vertical bar comes in.
        public override void PlaceVertically(float y, float height)
        {
            float available = height;
            if (needsHorizontalScrollbar)
                available -= HorizontalBarHeight;
            if (allowVerticalScroll && available < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // The vertical bar comes in: the content is placed again in the narrower room.
                    clientWidth = rect.width - VerticalBarWidth;
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outsideWidth = rect.width;
                    PlaceHorizontally(rect.x, clientWidth);
                    MeasureHeight();
                    rect.width = outsideWidth;
                }
                float oldMin = minHeight, oldMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.PlaceVertically(y, calcMinHeight);
                minHeight = oldMin;
                maxHeight = oldMax;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    minHeight = calcMinHeight;
                    maxHeight = calcMaxHeight;
                }
                base.PlaceVertically(y, available);
                rect.height = height;
                clientHeight = available;
            }
        }
    }
}
