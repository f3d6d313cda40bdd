namespace QuarnEngine
{
    /// A collision as its receiver sees it, made by the engine for "OnCollisionEnter",
    /// "OnCollisionStay" and "OnCollisionExit": the other party's velocity minus the receiver's, the
    /// other party's rigid body (null for a static collider) and collider, and the contact points.
    /// The field order is the layout the engine writes.
    public class Collision
    {
#pragma warning disable 0169, 0649
        Vector3 m_RelativeVelocity;
        Rigidbody m_Rigidbody;
        Collider m_Collider;
        ContactPoint[] m_Contacts;
#pragma warning restore 0169, 0649

        /// The other party's velocity minus the receiver's.
        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        /// The other party's rigid body; null for a static collider.
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        /// The other party's collider.
        public Collider collider { get { return m_Collider; } }
        /// The contact points.
        public ContactPoint[] contacts { get { return m_Contacts; } }
    }
}
