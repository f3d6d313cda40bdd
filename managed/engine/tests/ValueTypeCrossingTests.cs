// Value types crossing between managed code and the engine's natives, one case per shape: returned
// by value (12, 16 and 64 bytes), written through out parameters, read through ref parameters,
// beside `this` and float arguments. Components are distinct and exactly representable, so a
// value that crosses in the wrong registers or order shows as a bit difference. CTest runs these
// under the JIT (managed.engine) and as full-AOT code (managed.engine.FullAot).
namespace QuarnEngine.Tests
{
    public class ValueTypeCrossingTests
    {
        static void Bits(Quaternion expected, Quaternion actual, string what)
        {
            Check.Bits(expected.x, actual.x, what + " x");
            Check.Bits(expected.y, actual.y, what + " y");
            Check.Bits(expected.z, actual.z, what + " z");
            Check.Bits(expected.w, actual.w, what + " w");
        }

        static void Bits(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            for (int row = 0; row < 4; row++)
                for (int column = 0; column < 4; column++)
                    Check.Bits(expected[row, column], actual[row, column], what + " [" + row + "," + column + "]");
        }

        [Test]
        public void EveryValueTypeShapeCrossesBitExact()
        {
            Transform t = Native.NewTransform("crossing", null);
            try
            {
                Vector3 position = new Vector3(1.5f, -2.25f, 3.125f);
                Vector3 scale = new Vector3(2f, 4f, 0.5f);
                // ref Vector3 in, out Vector3 back.
                t.localPosition = position;
                Check.Bits(position, t.localPosition, "out Vector3");
                t.localScale = scale;
                Check.Bits(scale, t.localScale, "out Vector3 (scale)");

                // ref Quaternion in, out Quaternion back (stored as given).
                Quaternion q = new Quaternion(0.5f, -0.5f, 0.5f, 0.5f);
                t.localRotation = q;
                Bits(q, t.localRotation, "out Quaternion");
                t.localRotation = Quaternion.identity;

                // out Matrix4x4 (64 bytes) and Matrix4x4 returned by value from refs of three shapes.
                Matrix4x4 expected = Matrix4x4.identity;
                expected.m00 = scale.x;
                expected.m11 = scale.y;
                expected.m22 = scale.z;
                expected.m03 = position.x;
                expected.m13 = position.y;
                expected.m23 = position.z;
                Bits(expected, t.localToWorldMatrix, "out Matrix4x4");
                Bits(expected, Matrix4x4.TRS(position, Quaternion.identity, scale), "Matrix4x4 returned");

                // Vector3 returned by value, after `this` and a ref Vector3.
                Check.Bits(new Vector3(9.5f, 17.75f, 6.125f), t.TransformPoint(new Vector3(4f, 5f, 6f)), "Vector3 returned");
                Check.Bits(new Vector3(4f, 5f, 6f), t.TransformDirection(new Vector3(4f, 5f, 6f)), "Vector3 returned (direction: rotation only)");

                // Quaternion returned by value from a ref Quaternion; from a float and a ref Vector3.
                Bits(new Quaternion(-0.125f, 0.25f, -0.5f, 0.75f), Quaternion.Inverse(new Quaternion(0.125f, -0.25f, 0.5f, 0.75f)), "Quaternion returned");
                Bits(Quaternion.identity, Quaternion.AngleAxis(0f, new Vector3(0.25f, 0.5f, 1f)), "Quaternion returned (angle, axis)");

                // Vector3 returned from a ref Quaternion, and back: distinct angles come back in place.
                Vector3 euler = Quaternion.FromEulerDegrees(10f, 20f, 30f).eulerAngles;
                Check.Near(10f, euler.x, 1e-3f, "euler x");
                Check.Near(20f, euler.y, 1e-3f, "euler y");
                Check.Near(30f, euler.z, 1e-3f, "euler z");
            }
            finally
            {
                Native.DestroyGameObject(t);
            }
        }
    }
}
