namespace QuarnEngine
{
    /// Four float32, x, y, z, w (the native side reads this layout in place). Hashing follows the
    /// rule written down in Vector2.
    public struct Vector4
    {
        /// The x component.
        public float x;
        /// The y component.
        public float y;
        /// The z component.
        public float z;
        /// The w component.
        public float w;

        /// A vector of the four components.
        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        /// A hash of the components.
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1);
        }

        /// Exact per component (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
        }

        /// The same text as Quaternion's.
        public override string ToString()
        {
            return EngineString.Format(Quaternion.kTextFormat, new object[] { x, y, z, w });
        }

        /// The dot product.
        public static float Dot(Vector4 a, Vector4 b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }

        /// The squared length of a.
        public static float SqrMagnitude(Vector4 a)
        {
            return Dot(a, a);
        }

        /// (0, 0, 0, 0).
        public static Vector4 zero { get { return new Vector4(0f, 0f, 0f, 0f); } }

        /// The component-wise sum.
        public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
        /// The component-wise difference.
        public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        /// Each component times d.
        public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }

        /// Within tolerance; a NaN difference makes both == and != false.
        public static bool operator ==(Vector4 lhs, Vector4 rhs)
        {
            return SqrMagnitude(lhs - rhs) < Vector2.kEqualityTolerance;
        }

        /// True when the vectors differ by the tolerance of == or more (false for a NaN difference, as ==).
        public static bool operator !=(Vector4 lhs, Vector4 rhs)
        {
            return SqrMagnitude(lhs - rhs) >= Vector2.kEqualityTolerance;
        }

        /// (x, y, 0, 0).
        public static implicit operator Vector4(Vector2 v) { return new Vector4(v.x, v.y, 0f, 0f); }
    }
}
