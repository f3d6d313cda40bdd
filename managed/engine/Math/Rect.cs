namespace QuarnEngine
{
    /// A screen or GUI rectangle: four float32, x, y, width, height (the native side reads this
    /// layout in place). Width and height may be negative; nothing normalises them. Hashing follows
    /// the rule written down in Vector2.
    public struct Rect
    {
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;

        /// A rectangle at (left, top) of that size.
        public Rect(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        /// A copy.
        public Rect(Rect source)
        {
            m_XMin = source.m_XMin;
            m_YMin = source.m_YMin;
            m_Width = source.m_Width;
            m_Height = source.m_Height;
        }

        /// The rectangle between the four edges.
        public static Rect MinMaxRect(float left, float top, float right, float bottom)
        {
            return new Rect(left, top, right - left, bottom - top);
        }

        /// Sets all four fields.
        public void Set(float left, float top, float width, float height)
        {
            m_XMin = left;
            m_YMin = top;
            m_Width = width;
            m_Height = height;
        }

        /// The left edge.
        public float x
        {
            get { return m_XMin; }
            set { m_XMin = value; }
        }

        /// The top edge (the y minimum).
        public float y
        {
            get { return m_YMin; }
            set { m_YMin = value; }
        }

        /// The width.
        public float width
        {
            get { return m_Width; }
            set { m_Width = value; }
        }

        /// The height.
        public float height
        {
            get { return m_Height; }
            set { m_Height = value; }
        }

        /// The left edge; setting a minimum keeps the opposite edge.
        public float xMin
        {
            get { return m_XMin; }
            set
            {
                float m = m_XMin + m_Width;
                m_XMin = value;
                m_Width = m - value;
            }
        }

        /// The top edge; setting it keeps the bottom edge.
        public float yMin
        {
            get { return m_YMin; }
            set
            {
                float m = m_YMin + m_Height;
                m_YMin = value;
                m_Height = m - value;
            }
        }

        /// The right edge (x + width); setting a maximum keeps the left or top edge.
        public float xMax
        {
            get { return m_XMin + m_Width; }
            set { m_Width = value - m_XMin; }
        }

        /// The bottom edge (y + height); setting it keeps the top edge.
        public float yMax
        {
            get { return m_YMin + m_Height; }
            set { m_Height = value - m_YMin; }
        }

        /// Left and top edges inside, right and bottom outside; any NaN gives false.
        public bool Contains(Vector2 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        /// z is ignored.
        public bool Contains(Vector3 point)
        {
            return point.x >= xMin && point.x < xMax && point.y >= yMin && point.y < yMax;
        }

        /// "(x:…, y:…, width:…, height:…)" with two decimals each.
        public override string ToString()
        {
            return EngineString.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                       new object[] { m_XMin, m_YMin, m_Width, m_Height });
        }

        /// A hash of the four fields.
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1);
        }

        /// Exact per field (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return x.Equals(r.x) && y.Equals(r.y) && width.Equals(r.width) && height.Equals(r.height);
        }

        /// Plain float equality of all four fields (NaN never equal).
        public static bool operator ==(Rect lhs, Rect rhs)
        {
            return lhs.x == rhs.x && lhs.y == rhs.y && lhs.width == rhs.width && lhs.height == rhs.height;
        }

        /// True when any field differs (plain float comparison).
        public static bool operator !=(Rect lhs, Rect rhs)
        {
            return lhs.x != rhs.x || lhs.y != rhs.y || lhs.width != rhs.width || lhs.height != rhs.height;
        }
    }
}
