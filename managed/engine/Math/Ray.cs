namespace QuarnEngine
{
    /// A ray for camera and physics queries: origin and unit direction (zero when built from a
    /// direction of length 1e-5 or less).
    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;

        /// A ray from origin along direction (stored normalised).
        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        /// Where the ray starts.
        public Vector3 origin { get { return m_Origin; } }
        /// The ray's unit direction.
        public Vector3 direction { get { return m_Direction; } }

        /// The point distance units along the ray.
        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        /// "Origin: (…), Dir: (…)".
        public override string ToString()
        {
            return EngineString.Format("Origin: {0}, Dir: {1}", new object[] { m_Origin, m_Direction });
        }
    }
}
