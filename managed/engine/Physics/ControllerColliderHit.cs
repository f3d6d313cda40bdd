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

        public CharacterController controller { get { return m_Controller; } }
        public Collider collider { get { return m_Collider; } }
        public GameObject gameObject { get { return m_Collider != null ? m_Collider.gameObject : null; } }
        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 moveDirection { get { return m_MoveDirection; } }
        public float moveLength { get { return m_MoveLength; } }
    }
}
