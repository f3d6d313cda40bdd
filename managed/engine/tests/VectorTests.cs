using System;
using System.Collections.Generic;

namespace QuarnEngine.Tests
{
    public class VectorTests
    {
        // Fields rather than literals, so that the compiler cannot fold the arithmetic.
        static float s_Big = 1e8f;
        static float s_One = 1f;

        [Test]
        public void ExpressionsAreEvaluatedInDoubleAndRoundedOnce()
        {
            // 1e8 + 1 is not representable in single precision: evaluating each product or sum in
            // single precision gives 0, double intermediates give 1.
            Vector3 a = new Vector3(s_Big, s_One, -s_Big);
            Check.Bits(1f, Vector3.Dot(a, Vector3.one), "Vector3.Dot");
            Check.Bits(1f, Vector4.Dot(new Vector4(s_Big, s_One, -s_Big, 0f), new Vector4(1f, 1f, 1f, 1f)), "Vector4.Dot");
            // The result is rounded to single precision when it is returned.
            Check.Bits(0f, Vector2.Dot(new Vector2(s_Big, s_One), new Vector2(1f, 1f)) - s_Big, "Vector2.Dot rounded on return");
        }

        [Test]
        public void EqualityOperatorsCompareSquaredDifferenceWithStrictTolerance()
        {
            // { x of b, expected ==, expected != } against (0, 0, 0).
            object[][] cases =
            {
                new object[] { 1e-6f, true, false },
                new object[] { 1e-5f, false, true },
                new object[] { 9e-6f, true, false },
                new object[] { 0f, true, false },
                new object[] { 1f, false, true },
            };
            foreach (object[] c in cases)
            {
                float x = (float)c[0];
                bool eq = (bool)c[1];
                bool ne = (bool)c[2];
                string label = "x=" + x.ToString("R");
                Check.Equal(eq, Vector3.zero == new Vector3(x, 0f, 0f), "Vector3 == " + label);
                Check.Equal(ne, Vector3.zero != new Vector3(x, 0f, 0f), "Vector3 != " + label);
                Check.Equal(eq, Vector2.zero == new Vector2(0f, x), "Vector2 == " + label);
                Check.Equal(ne, Vector2.zero != new Vector2(0f, x), "Vector2 != " + label);
                Check.Equal(eq, Vector4.zero == new Vector4(0f, 0f, 0f, x), "Vector4 == " + label);
                Check.Equal(ne, Vector4.zero != new Vector4(0f, 0f, 0f, x), "Vector4 != " + label);
            }
            // The squared length of 1e-5 rounds to the tolerance itself.
            Check.Equal(0x2EDBE6FE, Check.BitsOf(Vector3.SqrMagnitude(new Vector3(1e-5f, 0f, 0f))), "squared 1e-5");
        }

        [Test]
        public void NaNComponentIsNeitherEqualNorUnequalButEqualsItself()
        {
            Vector3 n = new Vector3(float.NaN, 0f, 0f);
            Vector3 same = n;
            Check.False(n == same, "NaN == itself");
            Check.False(n != same, "NaN != itself");
            Check.False(n == Vector3.zero, "NaN == zero");
            Check.False(n != Vector3.zero, "NaN != zero");
            Check.True(n.Equals(n), "NaN Equals itself");
            Vector2 n2 = new Vector2(0f, float.NaN);
            Vector2 same2 = n2;
            Check.False(n2 == same2 || n2 != same2, "Vector2 NaN operators");
            Check.True(n2.Equals(n2), "Vector2 NaN Equals");
            Vector4 n4 = new Vector4(0f, 0f, 0f, float.NaN);
            Vector4 same4 = n4;
            Check.False(n4 == same4 || n4 != same4, "Vector4 NaN operators");
            Check.True(n4.Equals(n4), "Vector4 NaN Equals");
            // Infinities of the same sign subtract to NaN.
            Vector3 inf = new Vector3(float.PositiveInfinity, 0f, 0f);
            Vector3 inf2 = inf;
            Check.False(inf == inf2 || inf != inf2, "infinity operators");
        }

