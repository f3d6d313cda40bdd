using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// A score as the native side writes it: the 64-bit value travels as two 32-bit halves.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        /// The ID of the leaderboard the score belongs to.
        public string m_Category;
        /// The low 32 bits of the score's value.
        public int m_ValueLow;
        /// The high 32 bits of the score's value.
        public int m_ValueHigh;
        /// Whole seconds since 1970-01-01.
        public int m_Date;
        /// The score as the service writes it for showing.
        public string m_FormattedValue;
        /// The ID of the player who made the score.
        public string m_PlayerID;
        /// The score's rank on its leaderboard.
        public int m_Rank;

        /// The score as a Score record, its value joined from the two halves.
        public Score ToScore()
        {
            long value = ((long)m_ValueHigh << 32) + (long)(uint)m_ValueLow;
            return new Score(m_Category, value, m_PlayerID, GcDates.FromSeconds(m_Date), m_FormattedValue, m_Rank);
        }
    }
}
