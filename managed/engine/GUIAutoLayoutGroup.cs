using System;
using System.Collections.Generic;
using System.Text;

namespace QuarnEngine
{
    // A horizontal or vertical run of layout entries. The width pass, then the height pass, measure
    // the tree bottom-up; the placement passes hand out x and width, then y and height, top-down.
    // After the layout event the cursor gives the children back in declaration order.
    public class GUIAutoLayoutGroup : GUIAutoLayoutEntry
    {
        public List<GUIAutoLayoutEntry> entries = new List<GUIAutoLayoutEntry>();
        RectOffset m_Margin = new RectOffset();
        public bool vertical = true;
        public bool resetCoords;
        public float spacing;
        public int windowID = -1;
        // Selects the window mode of the floating-group layout; nothing in the API sets it.
        public bool isWindow;
        public int cursor;
        public int stretchCountX = 100;
        public int stretchCountY = 100;
        public bool heightOptionFlag;
        public bool widthOptionFlag;
        public float childMinWidth = 100;
        public float childMaxWidth = 100;
        public float childMinHeight = 100;
        public float childMaxHeight = 100;

        public GUIAutoLayoutGroup() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        public override RectOffset margin
        {
            get { return m_Margin; }
        }

        // A child's margin as the passes read it. During a layout run (no script code runs then)
        // the margin of the last plain entry's style is kept, so that a run of children with one
        // style reads it from the engine once; groups, and entries of other classes (which may
        // answer their margin otherwise), are read each time.
        internal struct LayoutMargin
        {
            public int left, right, top, bottom;
            public int horizontal { get { return left + right; } }
            public int vertical { get { return top + bottom; } }

            public LayoutMargin(RectOffset m)
            {
                left = m.left;
                right = m.right;
                top = m.top;
                bottom = m.bottom;
            }
        }

        static bool s_InLayoutRun;
        static GUIStyle s_MarginStyle;
        static LayoutMargin s_StyleMargin;

        // Starts or ends a layout run (the layout utility's passes over a whole tree).
        internal static void SetLayoutRun(bool running)
        {
            s_InLayoutRun = running;
            s_MarginStyle = null;
        }

        internal static LayoutMargin MarginOf(GUIAutoLayoutEntry e)
        {
            Type type = e.GetType();
            if (!s_InLayoutRun || (type != typeof(GUIAutoLayoutEntry) && type != typeof(GUIAutoLayoutWordWrapEntry)))
                return new LayoutMargin(e.margin);
            GUIStyle style = e.style;
            if (!object.ReferenceEquals(style, s_MarginStyle))
            {
                s_StyleMargin = new LayoutMargin(style.margin);
                s_MarginStyle = style;
            }
            return s_StyleMargin;
        }

        public void AddEntry(GUIAutoLayoutEntry e)
        {
            entries.Add(e);
        }

        public GUIAutoLayoutEntry NextEntry()
        {
            if (cursor < entries.Count)
                return entries[cursor++];
            throw new ArgumentException("The layout was asked for control " + cursor + " of a group that holds " +
                                        entries.Count + " entries, in a " + Event.current.rawType +
                                        " event: the GUI code called other controls than in the layout event.");
        }

        public void RewindCursor()
        {
            cursor = 0;
        }

        public override void ApplyStyleSizing(GUIStyle style)
        {
            base.ApplyStyleSizing(style);
            RectOffset m = style.margin;
            m_Margin.left = m.left;
            m_Margin.right = m.right;
            m_Margin.top = m.top;
            m_Margin.bottom = m.bottom;
        }

