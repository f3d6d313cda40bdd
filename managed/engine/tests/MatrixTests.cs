using System;

namespace QuarnEngine.Tests
{
    // The managed members of Matrix4x4, and TRS through its internal call.
    public class MatrixTests
    {
        // Element (r, c) = 10 r + c + 1, so every element is distinct.
        static Matrix4x4 Numbered()
        {
            Matrix4x4 m = new Matrix4x4();
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++)
                    m[r, c] = 10 * r + c + 1;
            return m;
        }

        [Test]
        public void ElementsAreStoredColumnByColumn()
        {
            Matrix4x4 m = Numbered();
            Check.Bits(m[9], m[1, 2], "(1, 2) is storage index 9");
            Check.Bits(13f, m[9], "index 9");
            Check.Bits(m.m12, m[1, 2], "field m12");
            Check.Bits(2f, m.m01, "m01 is row 0 column 1");
            Check.Bits(2f, m[4], "index 4 is row 0 column 1");
            Vector4 column = m.GetColumn(2);
            Check.True(column.Equals(new Vector4(3f, 13f, 23f, 33f)), "column 2");
        }

        [Test]
        public void ElementAccessOutsideRangeThrowsAndLeavesMatrixUnchanged()
        {
            Matrix4x4 m = Numbered();
            Matrix4x4 before = m;
            string getMessage = Check.Throws<IndexOutOfRangeException>(() => { float f = m[16]; }, "get 16").Message;
            string setMessage = Check.Throws<IndexOutOfRangeException>(() => { m[-1] = 5f; }, "set -1").Message;
            Check.Equal(getMessage, setMessage, "one message for get and set");
            Check.Throws<IndexOutOfRangeException>(() => { m[0, 4] = 5f; }, "row 0 column 4");
            Check.Throws<IndexOutOfRangeException>(() => m.GetColumn(4), "GetColumn(4)");
            Check.True(m.Equals(before), "unchanged");
        }

        [Test]
        public void ProductSumsRowsTimesColumns()
        {
            Matrix4x4 a = Numbered();
            Check.True((Matrix4x4.identity * a).Equals(a), "identity * a");
            Check.True((a * Matrix4x4.identity).Equals(a), "a * identity");
            Matrix4x4 p = a * a;
            for (int r = 0; r < 4; r++)
            {
                for (int c = 0; c < 4; c++)
                {
                    float sum = 0f;
                    for (int k = 0; k < 4; k++)
                        sum += a[r, k] * a[k, c];
                    Check.Bits(sum, p[r, c], "element " + r + ", " + c);
                }
            }
            Check.Bits(1*1 + 2*11 + 3*21 + 4*31, p[0, 0], "element 0, 0 by hand");
        }

        [Test]
        public void PointAndVectorTransforms()
        {
            Matrix4x4 m = Matrix4x4.identity;
            m[0, 3] = 5f;  // translation x
            m[1, 1] = 2f;  // scale y
            Vector3 v = new Vector3(1f, 2f, 3f);
            Check.Bits(new Vector3(6f, 4f, 3f), m.MultiplyPoint(v), "MultiplyPoint");
            Check.Bits(new Vector3(6f, 4f, 3f), m.MultiplyPointAffine(v), "MultiplyPointAffine");
            Check.Bits(new Vector3(1f, 4f, 3f), m.MultiplyVector(v), "MultiplyVector has no translation");

            // A projective bottom row divides by w = 0.5 z + 1.
            m[3, 2] = 0.5f;
            Check.Bits(new Vector3(2.4f, 1.6f, 1.2f), m.MultiplyPoint(v), "MultiplyPoint divides by w");
            Check.Bits(new Vector3(6f, 4f, 3f), m.MultiplyPointAffine(v), "MultiplyPointAffine ignores the bottom row");
        }

        [Test]
        public void EqualityOperatorUsesColumnToleranceEqualsIsExact()
        {
            Matrix4x4 a = Numbered();
            Matrix4x4 b = a;
            b[0, 0] = a[0, 0] + 1e-6f;  // one float step of 1 is about 1.2e-7
            Check.True(a == b, "== within tolerance");
            Check.False(a != b, "!= within tolerance");
            Check.False(a.Equals(b), "Equals is exact");
            b[0, 1] = 100f;
            Check.False(a == b, "== far apart");
            Check.True(a != b, "!= far apart");
            Check.False(a.Equals(a.GetColumn(0)), "a boxed Vector4 is not a matrix");
            Check.True(a.Equals(Numbered()), "Equals same values");
        }

