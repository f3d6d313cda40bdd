using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // Bitmap font records, measuring, wrapping and printing on the kit's test font.
    public class TextTests
    {
        [Test]
        public void GlyphRecordsKerningClippingAndLookup()
        {
            BMGlyph g = new BMGlyph();
            Check.Equal(0, g.GetKerningAfter(86), "no pairs");
            g.SetKerningAfter(86, -2);
            g.SetKerningAfter(86, -3);
            Check.Equal("86,-3", UIFixtures.Join(g.kerningPairs.ToArray()), "one pair, overwritten");
            // A list of odd length: the trailing code has no amount and matches nothing.
            g.kerningPairs.Add(70);
            Check.Equal(0, g.GetKerningAfter(70), "half a pair counts for nothing");
            g.SetKerningAfter(70, 4);
            Check.Equal("86,-3,70,4", UIFixtures.Join(g.kerningPairs.ToArray()), "a new pair lands on whole pairs");

            BMGlyph c = new BMGlyph();
            c.atlasX = 2;
            c.pixelWidth = 10;
            c.drawOffsetX = 1;
            c.pixelHeight = 5;
            c.ClipTo(5, 0, 100, 100);
            Check.Equal("5,7,4", c.atlasX + "," + c.pixelWidth + "," + c.drawOffsetX, "clipped on the left");
            c.ClipTo(0, 0, 100, 100);
            Check.Equal("5,7,4,5", c.atlasX + "," + c.pixelWidth + "," + c.drawOffsetX + "," + c.pixelHeight, "bounds that hold it change nothing");

            BMGlyphTable t = new BMGlyphTable();
            Check.Equal(0, t.GlyphCount, "empty");
            Check.Equal(65, t.FindGlyph(65, true).charCode, "made");
            Check.True(t.IsUsable && t.GlyphCount == 1, "usable with one glyph");
            Check.True(t.FindGlyph(66) == null, "66 still absent");

            // Two glyphs of one code: the first wins and the rest of the list is still mapped.
            BMGlyphTable d = new BMGlyphTable();
            BMGlyph first = new BMGlyph(), second = new BMGlyph(), other = new BMGlyph();
            first.charCode = second.charCode = 65;
            first.advanceX = 1;
            second.advanceX = 2;
            other.charCode = 67;
            d.glyphList.Add(first);
            d.glyphList.Add(second);
            d.glyphList.Add(other);
            Check.True(d.FindGlyph(65) == first, "the first of the code");
            Check.True(d.FindGlyph(67) == other, "the map is complete");

            BMSequenceSprite s = new BMSequenceSprite();
            s.Sequence = ":)";
            Check.Equal(2, s.SequenceLength, "two characters");
            s.Sequence = ":-)";
            Check.Equal(3, s.SequenceLength, "a new sequence is counted again");
            UISpriteAtlas atlas = SpriteTests.Atlas("Quarn/UI");
            Check.False(s.Validate(atlas), "no sprite name");
            s.spriteName = "button";
            Check.True(s.Validate(atlas), "named sprite of the atlas");
            Check.Equal("0,0,32,32,32", s.drawOffsetX + "," + s.drawOffsetY + "," + s.pixelWidth + "," + s.pixelHeight + "," + s.advanceX,
                        "no padding: offsets 0, advance the width");
            Object.DestroyImmediate(atlas.gameObject);
        }

        [Test]
        public void MeasureWrapAndTail()
        {
            UITextFont font = TextFixtures.Font();
            Vector2 ab = font.MeasureText("AB", false, SequenceSpriteStyle.Off);
            Check.Near(1.2f, ab.x, 1e-6f, "AB width");
            Check.Near(1f, ab.y, 1e-6f, "AB height");
            Vector2 abn = font.MeasureText("AB\n", false, SequenceSpriteStyle.Off);
            Check.True(Mathf.Abs(abn.x - 1.2f) < 1e-6f && abn.y == 2f, "a trailing line feed adds a line: " + abn);
            Check.Near(1.2f, font.MeasureText("[FF0000]AB[-]", true, SequenceSpriteStyle.Off).x, 1e-6f, "tags take no width");
            Check.Near((11f + 11f) / 20f, font.MeasureText("VB", false, SequenceSpriteStyle.Off).x, 1e-6f, "kerning -2 after V");
            Check.True(font.MeasureText("", false, SequenceSpriteStyle.Off) == Vector2.zero, "empty measures nothing");

            string[][] cases =
            {
                // text, width, lines, expected
                new[] { "AA BB", "2", "0", "AA\nBB" },
                new[] { "AA BB", "2", "1", "AA " },
                new[] { "AAAAA", "2", "0", "AAA\nAA" },
                new[] { "AAAAA", "2", "1", "AAA" },
                new[] { "A\nB\nA", "100", "2", "A\nB" },
                new[] { "A\nB", "100", "1", "A" },
                new[] { "AA  BB", "2", "0", "AA\nBB" },
                new[] { "A[ff0000]A[-]A BB", "2", "0", "A[ff0000]A[-]A\nBB" },
                new[] { "AB", "0.01", "0", "AB" },
            };
            foreach (string[] c in cases)
            {
                string got = font.WrapToWidth(c[0], float.Parse(c[1], System.Globalization.CultureInfo.InvariantCulture), int.Parse(c[2]), true);
                Check.Equal(c[3], got, "wrap \"" + c[0] + "\" to " + c[1] + " in " + c[2]);
            }
            Check.Equal("AAA", font.TailThatFits("AAAAAAA", 2f, false, SequenceSpriteStyle.Off), "the end that fits");
            Check.Equal("AB", font.TailThatFits("AB", 2f, false, SequenceSpriteStyle.Off), "a narrow text whole");
            Object.DestroyImmediate(font.gameObject);
        }

        [Test]
        public void PrintingColoursTagsAndChannels()
        {
            UITextFont font = TextFixtures.Font();
            UIList<Vector2> uv;
            UIList<Color32> col;
            UIList<Vector3> p = TextFixtures.Print(font, "[FF0000]B[-]A", new Color32(255, 255, 255, 128), LineAlignment.Left, 0, out uv, out col);
            Check.Equal(8, p.count, "two quads, none for the tags");
            Check.Equal("255 0 0 128", TextFixtures.Rgba(col[0]), "B red with the base alpha");
            Check.Equal("255 255 255 128", TextFixtures.Rgba(col[4]), "A white again");
            // B: pen 0, offset (1, 4), 10 x 12, at size 20; corner order top-right first.
            Check.Bits(new Vector3(11f / 20f, -4f / 20f, 0f), p[0], "B's top-right");
            Check.Bits(new Vector3(1f / 20f, -16f / 20f, 0f), p[2], "B's bottom-left");
            Check.Near(16f / 32f, uv[2].x, 1e-6f, "B's texture left");
            Check.Near(1f, uv[0].y, 1e-6f, "top row at v 1");
            Check.Near(4f / 16f, uv[1].y, 1e-6f, "12 rows down");
            Check.Near(14f / 20f, p[6].x, 1e-6f, "A after B: pen 13, offset 1");

            p = TextFixtures.Print(font, "C", Color.white, LineAlignment.Left, 0, out uv, out col);
            Check.Equal("255 124 124 124", TextFixtures.Rgba(col[3]), "the red channel's glyph");
            p = TextFixtures.Print(font, "[-]A", Color.white, LineAlignment.Left, 0, out uv, out col);
            Check.Equal("255 255 255 255", TextFixtures.Rgba(col[0]), "a closing tag with nothing open keeps the base");
            p = TextFixtures.Print(font, "   ", Color.white, LineAlignment.Right, 100, out uv, out col);
            Check.Equal(0, p.count, "spaces draw nothing");
            p = TextFixtures.Print(font, "A\nA", Color.white, LineAlignment.Right, 100, out uv, out col);
            Check.Near((100f - 11f + 1f) / 20f, p[3].x, 1e-6f, "right aligned: first line");
            Check.Near((100f - 11f + 1f) / 20f, p[7].x, 1e-6f, "and the second");
            Check.Near(-(20f + 4f) / 20f, p[7].y, 1e-6f, "the second line one line down");

            UIList<Vector3> line = new UIList<Vector3>();
            int[][] shifts = { new[] { 1, 40, 100, 30 }, new[] { 1, 60, 100, 20 }, new[] { 1, 95, 100, 2 },
                               new[] { 2, 101, 100, 0 }, new[] { 2, 60, 100, 40 }, new[] { 0, 10, 100, 0 } };
            foreach (int[] s in shifts)
            {
                line.Clear();
                line.Add(Vector3.zero);
                font.ShiftLine(line, 0, (LineAlignment)s[0], s[1], s[2]);
                Check.Near(s[3] / 20f, line[0].x, 1e-6f, "alignment " + s[0] + ", " + s[1] + " px in " + s[2]);
            }

            font.glyphTable.ClearGlyphs();
            CapturedLog log = CapturedLog.Of(() => TextFixtures.Print(font, "A", Color.white, LineAlignment.Left, 0, out uv, out col));
            Check.True(log.Only(UIKitNames.InvalidFontMessage), "an unusable font says so: " + string.Join("|", log.Texts));
            Object.DestroyImmediate(font.gameObject);
        }

        [Test]
        public void FontSettingsClampForwardAndRefuseLoops()
        {
            UITextFont a = TextFixtures.Font(), b = TextFixtures.Font(), c = TextFixtures.Font();
            a.PixelScale = 10f;
            Check.Equal(4f, a.pixelScale, "pixel scale at most 4");
            a.EngineFontSize = 2;
            Check.Equal(4, a.engineFontSize, "engine size at least 4");
            a.EngineFontSize = 200;
            Check.Equal(128, a.engineFontSize, "at most 128");

            a.Substitute = a;
            Check.True(a.substitute == null, "itself: none");
            b.SpacingX = 7;
            a.Substitute = b;
            Check.Equal(7, a.SpacingX, "forwarded");
            b.Substitute = a;
            Check.True(b.substitute == a && a.substitute == null, "A to B while B to A clears A's first");
            a.Substitute = c;
            CapturedLog log = CapturedLog.Of(() => c.Substitute = b);
            Check.True(log.Only(UIKitNames.SubstituteLoopWarning), "a loop of three is refused: " + string.Join("|", log.Texts));
            Check.True(c.substitute == null, "and not stored");
            Check.Equal(font0(b), b.SpacingX, "forwarding along the chain ends");
            Check.True(UITextFont.AreLinked(b, c) && !UITextFont.AreLinked(c, null), "linked through the chain");
            Object.DestroyImmediate(a.gameObject);
            Object.DestroyImmediate(b.gameObject);
            Object.DestroyImmediate(c.gameObject);
        }

        static int font0(UITextFont f) { return f.Target.spacingX; }
    }
}
