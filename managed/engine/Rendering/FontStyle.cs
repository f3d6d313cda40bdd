namespace QuarnEngine
{
    /// Style bits of a font's glyphs, passed through to the font code.
    public enum FontStyle
    {
        Normal = 0,
        Bold = 1,
        Italic = 2,
        BoldAndItalic = 3,
    }
}
