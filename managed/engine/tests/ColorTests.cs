using System.Reflection;

namespace QuarnEngine.Tests
{
    public class ColorTests
    {
        [Test]
        public void ColorToBytesClampsScalesAndTruncates()
        {
            // { channel, byte }
            object[][] cases =
            {
                new object[] { 0.5f, (byte)127 },
                new object[] { 1f, (byte)255 },
                new object[] { -0.2f, (byte)0 },
                new object[] { 2f, (byte)255 },
                new object[] { 0.999f, (byte)254 },
                new object[] { float.NaN, (byte)0 },
                new object[] { 0f, (byte)0 },
            };
            foreach (object[] c in cases)
            {
                float f = (float)c[0];
                byte expected = (byte)c[1];
                Color32 b = new Color(f, f, f, f);
                string label = "channel " + f.ToString("R");
                Check.Equal(expected, b.r, label + " r");
                Check.Equal(expected, b.g, label + " g");
                Check.Equal(expected, b.b, label + " b");
                Check.Equal(expected, b.a, label + " a");
            }
            Color32 ordered = new Color(0.5f, 1f, 0f, 0.25f);
            Check.Equal("RGBA(127, 255, 0, 63)", ordered.ToString(), "channels keep their order");
        }

        [Test]
        public void YellowConvertsToExactBytes()
        {
            Color32 y = Color.yellow;
            Check.Equal("RGBA(255, 235, 4, 255)", y.ToString(), "yellow");
            Check.Bits(235f / 255f, Color.yellow.g, "green is the float nearest 235/255");
            Check.Bits(4f / 255f, Color.yellow.b, "blue is the float nearest 4/255");
        }

        [Test]
        public void BytesToColorDivideBy255()
        {
            Color c = new Color32(255, 0, 128, 51);
            Check.Bits(1f, c.r, "r");
            Check.Bits(0f, c.g, "g");
            Check.Bits(128f / 255f, c.b, "b");
            Check.Bits(0.2f, c.a, "a");
        }

        [Test]
        public void ConstantsAndConstructors()
        {
            object[][] cases =
            {
                new object[] { Color.red, new Color(1f, 0f, 0f, 1f) },
                new object[] { Color.green, new Color(0f, 1f, 0f, 1f) },
                new object[] { Color.white, new Color(1f, 1f, 1f, 1f) },
                new object[] { Color.black, new Color(0f, 0f, 0f, 1f) },
                new object[] { Color.grey, new Color(0.5f, 0.5f, 0.5f, 1f) },
                new object[] { Color.clear, new Color(0f, 0f, 0f, 0f) },
                new object[] { new Color(0.1f, 0.2f, 0.3f), new Color(0.1f, 0.2f, 0.3f, 1f) },
            };
            foreach (object[] c in cases)
                Check.Equal(c[1], c[0], "constant");
        }

        [Test]
        public void EqualsIsExactWithNaNEqualWhileInequalityFollowsVector4()
        {
            Color a = new Color(0.5f, float.NaN, 0f, 1f);
            Color b = new Color(0.5f, float.NaN, 0f, 1f);
            Check.True(a.Equals(b), "NaN in the same channel Equals");
            Check.False(a != b, "!= with NaN is false (Vector4 rule)");
            Check.False(a == b, "== with NaN is false");
            Check.False(Color.red.Equals(new Vector4(1f, 0f, 0f, 1f)), "a boxed Vector4 is not a Color");
            Check.False(Color.red.Equals(null), "null");
            Check.True(Color.red != Color.green, "different colours");
            Check.False(new Color(0f, 0f, 0f, 1f) != new Color(0f, 0f, 0.000001f, 1f), "within tolerance");
            Check.False(new Color(0f, 0f, 0f, 1f).Equals(new Color(0f, 0f, 0.000001f, 1f)), "Equals is exact");
        }

        [Test]
        public void ScalarProductScalesAlpha()
        {
            Check.Equal(new Color(0f, 0f, 0f, 0f), Color.white * 0f, "times 0");
            Check.Equal(new Color(0.5f, 0.25f, 0f, 0.5f), new Color(1f, 0.5f, 0f, 1f) * 0.5f, "times 0.5");
        }

        [Test]
        public void LerpClampsT()
        {
            Color a = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Color b = new Color(0.9f, 0.7f, 0.5f, 0.3f);
            Check.Equal(b, Color.Lerp(a, b, 2f), "t = 2 returns b");
            Check.Equal(a, Color.Lerp(a, b, -1f), "t = -1 returns a");
            Check.Equal(new Color(0.5f, 0.75f, 0.5f, 0.25f), Color.Lerp(new Color(0f, 0.5f, 1f, 0f), new Color(1f, 1f, 0f, 0.5f), 0.5f), "t = 0.5");
        }

        [Test]
        public void HashIsTheVector4HashAndTextHasFourChannels()
        {
            Color c = new Color(0.25f, -1f, 3f, 0.5f);
            Vector4 v = c;
            Check.True(v.Equals(new Vector4(0.25f, -1f, 3f, 0.5f)), "conversion to Vector4");
            Check.Equal(v.GetHashCode(), c.GetHashCode(), "hash");
            Check.Equal("RGBA(0.250, -1.000, 3.000, 0.500)", c.ToString(), "text");
        }
    }

    public class BoundsTests
    {
        [Test]
        public void CenterAndSizeGiveExtentsMinAndMax()
        {
            Vector3 c = new Vector3(1f, -2f, 3f);
            Bounds b = new Bounds(c, new Vector3(2f, 4f, 6f));
            Check.Bits(new Vector3(2f, 4f, 6f), b.size, "size");
            Check.Bits(new Vector3(1f, 2f, 3f), b.extents, "extents");
            Check.Bits(c - new Vector3(1f, 2f, 3f), b.min, "min");
            Check.Bits(c + new Vector3(1f, 2f, 3f), b.max, "max");
            Check.Bits(c, b.center, "center");
        }

