namespace QuarnEngine
{
    /// A 2D point or direction: two float32, x then y (the native side reads this layout in place).
    ///
    /// Hashing: the hash uses the class library's float hash, which on this runtime gives +0 and -0
    /// one value (and every NaN one value). Equals treats 0 and -0 as equal and NaN as equal to NaN,
    /// so values that are Equals hash alike and the type works as a dictionary key; hashing the raw
    /// bit patterns would put (0, 0) and (-0, 0) in different buckets although they are Equals.
    public struct Vector2
    {
        // Squared length of a difference below which == holds (bits 0x2EDBE6FE).
        internal const float kEqualityTolerance = 9.99999944E-11f;
        // Length at or below which normalising gives zero (bits 0x3727C5AC).
        internal const float kNormalizeThreshold = 1E-05f;

        /// The x component.
        public float x;
        /// The y component.
        public float y;

        /// A vector of the two components.
        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        /// Sets both components.
        public void Set(float new_x, float new_y)
        {
            x = new_x;
            y = new_y;
        }

        /// The point at t of the way from the first value to the second; t is clamped to [0, 1].
        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }

        /// The component-wise product (a.x * b.x, a.y * b.y).
        public static Vector2 MultiplyComponents(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x * b.x, a.y * b.y);
        }

        /// Divides this value by its length; a length of 1e-5 or less, or NaN, gives (0, 0).
        public void Normalize()
        {
            float m = magnitude;
            if (m > kNormalizeThreshold)
                this = this / m;
            else
                this = zero;
        }

        /// A copy of this vector divided by its length, as Normalize makes it.
        public Vector2 normalized
        {
            get
            {
                Vector2 v = new Vector2(x, y);
                v.Normalize();
                return v;
            }
        }

        /// "(x, y)" with one decimal each.
        public override string ToString()
        {
            return EngineString.Format("({0:F1}, {1:F1})", new object[] { x, y });
        }

        /// A hash of the components.
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (y.GetHashCode() << 2);
        }

        /// Exact per component (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        /// The dot product.
        public static float Dot(Vector2 lhs, Vector2 rhs)
        {
            return lhs.x * rhs.x + lhs.y * rhs.y;
        }

        /// The length.
        public float magnitude { get { return Mathf.Sqrt(x * x + y * y); } }
        /// The squared length.
        public float sqrMagnitude { get { return x * x + y * y; } }

        /// The squared length of a.
        public static float SqrMagnitude(Vector2 a)
        {
            return a.x * a.x + a.y * a.y;
        }

        /// (0, 0).
        public static Vector2 zero { get { return new Vector2(0f, 0f); } }
        /// (1, 1).
        public static Vector2 one { get { return new Vector2(1f, 1f); } }

        /// The component-wise sum.
        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        /// The component-wise difference.
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        /// The negated vector.
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        /// Each component times d.
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        /// Each component divided by d.
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        /// Within tolerance; a NaN difference makes both == and != false.
        public static bool operator ==(Vector2 lhs, Vector2 rhs)
        {
            return SqrMagnitude(lhs - rhs) < kEqualityTolerance;
        }

        /// True when the vectors differ by the tolerance of == or more (false for a NaN difference, as ==).
        public static bool operator !=(Vector2 lhs, Vector2 rhs)
        {
            return SqrMagnitude(lhs - rhs) >= kEqualityTolerance;
        }

        /// z is dropped.
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        /// (x, y, 0).
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0f); }
    }
}
