using QuarnEngine;

namespace QuarnFuzz
{
    // SkLabelReadFuzz: a sprite kit font and a label mesh whose stored fields come from the fuzz
    // input (the font's first, the label's after them). The label wakes with the font, is changed
    // the ways a script changes it and is flushed through the commit queue; nothing may throw.
    public static class SkLabelDriver
    {
        // An inactive object holding the font and the label: they wake when Wake activates it,
        // after the input's fields are in, as a loaded scene's objects do.
        public static GameObject Create()
        {
            GameObject go = new GameObject("fuzz label");
            go.SetActive(false);
            go.AddComponent<MeshFilter>();
            go.AddComponent<MeshRenderer>();
            go.AddComponent<SkBitmapFont>();
            go.AddComponent<SkLabelMesh>();
            return go;
        }

        // The seed corpus (ScriptFuzzHost.h, WriteSeedsIfAsked), a font and a label each: 0 a glyph
        // table of 128 slots (6 x 8 glyphs advancing 8, one kerning pair) under "A^c0F0FB" with
        // inline styling; 1 a glyph map of 0, 'A', 'B', a packed and premultiplied font with
        // gradients, under a wrapped text with carets and newlines; null after them.
        public static object[] Seed(int n)
        {
            if (n > 1)
                return null;
            GameObject go = Create();
            SkBitmapFont font = FontOf(go);
            SkLabelMesh label = LabelOf(go);
            font.lineHeight = 10f;
            font.kerning = new SkKernPair[] { new SkKernPair() };
            font.kerning[0].first = 'A';
            font.kerning[0].second = 'B';
            font.kerning[0].amount = -2f;
            font.dataVersion = 2;
            font.texelSize = new Vector2(1f, 1f);
            label.data.legacyMarker = 1;
            if (n == 0)
            {
                font.glyphs = new SkFontChar[128];
                for (int i = 0; i < font.glyphs.Length; i++)
                    font.glyphs[i] = Glyph();
                label.data.text = "A^c0F0FB";
                label.data.inlineStyling = true;
                label.data.kerning = true;
            }
            else
            {
                font.usesGlyphMap = true;
                font.mapKeys = new System.Collections.Generic.List<int> { 0, 'A', 'B' };
                font.mapValues = new System.Collections.Generic.List<SkFontChar> { Glyph(), Glyph(), Glyph() };
                font.packed = true;
                font.premultiplied = true;
                font.gradientTexture = true;
                font.gradientCount = 4;
                label.data.text = "AB BA^^A\nB ^1AAAA ^g0F0FF00F BBB";
                label.data.inlineStyling = true;
                label.data.formatting = true;
                label.data.wrapWidth = 20;
                label.data.glyphLimit = 24;
                label.data.anchor = 4;
                label.data.spacing = 1f;
                label.data.lineSpacing = 2f;
            }
            return new object[] { font, label };
        }

        static SkFontChar Glyph()
        {
            SkFontChar glyph = new SkFontChar();
            glyph.p0 = new Vector3(0f, 8f, 0f);
            glyph.p1 = new Vector3(6f, 0f, 0f);
            glyph.uv0 = new Vector3(0f, 1f, 0f);
            glyph.uv1 = new Vector3(1f, 0f, 0f);
            glyph.advance = 8f;
            return glyph;
        }

        public static SkBitmapFont FontOf(GameObject go) { return go.GetComponent<SkBitmapFont>(); }

        public static SkLabelMesh LabelOf(GameObject go) { return go.GetComponent<SkLabelMesh>(); }

        public static void Exercise(GameObject go)
        {
            SkBitmapFont font = go.GetComponent<SkBitmapFont>();
            SkLabelMesh label = go.GetComponent<SkLabelMesh>();
            // A stored reference of the input resolves to nothing here: the label draws with the
            // input's font.
            if (label.data != null && label.data.font == null)
                label.data.font = font;
            if (label.legacyFont == null)
                label.legacyFont = font;
            go.SetActive(true);

            string text = label.GetText() ?? "";
            label.MeasureString(text);
            label.EstimateBounds(text);
            label.VisibleGlyphCount();
            label.SetText(text + "^c0F0FB^^\nA ^G");
            label.SetColor(new Color(1f, 1f, 1f, 0.5f));
            label.SetAnchor(4);
            SkLabelCommitQueue.FlushAll();
            label.SetFormatting(!label.GetFormatting());
            label.SetGradientIndex(3);
            label.SetUseGradient(true);
            SkLabelCommitQueue.FlushAll();
            label.RebuildNow();
            label.FitToPixels();
            SkLabelCommitQueue.FlushAll();

            Object.DestroyImmediate(go);
            SkLabelCommitQueue.FlushAll();
        }
    }
}
