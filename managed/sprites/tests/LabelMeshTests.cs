using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class LabelMeshTests
    {
        static SkLabelMesh Built(SkBitmapFont font, string text)
        {
            SkLabelMesh label = new GameObject("label").AddComponent<SkLabelMesh>();
            label.SetFont(font);
            label.SetText(text);
            SkLabelCommitQueue.FlushAll();
            return label;
        }

        static void Clean(SkLabelMesh label, SkBitmapFont font)
        {
            KitFixtures.Destroy(label);
            KitFixtures.Destroy(font);
        }

        [Test]
        public void ChangesQueueTheLabelOnceAndOneFlushCommitsThem()
        {
            SkBitmapFont font = TextFixtures.Font("queued");
            SkLabelMesh label = Built(font, "A");
            Check.Equal(0, label.UpdateFlags, "built");
            Check.Equal(64, label.GetMesh().vertexCount, "16 slots");
            SkLabelCommitQueue queue = SkLabelCommitQueue.GetInstance();
            int before = queue.PendingCount;
            label.SetText("AB");
            label.SetColor(new Color(1f, 0f, 0f, 1f));
            label.SetAnchor(0);
            Check.Equal(before + 1, queue.PendingCount, "queued once");
            Check.Equal(3, label.UpdateFlags, "geometry and colours marked");
            label.FlushPendingCommits();
            Check.Equal(0, label.UpdateFlags, "committed");
            Mesh mesh = label.GetMesh();
            Check.Near(8f, mesh.vertices[4].x, 1e-5f, "B is drawn");
            Check.Near(-2f, mesh.vertices[0].y, 1e-5f, "anchor 0 hangs the line below the origin");
            Check.Equal("255,0,0,255", TextFixtures.Rgba(mesh.colors32[5]), "the new colour");
            Clean(label, font);
        }

        [Test]
        public void ANewGlyphLimitReallocatesAtTheNextCommit()
        {
            SkBitmapFont font = TextFixtures.Font("limit");
            SkLabelMesh label = Built(font, "AB");
            label.SetGlyphLimit(32);
            Check.Equal(64, label.GetMesh().vertexCount, "unchanged before the commit");
            SkLabelCommitQueue.FlushAll();
            Check.Equal(128, label.GetMesh().vertexCount, "32 slots");
            Check.Equal(192, label.GetMesh().triangles.Length, "6 indices each");
            label.SetGlyphLimit(4);
            SkLabelCommitQueue.FlushAll();
            Check.Equal(16, label.GetMesh().vertexCount, "shortened");
            Clean(label, font);
        }

        // The box a label gives its mesh is the box of all its vertices (line shifts, collapsed
        // slots, kerning and mirrored scales included), for texts, anchors and limits of many kinds.
        [Test]
        public void LabelBoundsAreTheBoxOfTheirVertices()
        {
            SkBitmapFont font = TextFixtures.Font("boxed", 5f, 7f, 6f, 9f);
            font.glyphs['B'] = TextFixtures.Glyph(9f, 3f, 4f);
            font.glyphs['B'].p0 = new Vector3(-2f, 3f, 0f);
            font.kerning = new SkKernPair[] { new SkKernPair() };
            font.kerning[0].first = 'A';
            font.kerning[0].second = 'B';
            font.kerning[0].amount = -1.25f;
            font.texelSize = new Vector2(0.5f, 0.5f);
            font.dataVersion = 2;
            SkLabelMesh label = Built(font, "A");
            const string alphabet = "AAB  \n^c0F0F";
            System.Random random = new System.Random(134);
            char[] text = new char[24];
            for (int round = 0; round < 400; round++)
            {
                int length = random.Next(0, text.Length);
                for (int i = 0; i < length; i++)
                    text[i] = alphabet[random.Next(alphabet.Length)];
                label.SetText(new string(text, 0, length));
                label.SetAnchor(random.Next(9));
                label.SetKerning(random.Next(2) == 0);
                label.SetInlineStyling(random.Next(2) == 0);
                label.SetScale(new Vector3(random.Next(2) == 0 ? 1f : -1.5f, random.Next(2) == 0 ? 1f : 0.75f, 1f));
                if (round % 7 == 0)
                    label.SetGlyphLimit(random.Next(0, 20));
                SkLabelCommitQueue.FlushAll();
                Vector3[] v = label.GetMesh().vertices;
                Vector3 low = v.Length > 0 ? v[0] : Vector3.zero, high = low;
                foreach (Vector3 p in v)
                {
                    low = Vector3.Min(low, p);
                    high = Vector3.Max(high, p);
                }
                Bounds b = label.GetMesh().bounds;
                Vector3 c = (low + high) * 0.5f, e = (high - low) * 0.5f;
                string what = " of \"" + label.GetText() + "\" at anchor " + label.GetAnchor() + ", limit " + label.GetGlyphLimit();
                Check.True(b.center.x == c.x && b.center.y == c.y && b.center.z == c.z, "centre" + what);
                Check.True(b.extents.x == e.x && b.extents.y == e.y && b.extents.z == e.z, "extents" + what);
            }
            Clean(label, font);
        }

        // Stored limits whose vertex count overflows (4 x 0x40000001 wraps to 4) or that no engine
        // mesh can hold get as many slots as a mesh holds; a negative limit gets none.
        [Test]
        public void GlyphLimitsBeyondAMeshAreClampedToItsSlots()
        {
            SkBitmapFont font = TextFixtures.Font("huge limit");
            SkLabelMesh label = Built(font, "AB");
            int[][] cases = { new[] { 0x40000001, 4 * SkTextGeometry.MaxGlyphSlots }, new[] { int.MaxValue, 4 * SkTextGeometry.MaxGlyphSlots },
                              new[] { 16251, 65000 }, new[] { -5, 0 }, new[] { 16250, 65000 } };
            foreach (int[] c in cases)
            {
                label.SetGlyphLimit(c[0]);
                SkLabelCommitQueue.FlushAll();
                Check.Equal(0, label.UpdateFlags, "committed at " + c[0]);
                Check.Equal(c[1], label.GetMesh().vertexCount, "vertices at " + c[0]);
                Check.Equal(c[1] == 0 ? 0 : 2, label.VisibleGlyphCount(), "visible glyphs at " + c[0]);
            }
            Clean(label, font);
        }

        [Test]
        public void WordWrapBreaksAtTheLastFittingSpaceOrInsideALongWord()
        {
            SkBitmapFont font = TextFixtures.Font("wrapped", 0.125f, 0.125f, 0.125f, 0.2f);
            font.texelSize = new Vector2(0.01f, 0.01f);
            SkLabelMesh label = Built(font, "");
            label.SetFormatting(true);
            label.SetWrapWidth(100);
            string[,] cases =
            {
                { "aaa aaa aaa", "aaa aaa \naaa" },
                { "aaaaaaaaaa", "aaaaaaaa\naa" },
                { "aa\naaaaaa aa", "aa\naaaaaa \naa" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Check.Equal(cases[i, 1], label.FormatString(cases[i, 0]), "wrapping \"" + cases[i, 0] + "\"");
            label.SetWrapWidth(0);
            Check.Equal("aaa aaa aaa", label.FormatString("aaa aaa aaa"), "wrap width 0 keeps the text");
            Clean(label, font);
        }

        [Test]
        public void APackedFontIgnoresTheLabelColours()
        {
            SkBitmapFont font = TextFixtures.Font("packed label");
            font.packed = true;
            font.glyphs['A'].channel = 1;
            SkLabelMesh label = Built(font, "A");
            label.SetColor(new Color(1f, 0f, 0f, 1f));
            label.SetColor2(new Color(0f, 0f, 1f, 1f));
            label.SetUseGradient(true);
            SkLabelCommitQueue.FlushAll();
            Check.Equal("0,255,0,0", TextFixtures.Rgba(label.GetMesh().colors32[0]), "channel colour, upper");
            Check.Equal("0,255,0,0", TextFixtures.Rgba(label.GetMesh().colors32[3]), "channel colour, lower");
            Clean(label, font);
        }

        [Test]
        public void APremultipliedFontScalesColourByAlpha()
        {
            SkBitmapFont font = TextFixtures.Font("premultiplied");
            font.premultiplied = true;
            SkLabelMesh label = Built(font, "A");
            label.SetColor(new Color(1f, 1f, 1f, 0.5f));
            SkLabelCommitQueue.FlushAll();
            Check.Equal("127,127,127,127", TextFixtures.Rgba(label.GetMesh().colors32[0]), "white at half alpha");
            Clean(label, font);
        }

        [Test]
        public void QueuedLabelsThatWentOrHaveNoFontAreSkipped()
        {
            SkBitmapFont font = TextFixtures.Font("skipped");
            SkLabelMesh gone = Built(font, "A");
            gone.SetText("B");
            Object.DestroyImmediate(gone.gameObject);
            SkLabelMesh fontless = new GameObject("fontless").AddComponent<SkLabelMesh>();
            fontless.SetText("A");
            SkLabelCommitQueue.FlushAll();
            Check.True(fontless.GetMesh() == null, "no font, nothing built");
            Check.Equal(SkLabelMesh.TextChanged, fontless.UpdateFlags, "its flags stay");
            fontless.SetFont(font);
            SkLabelCommitQueue.FlushAll();
            Check.True(fontless.GetMesh() != null, "built once a font is set");
            Check.Equal(0, fontless.UpdateFlags, "committed");
            Clean(fontless, font);
        }

        [Test]
        public void LegacyFieldsAreTakenOverOnce()
        {
            SkBitmapFont font = TextFixtures.Font("legacy");
            GameObject owner = new GameObject("legacy label");
            SkLabelMesh label = owner.AddComponent<SkLabelMesh>();
            // As stored by older data: nothing taken over yet.
            label.data.legacyMarker = 0;
            label.legacyFont = font;
            label.legacyText = "AB";
            label.legacyGlyphLimit = 3;
            Check.Equal("AB", label.GetText(), "the legacy text");
            label.legacyText = "X";
            Check.Equal("AB", label.GetText(), "copied once");
            Check.Equal(3, label.GetGlyphLimit(), "the legacy limit");
            Object.DestroyImmediate(owner);
            KitFixtures.Destroy(font);
        }

        [Test]
        public void BoundsAndCountsFollowTheFormattedText()
        {
            SkBitmapFont font = TextFixtures.Font("bounds");
            SkLabelMesh label = Built(font, "A^^B^cF00Fc\nD");
            label.SetInlineStyling(true);
            Check.Equal(5, label.CountGlyphs(), "A, one caret, B, c and D");
            label.SetGlyphLimit(3);
            Check.Equal(3, label.VisibleGlyphCount(), "at most the limit");
            label.SetAnchor(0);
            Bounds b = label.EstimateBounds("AB");
            Check.Near(8f, b.center.x, 1e-5f, "centre x");
            Check.Near(16f, b.size.x, 1e-5f, "two advances wide");
            Check.Near(10f, b.size.y, 1e-5f, "one line high");
            Clean(label, font);
        }
    }
}
