using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // The kit drawn for real: an orthographic camera of size 1 over a 64 x 64 frame, and a root
    // scaled so one layout unit is one pixel.
    public class PictureTests
    {
        static string Rgb(int[] p)
        {
            return p.Length == 3 ? p[0] + " " + p[1] + " " + p[2] : "none";
        }

        // A point-filtered 64 x 64 atlas whose top-left 32 x 32 sprite "button" has an 8 px white
        // border round a red centre; the rest of the atlas is blue.
        static UISpriteAtlas ButtonAtlas()
        {
            Texture2D tex = new Texture2D(64, 64);
            tex.filterMode = FilterMode.Point;
            Color[] pixels = new Color[64 * 64];
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    // Rows count from the bottom: the sprite's rows are 32..63.
                    bool inSprite = x < 32 && y >= 32;
                    bool inCentre = x >= 8 && x < 24 && y >= 40 && y < 56;
                    pixels[y * 64 + x] = !inSprite ? new Color(0f, 0f, 1f, 1f) : inCentre ? Color.red : Color.white;
                }
            tex.SetPixels(pixels);
            tex.Apply();
            Material m = new Material(Shader.Find("Quarn/UI"));
            m.mainTexture = tex;
            m.name = "buttons";
            return UIFixtures.ButtonAtlas(m);
        }

        // The camera, the atlas and a 48 x 24 button centred under a root of one unit per pixel.
        static UIDrawPanel Scene(out GameObject eye, out UISpriteAtlas atlas)
        {
            eye = new GameObject("UI camera");
            Camera cam = eye.AddComponent<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            eye.transform.position = new Vector3(0f, 0f, -5f);

            atlas = ButtonAtlas();
            GameObject root = new GameObject("root");
            root.transform.localScale = new Vector3(2f / 64f, 2f / 64f, 2f / 64f);
            GameObject go = new GameObject("button");
            go.transform.parent = root.transform;
            go.transform.localPosition = Vector3.zero;
            go.transform.localScale = new Vector3(48f, 24f, 1f);
            UIFramedSprite button = go.AddComponent<UIFramedSprite>();
            button.SpriteAtlas = atlas;
            button.SetSpriteName("button");
            return root.GetComponent<UIDrawPanel>();
        }

        static void Clean(UIDrawPanel panel, GameObject eye, UISpriteAtlas atlas)
        {
            Object.DestroyImmediate(panel.gameObject);
            Object.DestroyImmediate(atlas.gameObject);
            Object.DestroyImmediate(eye);
            Native.RunDelayedCalls();
        }

        static void Row(string what, int[] xs, int y, string[] expected)
        {
            for (int i = 0; i < xs.Length; ++i)
                Check.Equal(expected[i], Rgb(Native.ReadPixel(xs[i], y)), what + " x " + xs[i]);
        }

        static void Column(string what, int x, int[] ys, string[] expected)
        {
            for (int i = 0; i < ys.Length; ++i)
                Check.Equal(expected[i], Rgb(Native.ReadPixel(x, ys[i])), what + " y " + ys[i]);
        }

        const string White = "255 255 255", Red = "255 0 0";

        [Test]
        public void ANineSliceButtonLandsOnExactPixels()
        {
            GameObject eye;
            UISpriteAtlas atlas;
            UIDrawPanel panel = Scene(out eye, out atlas);
            Check.True(panel != null, "the root got a panel");
            panel.LateUpdate();

            Check.True(Native.RenderFrame("ui_nine_slice_button"), "frame rendered and written");
            string clear = Rgb(Native.ReadPixel(0, 0));
            Check.True(clear != White && clear != Red, "the clear colour differs: " + clear);
            // The button spans pixels 8..55 across and 20..43 up; its border is 8 px wide.
            Row("unclipped", new[] { 7, 8, 15, 16, 47, 48, 55, 56 }, 32, new[] { clear, White, White, Red, Red, White, White, clear });
            Column("unclipped", 32, new[] { 19, 20, 27, 28, 35, 36, 43, 44 }, new[] { clear, White, White, Red, Red, White, White, clear });
            Clean(panel, eye, atlas);
        }

        [Test]
        public void AClipAreaHidesTheRest()
        {
            GameObject eye;
            UISpriteAtlas atlas;
            UIDrawPanel panel = Scene(out eye, out atlas);
            panel.ClipMode = UIClipMode.Masked;
            panel.ClipRegion = new Vector4(0f, 0f, 20f, 20f);
            panel.LateUpdate();
            Check.True(Native.RenderFrame("ui_nine_slice_button_clipped"), "frame rendered and written");
            Check.True(panel.BatchFor(atlas.AtlasMaterial, false).IsClipped, "the batch draws the clip variant");
            string clear = Rgb(Native.ReadPixel(0, 0));
            // The clip area covers pixels 22..41 both ways.
            Row("clipped", new[] { 10, 21, 22, 41, 42 }, 32, new[] { clear, clear, Red, Red, clear });
            Column("clipped", 32, new[] { 21, 22, 27, 28, 41, 42 }, new[] { clear, White, White, Red, White, clear });

            // Feathered over 5 px of a 40 px area: solid inside the feather, faded at the edge,
            // nothing outside.
            panel.ClipMode = UIClipMode.Feathered;
            panel.ClipRegion = new Vector4(0f, 0f, 40f, 40f);
            panel.ClipFeather = new Vector2(5f, 5f);
            panel.LateUpdate();
            Check.True(Native.RenderFrame("ui_nine_slice_button_feathered"), "feathered frame");
            Row("feathered", new[] { 11, 32 }, 32, new[] { clear, Red });
            int[] edge = Native.ReadPixel(12, 32);
            Check.True(edge[0] < 255 || edge[1] > 0 || edge[2] > 0, "the outermost column inside is faded: " + Rgb(edge));
            Clean(panel, eye, atlas);
        }
    }
}