        public override void ApplyLayoutOptions(GUIAutoLayoutOption[] options)
        {
            if (options == null)
                return;
            base.ApplyLayoutOptions(options);
            foreach (GUIAutoLayoutOption option in options)
            {
                switch (option.type)
                {
                    case GUIAutoLayoutOption.kFixedWidth:
                    case GUIAutoLayoutOption.kMinWidth:
                    case GUIAutoLayoutOption.kMaxWidth:
                        widthOptionFlag = true;
                        break;
                    case GUIAutoLayoutOption.kFixedHeight:
                    case GUIAutoLayoutOption.kMinHeight:
                    case GUIAutoLayoutOption.kMaxHeight:
                        heightOptionFlag = true;
                        break;
                    case GUIAutoLayoutOption.kSpacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        bool HasStyle
        {
            get { return !object.ReferenceEquals(style, GUIStyle.none); }
        }

        public override void MeasureWidth()
        {
            GUIStyle s = style;
            if (entries.Count == 0)
            {
                maxWidth = minWidth = s.padding.horizontal;
                return;
            }
            childMinWidth = 0;
            childMaxWidth = 0;
            int leftMargin = 0, rightMargin = 0;
            stretchCountX = 0;
            bool first = true;
            if (vertical)
            {
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    e.MeasureWidth();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        if (first)
                        {
                            leftMargin = m.left;
                            rightMargin = m.right;
                            first = false;
                        }
                        else
                        {
                            leftMargin = Mathf.Min(m.left, leftMargin);
                            rightMargin = Mathf.Min(m.right, rightMargin);
                        }
                        childMinWidth = Mathf.Max(e.minWidth + m.horizontal, childMinWidth);
                        childMaxWidth = Mathf.Max(e.maxWidth + m.horizontal, childMaxWidth);
                    }
                    stretchCountX += e.stretchWidth;
                }
                childMinWidth -= leftMargin + rightMargin;
                childMaxWidth -= leftMargin + rightMargin;
            }
            else
            {
                int lastMargin = 0;
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    e.MeasureWidth();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = Mathf.Max(lastMargin, m.left);
                        childMinWidth += e.minWidth + spacing + gap;
                        childMaxWidth += e.maxWidth + spacing + gap;
                        lastMargin = m.right;
                    }
                    else
                    {
                        childMinWidth += e.minWidth;
                        childMaxWidth += e.maxWidth;
                    }
                    stretchCountX += e.stretchWidth;
                }
                childMinWidth -= spacing;
                childMaxWidth -= spacing;
                leftMargin = MarginOf(entries[0]).left;
                rightMargin = lastMargin;
            }

            float leftPad = 0, rightPad = 0;
            if (HasStyle || heightOptionFlag)
            {
                leftPad = Mathf.Max(s.padding.left, leftMargin);
                rightPad = Mathf.Max(s.padding.right, rightMargin);
            }
            else
            {
                m_Margin.left = leftMargin;
                m_Margin.right = rightMargin;
            }
            minWidth = Mathf.Max(minWidth, childMinWidth + leftPad + rightPad);
            if (maxWidth == 0)
            {
                stretchWidth += stretchCountX + (s.stretchWidth ? 1 : 0);
                maxWidth = childMaxWidth + leftPad + rightPad;
            }
            else
                stretchWidth = 0;
            maxWidth = Mathf.Max(maxWidth, minWidth);
            if (s.fixedWidth != 0)
            {
                maxWidth = minWidth = s.fixedWidth;
                stretchWidth = 0;
            }
        }

