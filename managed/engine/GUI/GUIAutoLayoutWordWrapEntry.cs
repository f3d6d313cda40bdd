namespace QuarnEngine
{
    /// A layout entry of word-wrapped content: its width limits come from the content (unless the
    /// options fixed them), its height from the content at the width it was placed at (unless the
    /// options fixed it).
    public sealed class GUIAutoLayoutWordWrapEntry : GUIAutoLayoutEntry
    {
        GUIContent m_Content;
        float m_ForcedMinHeight;
        float m_ForcedMaxHeight;

        /// Makes an entry for a copy of the content drawn in the style, then applies the options;
        /// heights the options fix are kept.
        public GUIAutoLayoutWordWrapEntry(GUIStyle style, GUIContent content, GUIAutoLayoutOption[] options)
            : base(0, 0, 0, 0, style)
        {
            m_Content = new GUIContent(content);
            ApplyLayoutOptions(options);
            m_ForcedMinHeight = minHeight;
            m_ForcedMaxHeight = maxHeight;
        }

        /// Takes the content's narrowest and widest widths in the style, for each limit the options
        /// left at 0.
        public override void MeasureWidth()
        {
            if (minWidth != 0 && maxWidth != 0)
                return;
            float measuredMin, measuredMax;
            style.CalcMinMaxWidth(m_Content, out measuredMin, out measuredMax);
            if (minWidth == 0)
                minWidth = measuredMin;
            if (maxWidth == 0)
                maxWidth = measuredMax;
        }

        /// Takes the content's height at the width the entry was placed at, for each limit the
        /// options left at 0.
        public override void MeasureHeight()
        {
            if (m_ForcedMinHeight != 0 && m_ForcedMaxHeight != 0)
                return;
            float h = style.CalcHeight(m_Content, rect.width);
            minHeight = m_ForcedMinHeight != 0 ? m_ForcedMinHeight : h;
            maxHeight = m_ForcedMaxHeight != 0 ? m_ForcedMaxHeight : h;
        }
    }
}
