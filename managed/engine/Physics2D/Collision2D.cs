namespace QuarnEngine
{
    /// A 2D collision as its receiver sees it, made by the engine for "OnCollisionEnter2D",
    /// "OnCollisionStay2D" and "OnCollisionExit2D": the other party's rigid body (null on the static
    /// body) and collider, the contact points captured when the pair began touching and the other
    /// party's velocity minus the receiver's there. The field order is the layout the engine writes.
    public class Collision2D
    {
#pragma warning disable 0169, 0649
        Rigidbody2D m_Rigidbody;
        Collider2D m_Collider;
        ContactPoint2D[] m_Contacts;
        Vector2 m_RelativeVelocity;
#pragma warning restore 0169, 0649

        /// The other party's rigid body; null when it is the static body.
        public Rigidbody2D rigidbody { get { return m_Rigidbody; } }
        /// The other party's collider.
        public Collider2D collider { get { return m_Collider; } }
        /// The contact points captured when the pair began touching.
        public ContactPoint2D[] contacts { get { return m_Contacts; } }
        /// The other party's velocity minus the receiver's, at the contact.
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }
        /// The other party's game object: its rigid body's, else its collider's.
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; } }
    }
}
