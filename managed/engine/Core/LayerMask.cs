namespace QuarnEngine
{
    /// A set of layers: bit n set means layer n is included. Native code reads it as a plain int32.
    public struct LayerMask
    {
        private int m_Mask;

        /// The mask's bits, one per layer.
        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        /// A mask of those bits.
        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }
    }
}
