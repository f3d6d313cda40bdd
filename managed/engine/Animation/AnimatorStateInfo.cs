namespace QuarnEngine
{
    /// A snapshot of one animator state. Names are compared by their hashes (Animator.StringToHash).
#pragma warning disable 0649
    public struct AnimatorStateInfo
    {
        private int m_FullPath;
        private int m_Name;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;

        /// True when the name's hash is the path hash or the name hash.
        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_FullPath || hash == m_Name;
        }

        /// The hash of the state's name.
        public int nameHash
        {
            get { return m_Name; }
        }

        /// The time in the state as a share of its length (1: one whole length).
        public float normalizedTime
        {
            get { return m_NormalizedTime; }
        }

        /// The state's length in seconds.
        public float length
        {
            get { return m_Length; }
        }

        /// The hash of the state's tag.
        public int tagHash
        {
            get { return m_Tag; }
        }

        /// True when the tag's hash is the state's tag hash.
        public bool IsTag(string tag)
        {
            return Animator.StringToHash(tag) == m_Tag;
        }

        /// True when the state loops.
        public bool loop
        {
            get { return m_Loop != 0; }
        }
    }
#pragma warning restore 0649
}
