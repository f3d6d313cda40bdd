namespace QuarnEngine.Tests
{
    // The managed arithmetic of Quaternion. The conversions (AngleAxis, FromToRotation,
    // LookRotation, Slerp, Inverse, Euler angles) are internal calls of the scripting host.
    public class QuaternionTests
    {
        static readonly float s_Half = 0.707106769f; // sin and cos of 45 degrees
        static readonly Quaternion s_QuarterTurnZ = new Quaternion(0f, 0f, s_Half, s_Half);

        [Test]
        public void IdentityAndDefaultValue()
        {
            Quaternion identity = Quaternion.identity;
            Check.True(identity.x == 0f && identity.y == 0f && identity.z == 0f && identity.w == 1f, "identity is (0, 0, 0, 1)");
            Quaternion a = new Quaternion();
            Quaternion b = new Quaternion();
            Check.True(a.Equals(new Quaternion(0f, 0f, 0f, 0f)), "default is (0, 0, 0, 0)");
            Check.False(a == b, "two defaults are not == (dot product 0)");
            Check.True(a != b, "two defaults are !=");
        }

        [Test]
        public void EqualityOperatorComparesTheDotProduct()
        {
            Quaternion q = s_QuarterTurnZ;
            Quaternion same = q;
            Quaternion negated = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Check.True(q == same, "a unit quaternion == itself");
            Check.False(q != same, "a unit quaternion != itself");
            Check.False(q == negated, "q == -q");
            Check.True(q != negated, "q != -q");
            // Non-unit values compare by their lengths too.
            Check.True(new Quaternion(0f, 0f, 0f, 2f) == Quaternion.identity, "(0, 0, 0, 2) == identity");
            Check.False(new Quaternion(0f, 0f, 0f, 0.5f) == Quaternion.identity, "(0, 0, 0, 0.5) == identity");
            Check.Bits(s_Half * s_Half * 2f, Quaternion.Dot(q, q), "Dot");
        }

        [Test]
        public void NaNIsEqualsButNeitherEqualNorUnequal()
        {
            Quaternion n = new Quaternion(float.NaN, 0f, 0f, 1f);
            Quaternion same = n;
            Check.True(n.Equals(same), "Equals");
            Check.False(n == same, "==");
            Check.False(n != same, "!=");
        }

        [Test]
        public void EqualsRejectsOtherTypesAndIsExact()
        {
            Check.False(Quaternion.identity.Equals(null), "null");
            Check.False(Quaternion.identity.Equals(new Vector4(0f, 0f, 0f, 1f)), "a boxed Vector4");
            Check.True(Quaternion.identity.Equals(new Quaternion(0f, 0f, 0f, 1f)), "same values");
            Check.False(Quaternion.identity.Equals(new Quaternion(0f, 0f, 0f, 0.99999994f)), "one step apart");
        }

        [Test]
        public void ProductWithIdentityIsExactOnEitherSide()
        {
            Quaternion a = new Quaternion(0.1f, -0.7f, 0.3f, 0.64f);
            Quaternion left = Quaternion.identity * a;
            Quaternion right = a * Quaternion.identity;
            foreach (Quaternion r in new Quaternion[] { left, right })
            {
                Check.Bits(a.x, r.x, "x");
                Check.Bits(a.y, r.y, "y");
                Check.Bits(a.z, r.z, "z");
                Check.Bits(a.w, r.w, "w");
            }
        }

        [Test]
        public void ProductAppliesRightOperandFirst()
        {
            // Two quarter turns about z make a half turn.
            Quaternion half = s_QuarterTurnZ * s_QuarterTurnZ;
            Check.Near(0f, half.x, 1e-7f, "x");
            Check.Near(0f, half.y, 1e-7f, "y");
            Check.Near(1f, half.z, 1e-6f, "z");
            Check.Near(0f, half.w, 1e-6f, "w");

            // A quarter turn about x, then one about z: (0, 1, 0) goes to (0, 0, 1), then stays.
            Quaternion quarterX = new Quaternion(s_Half, 0f, 0f, s_Half);
            Vector3 p = (s_QuarterTurnZ * quarterX) * new Vector3(0f, 1f, 0f);
            Check.True(p == new Vector3(0f, 0f, 1f), "z after x");
            Vector3 q = (quarterX * s_QuarterTurnZ) * new Vector3(0f, 1f, 0f);
            Check.True(q == new Vector3(-1f, 0f, 0f), "x after z");
        }

        [Test]
        public void RotatingAPoint()
        {
            Vector3 point = new Vector3(1.5f, -2f, 7f);
            Check.Bits(point, Quaternion.identity * point, "identity leaves the point unchanged");
            Vector3 turned = s_QuarterTurnZ * new Vector3(1f, 0f, 0f);
            Check.Near(0f, turned.x, 1e-6f, "x");
            Check.Near(1f, turned.y, 1e-6f, "y");
            Check.Bits(0f, turned.z, "z");
            // A non-unit quaternion scales as well: (0, 0, 0, 2) is not a rotation.
            Vector3 scaled = new Quaternion(0f, 0f, 0f, 2f) * new Vector3(1f, 0f, 0f);
            Check.Bits(1f, scaled.x, "the matrix form of (0, 0, 0, 2) keeps x (no w term on the diagonal)");
            Vector3 sheared = new Quaternion(1f, 0f, 0f, 1f) * new Vector3(0f, 1f, 0f);
            Check.Bits(new Vector3(0f, -1f, 2f), sheared, "the matrix form of (1, 0, 0, 1)");
        }

        [Test]
        public void HashAndText()
        {
            Quaternion q = new Quaternion(1.5f, -2.25f, -7f, 0.125f);
            int hx = Check.BitsOf(q.x), hy = Check.BitsOf(q.y), hz = Check.BitsOf(q.z), hw = Check.BitsOf(q.w);
            Check.Equal(hx ^ (hy << 2) ^ (hz >> 2) ^ (hw >> 1), q.GetHashCode(), "hash");
            Check.Equal("(0.0, 0.0, 0.0, 1.0)", Quaternion.identity.ToString(), "text");
        }
    }
}
