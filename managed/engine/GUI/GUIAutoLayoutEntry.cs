using System.Text;

namespace QuarnEngine
{
    /// One control or space of the automatic layout: its size limits, stretch weights and, once the
    /// layout has run, the rectangle it was given. Groups derive from it.
    public class GUIAutoLayoutEntry
    {
        GUIStyle m_Style;
        /// The narrowest width the entry accepts, in pixels.
        public float minWidth;
        /// The widest width the entry takes unless it stretches, in pixels; in a group, 0 means
        /// "from the children".
        public float maxWidth;
        /// The lowest height the entry accepts, in pixels.
        public float minHeight;
        /// The highest height the entry takes unless it stretches, in pixels; in a group, 0 means
        /// "from the children".
        public float maxHeight;
        /// The rectangle the layout gave the entry; (0, 0, 0, 0) until its placement passes have
        /// run.
        public Rect rect = new Rect(0, 0, 0, 0);
        /// The entry's weight in sharing out width left over (0: it does not stretch).
        public int stretchWidth;
        /// The entry's weight in sharing out height left over (0: it does not stretch).
        public int stretchHeight;

        // Indentation of the text forms while a group writes its children.
        internal static int indent;

        /// Makes an entry with these size limits and a style (null: GUIStyle.none), its stretch
        /// from the style.
        public GUIAutoLayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.none;
        }

        /// Makes an entry with these size limits and a style (null: GUIStyle.none), its stretch
        /// from the style, then applies the layout options.
        public GUIAutoLayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                  GUIAutoLayoutOption[] options)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.none;
            ApplyLayoutOptions(options);
        }

        /// The style whose margin spaces the entry; setting it takes the stretch flags from the
        /// style again.
        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyleSizing(value);
            }
        }

        /// The room kept around the entry: its style's margin.
        public virtual RectOffset margin
        {
            get { return style.margin; }
        }

        internal bool isSpace
        {
            get { return object.ReferenceEquals(m_Style, GUILayoutUtility.spaceStyle); }
        }

        /// A plain entry's sizes are fixed when it is made.
        public virtual void MeasureWidth()
        {
        }

        /// A plain entry's sizes are fixed when it is made.
        public virtual void MeasureHeight()
        {
        }

        /// Gives the entry its x and width.
        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        /// Gives the entry its y and height.
        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        /// An entry stretches along an axis when its style has no fixed size there and stretches.
        public virtual void ApplyStyleSizing(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        /// Applies fixed, minimum and maximum sizes and stretch weights from the options (null:
        /// none), keeping each maximum at least the minimum.
        public virtual void ApplyLayoutOptions(GUIAutoLayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUIAutoLayoutOption option in options)
            {
                switch (option.type)
                {
                    case GUIAutoLayoutOption.kFixedWidth:
                        minWidth = maxWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case GUIAutoLayoutOption.kFixedHeight:
                        minHeight = maxHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case GUIAutoLayoutOption.kMinWidth:
                        minWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            maxWidth = minWidth;
                        break;
                    case GUIAutoLayoutOption.kMaxWidth:
                        maxWidth = (float)option.value;
                        if (minWidth > maxWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case GUIAutoLayoutOption.kMinHeight:
                        minHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            maxHeight = minHeight;
                        break;
                    case GUIAutoLayoutOption.kMaxHeight:
                        maxHeight = (float)option.value;
                        if (minHeight > maxHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case GUIAutoLayoutOption.kStretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case GUIAutoLayoutOption.kStretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        internal static string Indentation()
        {
            StringBuilder b = new StringBuilder();
            for (int i = 0; i < indent; i++)
                b.Append(' ');
            return b.ToString();
        }

        /// A line naming the style, the class, the placed rectangle, the size limits and the
        /// stretching.
        public override string ToString()
        {
            string styleName = m_Style != null ? m_Style.name : "<no style>";
            return Indentation() + "[" + styleName + "] " + GetType().Name + " x " + rect.x + ".." + (rect.x + rect.width) +
                   " y " + rect.y + ".." + (rect.y + rect.height) + " width " + minWidth + ".." + maxWidth +
                   (stretchWidth != 0 ? " stretching" : "") + " height " + minHeight + ".." + maxHeight +
                   (stretchHeight != 0 ? " stretching" : "");
        }
    }
}
