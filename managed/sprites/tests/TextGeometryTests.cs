using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class TextGeometryTests
    {
        [Test]
        public void KerningBringsTheSecondGlyphCloserOnlyInItsPair()
        {
            SkBitmapFont font = TextFixtures.Font("kerned");
            font.kerning = new SkKernPair[] { new SkKernPair { first = 'A', second = 'B', amount = -2f } };
            SkLabelData data = TextFixtures.Data("AB", 4);
            Check.Near(8f, TextFixtures.Build(font, data).positions[4].x, 1e-5f, "without kerning B starts one advance on");
            data.kerning = true;
            Check.Near(6f, TextFixtures.Build(font, data).positions[4].x, 1e-5f, "the pair brings B 2 closer");
            Check.Near(14f, SkTextGeometry.MeasureString("AB", SkTextGeometry.MakeRequest(data, font, "AB")).x, 1e-5f, "and measures 2 shorter");
            data.text = "A";
            Check.Near(6f, TextFixtures.Build(font, data).positions[1].x, 1e-5f, "A alone is unaffected");
            KitFixtures.Destroy(font);
        }

        [Test]
        public void CentredTextSnapsDownToTexelsFromVersionTwo()
        {
            SkBitmapFont font = TextFixtures.Font("snapped");
            font.texelSize = new Vector2(1f, 1f);
            SkLabelData data = TextFixtures.Data("", 4);
            data.anchor = 4;
            SkTextGeometry.Request r = SkTextGeometry.MakeRequest(data, font, "");
            Check.Near(-3.5f, SkTextGeometry.HorizontalOffset(7f, r), 1e-6f, "version 0 does not snap");
            font.dataVersion = 2;
            Check.Near(-4f, SkTextGeometry.HorizontalOffset(7f, r), 1e-6f, "version 2 snaps down to a whole texel");
            KitFixtures.Destroy(font);
        }

        [Test]
        public void InlineCommandsColourTheFollowingGlyphs()
        {
            SkBitmapFont font = TextFixtures.Font("styled");
            SkLabelData data = TextFixtures.Data("^cF00FA", 4);
            data.inlineStyling = true;
            TextFixtures.Built b = TextFixtures.Build(font, data);
            Check.Equal(1, b.glyphs, "the command draws nothing");
            Check.Equal("255,0,0,255", TextFixtures.Rgba(b.colors[0]), "^cF00F makes A red");
            Check.Equal("255,0,0,255", TextFixtures.Rgba(b.colors[3]), "both vertex pairs");

            data.text = "A^cF0";
            b = TextFixtures.Build(font, data);
            Check.Equal(1, b.glyphs, "a short command at the end draws nothing");
            Check.Equal("255,255,255,255", TextFixtures.Rgba(b.colors[0]), "A before it stays white");
            Check.Equal("255,0,255,255", TextFixtures.Rgba(b.colors[4]), "too few digits give the error colour");

            data.text = "^^";
            Check.Equal(1, TextFixtures.Build(font, data).glyphs, "a doubled caret draws one caret");

            data.text = "^GFF0000FF0000FFFFA";
            b = TextFixtures.Build(font, data);
            Check.Equal("255,0,0,255", TextFixtures.Rgba(b.colors[0]), "^G sets the upper pair");
            Check.Equal("0,0,255,255", TextFixtures.Rgba(b.colors[2]), "and the lower pair");
            KitFixtures.Destroy(font);
        }

        [Test]
        public void TheGlyphLimitCutsBuildingAndMeasuring()
        {
            SkBitmapFont font = TextFixtures.Font("limited");
            SkLabelData data = TextFixtures.Data("ABCDE", 3);
            TextFixtures.Built b = TextFixtures.Build(font, data);
            Check.Equal(3, b.glyphs, "three quads");
            Check.Equal(12, b.positions.Length, "four vertices per slot");
            Check.Near(24f, SkTextGeometry.MeasureString("ABCDE", SkTextGeometry.MakeRequest(data, font, "ABCDE")).x, 1e-5f, "width of three");

            data.glyphLimit = 8;
            data.text = "AB";
            b = TextFixtures.Build(font, data);
            for (int v = 8; v < 32; v++)
                Check.Equal(Vector3.zero, b.positions[v], "unused slots collapse");
            KitFixtures.Destroy(font);
        }

        [Test]
        public void APackedGlyphTakesItsChannelColour()
        {
            SkBitmapFont font = TextFixtures.Font("packed");
            font.packed = true;
            font.glyphs['A'].channel = 2;
            TextFixtures.Built b = TextFixtures.Build(font, TextFixtures.Data("A", 2));
            for (int v = 0; v < 4; v++)
                Check.Equal("255,0,0,0", TextFixtures.Rgba(b.colors[v]), "channel 2 is red");
            Check.Equal("0,0,0,0", TextFixtures.Rgba(b.colors[4]), "an unused packed slot is clear");
            KitFixtures.Destroy(font);
        }

        [Test]
        public void MeasuringAndBuildingReadCommandsAndNewlinesAlike()
        {
            SkBitmapFont font = TextFixtures.Font("alike");
            SkLabelData data = TextFixtures.Data("A^1B", 4);
            data.inlineStyling = true;
            data.anchor = 1;
            TextFixtures.Built b = TextFixtures.Build(font, data);
            Check.Equal(2, b.glyphs, "the gradient digit is a command");
            Check.Near(-8f, b.positions[0].x, 1e-5f, "centred on A and B only");
            Check.Near(0f, b.positions[4].x, 1e-5f, "B follows A");

            SkBitmapFont map = TextFixtures.MapFont("no newline glyph");
            data = TextFixtures.Data("A\nB", 4);
            b = TextFixtures.Build(map, data);
            Check.Equal(2, b.glyphs, "the newline draws nothing");
            Check.Near(0f, b.positions[4].x, 1e-5f, "B starts the next line");
            Check.Near(b.positions[0].y - 10f, b.positions[4].y, 1e-5f, "one line height lower");

            data = TextFixtures.Data("A", 4);
            data.anchor = 0;
            float firstLine = TextFixtures.Build(font, data).positions[0].y;
            data.text = "\nA";
            b = TextFixtures.Build(font, data);
            Check.Near(firstLine - 10f, b.positions[0].y, 1e-5f, "a first newline leaves the first line empty");
            KitFixtures.Destroy(font);
            KitFixtures.Destroy(map);
        }

        [Test]
        public void ABrokenFontIsReportedOnceAndDrawsNothing()
        {
            string[] names = { "no slot 0", "map without 0", "unequal lists" };
            for (int k = 0; k < names.Length; k++)
            {
                SkBitmapFont font = k == 0 ? TextFixtures.Font(names[k]) : TextFixtures.MapFont(names[k]);
                if (k == 0)
                    font.glyphs = new SkFontChar[0];
                else if (k == 1)
                    font.mapKeys[0] = 'C';
                else
                    font.mapValues.RemoveAt(2);
                TextFixtures.Built b = null;
                CapturedLog log = CapturedLog.Of(() =>
                {
                    b = TextFixtures.Build(font, TextFixtures.Data("AB", 2));
                    TextFixtures.Build(font, TextFixtures.Data("AB", 2));
                });
                Check.Equal(1, log.Texts.Length, names[k] + ": one line");
                Check.True(log.Texts[0].Contains("\"" + names[k] + "\""), names[k] + ": the line names the font");
                Check.Equal(0, b.glyphs, names[k] + ": nothing drawn");
                Check.Equal(Vector3.zero, b.positions[1], names[k] + ": slots collapse");
                KitFixtures.Destroy(font);
            }
        }

        [Test]
        public void IndicesMakeTwoTrianglesPerSlot()
        {
            SkBitmapFont font = TextFixtures.Font("indexed");
            int[] indices = new int[12 + 3];
            SkTextGeometry.BuildIndices(indices, 3, 8, SkTextGeometry.MakeRequest(TextFixtures.Data("", 2), font, ""));
            Check.Equal("8,9,11,10,8,11,12,13,15,14,12,15",
                        string.Join(",", System.Array.ConvertAll(indices, i => i.ToString()), 3, 12), "0, 1, 3, 2, 0, 3 from each slot's vertex");
            KitFixtures.Destroy(font);
        }

        // Seeded mutations of styled texts: nothing throws, nothing is drawn past the limit and
        // every position is finite.
        [Test]
        public void MutatedTextsStayInsideTheirSlots()
        {
            SkBitmapFont font = TextFixtures.Font("mutated");
            font.texelSize = new Vector2(0.5f, 0.5f);
            font.dataVersion = 2;
            font.gradientTexture = true;
            font.gradientCount = 3;
            GameObject owner = new GameObject("mutated label");
            SkLabelMesh label = owner.AddComponent<SkLabelMesh>();
            label.SetFont(font);
            label.SetInlineStyling(true);
            label.SetFormatting(true);
            label.SetWrapWidth(40);
            label.FlushPendingCommits();
            const string alphabet = "^^cCgG0123456789abcdefABCDEF \n\nxyz";
            System.Random random = new System.Random(67);
            char[] text = new char[40];
            for (int round = 0; round < 10000; round++)
            {
                int length = random.Next(0, text.Length);
                for (int i = 0; i < length; i++)
                    text[i] = alphabet[random.Next(alphabet.Length)];
                SkLabelData data = TextFixtures.Data(new string(text, 0, length), 1 + random.Next(12));
                data.inlineStyling = true;
                data.anchor = random.Next(9);
                data.formatting = true;
                data.wrapWidth = 40;
                TextFixtures.Built b = TextFixtures.Build(font, data);
                Check.True(b.glyphs <= data.glyphLimit, "never past the limit");
                foreach (Vector3 p in b.positions)
                    if (float.IsNaN(p.x) || float.IsNaN(p.y) || float.IsInfinity(p.x) || float.IsInfinity(p.y))
                        Check.True(false, "finite positions for \"" + data.text + "\"");
                if (round % 50 == 0)
                {
                    label.SetText(data.text);
                    label.FlushPendingCommits();
                    Check.Equal(4 * 16, label.GetMesh().vertexCount, "the label keeps its slots");
                }
            }
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(font);
        }
    }
}
