namespace QuarnEngine
{
    /// The skinning influences of one mesh vertex: four float32 weights, then four int32 bone
    /// indices (the native side reads this layout in place). Read-only; meshes fill arrays of it.
    /// The weights are hashed with the class library's float hash, by the rule written down in
    /// Vector2, so that weights that are Equals (0 and -0) hash alike.
    public struct BoneWeight
    {
        // Written in place by the native side (mesh arrays), never by managed code.
#pragma warning disable 0649
        float m_Weight0;
        float m_Weight1;
        float m_Weight2;
        float m_Weight3;
        int m_BoneIndex0;
        int m_BoneIndex1;
        int m_BoneIndex2;
        int m_BoneIndex3;
#pragma warning restore 0649

        /// The weight of the first bone.
        public float weight0 { get { return m_Weight0; } }
        /// The weight of the second bone.
        public float weight1 { get { return m_Weight1; } }
        /// The weight of the third bone.
        public float weight2 { get { return m_Weight2; } }
        /// The weight of the fourth bone.
        public float weight3 { get { return m_Weight3; } }
        /// The index of the first bone in the renderer's bones.
        public int boneIndex0 { get { return m_BoneIndex0; } }
        /// The index of the second bone in the renderer's bones.
        public int boneIndex1 { get { return m_BoneIndex1; } }
        /// The index of the third bone in the renderer's bones.
        public int boneIndex2 { get { return m_BoneIndex2; } }
        /// The index of the fourth bone in the renderer's bones.
        public int boneIndex3 { get { return m_BoneIndex3; } }

        /// A hash of the indices and weights; weights that are Equals hash alike.
        public override int GetHashCode()
        {
            return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1)
                ^ (m_Weight0.GetHashCode() << 5) ^ (m_Weight1.GetHashCode() << 4)
                ^ (m_Weight2.GetHashCode() >> 4) ^ (m_Weight3.GetHashCode() >> 3);
        }

        /// Indices exactly, then the weights as a Vector4 under its exact equality.
        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight b = (BoneWeight)other;
            if (m_BoneIndex0 != b.m_BoneIndex0 || m_BoneIndex1 != b.m_BoneIndex1
                || m_BoneIndex2 != b.m_BoneIndex2 || m_BoneIndex3 != b.m_BoneIndex3)
                return false;
            Vector4 mine = new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3);
            Vector4 theirs = new Vector4(b.m_Weight0, b.m_Weight1, b.m_Weight2, b.m_Weight3);
            return mine.Equals(theirs);
        }
    }
}
