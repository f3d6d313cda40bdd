namespace QuarnEngine
{
    /// One hit of a ray against the 2D colliders, filled only by the engine: crossing point,
    /// normal, fraction of the query distance, and the managed 2D collider that was hit. The field
    /// order is the layout the engine writes.
    public struct RaycastHit2D
    {
#pragma warning disable 0169, 0649
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Fraction;
        Collider2D m_Collider;
#pragma warning restore 0169, 0649

        /// The collider the ray hit.
        public Collider2D collider { get { return m_Collider; } }

        /// The hit collider's attached 2D rigid body; null when no collider was hit or the collider
        /// has been destroyed since (the collider is not asked then).
        public Rigidbody2D rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }
    }
}
