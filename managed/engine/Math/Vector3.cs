namespace QuarnEngine
{
    /// A 3D point, direction or scale: three float32, x, y, z (the native side reads this layout in
    /// place). Hashing follows the rule written down in Vector2.
    public struct Vector3
    {
        /// The x component.
        public float x;
        /// The y component.
        public float y;
        /// The z component.
        public float z;

        /// A vector of the three components.
        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        /// (x, y, 0).
        public Vector3(float x, float y)
        {
            this.x = x;
            this.y = y;
            z = 0f;
        }

        /// Sets the three components.
        public void Set(float new_x, float new_y, float new_z)
        {
            x = new_x;
            y = new_y;
            z = new_z;
        }

        /// The point at t of the way from the first value to the second; t is clamped to [0, 1].
        public static Vector3 Lerp(Vector3 from, Vector3 to, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
        }

        /// Moves at most maxDistanceDelta along the line to target and ends on it exactly when the
        /// step reaches it; a negative maxDistanceDelta moves away from target.
        public static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
        {
            Vector3 diff = target - current;
            float m = diff.magnitude;
            if (maxDistanceDelta >= m || m == 0f)
                return target;
            return current + diff / m * maxDistanceDelta;
        }

        /// The component-wise product.
        public static Vector3 MultiplyComponents(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
        }

        /// Multiplies each component by the matching one of scale.
        public void ScaleInPlace(Vector3 scale)
        {
            x *= scale.x;
            y *= scale.y;
            z *= scale.z;
        }

        /// A hash of the components.
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2);
        }

        /// Exact per component (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        /// value / its length; a length of 1e-5 or less, or NaN, gives (0, 0, 0).
        public static Vector3 Normalize(Vector3 value)
        {
            float m = Magnitude(value);
            if (m > Vector2.kNormalizeThreshold)
                return value / m;
            return zero;
        }

        /// Normalize(this).
        public Vector3 normalized { get { return Normalize(this); } }

        /// "(x, y, z)" with one decimal each.
        public override string ToString()
        {
            return EngineString.Format("({0:F1}, {1:F1}, {2:F1})", new object[] { x, y, z });
        }

        /// The dot product.
        public static float Dot(Vector3 lhs, Vector3 rhs)
        {
            return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z;
        }

        /// The distance between the two points.
        public static float Distance(Vector3 a, Vector3 b)
        {
            Vector3 d = new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
            return Mathf.Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }

        /// The length of a.
        public static float Magnitude(Vector3 a)
        {
            return Mathf.Sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        }

        /// The length.
        public float magnitude { get { return Mathf.Sqrt(x * x + y * y + z * z); } }

        /// The squared length of a.
        public static float SqrMagnitude(Vector3 a)
        {
            return a.x * a.x + a.y * a.y + a.z * a.z;
        }

        /// The smaller of each pair of components.
        public static Vector3 Min(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(Mathf.Min(lhs.x, rhs.x), Mathf.Min(lhs.y, rhs.y), Mathf.Min(lhs.z, rhs.z));
        }

        /// The larger of each pair of components.
        public static Vector3 Max(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(Mathf.Max(lhs.x, rhs.x), Mathf.Max(lhs.y, rhs.y), Mathf.Max(lhs.z, rhs.z));
        }

        /// (0, 0, 0).
        public static Vector3 zero { get { return new Vector3(0f, 0f, 0f); } }
        /// (1, 1, 1).
        public static Vector3 one { get { return new Vector3(1f, 1f, 1f); } }
        /// (0, 0, 1).
        public static Vector3 forward { get { return new Vector3(0f, 0f, 1f); } }
        /// (0, 0, -1).
        public static Vector3 back { get { return new Vector3(0f, 0f, -1f); } }
        /// (0, 1, 0).
        public static Vector3 up { get { return new Vector3(0f, 1f, 0f); } }
        /// (1, 0, 0).
        public static Vector3 right { get { return new Vector3(1f, 0f, 0f); } }

        /// The component-wise sum.
        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        /// The component-wise difference.
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        /// The negated vector.
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        /// Each component times d.
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        /// Each component times d.
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(d * a.x, d * a.y, d * a.z); }
        /// Each component divided by d.
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        /// Within tolerance; a NaN difference makes both == and != false.
        public static bool operator ==(Vector3 lhs, Vector3 rhs)
        {
            return SqrMagnitude(lhs - rhs) < Vector2.kEqualityTolerance;
        }

        /// True when the vectors differ by the tolerance of == or more (false for a NaN difference, as ==).
        public static bool operator !=(Vector3 lhs, Vector3 rhs)
        {
            return SqrMagnitude(lhs - rhs) >= Vector2.kEqualityTolerance;
        }
    }
}
