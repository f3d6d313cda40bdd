using QuarnEngine;

namespace QuarnFuzz
{
    // UITextFontReadFuzz: a UI kit font whose stored fields come from the fuzz input lays out and
    // prints a fixed text, alone and through a label. Everything the font and the label do must
    // end without an exception.
    public static class UITextFontDriver
    {
        // Markup, a bad colour tag, a line break, runs of spaces and a tab.
        const string Text = "AB [FF0000]BA[-] A\nB  AAAA BBBB[ff00zz]\tA [-][-]V B";

        static readonly UIList<Vector3> positions = new UIList<Vector3>();
        static readonly UIList<Vector2> texCoords = new UIList<Vector2>();
        static readonly UIList<Color32> colours = new UIList<Color32>();

        // The component whose fields the input fills.
        public static UITextFont Create()
        {
            return new GameObject("fuzz font").AddComponent<UITextFont>();
        }

        // The seed corpus (ScriptFuzzHost.h, WriteSeedsIfAsked): 0 a bitmap font of 'A', 'B', 'C' in
        // the red channel, 'V', space and a kerning pair; 1 the same with spacing, a baseline and
        // two sequence sprites; null after them. No references: they would not resolve.
        public static object[] Seed(int n)
        {
            if (n > 1)
                return null;
            UITextFont font = Create();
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
            if (n == 1)
            {
                font.spacingY = 2;
                t.baseLine = 15;
                t.glyphSpriteName = "glyphs";
                BMSequenceSprite s = new BMSequenceSprite();
                s.sequence = "AB";
                s.spriteName = "button";
                font.sequenceSprites.Add(s);
                BMSequenceSprite e = new BMSequenceSprite();
                e.sequence = ":)";
                e.spriteName = "smile";
                font.sequenceSprites.Add(e);
            }
            return new object[] { font };
        }

        static BMGlyph Glyph(BMGlyphTable table, char c, int x, int y, int w, int h, int advance)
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

        public static void Exercise(UITextFont font)
        {
            font.MeasureText(Text, true, SequenceSpriteStyle.Tinted);
            font.MeasureText(Text, false, SequenceSpriteStyle.Off);
            font.WrapToWidth(Text, 3f, 2, true, SequenceSpriteStyle.Tinted);
            font.WrapToWidth(Text, 0.5f, 0, false, SequenceSpriteStyle.WhiteKeepAlpha);
            font.TailThatFits(Text, 2f, true, SequenceSpriteStyle.Tinted);
            Print(font, LineAlignment.Left, 0, false);
            Print(font, LineAlignment.Center, 100, true);
            Print(font, LineAlignment.Right, 7, false);

            GameObject root = new GameObject("fuzz root");
            GameObject go = new GameObject("fuzz label");
            go.transform.parent = root.transform;
            go.transform.localScale = new Vector3(20f, 20f, 1f);
            UITextLabel label = go.AddComponent<UITextLabel>();
            label.Font = font;
            label.WrapWidth = 60;
            label.MaxLines = 2;
            label.Effect = LabelEffect.Outline;
            label.Text = Text;
            Fill(label);
            label.ScaleToFit = true;
            label.Masked = true;
            Fill(label);

            Object.DestroyImmediate(root);
            Object.DestroyImmediate(font.gameObject);
        }

        static void Print(UITextFont font, LineAlignment alignment, int lineWidth, bool premultiply)
        {
            positions.Clear();
            texCoords.Clear();
            colours.Clear();
            font.BuildTextGeometry(Text, new Color32(255, 255, 255, 128), positions, texCoords, colours, true,
                                   SequenceSpriteStyle.Tinted, alignment, lineWidth, premultiply);
        }

        static void Fill(UITextLabel label)
        {
            positions.Clear();
            texCoords.Clear();
            colours.Clear();
            label.FillGeometry(positions, texCoords, colours);
            label.LocalExtent();
        }
    }
}
