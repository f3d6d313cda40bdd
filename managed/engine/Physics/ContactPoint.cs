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

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public Collider thisCollider { get { return m_ThisCollider; } }
        public Collider otherCollider { get { return m_OtherCollider; } }
    }
}
