// The rotation conversions bound natively (angle-axis, from-to, look rotation, slerp, inverse,
// Euler angles).
using System;

namespace QuarnEngine.Tests
{
    public class QuaternionConversionTests
    {
        static void Near(Quaternion expected, Quaternion actual, float tolerance, string what)
        {
            Check.Near(expected.x, actual.x, tolerance, what + " x");
            Check.Near(expected.y, actual.y, tolerance, what + " y");
            Check.Near(expected.z, actual.z, tolerance, what + " z");
            Check.Near(expected.w, actual.w, tolerance, what + " w");
        }

        static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Check.Near(expected.x, actual.x, tolerance, what + " x");
            Check.Near(expected.y, actual.y, tolerance, what + " y");
            Check.Near(expected.z, actual.z, tolerance, what + " z");
        }

        [Test]
        public void AngleAxis()
        {
            float h = (float)(Math.PI / 4);
            Quaternion quarterZ = new Quaternion(0f, 0f, (float)Math.Sin(h), (float)Math.Cos(h));
            Near(quarterZ, Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 1f)), 1e-6f, "unit axis");
            // The axis is normalised: a longer one gives the same rotation.
            Near(quarterZ, Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 2f)), 1e-6f, "axis of length 2");
            Check.Equal(Quaternion.identity, Quaternion.AngleAxis(90f, Vector3.zero), "zero axis");
            Check.Equal(Quaternion.identity, Quaternion.AngleAxis(90f, new Vector3(float.NaN, 0f, 0f)), "NaN axis");
            Vector3 turned = Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 1f)) * new Vector3(1f, 0f, 0f);
            Near(new Vector3(0f, 1f, 0f), turned, 1e-6f, "x turned a quarter about z");
        }

        [Test]
        public void FromToRotation()
        {
            Vector3 turned = Quaternion.FromToRotation(new Vector3(2f, 0f, 0f), new Vector3(0f, 0f, 3f)) * new Vector3(1f, 0f, 0f);
            Near(new Vector3(0f, 0f, 1f), turned, 1e-6f, "x onto z");
            Check.Equal(Quaternion.identity, Quaternion.FromToRotation(new Vector3(1e-6f, 0f, 0f), Vector3.up), "short from");
            Check.Equal(Quaternion.identity, Quaternion.FromToRotation(Vector3.up, Vector3.zero), "zero to");
        }

        [Test]
        public void LookRotation()
        {
            Quaternion q = Quaternion.LookRotation(new Vector3(1f, 0f, 0f));
            Near(new Vector3(1f, 0f, 0f), q * Vector3.forward, 1e-6f, "forward onto +x");
            Near(Vector3.up, q * Vector3.up, 1e-6f, "up stays up");

            // Forward parallel to up: the shortest turn of (0, 0, 1) onto forward.
            Quaternion straightUp = Quaternion.LookRotation(new Vector3(0f, 5f, 0f));
            Near(Quaternion.FromToRotation(Vector3.forward, Vector3.up), straightUp, 1e-6f, "parallel to up");

            Quaternion zero = Quaternion.identity;
            CapturedLog log = CapturedLog.Of(() => zero = Quaternion.LookRotation(Vector3.zero));
            Check.Equal(Quaternion.identity, zero, "zero forward");
            Check.True(log.Only("Look rotation viewing vector is zero"), "zero forward logs once");
        }

        [Test]
        public void SlerpClampsAndTakesTheShorterArc()
        {
            Quaternion a = Quaternion.identity;
            Quaternion b = Quaternion.AngleAxis(90f, Vector3.up);
            Near(Quaternion.AngleAxis(45f, Vector3.up), Quaternion.Slerp(a, b, 0.5f), 1e-6f, "half way");
            Near(a, Quaternion.Slerp(a, b, -3f), 1e-6f, "t below 0");
            Near(b, Quaternion.Slerp(a, b, 7f), 1e-6f, "t above 1");
            Quaternion negB = new Quaternion(-b.x, -b.y, -b.z, -b.w);
            Near(Quaternion.AngleAxis(45f, Vector3.up), Quaternion.Slerp(a, negB, 0.5f), 1e-6f, "negated target");
        }

        [Test]
        public void InverseIsTheConjugate()
        {
            Quaternion inverse = Quaternion.Inverse(new Quaternion(0f, 0f, 0f, 2f));
            Check.Bits(-0f, inverse.x, "x");
            Check.Bits(-0f, inverse.y, "y");
            Check.Bits(-0f, inverse.z, "z");
            Check.Bits(2f, inverse.w, "w");
        }

        [Test]
        public void EulerDegreesRoundTrip()
        {
            // { in x, y, z, back x, y, z }: the two gimbal cases fold the z turn into y.
            float[,] cases = {
                { 10f, 20f, 30f, 10f, 20f, 30f },
                { -10f, 0f, 0f, 350f, 0f, 0f },
                { 90f, 20f, 30f, 90f, 350f, 0f },
                { -90f, 20f, 30f, 270f, 50f, 0f },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                Vector3 back = Quaternion.FromEulerDegrees(cases[i, 0], cases[i, 1], cases[i, 2]).eulerAngles;
                Near(new Vector3(cases[i, 3], cases[i, 4], cases[i, 5]), back, 0.01f,
                     "euler (" + cases[i, 0] + ", " + cases[i, 1] + ", " + cases[i, 2] + ")");
            }
            Near(Quaternion.FromEulerDegrees(10f, 20f, 30f), Quaternion.FromEulerDegrees(new Vector3(10f, 20f, 30f)), 0f, "vector form");
        }

        [Test]
        public void EulerOrderTurnsAboutZThenXThenY()
        {
            Quaternion q = Quaternion.FromEulerDegrees(90f, 90f, 90f);
            Quaternion expected = Quaternion.AngleAxis(90f, Vector3.up) * Quaternion.AngleAxis(90f, Vector3.right)
                                  * Quaternion.AngleAxis(90f, Vector3.forward);
            Near(expected, q, 1e-6f, "qy * qx * qz");
        }

        [Test]
        public void ZeroQuaternionHasZeroEulerAngles()
        {
            Check.Equal(Vector3.zero, new Quaternion(0f, 0f, 0f, 0f).eulerAngles, "zero quaternion");
        }
    }
}
