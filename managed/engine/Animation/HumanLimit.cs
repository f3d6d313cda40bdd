namespace QuarnEngine
{
    /// The limits of one humanoid bone: 44 bytes that the engine reads as a block.
#pragma warning disable 0169
    public struct HumanLimit
    {
        private Vector3 m_Min;
        private Vector3 m_Max;
        private Vector3 m_Center;
        private float m_AxisLength;
        private int m_UseDefaultValues;
    }
}