        [Test]
        public void HashCombinesColumnHashes()
        {
            Matrix4x4 m = Numbered();
            m[2, 3] = -5f;
            int expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2)
                ^ (m.GetColumn(2).GetHashCode() >> 2) ^ (m.GetColumn(3).GetHashCode() >> 1);
            Check.Equal(expected, m.GetHashCode(), "hash");
        }

        [Test]
        public void TextListsElementsInRowOrder()
        {
            string expected = "1.00000\t2.00000\t3.00000\t4.00000\n11.00000\t12.00000\t13.00000\t14.00000\n"
                            + "21.00000\t22.00000\t23.00000\t24.00000\n31.00000\t32.00000\t33.00000\t34.00000\n";
            Check.Equal(expected, Numbered().ToString(), "text");
        }
    }

    public class PlaneTests
    {
        [Test]
        public void ConstructorNormalisesTheNormalButNotTheDistance()
        {
            Plane p = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 1f, 0f));
            Check.Bits(new Vector3(0f, 1f, 0f), p.normal, "normal");
            Check.Bits(-2f, p.distance, "distance uses the normal as passed");
        }

        [Test]
        public void RaycastCases()
        {
            Plane ground = new Plane(Vector3.up, Vector3.zero);
            // { origin y, direction x, direction y, expected hit, expected enter }
            object[][] cases =
            {
                new object[] { 5f, 0f, -1f, true, 5f },
                new object[] { 5f, 0f, 1f, false, -5f },
                new object[] { 5f, 1f, 0f, false, 0f },
                new object[] { -2f, 0f, 1f, true, 2f },
                new object[] { 0f, 0f, -1f, false, 0f },
            };
            foreach (object[] c in cases)
            {
                Ray ray = new Ray(new Vector3(0f, (float)c[0], 0f), new Vector3((float)c[1], (float)c[2], 0f));
                float enter;
                bool hit = ground.Raycast(ray, out enter);
                string label = "ray from y=" + c[0] + " along (" + c[1] + ", " + c[2] + ")";
                Check.Equal(c[3], hit, label + " hit");
                // Plain float equality: an origin on the plane gives an enter of 0 or -0.
                Check.True((float)c[4] == enter, label + " enter: expected " + c[4] + ", got " + enter.ToString("R"));
            }
        }

        [Test]
        public void TRSIsTranslationTimesRotationTimesScale()
        {
            Vector3 position = new Vector3(1f, 2f, 3f);
            Quaternion quarterZ = Quaternion.AngleAxis(90f, Vector3.forward);
            Vector3 scale = new Vector3(2f, 3f, 4f);
            Matrix4x4 m = Matrix4x4.TRS(position, quarterZ, scale);
            Vector3 point = new Vector3(1f, 1f, 1f);
            // Scale (2, 3, 4), a quarter turn about z to (-3, 2, 4), then the translation.
            Vector3 moved = m.MultiplyPoint(point);
            Check.Near(-2f, moved.x, 1e-5f, "x");
            Check.Near(4f, moved.y, 1e-5f, "y");
            Check.Near(7f, moved.z, 1e-5f, "z");
            // Column-major: the translation is the last column, the bottom row (0, 0, 0, 1).
            Check.Equal(new Vector4(1f, 2f, 3f, 1f), m.GetColumn(3), "translation column");
            Check.Equal(0f, m.m30, "m30");

            // The quaternion is used as given: (0, 0, 1, 1) is a quarter turn only once normalised.
            Matrix4x4 raw = Matrix4x4.TRS(Vector3.zero, new Quaternion(0f, 0f, 1f, 1f), Vector3.one);
            Check.Equal(-1f, raw.m00, "m00 = 1 - 2z^2");
            Check.Equal(-2f, raw.m01, "m01 = 2(xy - wz)");

            Matrix4x4 set = Matrix4x4.identity;
            set.SetTRS(position, quarterZ, scale);
            Check.True(set == m, "SetTRS stores TRS");
        }
    }
}
