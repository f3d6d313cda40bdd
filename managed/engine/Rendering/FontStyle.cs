namespace QuarnEngine
{
    /// Style bits of a font's glyphs, passed through to the font code.
    public enum FontStyle
    {
        /// Upright, regular weight.
        Normal = 0,
        /// Bold.
        Bold = 1,
        /// Italic.
        Italic = 2,
        /// Bold and italic.
        BoldAndItalic = 3,
    }
}
