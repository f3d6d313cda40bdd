namespace QuarnEngine.Tests
{
    public class RectTests
    {
        [Test]
        public void ContainsIncludesLeftAndTopEdgesOnly()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            // { x, y, expected }
            object[][] cases =
            {
                new object[] { 0f, 0f, true },
                new object[] { 9.99f, 5f, true },
                new object[] { 10f, 5f, false },
                new object[] { 5f, 10f, false },
                new object[] { -0.01f, 5f, false },
                new object[] { float.NaN, 5f, false },
            };
            foreach (object[] c in cases)
            {
                Vector2 p = new Vector2((float)c[0], (float)c[1]);
                Check.Equal(c[2], r.Contains(p), "Contains " + p.x.ToString("R") + ", " + p.y.ToString("R"));
                Check.Equal(c[2], r.Contains(new Vector3(p.x, p.y, 99f)), "Contains with z " + p.x.ToString("R"));
            }
            Check.False(new Rect(0f, 0f, 0f, 10f).Contains(new Vector2(0f, 5f)), "zero width contains nothing");
            Check.False(new Rect(0f, 0f, -10f, 10f).Contains(new Vector2(-5f, 5f)), "negative width contains nothing");
        }

        [Test]
        public void EdgeSettersKeepTheOppositeEdge()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.xMin = 2f;
            Check.Equal(new Rect(2f, 0f, 8f, 10f), r, "xMin = 2");
            r.xMax = 4f;
            Check.Equal(new Rect(2f, 0f, 2f, 10f), r, "xMax = 4");
            r.yMin = 3f;
            Check.Equal(new Rect(2f, 3f, 2f, 7f), r, "yMin = 3");
            r.yMax = 1f;
            Check.Equal(new Rect(2f, 3f, 2f, -2f), r, "yMax = 1");
            Check.Bits(2f, r.xMin, "xMin");
            Check.Bits(4f, r.xMax, "xMax");
            Check.Bits(3f, r.yMin, "yMin");
            Check.Bits(1f, r.yMax, "yMax");
        }

        [Test]
        public void ConstructionAndPlainFields()
        {
            Check.Equal(new Rect(5f, 5f, -4f, -4f), Rect.MinMaxRect(5f, 5f, 1f, 1f), "MinMaxRect(5, 5, 1, 1)");
            Rect source = new Rect(1f, 2f, 3f, 4f);
            Check.Equal(source, new Rect(source), "copy");
            Rect r = new Rect();
            r.Set(1f, 2f, 3f, 4f);
            Check.Equal(source, r, "Set");
            r.x = 9f;
            r.y = 8f;
            r.width = 7f;
            r.height = 6f;
            Check.True(r.x == 9f && r.y == 8f && r.width == 7f && r.height == 6f, "field setters");
        }

        [Test]
        public void EqualsTreatsNaNAsEqualOperatorsDoNot()
        {
            Rect a = new Rect(0f, float.NaN, 1f, 1f);
            Rect b = new Rect(0f, float.NaN, 1f, 1f);
            Check.True(a.Equals(b), "Equals");
            Check.False(a == b, "==");
            Check.True(a != b, "!=");
            Rect c = new Rect(1f, 2f, 3f, 4f);
            Rect d = new Rect(1f, 2f, 3f, 4f);
            Check.True(c == d && !(c != d), "equal rects");
            Check.True(c != new Rect(1f, 2f, 3f, 4.0000005f), "exact != ");
            Check.False(c.Equals(new Vector4(1f, 2f, 3f, 4f)), "a boxed Vector4 is not a rect");
        }

        [Test]
        public void HashAndText()
        {
            Rect r = new Rect(1.5f, -2.25f, 3f, -7f);
            int hx = Check.BitsOf(r.x), hy = Check.BitsOf(r.y), hw = Check.BitsOf(r.width), hh = Check.BitsOf(r.height);
            Check.Equal(hx ^ (hw << 2) ^ (hy >> 2) ^ (hh >> 1), r.GetHashCode(), "hash");
            Check.Equal("(x:1.50, y:-2.25, width:3.00, height:-7.00)", r.ToString(), "text");
        }
    }

    public class RayTests
    {
        [Test]
        public void DirectionIsNormalisedOrZero()
        {
            Vector3 origin = new Vector3(1f, 2f, 3f);
            Ray r = new Ray(origin, new Vector3(0f, 0f, 5f));
            Check.Bits(new Vector3(0f, 0f, 1f), r.direction, "(0, 0, 5) stores (0, 0, 1)");
            Check.Bits(origin, r.origin, "origin");
            Check.Bits(new Vector3(1f, 2f, 5f), r.GetPoint(2f), "GetPoint(2)");

            Ray zero = new Ray(origin, Vector3.zero);
            Check.Bits(Vector3.zero, zero.direction, "zero direction stays zero");
            Check.Bits(origin, zero.GetPoint(100f), "GetPoint of a zero direction is the origin");
            Check.Bits(Vector3.zero, new Ray(origin, new Vector3(1e-6f, 0f, 0f)).direction, "a tiny direction becomes zero");
        }

        [Test]
        public void TextHasOriginAndDirection()
        {
            Ray r = new Ray(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 2f));
            Check.Equal("Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)", r.ToString(), "text");
        }
    }
}
