using System.Text;

namespace QuarnEngine
{
    /// One control or space of the automatic layout: its size limits, stretch weights and, once the
    /// layout has run, the rectangle it was given. Groups derive from it.
    public class GUIAutoLayoutEntry
    {
        GUIStyle m_Style;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        public int stretchWidth;
        public int stretchHeight;

        // Indentation of the text forms while a group writes its children.
        internal static int indent;

        public GUIAutoLayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style ?? GUIStyle.none;
        }

        public GUIAutoLayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style,
                                  GUIAutoLayoutOption[] options)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style;
            ApplyLayoutOptions(options);
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                ApplyStyleSizing(value);
            }
        }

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

        public virtual void MeasureHeight()
        {
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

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
