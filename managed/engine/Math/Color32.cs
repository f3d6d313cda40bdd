namespace QuarnEngine
{
    /// A colour of four bytes, r, g, b, a (the native side reads this layout in place).
    public struct Color32
    {
        /// Red, 0 to 255.
        public byte r;
        /// Green, 0 to 255.
        public byte g;
        /// Blue, 0 to 255.
        public byte b;
        /// Alpha (opacity), 0 to 255.
        public byte a;

        /// A colour of the four bytes.
        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        /// "RGBA(r, g, b, a)".
        public override string ToString()
        {
            return EngineString.Format("RGBA({0}, {1}, {2}, {3})", new object[] { r, g, b, a });
        }

        /// Each channel clamped to [0, 1], times 255, truncated: 0.5 gives 127, NaN gives 0.
        public static implicit operator Color32(Color c)
        {
            return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        }

        /// Each channel divided by 255.
        public static implicit operator Color(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }

        // A NaN channel passes the clamp unchanged; it is taken as 0 here rather than left to the
        // processor's conversion of NaN.
        static byte ToByte(float channel)
        {
            float v = Mathf.Clamp01(channel);
            if (float.IsNaN(v))
                return 0;
            return (byte)(uint)(v * 255f);
        }
    }
}
