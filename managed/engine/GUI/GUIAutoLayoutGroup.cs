using System;
using System.Collections.Generic;
using System.Text;

namespace QuarnEngine
{
    /// A horizontal or vertical run of layout entries. The width pass, then the height pass, measure
    /// the tree bottom-up; the placement passes hand out x and width, then y and height, top-down.
    /// After the layout event the cursor gives the children back in declaration order.
    public class GUIAutoLayoutGroup : GUIAutoLayoutEntry
    {
        /// The group's children in declaration order.
        public List<GUIAutoLayoutEntry> entries = new List<GUIAutoLayoutEntry>();
        RectOffset m_Margin = new RectOffset();
        /// True for a column (children stacked downwards), false for a row.
        public bool vertical = true;
        /// True when the children are placed from 0 in place of the group's own x and y (an area,
        /// whose children count from its corner).
        public bool resetCoords;
        /// Extra pixels between two children, from the spacing option.
        public float spacing;
        /// The ID of the window the group lays out, or -1.
        public int windowID = -1;
        /// Selects the window mode of the floating-group layout; nothing in the API sets it.
        public bool isWindow;
        /// The index of the child NextEntry hands back next.
        public int cursor;
        /// The sum of the children's width stretch weights, set by the width pass.
        public int stretchCountX = 100;
        /// The sum of the children's height stretch weights, set by the height pass.
        public int stretchCountY = 100;
        /// True once a fixed, minimum or maximum height option was applied; the width pass then
        /// counts the style's padding.
        public bool heightOptionFlag;
        /// True once a fixed, minimum or maximum width option was applied; the height pass then
        /// counts the style's padding.
        public bool widthOptionFlag;
        /// The children's smallest total width (with their margins between them), set by the width
        /// pass.
        public float childMinWidth = 100;
        /// The children's largest total width (with their margins between them), set by the width
        /// pass.
        public float childMaxWidth = 100;
        /// The children's smallest total height, set by the height pass.
        public float childMinHeight = 100;
        /// The children's largest total height, set by the height pass.
        public float childMaxHeight = 100;

        /// Makes an empty vertical group without a style.
        public GUIAutoLayoutGroup() : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        /// The group's margin: its style's, or, for a group without a style, the outer margins of
        /// its children once measured.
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

        /// Appends a child.
        public void AddEntry(GUIAutoLayoutEntry e)
        {
            entries.Add(e);
        }

        /// Hands back the next child in declaration order; throws ArgumentException when the GUI
        /// code asks for more controls than the layout event declared.
        public GUIAutoLayoutEntry NextEntry()
        {
            if (cursor < entries.Count)
                return entries[cursor++];
            throw new ArgumentException("The layout was asked for control " + cursor + " of a group that holds " +
                                        entries.Count + " entries, in a " + Event.current.rawType +
                                        " event: the GUI code called other controls than in the layout event.");
        }

        /// Starts handing back the children from the first again.
        public void RewindCursor()
        {
            cursor = 0;
        }

        /// Takes the stretch flags and the margin from the style.
        public override void ApplyStyleSizing(GUIStyle style)
        {
            base.ApplyStyleSizing(style);
            RectOffset m = style.margin;
            m_Margin.left = m.left;
            m_Margin.right = m.right;
            m_Margin.top = m.top;
            m_Margin.bottom = m.bottom;
        }

        /// Applies the size and stretch options as an entry does, notes which axes had size options
        /// and takes the spacing option; null changes nothing.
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

        /// Measures the children's widths, then the group's limits and stretch from them, its
        /// padding and its options.
        public override void MeasureWidth()
        {
            Measure(true);
        }

        /// Measures the children's heights, then the group's limits and stretch from them, its
        /// padding and its options.
        public override void MeasureHeight()
        {
            Measure(false);
        }

        static float MinAlong(GUIAutoLayoutEntry e, bool horizontal) { return horizontal ? e.minWidth : e.minHeight; }
        static float MaxAlong(GUIAutoLayoutEntry e, bool horizontal) { return horizontal ? e.maxWidth : e.maxHeight; }
        static int StretchAlong(GUIAutoLayoutEntry e, bool horizontal) { return horizontal ? e.stretchWidth : e.stretchHeight; }

