namespace QuarnEngine
{
    /// The points p with Dot(normal, p) + distance = 0: a Vector3 normal then a float32 distance.
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        /// The normal is normalised; the distance uses inNormal as passed.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        /// The plane's unit normal.
        public Vector3 normal { get { return m_Normal; } }
        /// The plane's distance term: Dot(normal, p) + distance is 0 on the plane.
        public float distance { get { return m_Distance; } }

        /// True when the ray meets the plane in front of its origin, with enter the ray distance; a
        /// ray parallel to the plane gives false and 0; a plane behind gives false and a negative enter.
        public bool Raycast(Ray ray, out float enter)
        {
            float a = Vector3.Dot(ray.direction, m_Normal);
            float num = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.NearlyEqual(a, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = num / a;
            return enter > 0f;
        }
    }
}
