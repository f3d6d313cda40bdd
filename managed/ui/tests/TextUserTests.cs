using System.Text;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // A label that counts how often it is told its content changed.
    public class CountingLabel : UITextLabel
    {
        public int marks;
        public override void MarkChanged()
        {
            ++marks;
            base.MarkChanged();
        }
    }

    // The text stack's users: engine fonts and their labels, atlas changes, the log and the hint box.
    public class TextUserTests
    {
        static CountingLabel CountingLabelOf(UITextFont font, string text)
        {
            GameObject go = new GameObject("counting label");
            go.transform.localScale = new Vector3(20f, 20f, 1f);
            CountingLabel l = go.AddComponent<CountingLabel>();
            l.Font = font;
            l.Text = text;
            return l;
        }

        static string Characters(int first, int count)
        {
            StringBuilder s = new StringBuilder();
            for (int c = first; s.Length < count; ++c)
                if (!char.IsControl((char)c) && !char.IsWhiteSpace((char)c))
                    s.Append((char)c);
            return s.ToString();
        }

        [Test]
        public void EngineFontGrowthNotifiesOnlyInsideRequests()
        {
            Font engine = Native.NewBuiltinLikeFont();
            int growths = 0;
            engine.textureRebuildCallback += () => ++growths;
            UITextFont font = new GameObject("engine font").AddComponent<UITextFont>();
            font.EngineFont = engine;
            font.EngineFontSize = 48;
            Check.True(font.IsUsable && font.FontSize == 48, "an engine-font font at 48");
            CountingLabel label = CountingLabelOf(font, "H");
            label.marks = 0;
            growths = 0;

            font.MeasureText(Characters(33, 300), false, SequenceSpriteStyle.Off);
            Check.True(growths >= 1, "300 new characters grow the texture: " + growths);
            Check.Equal(2 * growths, label.marks, "the label takes its font again once per growth (none, then back)");

            int before = growths;
            label.marks = 0;
            engine.RequestCharactersInTexture(Characters(1200, 300), 48);
            Check.True(growths > before, "grown again outside the font's requests");
            Check.Equal(0, label.marks, "and nobody was told");

            Check.True(font.UpdateEngineBaseline() == false, "the baseline is current");
            CharacterInfo j;
            Check.True(engine.GetCharacterInfo('j', out j, 48, FontStyle.Normal), "the probe character is known");
            Check.Near(48f + j.vert.y + j.vert.height, font.engineBaseline, 1e-4f, "baseline from the probe");
            Object.DestroyImmediate(label.gameObject);
            Object.DestroyImmediate(font.gameObject);
        }

        [Test]
        public void AtlasChangesReachItsFontsAndLabels()
        {
            UISpriteAtlas atlas = SpriteTests.Atlas("Quarn/UI");
            UITextFont font = TextFixtures.Font();
            font.Atlas = atlas;
            font.GlyphSpriteName = "button";
            CountingLabel label = CountingLabelOf(font, "A");
            label.marks = 0;
            Check.True(label.Material == atlas.AtlasMaterial, "the atlas's material");
            atlas.PixelScale = 2f;
            Check.True(label.marks >= 2, "the label took its font again: " + label.marks);
            Check.Equal(2f, font.PixelScale, "the font reads the atlas's pixel scale");
            // The glyph area is the sprite's (the top-left 32 x 32 of 64 x 64).
            Rect r = font.TextureRect;
            Check.True(r == new Rect(0f, 0.5f, 0.5f, 0.5f), "the sprite's rectangle: " + r);
            font.Atlas = null;
            Check.True(font.material == atlas.AtlasMaterial && font.TextureRect == r, "removing the atlas keeps its material and area");
            Object.DestroyImmediate(label.gameObject);
            Object.DestroyImmediate(font.gameObject);
            Object.DestroyImmediate(atlas.gameObject);
        }

        [Test]
        public void TheLogShowsItsWindowAndRecyclesEntries()
        {
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "");
            UITextLog log = label.gameObject.AddComponent<UITextLog>();
            log.targetLabel = label;
            log.mode = UITextLog.ScrollMode.FromBottom;
            log.maxHeight = 100f;
            for (int i = 1; i <= 12; ++i)
                log.Add(i.ToString());
            Check.Equal(12, log.totalLines, "twelve lines");
            Check.Equal("8\n9\n10\n11\n12", label.Text, "the last five");
            log.OnScrollWheel(0.3f);
            Check.Equal("8\n9\n10\n11\n12", label.Text, "no attention, no scrolling");
            log.OnSelectionChanged(true);
            log.OnScrollWheel(0.3f);
            Check.Equal(3f, log.scrollOffset, "three lines");
            Check.Equal("5\n6\n7\n8\n9", label.Text, "lines 5 to 9");
            log.OnScrollWheel(5f);
            Check.Equal(7f, log.scrollOffset, "pulled back to twelve less five");
            Check.Equal("1\n2\n3\n4\n5", label.Text, "the first five");

            log.Clear();
            log.maxEntries = 50;
            for (int i = 1; i <= 51; ++i)
                log.Add(i.ToString(), false);
            Check.Equal(50, log.entries.Count, "fifty kept");
            Check.Equal("2", log.entries[0].entryText, "the oldest went");

            // Entries added before the label has a font are wrapped when the log is next shown.
            label.Font = null;
            log.Clear();
            log.Add("A");
            Check.True(log.entries[0].entryLines == null, "not wrapped yet");
            label.Font = font;
            log.UpdateVisibleText();
            Check.Equal("A", label.Text, "wrapped and shown");
            TextFixtures.Clean(label, font);
        }

        [Test]
        public void TheHintBoxStaysOnScreenAndFadesSquared()
        {
            GameObject go = new GameObject("hint");
            UIHintBox box = go.AddComponent<UIHintBox>();
            Check.True(UIHintBox.current == box, "the enabled box is current");
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "");
            box.hintLabel = label;
            box.viewCamera = null;
            box.fadedWidgets = new UIWidget[] { label };
            box.contentSize = new Vector3(100f, 30f, 1f);

            Native.EndInputFrame();
            Native.Touch(0, TouchPhase.Began, 300f, 100f);
            Native.InputTick();
            Check.Equal(640, Screen.width, "a 640-pixel screen");
            Check.Equal(600f, Input.mousePosition.x, "pointer at 600");
            UIHintBox.ShowHint("AB");
            Check.Equal("AB", label.Text, "the text shown");
            Check.Equal(220f, box.anchorPosition.x, "kept inside the right edge, from the centre");
            Check.Equal(1f, box.targetAlpha, "fading in");

            box.scaleTransition = false;
            box.Step(0.05f);
            Check.Near(0.5f, box.currentAlpha, 1e-6f, "half way");
            Check.Near(0.25f, label.Color.a, 1e-6f, "the widgets get the square");
            UIHintBox.ShowHint("");
            Check.True(box.targetAlpha == 0f && label.Text == "AB", "an empty text fades out and keeps the text");

            Native.Touch(0, TouchPhase.Ended, 300f, 100f);
            Native.EndInputFrame();
            Native.InputTick();
            go.SetActive(false);
            Check.True(UIHintBox.current == null, "a disabled box is no longer current");
            Object.DestroyImmediate(go);
            TextFixtures.Clean(label, font);
        }
        [Test]
        public void WithACameraTheHintBoxStaysInTheViewport()
        {
            int w = Screen.width, h = Screen.height;
            GameObject eye = new GameObject("hint camera");
            Camera cam = eye.AddComponent<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            eye.transform.position = new Vector3(0f, 0f, -5f);
            // A root of one unit per screen pixel: the camera's height of 2 over h pixels.
            GameObject root = new GameObject("hint root");
            root.transform.localScale = new Vector3(2f / h, 2f / h, 1f);
            GameObject go = new GameObject("hint");
            go.transform.parent = root.transform;
            UIHintBox box = go.AddComponent<UIHintBox>();
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "");
            box.hintLabel = label;
            box.viewCamera = cam;
            box.contentSize = new Vector3(100f, 30f, 1f);

            // The pointer past the top-right corner.
            Native.EndInputFrame();
            Native.Touch(0, TouchPhase.Began, w, 0f);
            Native.InputTick();
            box.SetHintText("A");
            // Viewport x 1 - 100 / w and y 1: in root pixels from the centre, w / 2 - 100 and h / 2.
            Check.Equal(new Vector2(w * 0.5f - 100f, h * 0.5f).ToString(), new Vector2(box.anchorPosition.x, box.anchorPosition.y).ToString(),
                        "kept inside at the top-right (mouse " + Input.mousePosition + ")");
            Check.True(go.transform.localPosition == box.anchorPosition, "and moved there");

            Native.Touch(0, TouchPhase.Ended, w, 0f);
            Native.EndInputFrame();
            Native.InputTick();
            Object.DestroyImmediate(root);
            Object.DestroyImmediate(eye);
            TextFixtures.Clean(label, font);
        }
        [Test]
        public void APaddedGlyphSpriteGrowsTheAreaAndClipsTheGlyphs()
        {
            Material m = new Material(Shader.Find("Quarn/UI"));
            m.mainTexture = new Texture2D(100, 100);
            UISpriteAtlas atlas = new GameObject("uv atlas").AddComponent<UISpriteAtlas>();
            atlas.AtlasMaterial = m;
            atlas.RectUnits = AtlasRectUnits.UVUnits;
            UISpriteRecord r = new UISpriteRecord();
            r.recordName = "glyphs";
            r.outerArea = new Rect(0.25f, 0.25f, 0.5f, 0.25f);
            r.leftPad = r.rightPad = 0.1f;
            r.topPad = r.bottomPad = 0.2f;
            atlas.SpriteRecords.Add(r);
            UITextFont font = TextFixtures.Font();
            font.Atlas = atlas;
            font.GlyphSpriteName = "glyphs";
            Rect t = font.TextureRect;
            Check.Near(0.2f, t.xMin, 1e-6f, "left grows by 0.05");
            Check.Near(0.8f, t.xMax, 1e-6f, "right");
            Check.Near(0.2f, t.yMin, 1e-6f, "bottom");
            Check.Near(0.55f, t.yMax, 1e-6f, "top");
            // In pixels the padded area starts 5 px left of and 5 px above the sprite.
            BMGlyph a = font.glyphTable.FindGlyph('A');
            Check.Equal("5,5,3,7", a.atlasX + "," + a.atlasY + "," + a.pixelWidth + "," + a.pixelHeight, "A clipped to the sprite");
            font.GlyphSpriteName = "nothing";
            Check.True(font.GlyphSprite == null && font.GlyphSpriteName == null, "an unknown name (and no sprite named after the font) is cleared");
            Object.DestroyImmediate(font.gameObject);
            Object.DestroyImmediate(atlas.gameObject);
        }
    }
}
