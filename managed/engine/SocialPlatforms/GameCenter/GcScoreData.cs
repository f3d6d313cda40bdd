using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// A score as the native side writes it: the 64-bit value travels as two 32-bit halves.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public int m_ValueLow;
        public int m_ValueHigh;
        /// Whole seconds since 1970-01-01.
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        public Score ToScore()
        {
            long value = ((long)m_ValueHigh << 32) + (long)(uint)m_ValueLow;
            return new Score(m_Category, value, m_PlayerID, GcDates.FromSeconds(m_Date), m_FormattedValue, m_Rank);
        }
    }
}