        [Test]
        public void EqualsIsExactAndHashAgreesForZeroAndNegativeZero()
        {
            float negativeZero = -s_One * 0f;
            Check.Equal(unchecked((int)0x80000000), Check.BitsOf(negativeZero), "negative zero bits");
            Vector2 a = new Vector2(0f, 0f);
            Vector2 b = new Vector2(negativeZero, 0f);
            Check.True(a.Equals(b), "(0, 0) Equals (-0, 0)");
            Check.Equal(a.GetHashCode(), b.GetHashCode(), "hashes of (0, 0) and (-0, 0)");
            Check.True(new Vector3(0f, negativeZero, 0f).Equals(Vector3.zero), "Vector3 -0 Equals");
            Check.Equal(Vector3.zero.GetHashCode(), new Vector3(0f, negativeZero, 0f).GetHashCode(), "Vector3 -0 hash");
            Check.Equal(Vector4.zero.GetHashCode(), new Vector4(0f, 0f, 0f, negativeZero).GetHashCode(), "Vector4 -0 hash");

            // So the types work as dictionary keys.
            Dictionary<Vector2, int> map = new Dictionary<Vector2, int>();
            map[a] = 1;
            Check.True(map.ContainsKey(b), "dictionary finds (-0, 0) under (0, 0)");

            Check.False(new Vector3(1f, 2f, 3f).Equals(new Vector3(1f, 2f, 3.0000002f)), "exact per component");
            Check.False(Vector3.zero.Equals(null), "Equals null");
            Check.False(Vector3.zero.Equals(Vector2.zero), "Equals another vector type");
            Check.False(Vector2.zero.Equals(Vector3.zero), "Vector2 Equals Vector3");
            Check.False(Vector4.zero.Equals(Quaternion.identity), "Vector4 Equals Quaternion");
        }

        [Test]
        public void HashesCombineComponentHashesWithShifts()
        {
            float x = 1.5f, y = -2.25f, z = -7f, w = 0.125f;
            int hx = Check.BitsOf(x), hy = Check.BitsOf(y), hz = Check.BitsOf(z), hw = Check.BitsOf(w);
            Check.Equal(hx ^ (hy << 2), new Vector2(x, y).GetHashCode(), "Vector2 hash");
            Check.Equal(hx ^ (hy << 2) ^ (hz >> 2), new Vector3(x, y, z).GetHashCode(), "Vector3 hash");
            Check.Equal(hx ^ (hy << 2) ^ (hz >> 2) ^ (hw >> 1), new Vector4(x, y, z, w).GetHashCode(), "Vector4 hash");
            Check.True((hz >> 2) < 0, "the right shift keeps the sign");
        }

        [Test]
        public void NormalizeGivesZeroAtOrBelowThreshold()
        {
            // { input x, input z, expected x, expected z }
            float[][] cases =
            {
                new float[] { 1e-6f, 0f, 0f, 0f },
                new float[] { 1e-4f, 0f, 1f, 0f },
                new float[] { 0f, 5f, 0f, 1f },
                new float[] { 0f, 0f, 0f, 0f },
                new float[] { 3f, 4f, 0.6f, 0.8f },
            };
            foreach (float[] c in cases)
            {
                Vector3 v = new Vector3(c[0], 0f, c[1]);
                string label = "Normalize " + v.x.ToString("R") + ", " + v.z.ToString("R");
                Vector3 n = Vector3.Normalize(v);
                Check.Bits(new Vector3(c[2], 0f, c[3]), n, label);
                Check.Bits(n, v.normalized, label + " normalized");

                Vector2 v2 = new Vector2(c[0], c[1]);
                Vector2 copy = v2.normalized;
                v2.Normalize();
                Check.Bits(c[2], v2.x, label + " Vector2 x");
                Check.Bits(c[3], v2.y, label + " Vector2 y");
                Check.True(copy.Equals(v2), label + " Vector2 normalized");
            }
            Vector2 nan = new Vector2(float.NaN, 1f);
            nan.Normalize();
            Check.True(nan.Equals(Vector2.zero), "NaN normalises to zero");
            Check.True(Vector3.Normalize(new Vector3(float.NaN, 0f, 0f)).Equals(Vector3.zero), "Vector3 NaN normalises to zero");
        }

