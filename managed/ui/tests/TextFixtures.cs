using QuarnEngine;

namespace QuarnUI.Tests
{
    // The kit's test font: a 32 x 16 point-filtered glyph texture, white glyphs on transparent;
    // size 20, one pixel of spacing; 'A' 8 x 12 at (0, 0), 'B' 10 x 12 at (16, 0), both drawn at
    // (1, 4) from the pen, advances 10 and 12; a space of 5; 'B' after 'V' kerns -2; 'C' lives in
    // the red channel.
    public static class TextFixtures
    {
        public static BMGlyph Glyph(BMGlyphTable table, char c, int x, int y, int w, int h, int advance)
        {
            BMGlyph g = table.FindGlyph(c, true);
            g.atlasX = x;
            g.atlasY = y;
            g.pixelWidth = w;
            g.pixelHeight = h;
            g.drawOffsetX = w > 0 ? 1 : 0;
            g.drawOffsetY = h > 0 ? 4 : 0;
            g.advanceX = advance;
            return g;
        }

        public static Texture2D GlyphTexture()
        {
            Texture2D tex = new Texture2D(32, 16);
            tex.filterMode = FilterMode.Point;
            Color[] pixels = new Color[32 * 16];
            Color clear = new Color(1f, 1f, 1f, 0f);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x)
                {
                    // Rows count from the bottom: the glyphs' top 12 rows are 4..15.
                    bool a = x < 8 && y >= 4;
                    bool b = x >= 16 && x < 26 && y >= 4;
                    pixels[y * 32 + x] = a || b ? Color.white : clear;
                }
            tex.SetPixels(pixels);
            tex.Apply();
            return tex;
        }

        public static UITextFont Font()
        {
            UITextFont font = new GameObject("test font").AddComponent<UITextFont>();
            BMGlyphTable t = font.glyphTable;
            t.fontSize = 20;
            t.textureWidth = 32;
            t.textureHeight = 16;
            font.spacingX = 1;
            Glyph(t, 'A', 0, 0, 8, 12, 10);
            Glyph(t, 'B', 16, 0, 10, 12, 12).SetKerningAfter('V', -2);
            Glyph(t, ' ', 0, 0, 0, 0, 5);
            Glyph(t, 'C', 0, 0, 8, 12, 10).channelMask = 4;
            Glyph(t, 'V', 0, 0, 8, 12, 10);
            Glyph(t, '*', 0, 0, 8, 12, 10);
            Material m = new Material(Shader.Find("Quarn/UI"));
            m.name = "test font";
            m.mainTexture = GlyphTexture();
            font.material = m;
            return font;
        }

        // A label of the font under a fresh root, at native size (20, 20), pivot top-left.
        public static UITextLabel Label(UITextFont font, string text)
        {
            GameObject root = new GameObject("text root");
            GameObject go = new GameObject("label");
            go.transform.parent = root.transform;
            go.transform.localScale = new Vector3(20f, 20f, 1f);
            UITextLabel label = go.AddComponent<UITextLabel>();
            label.Pivot = UIPivot.TopLeft;
            label.Font = font;
            label.Text = text;
            return label;
        }

        public static void Clean(UITextLabel label, UITextFont font)
        {
            if (label != null)
                Object.DestroyImmediate(label.GetCachedTransform().root.gameObject);
            if (font != null)
                Object.DestroyImmediate(font.gameObject);
        }

        public static UIList<Vector3> Print(UITextFont font, string text, Color32 colour, LineAlignment a, int lineWidth,
                                            out UIList<Vector2> uv, out UIList<Color32> colours)
        {
            UIList<Vector3> p = new UIList<Vector3>();
            uv = new UIList<Vector2>();
            colours = new UIList<Color32>();
            font.BuildTextGeometry(text, colour, p, uv, colours, true, SequenceSpriteStyle.WhiteKeepAlpha, a, lineWidth, false);
            return p;
        }

        public static UIList<Vector3> Fill(UIWidget w, out UIList<Color32> colours)
        {
            UIList<Vector3> p = new UIList<Vector3>();
            colours = new UIList<Color32>();
            w.FillGeometry(p, new UIList<Vector2>(), colours);
            return p;
        }

        public static string Rgba(Color32 c)
        {
            return c.r + " " + c.g + " " + c.b + " " + c.a;
        }
    }
}
