using System.Runtime.CompilerServices;

namespace QuarnEngine
{
    /// A rotation: four float32, x, y, z (vector part) then w (scalar part); the native side reads
    /// this layout in place. Nothing keeps the value normalised. Angles of the public members are
    /// degrees; the conversions that need trigonometry are internal calls bound by the scripting host.
    /// Hashing follows the rule written down in Vector2.
    public struct Quaternion
    {
        // Shared with Vector4's text form.
        internal const string kTextFormat = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";

        const float kDegreesToRadians = 0.0174532924f;
        const float kRadiansToDegrees = 57.29578f;

        /// The x part of the vector part.
        public float x;
        /// The y part of the vector part.
        public float y;
        /// The z part of the vector part.
        public float z;
        /// The scalar part.
        public float w;

        /// A quaternion of the four parts, taken as given (not normalised).
        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        /// No rotation: (0, 0, 0, 1).
        public static Quaternion identity { get { return new Quaternion(0f, 0f, 0f, 1f); } }

        /// The dot product of the four parts.
        public static float Dot(Quaternion a, Quaternion b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }

        /// angle degrees about axis; a zero axis gives the identity.
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        /// The rotation that turns fromDirection onto toDirection.
        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);

        /// Looks along forward with (0, 1, 0) as up.
        public static Quaternion LookRotation(Vector3 forward)
        {
            Vector3 upwards = Vector3.up;
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        /// The spherical interpolation from from to to at t; t is clamped to [0, 1] by the native side.
        public static Quaternion Slerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        /// The conjugate (not divided by the squared length).
        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        /// The rotation as Euler angles in degrees.
        public Vector3 eulerAngles
        {
            get { return Internal_ToEulerRad(this) * kRadiansToDegrees; }
        }

        /// Turns about Z first, then X, then Y.
        public static Quaternion FromEulerDegrees(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * kDegreesToRadians);
        }

        /// FromEulerDegrees(euler.x, euler.y, euler.z).
        public static Quaternion FromEulerDegrees(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * kDegreesToRadians);
        }

        static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_ToEulerRad(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            return INTERNAL_CALL_Internal_FromEulerRad(ref euler);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        /// "(x, y, z, w)".
        public override string ToString()
        {
            return EngineString.Format(kTextFormat, new object[] { x, y, z, w });
        }

        /// A hash of the four parts.
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1);
        }

        /// Exact per component (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
        }

        /// Hamilton product: rhs is applied first, then lhs. Not normalised.
        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(
                lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
        }

        /// The rotation-matrix form: a true rotation only for a unit quaternion (otherwise it also
        /// scales and shears).
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float X = rotation.x * 2f;
            float Y = rotation.y * 2f;
            float Z = rotation.z * 2f;
            float xx = rotation.x * X;
            float yy = rotation.y * Y;
            float zz = rotation.z * Z;
            float xy = rotation.x * Y;
            float xz = rotation.x * Z;
            float yz = rotation.y * Z;
            float wx = rotation.w * X;
            float wy = rotation.w * Y;
            float wz = rotation.w * Z;
            Vector3 result;
            result.x = (1f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z;
            result.y = (xy + wz) * point.x + (1f - (xx + zz)) * point.y + (yz - wx) * point.z;
            result.z = (xz - wy) * point.x + (yz + wx) * point.y + (1f - (xx + yy)) * point.z;
            return result;
        }

        /// Dot product above 0.999999: q and -q are unequal, and a NaN dot makes == and != false.
        public static bool operator ==(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) > 0.999999f;
        }

        /// Dot product at most 0.999999 (false for a NaN dot, as ==).
        public static bool operator !=(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) <= 0.999999f;
        }
    }
}
