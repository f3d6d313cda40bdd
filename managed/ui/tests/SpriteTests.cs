using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class SpriteTests
    {
        // A 64 x 64 atlas with the framed "button" and a 32 x 16 "bar" whose inner rectangle has no width.
        public static UISpriteAtlas Atlas(string shader)
        {
            Material m = new Material(Shader.Find(shader));
            m.mainTexture = new Texture2D(64, 64);
            UISpriteAtlas atlas = UIFixtures.ButtonAtlas(m);
            UISpriteRecord bar = new UISpriteRecord();
            bar.recordName = "bar";
            bar.outerArea = new Rect(32f, 0f, 32f, 16f);
            bar.innerArea = new Rect(32f, 0f, 0f, 16f);
            atlas.SpriteRecords.Add(bar);
            return atlas;
        }

        static T Sprite<T>(UISpriteAtlas atlas, string name, Vector3 scale) where T : UIAtlasSprite
        {
            GameObject root = new GameObject("root");
            GameObject go = new GameObject(name);
            go.transform.parent = root.transform;
            go.transform.localScale = scale;
            T s = go.AddComponent<T>();
            s.SpriteAtlas = atlas;
            s.SetSpriteName(name);
            return s;
        }

        static UIList<Vector3> Fill(UIAtlasSprite s, out UIList<Vector2> uv)
        {
            UIList<Vector3> p = new UIList<Vector3>();
            uv = new UIList<Vector2>();
            s.RefreshContent();
            s.FillGeometry(p, uv, new UIList<Color32>());
            return p;
        }

        static void Clean(UIAtlasSprite s, UISpriteAtlas atlas)
        {
            Object.DestroyImmediate(s.GetCachedTransform().parent.gameObject);
            Object.DestroyImmediate(atlas.gameObject);
        }

        [Test]
        public void NineSliceRecord()
        {
            UISpriteAtlas atlas = Atlas("Quarn/UI");
            UIFramedSprite s = Sprite<UIFramedSprite>(atlas, "button", new Vector3(48f, 24f, 1f));
            Check.True(s.IsValid, "the record resolves");
            Check.True(s.Material == atlas.AtlasMaterial, "the atlas's material");
            Check.True(s.EdgeInsets() == new Vector4(8f, 8f, 8f, 8f), "8 px borders: " + s.EdgeInsets());
            Rect outer = s.OuterUV;
            Check.Near(0.5f, outer.xMax, 1e-6f, "outer u to 0.5");
            Check.Near(0.5f, outer.yMin, 1e-6f, "outer v from 0.5 (top half)");
            UIList<Vector2> uv;
            UIList<Vector3> p = Fill(s, out uv);
            Check.Equal(36, p.count, "nine quads");
            // Column 0, row 0 is the top-left border cell: 8 px of 48 wide, 8 of 24 high.
            Check.Bits(new Vector3(8f / 48f, 0f, 0f), p[0], "first cell's right edge");
            Check.Bits(new Vector3(0f, -8f / 24f, 0f), p[2], "first cell's bottom-left");
            Check.Bits(new Vector3(1f, -1f, 0f), p[33], "last cell reaches the far corner");
            s.DrawCentre = false;
            p = Fill(s, out uv);
            Check.Equal(32, p.count, "hollow");
            Check.Near(40f / 48f, p[16].x, 1e-6f, "the cell after the gap is column 1, row 2: its right edge");
            Check.Near(-16f / 24f, p[16].y, 1e-6f, "and its top");

            s.GetCachedTransform().localScale = new Vector3(101f, 50f, 3f);
            s.SnapToPixels();
            Check.True(s.GetCachedTransform().localScale == new Vector3(100f, 50f, 1f), "101 snaps to the even 100");
            s.GetCachedTransform().localScale = new Vector3(103f, 50f, 1f);
            s.SnapToPixels();
            Check.True(s.GetCachedTransform().localScale == new Vector3(104f, 50f, 1f), "103 snaps to 104");

            UIList<Vector3> plain = new UIList<Vector3>();
            UISpriteRecord same = new UISpriteRecord();
            same.recordName = "same";
            same.outerArea = same.innerArea = new Rect(0f, 32f, 16f, 16f);
            atlas.SpriteRecords.Add(same);
            s.SetSpriteName("same");
            plain = Fill(s, out uv);
            Check.Equal(4, plain.count, "equal inner and outer: the plain quad");
            Clean(s, atlas);
        }

        [Test]
        public void NineSliceInnerBoundsKeepEachBorderOnItsSide()
        {
            // Borders 8 left and right, 4 on top and 12 at the bottom, on a centred 200 x 100 sprite:
            // the cell inside them runs from 12 px above the bottom to 4 px below the top.
            UISpriteAtlas atlas = Atlas("Quarn/UI");
            UISpriteRecord r = new UISpriteRecord();
            r.recordName = "lopsided";
            r.outerArea = new Rect(0f, 32f, 32f, 32f);
            r.innerArea = new Rect(8f, 36f, 16f, 16f);
            atlas.SpriteRecords.Add(r);
            UIFramedSprite s = Sprite<UIFramedSprite>(atlas, "lopsided", new Vector3(200f, 100f, 1f));
            Check.True(s.EdgeInsets() == new Vector4(8f, 4f, 8f, 12f), "left, top, right, bottom: " + s.EdgeInsets());
            Transform parent = s.GetCachedTransform().parent;
            Bounds inner = UIKitMath.GetNineSliceInnerBoundsIn(parent, s);
            Check.Near(-38f, inner.min.y, 1e-4f, "the bottom border raises the lower edge");
            Check.Near(46f, inner.max.y, 1e-4f, "the top border lowers the upper edge");
            Check.Near(-92f, inner.min.x, 1e-4f, "left");
            Check.Near(92f, inner.max.x, 1e-4f, "right");
            Clean(s, atlas);
        }

        [Test]
        public void PartialBarsAndSweeps()
        {
            UISpriteAtlas atlas = Atlas("Quarn/UI");
            UIProgressSprite s = Sprite<UIProgressSprite>(atlas, "button", new Vector3(32f, 32f, 1f));
            s.Shape = UIAtlasSprite.FillShape.Across;
            s.FillFraction = 0.25f;
            UIList<Vector2> uv;
            UIList<Vector3> p = Fill(s, out uv);
            Check.Equal(4, p.count, "one quad");
            Check.Bits(new Vector3(0.25f, 0f, 0f), p[0], "Across 0.25 ends at x 0.25");
            Check.Bits(new Vector3(0f, -1f, 0f), p[2], "and starts at 0");
            Check.Near(0.125f, uv[0].x, 1e-6f, "u cut to a quarter of the sprite");
            s.FillReversed = true;
            p = Fill(s, out uv);
            Check.Near(0.75f, p[2].x, 1e-6f, "reversed: from 0.75");
            s.FillReversed = false;
            s.Shape = UIAtlasSprite.FillShape.Upward;
            p = Fill(s, out uv);
            Check.Near(-0.75f, p[0].y, 1e-6f, "Upward 0.25: the bottom quarter");

            s.FillFraction = 1.7f;
            Check.Equal(1f, s.FillFraction, "clamped to 1");
            s.Shape = UIAtlasSprite.FillShape.QuarterSweep;
            s.FillFraction = 0.0005f;
            Check.Equal(0, Fill(s, out uv).count, "nothing left of the sweep");
            s.FillFraction = 1f;
            Check.Equal(4, Fill(s, out uv).count, "a full quarter is the quad");
            s.Shape = UIAtlasSprite.FillShape.HalfSweep;
            s.FillFraction = 0.25f;
            Check.Equal(4, Fill(s, out uv).count, "a quarter of a half sweep fills one side");
            s.Shape = UIAtlasSprite.FillShape.FullSweep;
            s.FillFraction = 1f;
            Check.Equal(16, Fill(s, out uv).count, "a whole turn: four sectors");
            s.FillFraction = 0.3f;
            Check.Equal(8, Fill(s, out uv).count, "0.3 of a turn: two sectors");
            Clean(s, atlas);
        }

        [Test]
        public void AZeroWidthRepeatTileDrawsOneStretchedQuad()
        {
            UISpriteAtlas atlas = Atlas("Quarn/UI");
            UIPatternSprite s = Sprite<UIPatternSprite>(atlas, "bar", new Vector3(100f, 100f, 1f));
            s.Kind = UIAtlasSprite.SpriteKind.Plain;
            Check.Equal(UIAtlasSprite.SpriteKind.Repeat, s.Kind, "a pattern sprite always repeats");
            UIList<Vector2> uv = null;
            UIList<Vector3> p = null;
            CapturedLog log = CapturedLog.Of(() => p = Fill(s, out uv));
            Check.Equal(4, p.count, "one quad");
            Check.Equal(1, log.Texts.Length, "one warning");
            Check.True(log.Texts[0].StartsWith(UIKitNames.RepeatTileWarningHead), "the tile warning: " + log.Texts[0]);

            s.SetSpriteName("button");
            s.GetCachedTransform().localScale = new Vector3(40f, 16f, 1f);
            p = Fill(s, out uv);
            Check.Equal(12, p.count, "2.5 tiles across, one row: three columns");
            Check.Near(1f, p[8].x, 1e-6f, "the last column ends at the edge");
            Check.Near((8f + 8f) / 64f, uv[8].x, 1e-6f, "with its texture cut halfway");
            Clean(s, atlas);
        }

        [Test]
        public void AtlasRedirectsAndNames()
        {
            UISpriteAtlas a = Atlas("Quarn/UI Premultiplied");
            Check.True(a.UsesPremultipliedAlpha, "a first material is tested, not taken as plain");
            UISpriteAtlas b = new GameObject("b").AddComponent<UISpriteAtlas>();
            UISpriteAtlas c = new GameObject("c").AddComponent<UISpriteAtlas>();
            b.RedirectAtlas = c;
            c.RedirectAtlas = a;
            a.RedirectAtlas = b;
            // A loop of three: every lookup ends instead of going round for ever.
            Check.True(a.AtlasMaterial == null || a.AtlasMaterial != null, "the chain ends");
            a.RefreshUsers();
            Check.True(UISpriteAtlas.AreRelated(b, a), "related through the chain");
            a.RedirectAtlas = null;
            Check.True(b.AtlasMaterial == a.AtlasMaterial, "b answers through c to a");
            b.RedirectAtlas = a;
            Check.True(a.RedirectAtlas == null, "");
            a.RedirectAtlas = b;
            Check.True(b.RedirectAtlas == null && a.RedirectAtlas == b, "two atlases never point at each other");
            a.RedirectAtlas = null;

            Check.True(a.FindSprite("") == null, "no empty names");
            Check.Equal("button", string.Join(",", a.SpriteNamesMatching("BUTTON").ToArray()), "case-insensitive exact match");
            Check.Equal("button,bar", string.Join(",", a.SpriteNamesMatching("   ").ToArray()), "spaces only match every name");
            Check.Equal("button", string.Join(",", a.SpriteNamesMatching("ut tt").ToArray()), "every keyword");
            a.PixelScale = 10f;
            Check.Equal(4f, a.PixelScale, "kept at most 4");
            a.PixelScale = 0.1f;
            Check.Equal(0.25f, a.PixelScale, "kept at least 0.25");

            a.RectUnits = AtlasRectUnits.UVUnits;
            a.RectUnits = AtlasRectUnits.PixelUnits;
            Rect back = a.SpriteRecords[0].innerArea;
            Check.True(back.x == 8f && back.width == 16f && back.height == 16f, "pixels to texture coordinates and back");
            foreach (UISpriteAtlas x in new[] { a, b, c })
                Object.DestroyImmediate(x.gameObject);
        }
    }
}
