namespace QuarnEngine
{
    /// Where a touch is in its life during this frame.
    public enum TouchPhase
    {
        /// The finger touched the screen this frame.
        Began = 0,
        /// The finger moved this frame.
        Moved = 1,
        /// The finger stays on the screen without moving.
        Stationary = 2,
        /// The finger left the screen this frame.
        Ended = 3,
        /// The system cancelled the touch (the finger did not lift).
        Canceled = 4,
    }

    /// One touch of the current frame, as Input.GetTouch copies it out of the engine's touch table:
    /// 40 bytes, these fields in this order (the native side fills the record in place).
    public struct Touch
    {
#pragma warning disable 0649
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_RawPosition;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private TouchPhase m_Phase;
#pragma warning restore 0649

        /// The touch-table slot (0 to 15); stable while the finger stays down.
        public int fingerId { get { return m_FingerId; } }
        /// Screen pixels, origin at the bottom left.
        public Vector2 position { get { return m_Position; } }
        /// The platform's location in view points, origin at the top left.
        public Vector2 rawPosition { get { return m_RawPosition; } }
        /// Pixels moved during this frame.
        public Vector2 deltaPosition { get { return m_PositionDelta; } }
        /// Seconds between the touch's reports, summed over this frame; never negative.
        public float deltaTime { get { return m_TimeDelta; } }
        /// The number of taps the platform counts for the touch.
        public int tapCount { get { return m_TapCount; } }
        /// What the touch did this frame: began, moved, stayed, ended or was cancelled.
        public TouchPhase phase { get { return m_Phase; } }
    }

    /// Whether the text input method composes characters (Input.imeCompositionMode); the engine
    /// keeps the value, but nothing on this platform reads it.
    public enum IMECompositionMode
    {
        /// The platform decides (the default).
        Auto = 0,
        /// Composition asked for.
        On = 1,
        /// Composition not asked for.
        Off = 2,
    }
}
