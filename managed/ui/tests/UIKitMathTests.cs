using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnUI.Tests
{
    public class UIKitMathTests
    {
        static void Rect(Rect expected, Rect actual, string what)
        {
            Check.Near(expected.x, actual.x, 1e-6f, what + " x");
            Check.Near(expected.y, actual.y, 1e-6f, what + " y");
            Check.Near(expected.width, actual.width, 1e-6f, what + " width");
            Check.Near(expected.height, actual.height, 1e-6f, what + " height");
        }

        [Test]
        public void IndicesAndAngles()
        {
            int[,] clamp = { { 5, 3, 2 }, { -1, 3, 0 }, { 0, 0, -1 }, { 1, 3, 1 } };
            for (int i = 0; i < clamp.GetLength(0); ++i)
                Check.Equal(clamp[i, 2], UIKitMath.ClampIndexToCount(clamp[i, 0], clamp[i, 1]), "clamp " + clamp[i, 0] + " to " + clamp[i, 1]);
            int[,] wrap = { { -1, 3, 2 }, { 7, 3, 1 }, { 4, 0, 0 }, { -7, 3, 2 }, { 3, 3, 0 } };
            for (int i = 0; i < wrap.GetLength(0); ++i)
                Check.Equal(wrap[i, 2], UIKitMath.WrapIndexToCount(wrap[i, 0], wrap[i, 1]), "wrap " + wrap[i, 0] + " to " + wrap[i, 1]);

            // Angles and the exact results, worked out off line in rational arithmetic from the float
            // value of each input: whole turns off until the value is in range, a value above 180
            // never ending on -180 and one below -180 never on 180.
            float[,] angles =
            {
                { 540f, 180f }, { -540f, -180f }, { 181f, -179f }, { -181f, 179f }, { 180f, 180f }, { -180f, -180f },
                { 720f, 0f }, { -720f, 0f }, { 359f, -1f }, { -359f, 1f }, { 900f, 180f }, { -900f, -180f },
                { 16777216f, 136f }, { 123456789f, -168f }, { 1e9f, -80f }, { -1e9f, 80f },
                { 2147483648f, 128f }, { 6442451968f, -32f }, { 1e12f, 144f }, { -1e12f, -144f },
                { 1e20f, -88f }, { 3e38f, 152f }, { -3e38f, -152f }, { float.MaxValue, 0f }, { float.MinValue, 0f },
                { 1e-45f, 1e-45f }, { -1e-45f, -1e-45f }, { 1e-30f, 1e-30f }, { 180.00002f, -179.99998f },
            };
            for (int i = 0; i < angles.GetLength(0); ++i)
                Check.Bits(angles[i, 1], UIKitMath.NormalizeAngle(angles[i, 0]), "normalize " + angles[i, 0].ToString("R"));
            Check.Bits(-0f, UIKitMath.NormalizeAngle(-0f), "-0 is in range and stays");
            // Every finite magnitude, both signs: the result is in range and on the side the turns
            // leave it.
            for (int e = -149; e <= 127; ++e)
                foreach (float m in new[] { 1f, 1.1f, 1.5f, 1.9999999f })
                    foreach (float sign in new[] { 1f, -1f })
                    {
                        float x = sign * m * (float)System.Math.Pow(2, e);
                        if (float.IsInfinity(x))
                            continue;
                        float r = UIKitMath.NormalizeAngle(x);
                        bool inRange = x > 180f ? r > -180f && r <= 180f : x < -180f ? r >= -180f && r < 180f : r == x;
                        Check.True(inRange, "normalize " + x.ToString("R") + " gave " + r.ToString("R"));
                    }
            // NaN and the infinities are no angle: they come back as they are.
            Check.True(float.IsPositiveInfinity(UIKitMath.NormalizeAngle(float.PositiveInfinity)), "+inf comes back");
            Check.True(float.IsNegativeInfinity(UIKitMath.NormalizeAngle(float.NegativeInfinity)), "-inf comes back");
            Check.True(float.IsNaN(UIKitMath.NormalizeAngle(float.NaN)), "NaN comes back");
            Check.Near(0.25f, UIKitMath.FractionalPart(-1.75f), 1e-6f, "fraction of a negative value");
            Check.Near(355f, UIKitMath.StepAngleTowards(350f, 10f, 5f), 1e-4f, "the shorter way across 360");
            Check.Near(-10f, UIKitMath.StepAngleTowards(10f, 350f, 30f), 1e-4f, "the shorter way across 0");
        }

        [Test]
        public void HexDigitsAndPackedColours()
        {
            Check.Equal(15, UIKitMath.HexDigitValue('g'), "g");
            Check.Equal(15, UIKitMath.HexDigitValue(':'), ":");
            Check.Equal(11, UIKitMath.HexDigitValue('b'), "b");
            Check.Equal('F', UIKitMath.HexDigitChar(16), "16");
            Check.Equal('C', UIKitMath.HexDigitChar(12), "12");
            Check.Equal("001234", UIKitMath.FormatHex24(4660), "4660");
            Check.Equal("FFFFFF", UIKitMath.FormatHex24(-1), "-1");
            Check.Equal(-1, UIKitMath.ColorToPackedInt(Color.white), "opaque white");
            Color c = new Color(0.2f, 0.4f, 0.61f, 0.99f);
            Color back = UIKitMath.PackedIntToColor(UIKitMath.ColorToPackedInt(c));
            Check.True(Mathf.Abs(back.r - c.r) <= 1f / 510f && Mathf.Abs(back.g - c.g) <= 1f / 510f
                       && Mathf.Abs(back.b - c.b) <= 1f / 510f && Mathf.Abs(back.a - c.a) <= 1f / 510f, "round trip within 1/510");
            Color u = UIKitMath.UnsignedToColor(0xFF800000u);
            Check.True(u.r == 1f && u.g == 128 * (1f / 255f) && u.a == 0f, "the unsigned entry point");
            Check.Equal("0101", UIKitMath.FormatBinary(5, 4), "5 in 4 bits");
            string ones = UIKitMath.FormatBinary(-1, 32);
            string sep = UIKitNames.BinaryGroupSeparator;
            Check.Equal("11111111" + sep + "11111111" + sep + "11111111" + sep + "11111111", ones, "-1 in 32 bits");
            Check.True(UIKitMath.FormatBinary(1, 8).StartsWith(sep), "8 bits start with a separator");
            Check.Equal("", UIKitMath.FormatBinary(1, 0), "no bits");
        }

        [Test]
        public void RectanglesAndContainment()
        {
            Rect uv = UIKitMath.PixelRectToUV(new Rect(0f, 0f, 16f, 16f), 64, 32);
            Rect(new Rect(0f, 0.5f, 0.25f, 0.5f), uv, "16 px in 64x32");
            Rect(new Rect(0f, 0f, 16f, 16f), UIKitMath.UVRectToPixels(uv, 64, 32, false), "back to pixels");
            Rect(new Rect(3f, 4f, 5f, 6f), UIKitMath.PixelRectToUV(new Rect(3f, 4f, 5f, 6f), 0, 32), "zero width: unchanged");
            Rect(new Rect(0f, 0f, 0f, 0f), UIKitMath.UVRectToPixels(new Rect(0.1f, 0.2f, 0.3f, 0.4f), 0, 0, true), "zero size");
            Rect(new Rect(2f, 2f, 2f, 3f), UIKitMath.RoundRectEdges(new Rect(2.5f, 1.6f, 1f, 3.8f)), "edges to even");
            Rect(UIKitMath.PixelRectToUV(new Rect(1f, 2f, 3f, 3f), 10, 10),
                 UIKitMath.RoundUVRectToPixels(UIKitMath.PixelRectToUV(new Rect(1.2f, 1.9f, 2.9f, 3.2f), 10, 10), 10, 10), "onto whole texels");

            Vector2 inside = UIKitMath.OffsetToKeepInside(new Vector2(1f, 1f), new Vector2(2f, 2f), Vector2.zero, new Vector2(10f, 10f));
            Check.True(inside == Vector2.zero, "inside");
            Vector2 right = UIKitMath.OffsetToKeepInside(new Vector2(10f, 0f), new Vector2(20f, 10f), Vector2.zero, new Vector2(10f, 10f));
            Check.True(right == new Vector2(-10f, 0f), "10 too far right: " + right);
            Vector2 wide = UIKitMath.OffsetToKeepInside(Vector2.zero, new Vector2(14f, 10f), Vector2.zero, new Vector2(10f, 10f));
            Check.True(wide == Vector2.zero, "4 wider, flush left");
            Vector2 nan = UIKitMath.OffsetToKeepInside(new Vector2(float.NaN, 0f), new Vector2(float.NaN, 1f), Vector2.zero, Vector2.one);
            Check.True(nan.x == 0f && nan.y == 0f, "NaN: no adjustment");
            Vector3 p = new Vector3(1f, 2f, 3f);
            Check.True(UIKitMath.AddHalfPixelOffset(p) == p && UIKitMath.AddHalfPixelOffset(p, new Vector3(2f, 2f, 1f)) == p,
                       "no half-pixel correction on this platform");
        }

        [Test]
        public void SpringsDoNotDependOnTheFrameSplit()
        {
            Check.Near(1f - Mathf.Pow(0.99f, 16f), UIKitMath.SpringFactor(10f, 0.016f), 1e-5f, "10 over 16 ms");
            Check.Near(0.1485f, UIKitMath.SpringFactor(10f, 0.016f), 1e-4f, "about 0.1485");
            float once = UIKitMath.SpringStep(0f, 100f, 10f, 0.016f);
            float twice = UIKitMath.SpringStep(UIKitMath.SpringStep(0f, 100f, 10f, 0.008f), 100f, 10f, 0.008f);
            Check.Near(once, twice, 1e-4f, "two 8 ms steps equal one of 16 ms");
            Check.Near(100f * Mathf.Pow(0.99f, 16f), 100f - twice, 1e-3f, "0.99^16 of the distance remains");
            Vector3 v3 = UIKitMath.SpringStep(Vector3.zero, new Vector3(100f, 0f, 0f), 10f, 0.016f);
            Check.Near(once, v3.x, 1e-3f, "the vector step matches");
            Check.Equal(0f, UIKitMath.SpringFactor(10f, 0f), "no time, no motion");
            Check.Equal(UIKitMath.SpringFactor(2f, 1f), UIKitMath.SpringFactor(2f, 5f), "capped at one second");
            Check.Equal(1f, UIKitMath.SpringFactor(1000f, 0.001f), "strength 1000 arrives in one sub-step");
            Check.Equal(0f, UIKitMath.SpringFactor(10f, -1f), "a negative step does nothing");

            Vector3 velocity = new Vector3(10f, 0f, 0f);
            Vector3 offset = UIKitMath.DampenVelocity(ref velocity, 0f, 0.01f);
            Check.Near(6f, offset.x, 1e-4f, "strength 0: velocity x 0.06 x n");
            Check.Equal(10f, velocity.x, "strength 0 keeps the velocity");
            velocity = new Vector3(10f, 0f, 0f);
            UIKitMath.DampenVelocity(ref velocity, 10f, 0.002f);
            Check.Near(10f * 0.99f * 0.99f, velocity.x, 1e-4f, "decays per millisecond");
            Vector2 v2 = new Vector2(1f, 0f);
            UIKitMath.DampenVelocity(ref v2, 3000f, 0.001f);
            Check.Near(-2f, v2.x, 1e-5f, "above 2000 the velocity flips and grows");
        }
    }

    public class ColorTagTests
    {
        static List<Color> White() { return new List<Color> { Color.white }; }

        [Test]
        public void TagsPushAndPop()
        {
            List<Color> colors = White();
            string text = "[FF0000]a[-]";
            Check.Equal(8, UIKitHelpers.ReadColorTag(text, 0, colors, false), "push tag");
            Check.Equal(2, colors.Count, "pushed");
            Check.True(colors[1] == new Color(1f, 0f, 0f, 1f), "red");
            Check.Equal(3, UIKitHelpers.ReadColorTag(text, 9, colors, false), "pop tag");
            Check.Equal(1, colors.Count, "popped");
            Check.Equal(3, UIKitHelpers.ReadColorTag("[-]", 0, colors, false), "pop of the base still takes 3");
            Check.Equal(1, colors.Count, "the base stays");

            Check.Equal(8, UIKitHelpers.ReadColorTag("[ff8000]", 0, colors, false), "lower case digits");
            Check.Near(128f / 255f, colors[1].g, 1e-6f, "80 is 128");
            string[] refused = { "[GG0000]", "[12345]", "x[-", "[-x]" };
            int[] at = { 0, 0, 1, 0 };
            for (int i = 0; i < refused.Length; ++i)
                Check.Equal(0, UIKitHelpers.ReadColorTag(refused[i], at[i], White(), false), refused[i]);
            Check.Equal(8, UIKitHelpers.ReadColorTag("[GG0000]", 0, null, false), "without a list the digits are not examined");

            List<Color> half = new List<Color> { new Color(1f, 1f, 1f, 0.5f) };
            UIKitHelpers.ReadColorTag("[FF0000]", 0, half, true);
            Check.True(half[1] == new Color(0.5f, 0f, 0f, 0.25f), "premultiplied push: " + half[1]);
        }

        [Test]
        public void RemovingTagsAndPremultiplying()
        {
            Check.Equal("abc", UIKitHelpers.RemoveColorTags("a[-]b[00FF00]c"), "both kinds");
            Check.Equal("xy", UIKitHelpers.RemoveColorTags("x[zzzzzz]y"), "no digit test");
            Check.Equal("[]", UIKitHelpers.RemoveColorTags("[[FF0000]]"), "nested brackets");
            Check.True(UIKitHelpers.RemoveColorTags(null) == null, "none stays none");
            Check.Equal("FF8000", UIKitHelpers.WriteHexColor(new Color(1f, 128f / 255f, 0f, 0.3f)), "alpha ignored");
            Check.True(UIKitHelpers.PremultiplyAlpha(new Color(1f, 0.5f, 0f, 0.5f)) == new Color(0.5f, 0.25f, 0f, 0.5f), "half alpha");
            Color opaque = new Color(0.3f, 0.6f, 0.9f, 1f);
            Check.True(UIKitHelpers.PremultiplyAlpha(opaque) == opaque, "opaque unchanged");
        }
    }

    public class RealTimeTests
    {
        [Test]
        public void WholeMillisecondsWithTheRemainderCarried()
        {
            GameObject go = new GameObject("clock");
            UIRealTimeBehaviour clock = go.AddComponent<UIRealTimeBehaviour>();
            clock.RestartClockAt(10f);
            float[] expected = { 0f, 0.001f, 0f, 0.001f, 0f, 0f, 0.001f, 0f, 0.001f, 0f };
            float handed = 0f;
            for (int i = 0; i < expected.Length; ++i)
            {
                float now = 10f + (i + 1) * 0.0004f;
                float d = clock.AdvanceRealClockAt(now);
                Check.Near(expected[i], d, 1e-6f, "frame " + i);
                handed += d;
                Check.True(Mathf.Abs(handed - (now - 10f)) <= 0.0005f + 1e-5f, "within half a millisecond of elapsed time");
            }

            clock.RestartClockAt(0f);
            clock.AdvanceRealClockAt(0f);
            float stall = clock.AdvanceRealClockAt(3f);
            Check.Equal(1f, stall, "a 3 s stall gives 1");
            Check.Near(0f, clock.PendingRealTime, 1e-4f, "and leaves nothing pending");
            Check.Equal(0f, clock.AdvanceRealClockAt(2f), "a clock reading earlier adds nothing");

            clock.RestartClockAt(100f);
            Check.Near(0.016f, clock.AdvanceRealClockAt(100.016f), 1e-6f, "after re-enabling, measured from the moment of enabling");
            Object.DestroyImmediate(go);

            UIRealTimeBehaviour fresh = new GameObject("fresh").AddComponent<UIRealTimeBehaviour>();
            fresh.enabled = false;
            Check.True(fresh.LastRealDelta == 0f, "starts at zero");
            Object.DestroyImmediate(fresh.gameObject);
        }
    }
}
