namespace QuarnEngine
{
#pragma warning disable 0649
    /// A snapshot of one animator transition.
    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_AltName;
        private float m_NormalizedTime;

        /// True when the name's hash is the transition's name hash.
        public bool IsName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        /// True when the name's hash is the transition's other name hash.
        public bool IsAltName(string name)
        {
            return Animator.StringToHash(name) == m_AltName;
        }

        /// The hash of the transition's name.
        public int nameHash
        {
            get { return m_Name; }
        }

        /// The hash of the transition's other name.
        public int altNameHash
        {
            get { return m_AltName; }
        }

        /// How far the transition has come, as a share of its length.
        public float normalizedTime
        {
            get { return m_NormalizedTime; }
        }
    }
#pragma warning restore 0649
}
