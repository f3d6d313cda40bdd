namespace QuarnEngine
{
    /// A set of layers: bit n set means layer n is included. Native code reads it as a plain int32.
    public struct LayerMask
    {
        private int m_Mask;

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    }
}