        [Test]
        public void MoveTowardsStepsAlongTheLineAndEndsExactlyOnTarget()
        {
            Vector3 current = new Vector3(1f, 2f, 3f);
            Vector3 target = new Vector3(1f, 2f, 11f);
            Check.Bits(current, Vector3.MoveTowards(current, current, 1f), "current equals target");
            Check.Bits(target, Vector3.MoveTowards(current, target, Vector3.Distance(current, target)), "step equal to the distance");
            Check.Bits(target, Vector3.MoveTowards(current, target, 100f), "step beyond the target");
            Check.Bits(new Vector3(1f, 2f, 5f), Vector3.MoveTowards(current, target, 2f), "two units of eight");
            Check.Bits(new Vector3(1f, 2f, 2f), Vector3.MoveTowards(current, target, -1f), "a negative step moves away");
            Check.Bits(8f, Vector3.Distance(current, target), "distance");
            Vector3 oblique = new Vector3(4f, 6f, 3f);
            Check.Bits(oblique, Vector3.MoveTowards(current, oblique, Vector3.Distance(current, oblique)), "oblique step equal to the distance");
        }

        [Test]
        public void LerpClampsT()
        {
            Vector2 a = new Vector2(0f, 0f);
            Vector2 b = new Vector2(2f, 4f);
            // { t, x, y }
            float[][] cases = { new float[] { -1f, 0f, 0f }, new float[] { 0.5f, 1f, 2f }, new float[] { 2f, 2f, 4f }, new float[] { 0.25f, 0.5f, 1f } };
            foreach (float[] c in cases)
            {
                Vector2 r = Vector2.Lerp(a, b, c[0]);
                Check.Bits(c[1], r.x, "Vector2.Lerp x t=" + c[0]);
                Check.Bits(c[2], r.y, "Vector2.Lerp y t=" + c[0]);
                Vector3 r3 = Vector3.Lerp(new Vector3(0f, 0f, 8f), new Vector3(2f, 4f, 0f), c[0]);
                Check.Bits(new Vector3(c[1], c[2], 8f - 4f * c[1]), r3, "Vector3.Lerp t=" + c[0]);
            }
        }

        [Test]
        public void ConversionsDropOrZeroTheMissingComponents()
        {
            Vector2 v2 = new Vector3(1f, 2f, 3f);
            Check.True(v2.Equals(new Vector2(1f, 2f)), "Vector3 to Vector2");
            Vector3 v3 = v2;
            Check.True(v3.Equals(new Vector3(1f, 2f, 0f)), "Vector2 to Vector3");
            Vector4 v4 = new Vector2(1f, 2f);
            Check.True(v4.Equals(new Vector4(1f, 2f, 0f, 0f)), "Vector2 to Vector4");
            Check.True(new Vector3(5f, 6f).Equals(new Vector3(5f, 6f, 0f)), "two-component constructor");
        }

