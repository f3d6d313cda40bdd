namespace QuarnEngine.SocialPlatforms
{
    /// A leaderboard request and what its load brought: the scores of a range of ranks, the local
    /// player's own score, the board's size and title.
    public class Leaderboard : ILeaderboard
    {
        IScore m_LocalUserScore;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;
        string m_ID;
        bool m_Loading;
        uint m_MaxRange;
        LeaderboardUserFilter m_UserFilter;
        Range m_Range;
        LeaderboardTimeSpan m_TimeSpan;

        public Leaderboard()
        {
            m_ID = SocialTexts.DefaultLeaderboardID;
            m_Range = new Range(1, 10);
            m_UserFilter = LeaderboardUserFilter.Everyone;
            m_TimeSpan = LeaderboardTimeSpan.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(SocialTexts.DefaultLeaderboardID, 0);
            m_MaxRange = 0;
            m_Scores = new Score[0];
            m_Title = SocialTexts.DefaultLeaderboardID;
            m_UserIDs = new string[0];
        }

        public override string ToString()
        {
            return string.Concat(new object[] { "ID: '", m_ID, "' Title: '", m_Title, "' Loading: '", m_Loading,
                                                "' Range: [", m_Range.from, ",", m_Range.count, "] MaxRange: '", m_MaxRange,
                                                "' Scores: '", m_Scores.Length, "' UserFilter: '", m_UserFilter,
                                                "' TimeSpan: '", m_TimeSpan, "' UserIDs: '", m_UserIDs.Length, "'" });
        }

        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }
        public string[] GetUserIDs() { return m_UserIDs; }

        public string id { get { return m_ID; } set { m_ID = value; } }
        public LeaderboardUserFilter userFilter { get { return m_UserFilter; } set { m_UserFilter = value; } }
        public Range range { get { return m_Range; } set { m_Range = value; } }
        public LeaderboardTimeSpan timeSpan { get { return m_TimeSpan; } set { m_TimeSpan = value; } }
        public bool loading { get { return m_Loading; } }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }

        LeaderboardUserFilter ILeaderboard.userScope { get { return m_UserFilter; } set { m_UserFilter = value; } }
        LeaderboardTimeSpan ILeaderboard.timeScope { get { return m_TimeSpan; } set { m_TimeSpan = value; } }
    }
}
