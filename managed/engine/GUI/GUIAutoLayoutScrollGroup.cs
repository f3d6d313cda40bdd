namespace QuarnEngine
{
    /// A layout group whose content may be larger than the group: the children are measured and
    /// placed at the content's size, the group itself at the size it is given, and the scrollbars
    /// it then needs take their room from the client area.
    public class GUIAutoLayoutScrollGroup : GUIAutoLayoutGroup
    {
        public GUIStyle horizontalScrollbar;
        public GUIStyle verticalScrollbar;
        public float calcMinWidth;
        public float calcMaxWidth;
        public float calcMinHeight;
        public float calcMaxHeight;
        public float clientWidth;
        public float clientHeight;
        public bool allowHorizontalScroll = true;
        public bool allowVerticalScroll = true;
        public bool needsHorizontalScrollbar;
        public bool needsVerticalScrollbar;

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