        [Test]
        public void ArithmeticOperatorsAreComponentWise()
        {
            Vector3 a = new Vector3(1f, -2f, 3f);
            Vector3 b = new Vector3(0.5f, 4f, -1f);
            Check.Bits(new Vector3(1.5f, 2f, 2f), a + b, "Vector3 +");
            Check.Bits(new Vector3(0.5f, -6f, 4f), a - b, "Vector3 -");
            Check.Bits(new Vector3(-1f, 2f, -3f), -a, "Vector3 negate");
            Check.Bits(new Vector3(2f, -4f, 6f), a * 2f, "Vector3 * d");
            Check.Bits(new Vector3(2f, -4f, 6f), 2f * a, "d * Vector3");
            Check.Bits(new Vector3(0.5f, -1f, 1.5f), a / 2f, "Vector3 / d");
            Check.Bits(new Vector3(0.5f, -8f, -3f), Vector3.MultiplyComponents(a, b), "MultiplyComponents");
            Vector3 s = a;
            s.ScaleInPlace(b);
            Check.Bits(new Vector3(0.5f, -8f, -3f), s, "ScaleInPlace");
            Check.Bits(new Vector3(0.5f, -2f, -1f), Vector3.Min(a, b), "Min");
            Check.Bits(new Vector3(1f, 4f, 3f), Vector3.Max(a, b), "Max");
            Check.Bits(14f, Vector3.SqrMagnitude(a), "SqrMagnitude");
            Check.Bits(Mathf.Sqrt(14f), a.magnitude, "magnitude");
            Check.Bits(Mathf.Sqrt(14f), Vector3.Magnitude(a), "Magnitude");

            Vector2 p = new Vector2(3f, 4f);
            Check.Bits(5f, p.magnitude, "Vector2 magnitude");
            Check.Bits(25f, p.sqrMagnitude, "Vector2 sqrMagnitude");
            Check.Bits(25f, Vector2.SqrMagnitude(p), "Vector2 SqrMagnitude");
            Check.True((-p).Equals(new Vector2(-3f, -4f)), "Vector2 negate");
            Check.True((p / 2f - Vector2.one).Equals(new Vector2(0.5f, 1f)), "Vector2 / and -");
            Check.True(Vector2.MultiplyComponents(p, p * 2f).Equals(new Vector2(18f, 32f)), "Vector2 MultiplyComponents");
            Vector4 q = new Vector4(1f, 2f, 3f, 4f);
            Check.True((q + q - q * 0.5f).Equals(new Vector4(1.5f, 3f, 4.5f, 6f)), "Vector4 arithmetic");
            Check.Bits(30f, Vector4.SqrMagnitude(q), "Vector4 SqrMagnitude");
        }

        [Test]
        public void ConstantsAndSetters()
        {
            Check.True(Vector3.forward.Equals(new Vector3(0f, 0f, 1f)) && Vector3.back.Equals(new Vector3(0f, 0f, -1f))
                       && Vector3.up.Equals(new Vector3(0f, 1f, 0f)) && Vector3.right.Equals(new Vector3(1f, 0f, 0f))
                       && Vector3.one.Equals(new Vector3(1f, 1f, 1f)) && Vector3.zero.Equals(new Vector3(0f, 0f, 0f)),
                       "Vector3 constants");
            Check.True(Vector2.one.Equals(new Vector2(1f, 1f)) && Vector2.zero.Equals(new Vector2(0f, 0f)), "Vector2 constants");
            Vector3 v = Vector3.zero;
            v.Set(1f, 2f, 3f);
            Check.True(v.Equals(new Vector3(1f, 2f, 3f)), "Vector3.Set");
            Vector2 u = Vector2.zero;
            u.Set(4f, 5f);
            Check.True(u.Equals(new Vector2(4f, 5f)), "Vector2.Set");
        }

        [Test]
        public void TextFormsHaveOnePlaceholderPerComponent()
        {
            Check.Equal("(1.0, -2.5)", new Vector2(1f, -2.5f).ToString(), "Vector2");
            Check.Equal("(1.0, 2.0, 3.3)", new Vector3(1f, 2f, 3.25f).ToString(), "Vector3");
            Check.Equal("(0.1, 0.2, 0.3, 0.4)", new Vector4(0.1f, 0.2f, 0.3f, 0.4f).ToString(), "Vector4");
            Check.Equal(new Quaternion(0.1f, 0.2f, 0.3f, 0.4f).ToString(), new Vector4(0.1f, 0.2f, 0.3f, 0.4f).ToString(), "Vector4 text is the quaternion's");
        }
    }
}
