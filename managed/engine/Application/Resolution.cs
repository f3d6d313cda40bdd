namespace QuarnEngine
{
    /// A screen mode: its size in pixels and its refresh rate in hertz (0 when unknown). The engine
    /// finds the type by name at start; it is a plain record that scripts may build and compare.
    public struct Resolution
    {
        private int m_Width;
        private int m_Height;
        private int m_RefreshRate;

        public int width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        public int height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        public int refreshRate
        {
            get { return m_RefreshRate; }
            set { m_RefreshRate = value; }
        }

        public override string ToString()
        {
            return string.Format("{0} x {1} @ {2}Hz", m_Width, m_Height, m_RefreshRate);
        }
    }
}
