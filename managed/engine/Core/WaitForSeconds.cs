namespace QuarnEngine
{
    /// Yielded by a coroutine to resume after a delay; the scripting host reads the field in place,
    /// so it stays the first and only one. The value is stored as given (0 and negative included).
    public sealed class WaitForSeconds
    {
        internal float m_Seconds;

        /// Yielded from a coroutine: resumes it after that many seconds.
        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}
