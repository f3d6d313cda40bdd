using System.Collections.Generic;
using QuarnEngine;

namespace QuarnSprites.Tests
{
    // Bitmap fonts for the text tests: every glyph of codes 0-127 is a 6 x 8 box advancing 8, its
    // upper edge at y 8 (line height 10), over the whole texture.
    public static class TextFixtures
    {
        public static SkFontChar Glyph(float width, float height, float advance)
        {
            SkFontChar glyph = new SkFontChar();
            glyph.p0 = new Vector3(0f, height, 0f);
            glyph.p1 = new Vector3(width, 0f, 0f);
            glyph.uv0 = new Vector3(0f, 1f, 0f);
            glyph.uv1 = new Vector3(1f, 0f, 0f);
            glyph.advance = advance;
            return glyph;
        }

        public static SkBitmapFont Font(string name)
        {
            return Font(name, 6f, 8f, 8f, 10f);
        }

        public static SkBitmapFont Font(string name, float width, float height, float advance, float lineHeight)
        {
            SkBitmapFont font = new GameObject(name).AddComponent<SkBitmapFont>();
            font.glyphs = new SkFontChar[128];
            for (int i = 0; i < font.glyphs.Length; i++)
                font.glyphs[i] = Glyph(width, height, advance);
            font.lineHeight = lineHeight;
            font.material = KitFixtures.SpriteMaterial();
            font.kerning = new SkKernPair[0];
            return font;
        }

        // A font whose glyphs come from a character map holding only 0, 'A' and 'B' (so no glyph
        // for the newline).
        public static SkBitmapFont MapFont(string name)
        {
            SkBitmapFont font = Font(name);
            font.glyphs = null;
            font.usesGlyphMap = true;
            font.mapKeys = new List<int> { 0, 'A', 'B' };
            font.mapValues = new List<SkFontChar> { Glyph(6f, 8f, 8f), Glyph(6f, 8f, 8f), Glyph(6f, 8f, 8f) };
            return font;
        }

        public static SkLabelData Data(string text, int limit)
        {
            SkLabelData data = new SkLabelData();
            data.text = text;
            data.glyphLimit = limit;
            return data;
        }

        // Geometry of a text in fresh arrays of the data's glyph limit.
        public sealed class Built
        {
            public Vector3[] positions;
            public Vector2[] uvs;
            public Vector2[] gradients;
            public Color32[] colors;
            public int glyphs;
        }

        public static Built Build(SkBitmapFont font, SkLabelData data)
        {
            SkTextGeometry.Request r = SkTextGeometry.MakeRequest(data, font, data.text);
            int vertices, indices;
            SkTextGeometry.CountBuffers(r, out vertices, out indices);
            Built b = new Built();
            b.positions = new Vector3[vertices];
            b.uvs = new Vector2[vertices];
            b.gradients = new Vector2[vertices];
            b.colors = new Color32[vertices];
            b.glyphs = SkTextGeometry.BuildGeometry(b.positions, b.uvs, b.gradients, b.colors, 0, r);
            return b;
        }

        public static string Rgba(Color32 c)
        {
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }
    }
}