        [Test]
        public void SettingMinAboveMaxGivesNegativeExtents()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            b.min = new Vector3(3f, 0f, 0f);
            Check.Bits(new Vector3(-1f, 0.5f, 0.5f), b.extents, "extents");
            Check.Bits(new Vector3(2f, 0.5f, 0.5f), b.center, "center");
            Check.Bits(new Vector3(3f, 0f, 0f), b.min, "min");
            Check.Bits(new Vector3(1f, 1f, 1f), b.max, "max");

            b.max = new Vector3(5f, 5f, 5f);
            Check.Bits(new Vector3(3f, 0f, 0f), b.min, "min after setting max");
            Check.Bits(new Vector3(5f, 5f, 5f), b.max, "max after setting max");
        }

        [Test]
        public void GrowToInclude()
        {
            Bounds b = new Bounds(new Vector3(1f, 1f, 1f), new Vector3(2f, 2f, 2f));
            b.GrowToInclude(new Vector3(1.5f, 0.5f, 1f));
            Check.Bits(new Vector3(1f, 1f, 1f), b.center, "inside point keeps center");
            Check.Bits(new Vector3(1f, 1f, 1f), b.extents, "inside point keeps extents");

            b.GrowToInclude(new Vector3(4f, -1f, 1f));
            Check.Bits(new Vector3(0f, -1f, 0f), b.min, "min grown");
            Check.Bits(new Vector3(4f, 2f, 2f), b.max, "max grown");

            b.GrowToInclude(new Bounds(new Vector3(0f, 0f, 10f), new Vector3(2f, 2f, 2f)));
            Check.Bits(new Vector3(-1f, -1f, 0f), b.min, "min after a box");
            Check.Bits(new Vector3(4f, 2f, 11f), b.max, "max after a box");
        }

        [Test]
        public void EqualityHashAndText()
        {
            Bounds a = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6f));
            Bounds same = new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6f));
            Check.True(a.Equals(same), "Equals");
            Check.False(a.Equals(new Bounds(new Vector3(1f, 2f, 3f), new Vector3(2f, 4f, 6.0000005f))), "Equals is exact");
            Check.False(a.Equals(a.center), "a boxed Vector3 is not a box");
            Check.Equal(a.center.GetHashCode() ^ (a.extents.GetHashCode() << 2), a.GetHashCode(), "hash");
            Check.Equal("Center: (1.0, 2.0, 3.0), Extents: (1.0, 2.0, 3.0)", a.ToString(), "text");
        }
    }

    public class BoneWeightTests
    {
        // The engine fills bone weights in place; tests set the fields through reflection.
        static BoneWeight Make(float w0, float w1, float w2, float w3, int i0, int i1, int i2, int i3)
        {
            object boxed = new BoneWeight();
            object[] values = { w0, w1, w2, w3, i0, i1, i2, i3 };
            string[] names = { "m_Weight0", "m_Weight1", "m_Weight2", "m_Weight3", "m_BoneIndex0", "m_BoneIndex1", "m_BoneIndex2", "m_BoneIndex3" };
            for (int i = 0; i < names.Length; i++)
                typeof(BoneWeight).GetField(names[i], BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, values[i]);
            return (BoneWeight)boxed;
        }

        [Test]
        public void GettersReturnTheirFields()
        {
            BoneWeight b = Make(0.5f, 0.25f, 0.125f, 0.125f, 3, 7, 11, 13);
            Check.True(b.weight0 == 0.5f && b.weight1 == 0.25f && b.weight2 == 0.125f && b.weight3 == 0.125f, "weights");
            Check.True(b.boneIndex0 == 3 && b.boneIndex1 == 7 && b.boneIndex2 == 11 && b.boneIndex3 == 13, "indices");
        }

        [Test]
        public void EqualsComparesIndicesThenWeightsExactly()
        {
            BoneWeight a = Make(0.5f, 0.5f, 0f, 0f, 1, 2, 0, 0);
            Check.True(a.Equals(Make(0.5f, 0.5f, 0f, 0f, 1, 2, 0, 0)), "same");
            Check.False(a.Equals(Make(0.5f, 0.5f, 0f, 0f, 1, 3, 0, 0)), "an index differs");
            Check.False(a.Equals(Make(0.5f, 0.50000006f, 0f, 0f, 1, 2, 0, 0)), "a weight differs by one step");
            float negativeZero = -0.5f * 0f;
            BoneWeight z = Make(0.5f, 0.5f, negativeZero, 0f, 1, 2, 0, 0);
            Check.True(a.Equals(z), "0 and -0 weights are Equals");
            Check.Equal(a.GetHashCode(), z.GetHashCode(), "and hash alike");
            Check.False(a.Equals(new Vector4(0.5f, 0.5f, 0f, 0f)), "a boxed Vector4 is not a bone weight");
        }

        [Test]
        public void HashMixesIndicesAndWeightBits()
        {
            BoneWeight b = Make(0.5f, -0.25f, 0.125f, -2f, 3, -7, -11, 13);
            int w0 = Check.BitsOf(0.5f), w1 = Check.BitsOf(-0.25f), w2 = Check.BitsOf(0.125f), w3 = Check.BitsOf(-2f);
            int expected = 3 ^ (-7 << 2) ^ (-11 >> 2) ^ (13 >> 1) ^ (w0 << 5) ^ (w1 << 4) ^ (w2 >> 4) ^ (w3 >> 3);
            Check.Equal(expected, b.GetHashCode(), "hash");
        }
    }
}
