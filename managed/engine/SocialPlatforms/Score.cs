using System;

namespace QuarnEngine.SocialPlatforms
{
    /// One score on a leaderboard.
    public class Score : IScore
    {
        string m_FormattedValue;
        string m_UserID;
        string m_LeaderboardID;
        DateTime m_Date;
        int m_Rank;
        long m_Value;

        /// A score to report: this value on the leaderboard of that ID, made now by user "0", with
        /// no formatted text and rank -1.
        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, SocialTexts.DefaultUserID, DateTime.Now, "", -1)
        {
        }

        /// A score with every field given.
        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        /// The score's rank, value, leaderboard, player and date in one line.
        public override string ToString()
        {
            return string.Concat(new object[] { "Rank: '", m_Rank, "' Value: '", m_Value, "' Leaderboard: '", m_LeaderboardID,
                                                "' Player: '", m_UserID, "' Date: '", m_Date, "'" });
        }

        /// The ID of the leaderboard the score belongs to.
        public string leaderboardID { get { return m_LeaderboardID; } set { m_LeaderboardID = value; } }
        /// The score's value.
        public long value { get { return m_Value; } set { m_Value = value; } }
        /// When the score was made.
        public DateTime date { get { return m_Date; } }
        /// The score as the platform writes it for showing ("" for a score made here).
        public string formattedValue { get { return m_FormattedValue; } }
        /// The ID of the player who made the score ("0" for a score made here).
        public string userID { get { return m_UserID; } }
        /// The score's rank on its leaderboard (-1 for a score made here).
        public int rank { get { return m_Rank; } }
    }
}
