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

        /// A request for ranks 1 to 10 of everyone's all-time scores on board "no-leaderboard",
        /// with nothing loaded yet.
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

        /// The request's ID, title, loading flag, range, board size, score count, filters and user
        /// count in one line.
        public override string ToString()
        {
            return string.Concat(new object[] { "ID: '", m_ID, "' Title: '", m_Title, "' Loading: '", m_Loading,
                                                "' Range: [", m_Range.from, ",", m_Range.count, "] MaxRange: '", m_MaxRange,
                                                "' Scores: '", m_Scores.Length, "' UserFilter: '", m_UserFilter,
                                                "' TimeSpan: '", m_TimeSpan, "' UserIDs: '", m_UserIDs.Length, "'" });
        }

        /// Stores the local player's own score; the platform calls it when a load comes back.
        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        /// Stores the number of scores on the board; the platform calls it when a load comes back.
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        /// Stores the loaded scores; the platform calls it when a load comes back.
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        /// Stores the board's title; the platform calls it when a load comes back.
        public void SetTitle(string title) { m_Title = title; }
        /// The user IDs the load is limited to; always empty, as nothing sets them.
        public string[] GetUserIDs() { return m_UserIDs; }

        /// The ID of the leaderboard to load.
        public string id { get { return m_ID; } set { m_ID = value; } }
        /// Whose scores to load: everyone's (the default) or only friends'.
        public LeaderboardUserFilter userFilter { get { return m_UserFilter; } set { m_UserFilter = value; } }
        /// The ranks to load (1 to 10 by default).
        public Range range { get { return m_Range; } set { m_Range = value; } }
        /// The period of the scores to load (all time by default).
        public LeaderboardTimeSpan timeSpan { get { return m_TimeSpan; } set { m_TimeSpan = value; } }
        /// True from the moment the platform sends a load for this request until the last load sent
        /// for it has answered.
        public bool loading { get { return m_Loading; } }

        internal void SetLoading(bool value) { m_Loading = value; }
        /// The local player's own score on the board, from the last load (a zero score until then).
        public IScore localUserScore { get { return m_LocalUserScore; } }
        /// The number of scores on the board, from the last load (0 until then).
        public uint maxRange { get { return m_MaxRange; } }
        /// The scores the last load brought (empty until then).
        public IScore[] scores { get { return m_Scores; } }
        /// The board's title, from the last load ("no-leaderboard" until then).
        public string title { get { return m_Title; } }

        LeaderboardUserFilter ILeaderboard.userScope { get { return m_UserFilter; } set { m_UserFilter = value; } }
        LeaderboardTimeSpan ILeaderboard.timeScope { get { return m_TimeSpan; } set { m_TimeSpan = value; } }
    }
}
