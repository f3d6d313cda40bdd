using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    // A label of the test font drawn for real: an orthographic camera of size 1 over the 64 x 64
    // frame, a root of one unit per pixel with its origin mid-screen. Pixels are read with rows
    // counted from the bottom; the comments give rows from the top, as the PNG shows them.
    public class TextPictureTests
    {
        static string Rgb(int[] p)
        {
            return p.Length == 3 ? p[0] + " " + p[1] + " " + p[2] : "none";
        }

        static string At(int x, int rowFromTop)
        {
            return Rgb(Native.ReadPixel(x, 63 - rowFromTop));
        }

        [Test]
        public void AShadowedTwoColourLabelAtNativeSize()
        {
            GameObject eye = new GameObject("UI camera");
            Camera cam = eye.AddComponent<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 1f;
            eye.transform.position = new Vector3(0f, 0f, -5f);
            UITextFont font = TextFixtures.Font();
            UITextLabel label = TextFixtures.Label(font, "A[FF0000]B[-]");
            Transform root = label.GetCachedTransform().parent;
            root.localScale = new Vector3(2f / 64f, 2f / 64f, 2f / 64f);
            label.GetCachedTransform().localPosition = new Vector3(-24f, 16f, 0f);
            label.Effect = LabelEffect.Shadow;
            label.EffectColor = Color.black;
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            Check.True(panel != null, "the root got a panel");
            panel.LateUpdate();
            Check.True(Native.RenderFrame("ui_text_label_shadow"), "frame rendered and written");

            string clear = At(0, 0);
            const string White = "255 255 255", Red = "255 0 0", Black = "0 0 0";
            Check.True(clear != White && clear != Red && clear != Black, "the clear colour differs: " + clear);
            // The label's top-left is pixel (8, 16); A is drawn at (1, 4) from it, 8 x 12; B at 12.
            foreach (int[] p in new[] { new[] { 9, 20 }, new[] { 16, 20 }, new[] { 9, 31 }, new[] { 12, 26 } })
                Check.Equal(White, At(p[0], p[1]), "A at " + p[0] + ", " + p[1]);
            foreach (int[] p in new[] { new[] { 20, 20 }, new[] { 29, 20 }, new[] { 20, 31 }, new[] { 29, 31 } })
                Check.Equal(Red, At(p[0], p[1]), "B at " + p[0] + ", " + p[1]);
            // The shadow is one pixel right and down, under the text.
            Check.Equal(Black, At(17, 26), "A's shadow");
            Check.Equal(Black, At(30, 26), "B's shadow");
            Check.Equal(Black, At(16, 32), "A's shadow below it");
            foreach (int[] p in new[] { new[] { 18, 26 }, new[] { 31, 26 }, new[] { 8, 26 }, new[] { 9, 19 }, new[] { 20, 19 }, new[] { 25, 19 } })
                Check.Equal(clear, At(p[0], p[1]), "clear at " + p[0] + ", " + p[1]);

            Object.DestroyImmediate(root.gameObject);
            Object.DestroyImmediate(font.gameObject);
            Object.DestroyImmediate(eye);
            Native.RunDelayedCalls();
        }
    }
}
