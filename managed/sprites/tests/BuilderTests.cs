using System;
using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class BuilderTests
    {
        const string Example = "w 256\nh 128\n~\nn tile\ns 0 0 32 32\n~\n";

        static void Near(Vector2 expected, Vector2 actual, string what)
        {
            Check.Near(expected.x, actual.x, 1e-6f, what + " x");
            Check.Near(expected.y, actual.y, 1e-6f, what + " y");
        }

        [Test]
        public void TheAtlasExampleGivesOneCentredSprite()
        {
            Texture2D texture = KitFixtures.Texture(256, 128);
            SkSpriteCatalog catalog = SkCatalogBuilder.CreateFromPackerText(SkCollectionSizing.FromPixelsPerMeter(100f), Example, texture);
            Check.Equal(SkKitNames.CollectionObjectName, catalog.gameObject.name, "the collection object's name");
            Check.Equal(1, catalog.definitions.Length, "one definition");
            SkSpriteEntry d = catalog.definitions[0];
            Check.Equal("tile", d.name, "name");
            Vector2[] corners = { new Vector2(-0.16f, -0.16f), new Vector2(0.16f, -0.16f), new Vector2(-0.16f, 0.16f), new Vector2(0.16f, 0.16f) };
            for (int i = 0; i < 4; i++)
                Near(corners[i], d.positions[i], "position " + i);
            Check.Near(0.001f / 256f, d.uvs[0].x, 1e-7f, "u left");
            Check.Near(31.999f / 256f, d.uvs[3].x, 1e-7f, "u right");
            Check.Near(1f - 32.001f / 128f, d.uvs[0].y, 1e-6f, "v bottom (widened)");
            Check.Near(1f + 0.001f / 128f, d.uvs[3].y, 1e-6f, "v top (widened)");
            Check.Equal(SkColliderKind.NotSet, d.colliderKind, "no collider data");
            Check.True(d.material == catalog.builtMaterial && catalog.materials.Length == 1, "one built material");
            Check.True(catalog.builtMaterial.mainTexture == texture, "the material draws the texture");
            Check.Equal(SkKitNames.SpriteShader, catalog.builtMaterial.shader.name, "the sprite shader");
            Check.Equal(3, catalog.version, "version");
            Check.True(catalog.ownsResources, "the collection owns its material");
            Check.Near(0.01f, d.texelExtent.x, 1e-9f, "texel extent");
            Check.Equal(new Vector3(0.32f, 0.32f, 0f), d.bounds[1], "bounds size");
            KitFixtures.Destroy(catalog);
            DestroyNow(texture);
        }

        static void DestroyNow(QuarnEngine.Object o)
        {
            QuarnEngine.Object.DestroyImmediate(o);
        }

        [Test]
        public void SizingsGiveTheirPixelScale()
        {
            SkCollectionSizing square = SkCollectionSizing.ExplicitSquare(1f, 1365f);
            Check.Equal(SkSizingKind.ByOrthoSize, square.kind, "explicit kind");
            Texture2D texture = KitFixtures.Texture(128, 128);
            SkSpriteCatalog catalog = SkCatalogBuilder.CreateForRegion(texture, square, new Rect(0f, 0f, 1365f, 1365f), new Vector2(682f, 682f));
            Check.Equal(682.5f, catalog.designHalfHeight, "designHalfHeight");
            Check.Equal(1f, catalog.orthoSizeReciprocal, "orthoSizeReciprocal");
            Check.Equal(SkKitNames.DefaultSpriteName, catalog.definitions[0].name, "the default sprite name");
            Check.Near(2f, catalog.definitions[0].bounds[1].y, 1e-5f, "1365 pixels fill a view of orthographic size 1");
            KitFixtures.Destroy(catalog);

            SkCollectionSizing byPixels = SkCollectionSizing.Default;
            Check.Equal(0.5f, byPixels.GetOrthoSize(), "pixels per meter: ortho size 0.5");
            Check.Equal(100f, byPixels.GetTargetHeight(), "pixels per meter: target height");
            SkSpriteEntry wide = SkCatalogBuilder.CreateDefinition("w", new Vector2(128f, 128f), 0.01f, new Rect(0f, 0f, 64f, 32f),
                                                                   new Rect(0f, 0f, 64f, 32f), new Vector2(32f, 16f), false);
            Near(new Vector2(-0.32f, -0.16f), wide.positions[0], "lower left");
            Near(new Vector2(0.32f, 0.16f), wide.positions[3], "upper right");
            Check.Near(0.001f / 128f, wide.uvs[0].x, 1e-7f, "u left");
            Check.Near(63.999f / 128f, wide.uvs[1].x, 1e-7f, "u right");
            SkCollectionSizing legacy = new SkCollectionSizing();
            legacy.SetFromLegacy(true, 5f, 768f);
            Check.Equal(1f, legacy.pixelsPerMeter, "legacy pixel-perfect");
            DestroyNow(texture);
        }

        [Test]
        public void RotatedRegionsTurnTheirBox()
        {
            Rect region = new Rect(10f, 20f, 30f, 40f);
            Rect trim = SkCatalogBuilder.UntrimmedBox(region, true);
            Check.Equal(new Rect(0f, 0f, 40f, 30f), trim, "the trim box of a rotated region");
            SkSpriteEntry d = SkCatalogBuilder.CreateDefinition("r", new Vector2(64f, 64f), 1f, region, trim, new Vector2(20f, 15f), true);
            Check.Equal(SkFlipKind.Rotated, d.flip, "flip");
            Check.Near(40f, d.positions[3].x - d.positions[0].x, 1e-5f, "quad width = region height");
            Check.Near(30f, d.positions[3].y - d.positions[0].y, 1e-5f, "quad height = region width");
            Check.Equal(d.uvs[0].x, d.uvs[1].x, "rotated uvs run along v first");
        }

        [Test]
        public void AtlasEntriesWithoutARegionReuseThePreviousOne()
        {
            string text = "w 64\nh 64\ni ignored\n~\nn a\ns 0 0 16 8\nr 1\n~\nn b\np x\n~\n";
            SkAtlasLayout layout = SkAtlasLayout.Parse(text);
            Check.Equal(2, layout.regions.Count, "two entries");
            Check.Equal(layout.regions[0], layout.regions[1], "the region is kept for the next entry");
            Check.True(layout.rotated[0] && !layout.rotated[1], "the rotation flag is reset after each entry");
            Check.Equal(new Rect(0f, 0f, 8f, 16f), layout.trims[0], "a rotated entry's box");
            Check.Equal(new Vector2(4f, 8f), layout.anchors[0], "anchor at the box centre");
            Check.Equal(new Vector2(8f, 4f), layout.anchors[1], "the second entry is upright");
        }

        [Test]
        public void BadAtlasTextFailsWithItsErrorAndBuildsNothing()
        {
            Texture2D texture = KitFixtures.Texture(8, 8);
            string[] bad = { "w 25x6\nh 128\n~\n", "w 256\nh 128\n~\nn a\ns 0 0 3 2\n~\n".Replace("3 2", "3"), "h 128\n~\nn a\ns 0 0 1 1\n~\n",
                             "w 256\n~\n", "w 0\nh 4\n~\n", "w 256\nh 128\n~\nn a\ns 0  0 3 2\n~\n" };
            int before = QuarnEngine.Object.FindObjectsOfType(typeof(SkSpriteCatalog)).Length;
            foreach (string text in bad)
            {
                FormatException e = Check.Throws<FormatException>(
                    () => SkCatalogBuilder.CreateFromPackerText(SkCollectionSizing.Default, text, texture), "text " + text);
                Check.True(e.Message.StartsWith("atlas text"), "the error names the atlas text: " + e.Message);
            }
            Check.Equal(before, QuarnEngine.Object.FindObjectsOfType(typeof(SkSpriteCatalog)).Length, "no collection was built");
            DestroyNow(texture);
        }

        // Seeded mutations of atlas texts: characters replaced, inserted, deleted, lines doubled.
        // Each build either fails with the text's FormatException or gives finite coordinates.
        [Test]
        public void TenThousandMutationsFailCleanlyOrStayFinite()
        {
            string[] seeds =
            {
                Example,
                "w 512\nh 512\n~\nn a\ns 10 20 30 40\no 2 3 34 44\nr 1\n~\nn b\ns 100 100 8 8\n~\nn c\nq 0\n~\n",
                "w 64\r\nh 32\r\n~\r\nn x\r\ns 0 0 64 32\r\n~\r\n",
            };
            const string alphabet = "whi~nsorpq 0123456789-\n\r\tx";
            System.Random random = new System.Random(20261216);
            Texture2D texture = KitFixtures.Texture(8, 8);
            int built = 0, rejected = 0;
            for (int round = 0; round < 10000; round++)
            {
                StringBuilder text = new StringBuilder(seeds[round % seeds.Length]);
                int edits = 1 + random.Next(4);
                for (int e = 0; e < edits; e++)
                {
                    int at = text.Length == 0 ? 0 : random.Next(text.Length);
                    char c = alphabet[random.Next(alphabet.Length)];
                    switch (random.Next(4))
                    {
                        case 0: if (text.Length > 0) text[at] = c; break;
                        case 1: text.Insert(at, c); break;
                        case 2: if (text.Length > 0) text.Remove(at, 1); break;
                        default: text.Insert(at, text.ToString(0, Math.Min(text.Length - at, 8)) + "\n"); break;
                    }
                }
                SkAtlasLayout layout;
                try
                {
                    layout = SkAtlasLayout.Parse(text.ToString());
                }
                catch (FormatException)
                {
                    rejected++;
                    continue;
                }
                Rect[] regions = layout.regions.ToArray();
                for (int i = 0; i < regions.Length; i++)
                {
                    SkSpriteEntry d = SkCatalogBuilder.CreateDefinition(layout.names[i], layout.textureSize, 0.01f, regions[i], layout.trims[i],
                                                                        layout.anchors[i], layout.rotated[i]);
                    for (int v = 0; v < 4; v++)
                        Check.True(Finite(d.positions[v].x) && Finite(d.positions[v].y) && Finite(d.uvs[v].x) && Finite(d.uvs[v].y),
                                   "finite coordinates for " + Escape(text.ToString()));
                }
                // A full build for a share of them: the same path through the collection object.
                if (round % 50 == 0)
                    KitFixtures.Destroy(SkCatalogBuilder.CreateFromPackerText(SkCollectionSizing.Default, text.ToString(), texture));
                built++;
            }
            Check.True(built > 1000 && rejected > 1000, "both outcomes are exercised: " + built + " built, " + rejected + " rejected");
            DestroyNow(texture);
        }

        static bool Finite(float f)
        {
            return !float.IsNaN(f) && !float.IsInfinity(f);
        }

        static string Escape(string s)
        {
            return s.Replace("\n", "\\n").Replace("\r", "\\r");
        }

        [Test]
        public void ViewHalfHeightAtNinetyDegrees()
        {
            Check.Near(10f, SkPixelScaleCamera.ViewHalfHeightAt(90f, 10f), 1e-5f, "tan(45°) x 10");
        }
    }
}
