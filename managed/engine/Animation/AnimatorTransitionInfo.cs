namespace QuarnEngine
{
#pragma warning disable 0649
    /// A snapshot of one animator transition.
    public struct AnimatorTransitionInfo
    {
        private int m_Name;
        private int m_AltName;
        private float m_NormalizedTime;

        public bool IsName(string name)
        {
            return Animator.StringToHash(name) == m_Name;
        }

        public bool IsAltName(string name)
        {
            return Animator.StringToHash(name) == m_AltName;
        }

        public int nameHash
        {
            get { return m_Name; }
        }

        public int altNameHash
        {
            get { return m_AltName; }
        }

        public float normalizedTime
        {
            get { return m_NormalizedTime; }
        }
    }
#pragma warning restore 0649
}
