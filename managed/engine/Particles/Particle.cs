namespace QuarnEngine
{
    /// One particle of the legacy emitters, as a plain record: where it is and how it moves, how long
    /// it has to live, its size, turn and colour. The engine finds the type by name at start.
    public struct Particle
    {
        private Vector3 m_Position;
        private Vector3 m_Velocity;
        private float m_Size;
        private float m_Rotation;
        private float m_AngularVelocity;
        private float m_Energy;
        private float m_StartEnergy;
        private Color m_Color;

        /// Where the particle is (in world or the emitter's local space, as the emitter simulates).
        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        /// How fast the particle moves, in units a second.
        public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
        /// The particle's size, in world units.
        public float size { get { return m_Size; } set { m_Size = value; } }
        /// Degrees.
        public float rotation { get { return m_Rotation; } set { m_Rotation = value; } }
        /// Degrees a second.
        public float angularVelocity { get { return m_AngularVelocity; } set { m_AngularVelocity = value; } }
        /// Seconds left to live, and the seconds it started with.
        public float energy { get { return m_Energy; } set { m_Energy = value; } }
        /// The seconds the particle had to live when it was emitted.
        public float startEnergy { get { return m_StartEnergy; } set { m_StartEnergy = value; } }
        /// The particle's colour.
        public Color color { get { return m_Color; } set { m_Color = value; } }
    }
}
