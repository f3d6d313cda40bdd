using Random = System.Random;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Fonts of arbitrary settings (as stored data could hold them): odd sizes and spacings, glyphs
    // of any metrics, missing entries, kerning lists of any length, duplicate codes, sequence
    // sprites without names. Laying out and printing a fixed text with each must neither throw nor
    // hang.
    public class TextRobustnessTests
    {
        static int Any(Random r)
        {
            switch (r.Next(6))
            {
                case 0: return 0;
                case 1: return r.Next(-3, 4);
                case 2: return r.Next(-100, 100);
                case 3: return int.MaxValue - r.Next(3);
                case 4: return int.MinValue + r.Next(3);
                default: return r.Next(0, 40);
            }
        }

        static UITextFont RandomFont(Random r, UITextFont reuse)
        {
            BMGlyphTable t = new BMGlyphTable();
            t.fontSize = Any(r);
            t.textureWidth = Any(r);
            t.textureHeight = Any(r);
            int n = r.Next(8);
            for (int i = 0; i < n; ++i)
            {
                if (r.Next(6) == 0)
                {
                    t.glyphList.Add(null);
                    continue;
                }
                BMGlyph g = new BMGlyph();
                g.charCode = r.Next(3) == 0 ? Any(r) : "AB [-]\n"[r.Next(7)];
                g.atlasX = Any(r);
                g.atlasY = Any(r);
                g.pixelWidth = Any(r);
                g.pixelHeight = Any(r);
                g.drawOffsetX = Any(r);
                g.drawOffsetY = Any(r);
                g.advanceX = Any(r);
                g.channelMask = Any(r);
                int k = r.Next(6);
                if (k > 0)
                {
                    g.kerningPairs = new System.Collections.Generic.List<int>();
                    for (int j = 0; j < k; ++j)
                        g.kerningPairs.Add(r.Next(2) == 0 ? 'A' : Any(r));
                }
                t.glyphList.Add(g);
            }
            reuse.glyphTable = r.Next(10) == 0 ? null : t;
            reuse.spacingX = Any(r);
            reuse.spacingY = Any(r);
            reuse.textureRect = new Rect(Any(r), Any(r), Any(r), Any(r));
            reuse.sequenceSprites.Clear();
            if (r.Next(3) == 0)
            {
                BMSequenceSprite s = new BMSequenceSprite();
                s.sequence = r.Next(2) == 0 ? null : "AB";
                s.spriteName = r.Next(2) == 0 ? null : "button";
                reuse.sequenceSprites.Add(s);
                reuse.sequenceSprites.Add(null);
            }
            return reuse;
        }

        [Test]
        public void ArbitraryFontsLayOutAndPrintWithoutFailing()
        {
            Random r = new Random(62);
            UITextFont font = new GameObject("random font").AddComponent<UITextFont>();
            UITextLabel label = TextFixtures.Label(null, "");
            UIList<Vector3> p = new UIList<Vector3>();
            UIList<Vector2> uv = new UIList<Vector2>();
            UIList<Color32> col = new UIList<Color32>();
            const string text = "AB [FF0000]BA[-] A\nB  AAAA BBBB[ff00zz]\tA";
            int printed = 0;
            Native.BeginLogCapture();
            for (int i = 0; i < 2000; ++i)
            {
                RandomFont(r, font);
                float width = r.Next(4) == 0 ? Any(r) : (float)r.NextDouble() * 5f;
                int lines = r.Next(-1, 4);
                font.MeasureText(text, r.Next(2) == 0, (SequenceSpriteStyle)r.Next(3));
                font.WrapToWidth(text, width, lines, r.Next(2) == 0, (SequenceSpriteStyle)r.Next(3));
                font.TailThatFits(text, width, true, SequenceSpriteStyle.Tinted);
                p.Clear();
                uv.Clear();
                col.Clear();
                font.BuildTextGeometry(text, Color.white, p, uv, col, true, (SequenceSpriteStyle)r.Next(3),
                                       (LineAlignment)r.Next(4), Any(r), r.Next(2) == 0);
                Check.True(p.count == uv.count && p.count == col.count && p.count % 4 == 0, "whole quads at " + i);
                printed += p.count;
                label.Font = null;
                label.Font = font;
                label.WrapWidth = Any(r);
                label.MaxLines = r.Next(3);
                label.Effect = (LabelEffect)r.Next(3);
                label.ScaleToFit = r.Next(4) == 0;
                label.Text = text;
                label.GetCachedTransform().localScale = new Vector3(r.Next(-2, 30), r.Next(-2, 30), 1f);
                p.Clear();
                uv.Clear();
                col.Clear();
                label.FillGeometry(p, uv, col);
                label.LocalExtent();
            }
            Native.EndLogCapture();
            Check.True(printed > 0, "some fonts printed something");
            TextFixtures.Clean(label, font);
        }
    }
}
