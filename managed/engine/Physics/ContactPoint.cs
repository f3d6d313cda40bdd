namespace QuarnEngine
{
    /// One point of a collision, filled only by the engine: the world point, the contact normal as
    /// seen by the receiver, the receiver's collider and the other party's. The field order is the
    /// layout the engine writes.
    public struct ContactPoint
    {
#pragma warning disable 0169, 0649
        Vector3 m_Point;
        Vector3 m_Normal;
        Collider m_ThisCollider;
        Collider m_OtherCollider;
#pragma warning restore 0169, 0649

        /// The contact point in world space.
        public Vector3 point { get { return m_Point; } }
        /// The contact normal as the receiver sees it.
        public Vector3 normal { get { return m_Normal; } }
        /// The receiver's collider.
        public Collider thisCollider { get { return m_ThisCollider; } }
        /// The other party's collider.
        public Collider otherCollider { get { return m_OtherCollider; } }
    }
}
