namespace QuarnEngine
{
    /// One glyph of a font: where it lies in the font texture and relative to the pen. The native
    /// font's character table keeps the same fields.
    public struct CharacterInfo
    {
        /// The character (UTF-16 unit).
        public int index;
        /// The glyph's rectangle in the font texture, in texture coordinates.
        public Rect uv;
        /// The glyph's quad relative to the pen position, in pixels.
        public Rect vert;
        /// The pen's advance after the glyph.
        public float width;
        /// The font size the entry belongs to; 0 is the font's own.
        public int size;
        /// The font style the entry belongs to.
        public FontStyle style;
        /// The glyph is stored turned in the texture.
        public bool flipped;
    }
}