        // One measuring pass, the width (horizontal) or the height, children first. Along the
        // group's direction the children add up, with the larger of two neighbours' margins between
        // them; across it the largest child counts. The children's outer margins become the group's
        // padding (a styled group, or one with an option of the other axis) or its own margin.
        void Measure(bool horizontal)
        {
            GUIStyle s = style;
            RectOffset padding = s.padding;
            if (entries.Count == 0)
            {
                if (horizontal)
                    maxWidth = minWidth = padding.horizontal;
                else
                    maxHeight = minHeight = padding.vertical;
                return;
            }
            float childMin = 0, childMax = 0;
            int leadMargin = 0, trailMargin = 0, stretchCount = 0;
            bool first = true;
            if (vertical != horizontal)
            {
                int lastMargin = 0;
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    if (horizontal)
                        e.MeasureWidth();
                    else
                        e.MeasureHeight();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        int gap = 0;
                        if (first)
                            first = false;
                        else
                            gap = Mathf.Max(lastMargin, horizontal ? m.left : m.top);
                        childMin += MinAlong(e, horizontal) + spacing + gap;
                        childMax += MaxAlong(e, horizontal) + spacing + gap;
                        lastMargin = horizontal ? m.right : m.bottom;
                    }
                    else
                    {
                        childMin += MinAlong(e, horizontal);
                        childMax += MaxAlong(e, horizontal);
                    }
                    stretchCount += StretchAlong(e, horizontal);
                }
                childMin -= spacing;
                childMax -= spacing;
                LayoutMargin firstMargin = MarginOf(entries[0]);
                leadMargin = horizontal ? firstMargin.left : firstMargin.top;
                trailMargin = lastMargin;
            }
            else
            {
                foreach (GUIAutoLayoutEntry e in entries)
                {
                    if (horizontal)
                        e.MeasureWidth();
                    else
                        e.MeasureHeight();
                    LayoutMargin m = MarginOf(e);
                    if (!e.isSpace)
                    {
                        int lead = horizontal ? m.left : m.top;
                        int trail = horizontal ? m.right : m.bottom;
                        if (first)
                        {
                            leadMargin = lead;
                            trailMargin = trail;
                            first = false;
                        }
                        else
                        {
                            leadMargin = Mathf.Min(lead, leadMargin);
                            trailMargin = Mathf.Min(trail, trailMargin);
                        }
                        // Widths count with the child's margins (the common part is taken off
                        // after the walk), heights without.
                        int withMargins = horizontal ? m.horizontal : 0;
                        childMin = Mathf.Max(MinAlong(e, horizontal) + withMargins, childMin);
                        childMax = Mathf.Max(MaxAlong(e, horizontal) + withMargins, childMax);
                    }
                    stretchCount += StretchAlong(e, horizontal);
                }
                if (horizontal)
                {
                    childMin -= leadMargin + trailMargin;
                    childMax -= leadMargin + trailMargin;
                }
            }

            float leadPad = 0, trailPad = 0;
            if (HasStyle || (horizontal ? heightOptionFlag : widthOptionFlag))
            {
                leadPad = Mathf.Max(horizontal ? padding.left : padding.top, leadMargin);
                trailPad = Mathf.Max(horizontal ? padding.right : padding.bottom, trailMargin);
            }
            else if (horizontal)
            {
                m_Margin.left = leadMargin;
                m_Margin.right = trailMargin;
            }
            else
            {
                m_Margin.top = leadMargin;
                m_Margin.bottom = trailMargin;
            }
            float min = Mathf.Max(MinAlong(this, horizontal), childMin + leadPad + trailPad);
            float max = MaxAlong(this, horizontal);
            int stretch = StretchAlong(this, horizontal);
            if (max == 0)
            {
                stretch += stretchCount + ((horizontal ? s.stretchWidth : s.stretchHeight) ? 1 : 0);
                max = childMax + leadPad + trailPad;
            }
            else
                stretch = 0;
            max = Mathf.Max(max, min);
            float fixedSize = horizontal ? s.fixedWidth : s.fixedHeight;
            if (fixedSize != 0)
            {
                max = min = fixedSize;
                stretch = 0;
            }
            if (horizontal)
            {
                childMinWidth = childMin;
                childMaxWidth = childMax;
                stretchCountX = stretchCount;
                minWidth = min;
                maxWidth = max;
                stretchWidth = stretch;
            }
            else
            {
                childMinHeight = childMin;
                childMaxHeight = childMax;
                stretchCountY = stretchCount;
                minHeight = min;
                maxHeight = max;
                stretchHeight = stretch;
            }
        }

        /// Takes its x and width, then places the children: side by side across a column, shared
        /// out along a row.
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

        /// Takes its y and height, then places the children: shared out along a column, side by
        /// side across a row.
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

        /// The group's line and, indented below it in braces, its children's lines.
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
