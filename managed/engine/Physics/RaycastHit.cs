namespace QuarnEngine
{
    /// One hit of a 3D ray query, filled only by the engine: world point, surface normal, triangle
    /// index (mesh colliders), distance from the ray's origin, barycentric coordinates of the hit
    /// in its triangle, and the managed collider that was hit (null when the query filled none).
    /// The field order is the layout the engine writes.
    public struct RaycastHit
    {
#pragma warning disable 0169, 0649
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;
#pragma warning restore 0169, 0649

        /// Where the ray hit, in world space.
        public Vector3 point { get { return m_Point; } }
        /// The surface normal at the hit.
        public Vector3 normal { get { return m_Normal; } }
        /// The distance from the ray's origin to the hit.
        public float distance { get { return m_Distance; } }
        /// The collider that was hit.
        public Collider collider { get { return m_Collider; } }

        /// The hit collider's attached rigid body; null when no collider was hit or the collider
        /// has been destroyed since (the collider is not asked then).
        public Rigidbody rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }
    }
}