        public override void MeasureHeight()
        {
            GUIStyle s = style;
            if (entries.Count == 0)
            {
                maxHeight = minHeight = s.padding.vertical;
                return;
            }
            childMinHeight = 0;
            childMaxHeight = 0;
            int topMargin = 0, bottomMargin = 0;
            stretchCountY = 0;
            bool first = true;
            if (vertical)
            {
                int lastMargin = 0;
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    e.MeasureHeight();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                            gap = Mathf.Max(lastMargin, m.top);
                        childMinHeight += e.minHeight + spacing + gap;
                        childMaxHeight += e.maxHeight + spacing + gap;
                        lastMargin = m.bottom;
                    }
                    else
                    {
                        childMinHeight += e.minHeight;
                        childMaxHeight += e.maxHeight;
                    }
                    stretchCountY += e.stretchHeight;
                }
                childMinHeight -= spacing;
                childMaxHeight -= spacing;
                topMargin = MarginOf(entries[0]).top;
                bottomMargin = lastMargin;
            }
            else
            {
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    e.MeasureHeight();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        if (first)
                        {
                            topMargin = m.top;
                            bottomMargin = m.bottom;
                            first = false;
                        }
                        else
                        {
                            topMargin = Mathf.Min(m.top, topMargin);
                            bottomMargin = Mathf.Min(m.bottom, bottomMargin);
                        }
                        childMinHeight = Mathf.Max(e.minHeight, childMinHeight);
                        childMaxHeight = Mathf.Max(e.maxHeight, childMaxHeight);
                    }
                    stretchCountY += e.stretchHeight;
                }
            }

            float topPad = 0, bottomPad = 0;
            if (HasStyle || widthOptionFlag)
            {
                topPad = Mathf.Max(s.padding.top, topMargin);
                bottomPad = Mathf.Max(s.padding.bottom, bottomMargin);
            }
            else
            {
                m_Margin.top = topMargin;
                m_Margin.bottom = bottomMargin;
            }
            minHeight = Mathf.Max(minHeight, childMinHeight + topPad + bottomPad);
            if (maxHeight == 0)
            {
                stretchHeight += stretchCountY + (s.stretchHeight ? 1 : 0);
                maxHeight = childMaxHeight + topPad + bottomPad;
            }
            else
                stretchHeight = 0;
            maxHeight = Mathf.Max(maxHeight, minHeight);
            if (s.fixedHeight != 0)
            {
                maxHeight = minHeight = s.fixedHeight;
                stretchHeight = 0;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (resetCoords)
                x = 0;
            RectOffset padding = style.padding;
            if (vertical)
                PlaceAcross(x, width, true, padding);
            else
                Distribute(x, width, true, padding);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0;
            RectOffset padding = style.padding;
            if (vertical)
                Distribute(y, height, false, padding);
            else
                PlaceAcross(y, height, false, padding);
        }

        // Children side by side across the group's direction: each takes the whole extent less its
        // margins (or the padding, when larger), clamped to its limits unless it stretches; no
        // rounding.
        void PlaceAcross(float start, float extent, bool horizontal, RectOffset padding)
        {
            if (HasStyle)
            {
                int padStart = horizontal ? padding.left : padding.top;
                int padEnd = horizontal ? padding.right : padding.bottom;
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    LayoutMargin m = MarginOf(e);
                    int lead = Mathf.Max(horizontal ? m.left : m.top, padStart);
                    float childStart = start + lead;
                    float childExtent = extent - Mathf.Max(horizontal ? m.right : m.bottom, padEnd) - lead;
                    PlaceChild(e, childStart, childExtent, horizontal);
                }
            }
            else
            {
                float baseStart = start - (horizontal ? m_Margin.left : m_Margin.top);
                float baseExtent = extent + (horizontal ? m_Margin.horizontal : m_Margin.vertical);
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    LayoutMargin m = MarginOf(e);
                    float childStart = baseStart + (horizontal ? m.left : m.top);
                    float childExtent = baseExtent - (horizontal ? m.horizontal : m.vertical);
                    PlaceChild(e, childStart, childExtent, horizontal);
                }
            }
        }

        static void PlaceChild(GUIAutoLayoutEntry e, float start, float extent, bool horizontal)
        {
            if (horizontal)
                e.PlaceHorizontally(start, e.stretchWidth != 0 ? extent : Mathf.Clamp(extent, e.minWidth, e.maxWidth));
            else
                e.PlaceVertically(start, e.stretchHeight != 0 ? extent : Mathf.Clamp(extent, e.minHeight, e.maxHeight));
        }

        // Children one after another along the group's direction: each between its limits by the
        // same fraction, stretching children sharing what is left over, margins collapsed to the
        // larger of two neighbours'; positions and sizes rounded.
        void Distribute(float pos, float extent, bool horizontal, RectOffset padding)
        {
            int count = entries.Count;
            if (HasStyle)
            {
                int padStart = horizontal ? padding.left : padding.top;
                int padEnd = horizontal ? padding.right : padding.bottom;
                if (count > 0)
                {
                    LayoutMargin firstMargin = MarginOf(entries[0]);
                    LayoutMargin lastMarginOffset = MarginOf(entries[count - 1]);
                    padStart = Mathf.Max(padStart, horizontal ? firstMargin.left : firstMargin.top);
                    padEnd = Mathf.Max(padEnd, horizontal ? lastMarginOffset.right : lastMarginOffset.bottom);
                }
                pos += padStart;
                extent -= padEnd + padStart;
            }
            float available = extent - spacing * (count - 1);
            float childMin = horizontal ? childMinWidth : childMinHeight;
            float childMax = horizontal ? childMaxWidth : childMaxHeight;
            int stretchCount = horizontal ? stretchCountX : stretchCountY;
            float t = 0;
            if (childMin != childMax)
                t = Mathf.Clamp((available - childMin) / (childMax - childMin), 0, 1);
            float extra = 0;
            if (available > childMax && stretchCount > 0)
                extra = (available - childMax) / stretchCount;
            int lastMargin = 0;
            bool first = true;
            foreach (GUIAutoLayoutEntry e in entries)
            {
                float size = horizontal ? Mathf.Lerp(e.minWidth, e.maxWidth, t) + extra * e.stretchWidth
                                        : Mathf.Lerp(e.minHeight, e.maxHeight, t) + extra * e.stretchHeight;
                if (!e.isSpace)
                {
                    LayoutMargin m = MarginOf(e);
                    int lead = horizontal ? m.left : m.top;
                    if (first)
                    {
                        lead = 0;
                        first = false;
                    }
                    pos += Mathf.Max(lastMargin, lead);
                    lastMargin = horizontal ? m.right : m.bottom;
                }
                if (horizontal)
                    e.PlaceHorizontally(Mathf.Round(pos), Mathf.Round(size));
                else
                    e.PlaceVertically(Mathf.Round(pos), Mathf.Round(size));
                pos += size + spacing;
            }
        }

        public override string ToString()
        {
            StringBuilder b = new StringBuilder();
            string space = Indentation();
            b.Append(space).Append(base.ToString()).Append(" child height ").Append(childMinHeight).Append(" {\n");
            indent += 4;
            foreach (GUIAutoLayoutEntry e in entries)
                b.Append(e.ToString()).Append('\n');
            indent -= 4;
            b.Append(Indentation()).Append('}');
            return b.ToString();
        }
    }
}
