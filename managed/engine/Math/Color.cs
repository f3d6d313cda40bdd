namespace QuarnEngine
{
    /// A colour of four float32, r, g, b, a (the native side reads this layout in place). Hashed
    /// as the Vector4 (r, g, b, a), by the rule written down in Vector2.
    public struct Color
    {
        /// Red, 0 to 1.
        public float r;
        /// Green, 0 to 1.
        public float g;
        /// Blue, 0 to 1.
        public float b;
        /// Alpha (opacity), 0 to 1.
        public float a;

        /// A colour of the four channels.
        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        /// Opaque: a = 1.
        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            a = 1f;
        }

        /// "RGBA(r, g, b, a)" with three decimals each.
        public override string ToString()
        {
            return EngineString.Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", new object[] { r, g, b, a });
        }

        /// The hash of the colour as a Vector4.
        public override int GetHashCode()
        {
            return ((Vector4)this).GetHashCode();
        }

        /// Exact per channel (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }

        /// The colour at t of the way from a to b; t is clamped to [0, 1]; alpha is interpolated too.
        public static Color Lerp(Color a, Color b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
        }

        /// Opaque red (1, 0, 0, 1).
        public static Color red { get { return new Color(1f, 0f, 0f, 1f); } }
        /// Opaque green (0, 1, 0, 1).
        public static Color green { get { return new Color(0f, 1f, 0f, 1f); } }
        /// Opaque white (1, 1, 1, 1).
        public static Color white { get { return new Color(1f, 1f, 1f, 1f); } }
        /// Opaque black (0, 0, 0, 1).
        public static Color black { get { return new Color(0f, 0f, 0f, 1f); } }
        /// Green 235/255 and blue 4/255, the nearest floats.
        public static Color yellow { get { return new Color(1f, 0.921568632f, 0.0156862754f, 1f); } }
        /// Opaque grey (0.5, 0.5, 0.5, 1).
        public static Color grey { get { return new Color(0.5f, 0.5f, 0.5f, 1f); } }
        /// Fully transparent black (0, 0, 0, 0).
        public static Color clear { get { return new Color(0f, 0f, 0f, 0f); } }

        /// Every channel, alpha included.
        public static Color operator *(Color a, float d)
        {
            return new Color(a.r * d, a.g * d, a.b * d, a.a * d);
        }

        /// Vector4 tolerance comparison. The language requires == beside !=; it is the exact
        /// negation for non-NaN colours, and false as well as != when a channel is NaN.
        public static bool operator ==(Color lhs, Color rhs)
        {
            return (Vector4)lhs == (Vector4)rhs;
        }

        /// The Vector4 tolerance comparison's !=.
        public static bool operator !=(Color lhs, Color rhs)
        {
            return (Vector4)lhs != (Vector4)rhs;
        }

        /// (r, g, b, a).
        public static implicit operator Vector4(Color c)
        {
            return new Vector4(c.r, c.g, c.b, c.a);
        }
    }
}
