namespace QuarnEngine
{
    /// A ray for camera and physics queries: origin and unit direction (zero when built from a
    /// direction of length 1e-5 or less).
    public struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin { get { return m_Origin; } }
        public Vector3 direction { get { return m_Direction; } }

        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return EngineString.Format("Origin: {0}, Dir: {1}", new object[] { m_Origin, m_Direction });
        }
    }
}
