namespace QuarnEngine
{
    /// One key of a curve: time, value and the tangents into and out of it (16 bytes, in this order).
    public struct Keyframe
    {
        float m_Time;
        float m_Value;
        float m_InTangent;
        float m_OutTangent;

        /// A key of the value at the time, with flat tangents.
        public Keyframe(float time, float value)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = 0;
            m_OutTangent = 0;
        }

        /// A key of the value at the time with the two tangents.
        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            m_Time = time;
            m_Value = value;
            m_InTangent = inTangent;
            m_OutTangent = outTangent;
        }

        /// The key's time.
        public float time { get { return m_Time; } set { m_Time = value; } }
        /// The curve's value at the key.
        public float value { get { return m_Value; } set { m_Value = value; } }
        /// The slope coming into the key.
        public float inTangent { get { return m_InTangent; } set { m_InTangent = value; } }
        /// The slope leaving the key.
        public float outTangent { get { return m_OutTangent; } set { m_OutTangent = value; } }
    }
}
