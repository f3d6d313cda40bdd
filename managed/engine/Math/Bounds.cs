namespace QuarnEngine
{
    /// An axis-aligned box: center then extents (half the size along each axis), two Vector3; the
    /// native side reads this layout in place. Nothing reorders the corners: a minimum set above
    /// the maximum gives negative extents.
    public struct Bounds
    {
        Vector3 m_Center;
        Vector3 m_Extents;

        /// The box of that centre and total size.
        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5f;
        }

        /// A hash of the centre and extents.
        public override int GetHashCode()
        {
            return center.GetHashCode() ^ (extents.GetHashCode() << 2);
        }

        /// Exact per component (NaN equals NaN, 0 equals -0).
        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return center.Equals(b.center) && extents.Equals(b.extents);
        }

        /// The centre of the box.
        public Vector3 center
        {
            get { return m_Center; }
            set { m_Center = value; }
        }

        /// The total size (twice the extents).
        public Vector3 size { get { return m_Extents * 2f; } }

        /// Half the size.
        public Vector3 extents
        {
            get { return m_Extents; }
            set { m_Extents = value; }
        }

        /// The corner of the smallest coordinates (center - extents); setting it keeps max.
        public Vector3 min
        {
            get { return center - extents; }
            set { SetMinMax(value, max); }
        }

        /// The corner of the largest coordinates (center + extents); setting it keeps min.
        public Vector3 max
        {
            get { return center + extents; }
            set { SetMinMax(min, value); }
        }

        /// Makes the box span min to max.
        public void SetMinMax(Vector3 min, Vector3 max)
        {
            extents = (max - min) * 0.5f;
            center = min + extents;
        }

        /// Grows the box just enough to hold the point.
        public void GrowToInclude(Vector3 point)
        {
            SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point));
        }

        /// Grows the box just enough to hold the other box.
        public void GrowToInclude(Bounds bounds)
        {
            GrowToInclude(bounds.center - bounds.extents);
            GrowToInclude(bounds.center + bounds.extents);
        }

        /// "Center: (…), Extents: (…)".
        public override string ToString()
        {
            return EngineString.Format("Center: {0}, Extents: {1}", new object[] { m_Center, m_Extents });
        }
    }
}
