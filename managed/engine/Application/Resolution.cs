namespace QuarnEngine
{
    /// A screen mode: its size in pixels and its refresh rate in hertz (0 when unknown). The engine
    /// finds the type by name at start; it is a plain record that scripts may build and compare.
    public struct Resolution
    {
        private int m_Width;
        private int m_Height;
        private int m_RefreshRate;

        /// The width in pixels.
        public int width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        /// The height in pixels.
        public int height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        /// The refresh rate in hertz (0 when unknown).
        public int refreshRate
        {
            get { return m_RefreshRate; }
            set { m_RefreshRate = value; }
        }

        /// The mode as "width x height @ rateHz".
        public override string ToString()
        {
            return string.Format("{0} x {1} @ {2}Hz", m_Width, m_Height, m_RefreshRate);
        }
    }
}
