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

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public ContactPoint[] contacts { get { return m_Contacts; } }
    }
}
