// Fonts, gradients, gizmos and the GUI elements from scripts.
using System;

namespace QuarnEngine.Tests
{
    public class FontTests
    {
        [Test]
        public void RequestedGlyphsAreAnsweredAndMissingOnesLeaveTheRecord()
        {
            Font font = Native.NewBuiltinLikeFont();
            font.RequestCharactersInTexture("H");
            CharacterInfo info;
            Check.True(font.GetCharacterInfo('H', out info), "'H' after its request");
            Check.Equal((int)'H', info.index, "index");
            Check.Equal(12f, info.width, "advance");
            Check.Equal(new Rect(1, -3, 10, -12), info.vert, "quad");
            Check.Equal(0, info.size, "size");

            CharacterInfo kept = new CharacterInfo();
            kept.width = 77;
            Check.False(font.GetCharacterInfo('Z', out kept), "'Z' was never requested");
            Check.Equal(77f, kept.width, "the out record as the caller had it");
            Check.True(font.HasCharacter('Z'), "a dynamic font's source has it");
            string[] names = font.fontNames;
            Check.True(Array.IndexOf(names, "Arial") >= 0, "the family names: " + string.Join("|", names));
        }

        [Test]
        public void RebuildCallbacksRunInRegistrationOrder()
        {
            Font font = Native.NewBuiltinLikeFont();
            string calls = "";
            font.textureRebuildCallback += () => calls += "a";
            font.textureRebuildCallback += () => calls += "b";
            // Enough large glyphs to outgrow the first texture: one rebuild.
            font.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 120);
            Check.True(calls.Length >= 2 && calls.StartsWith("ab"), "both callbacks, in order: " + calls);
        }

        [Test]
        public void CharacterTableRoundTripsAndMinusOneTakesThePosition()
        {
            Font font = new Font("Baked");
            CharacterInfo a = new CharacterInfo();
            a.index = -1;
            a.width = 5;
            a.uv = new Rect(0, 0, 0.5f, 0.5f);
            CharacterInfo b = new CharacterInfo();
            b.index = 66;
            b.width = 7;
            b.flipped = true;
            font.characterInfo = new[] { a, b };
            CharacterInfo[] table = font.characterInfo;
            Check.Equal(2, table.Length, "entries");
            Check.Equal(0, table[0].index, "-1 takes its place");
            Check.Equal(new Rect(0, 0, 0.5f, 0.5f), table[0].uv, "uv");
            Check.True(table[1].flipped, "flipped");
            Check.Equal("Baked", font.name, "name");
            Check.True(font.material == null, "no material");
        }

        static void CheckColor(Color expected, Color actual, string what)
        {
            Check.Near(expected.r, actual.r, 1e-6f, what + " r");
            Check.Near(expected.g, actual.g, 1e-6f, what + " g");
            Check.Near(expected.b, actual.b, 1e-6f, what + " b");
            Check.Near(expected.a, actual.a, 1e-6f, what + " a");
        }

        [Test]
        public void GradientEvaluatesInFixedPointAndRefusesBadKeys()
        {
            Gradient gradient = new Gradient();
            foreach (float t in new[] { -3f, 0f, 0.5f, 1f, 7f })
                CheckColor(new Color(1, 1, 1, 1), gradient.Evaluate(t), "fresh at " + t);

            GradientColorKey[] redToBlue = { new GradientColorKey(new Color(1, 0, 0, 1), 0),
                                             new GradientColorKey(new Color(0, 0, 1, 1), 1) };
            gradient.colorKeys = redToBlue;
            CheckColor(new Color(127 / 255f, 0, 127 / 255f, 1), gradient.Evaluate(0.5f), "red to blue at 0.5");
            gradient.alphaKeys = new[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0, 1) };
            CheckColor(new Color(191 / 255f, 0, 63 / 255f, 191 / 255f), gradient.Evaluate(0.25f), "at 0.25");

