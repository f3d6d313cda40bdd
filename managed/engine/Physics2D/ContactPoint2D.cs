namespace QuarnEngine
{
    /// One point of a 2D collision, filled only by the engine: the world point, the normal pointing
    /// from the other collider toward the receiver, the other collider and the receiver's. The
    /// field order is the layout the engine writes.
    public struct ContactPoint2D
    {
#pragma warning disable 0169, 0649
        Vector2 m_Point;
        Vector2 m_Normal;
        Collider2D m_Collider;
        Collider2D m_OtherCollider;
#pragma warning restore 0169, 0649

        /// The contact point in world space.
        public Vector2 point { get { return m_Point; } }
        /// The contact normal, pointing from the other collider toward the receiver.
        public Vector2 normal { get { return m_Normal; } }
        /// The other collider.
        public Collider2D collider { get { return m_Collider; } }
        /// The receiver's collider.
        public Collider2D otherCollider { get { return m_OtherCollider; } }
    }
}
