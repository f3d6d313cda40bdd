namespace QuarnEngine
{
    /// One bone of a humanoid description, read by the engine in arrays: two names and a limit. The
    /// accessors work on the record in place and make no checks (null is a valid name).
    public struct HumanBone
    {
        private string m_FirstName;
        private string m_SecondName;
        /// The bone's rotation limits.
        public HumanLimit limit;

        /// The first of the bone's two names.
        public string firstName
        {
            get { return m_FirstName; }
            set { m_FirstName = value; }
        }

        /// The second of the bone's two names.
        public string secondName
        {
            get { return m_SecondName; }
            set { m_SecondName = value; }
        }
    }
}
