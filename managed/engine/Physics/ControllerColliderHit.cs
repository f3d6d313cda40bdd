namespace QuarnEngine
{
    /// A shape a character controller's move touched, made by the engine for
    /// "OnControllerColliderHit": the controller, the collider touched, the world contact point and
    /// normal, the move's direction and length. The field order is the layout the engine writes.
    public class ControllerColliderHit
    {
#pragma warning disable 0169, 0649
        CharacterController m_Controller;
        Collider m_Collider;
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_MoveDirection;
        float m_MoveLength;
        int m_Push;
#pragma warning restore 0169, 0649

        /// The character controller whose move touched the shape.
        public CharacterController controller { get { return m_Controller; } }
        /// The collider the move touched.
        public Collider collider { get { return m_Collider; } }
        /// The game object of the collider touched, or null when there is no collider.
        public GameObject gameObject { get { return m_Collider != null ? m_Collider.gameObject : null; } }
        /// The contact point, in world space.
        public Vector3 point { get { return m_Point; } }
        /// The surface normal at the contact point, in world space.
        public Vector3 normal { get { return m_Normal; } }
        /// The direction of the move that touched the shape, in world space.
        public Vector3 moveDirection { get { return m_MoveDirection; } }
        /// How far the move went, in world units.
        public float moveLength { get { return m_MoveLength; } }
    }
}