            GradientColorKey[] nine = new GradientColorKey[9];
            CapturedLog log = CapturedLog.Of(() => gradient.colorKeys = nine);
            Check.True(log.Only("Max number of color keys is 8 (given 9)"), string.Join("|", log.Texts));
            Check.Equal(2, gradient.colorKeys.Length, "old keys kept");
            Check.Equal(1f, gradient.colorKeys[0].color.a, "colour keys read back opaque");

            log = CapturedLog.Of(() => gradient.SetKeys(redToBlue, null));
            Check.True(log.Only("SetKeys: Invalid input AlphaKey array"), string.Join("|", log.Texts));
            Check.Equal(0f, gradient.alphaKeys[1].alpha, "alpha keys unchanged");
        }

        [Test]
        public void GizmosDoNothing()
        {
            CapturedLog log = CapturedLog.Of(() =>
            {
                Gizmos.DrawLine(Vector3.zero, Vector3.one);
                Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
                Gizmos.DrawCube(Vector3.zero, Vector3.one);
                Gizmos.color = new Color(1, 0, 0, 1);
                Gizmos.matrix = Matrix4x4.identity;
            });
            Check.Equal(0, log.Texts.Length, "nothing logged");
        }

        [Test]
        public void GUIElementsFromScripts()
        {
            GameObject go = new GameObject("Label");
            GUIText text = (GUIText)go.AddComponent(typeof(GUIText));
            text.text = null;
            Material first = null;
            CapturedLog.Of(() => first = text.material);
            Check.True(first != null && first.name.EndsWith(" (Instance)"), "the element's own copy");
            Check.True(object.ReferenceEquals(first, text.material), "read twice: one copy");

            GameObject picture = new GameObject("Picture");
            GUITexture texture = (GUITexture)picture.AddComponent(typeof(GUITexture));
            Check.Equal(new Color(0.5f, 0.5f, 0.5f, 0.5f), texture.color, "default colour");
            texture.color = new Color(0.25f, 0.5f, 0.75f, 1);
            Check.Equal(new Color(0.25f, 0.5f, 0.75f, 1), texture.color, "colour read back");
            texture.texture = new Texture2D(4, 4);
            texture.texture = null;

            InternalDrawTextureArguments args = new InternalDrawTextureArguments();
            args.screenRect = new Rect(0, 0, 8, 8);
            args.sourceRect = new Rect(0, 0, 1, 1);
            CapturedLog log = CapturedLog.Of(() => Graphics.DrawTexture(ref args));
            Check.True(log.Only("DrawGUITexture: texture is null"), string.Join("|", log.Texts));

            DestroyNow(go);
            Check.Throws<NullReferenceException>(() => text.text = "gone", "a destroyed element");
        }

        static void DestroyNow(GameObject go)
        {
            Object.DestroyImmediate(go);
        }

        [Test]
        public void TheGUILayerHitsTheElementItsCameraShowsThere()
        {
            GameObject eye = new GameObject("hit camera", typeof(Camera), typeof(GUILayer));
            GUILayer layer = eye.GetComponent<GUILayer>();
            GameObject box = new GameObject("hit box", typeof(GUITexture));
            box.transform.position = new Vector3(0.5f, 0.5f, 0f);
            box.transform.localScale = new Vector3(0.5f, 0.5f, 1f);
            box.GetComponent<GUITexture>().texture = new Texture2D(4, 4);
            Native.ApplyGUIElementChanges();
            try
            {
                float w = Screen.width, h = Screen.height;
                GUITexture hit = box.GetComponent<GUITexture>();
                Check.True(layer.HitTest(new Vector3(w / 2, h / 2, 7f)) == hit, "the box at the centre");
                // Other tests' elements may cover the corner: only the box must not be there.
                Check.True(layer.HitTest(new Vector3(w * 0.1f, h * 0.1f, 0f)) != hit, "the box not in the corner");
                Check.True(layer.HitTest(new Vector3(-1f, h / 2, 0f)) == null, "nothing left of the screen");
                Object.DestroyImmediate(layer);
                Check.Throws<System.NullReferenceException>(() => layer.HitTest(Vector3.zero), "a destroyed layer");
            }
            finally
            {
                Object.DestroyImmediate(box);
                Object.DestroyImmediate(eye);
            }
        }
    }
}
