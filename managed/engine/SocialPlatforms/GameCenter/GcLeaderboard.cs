using System;
using System.Runtime.CompilerServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// One score load into a leaderboard record: the native request behind it and the record that
    /// receives the results.
    public class GcLeaderboard
    {
        // The native leaderboard record: the internal calls store and clear it, managed code never
        // touches it (mcs: CS0169).
#pragma warning disable 0169
        IntPtr m_InternalLeaderboard;
#pragma warning restore 0169
        Leaderboard m_GenericLeaderboard;

        internal GcLeaderboard(Leaderboard board)
        {
            m_GenericLeaderboard = board;
        }

        internal Leaderboard record { get { return m_GenericLeaderboard; } }

        ~GcLeaderboard()
        {
            Dispose();
        }

        internal bool Contains(Leaderboard board)
        {
            return object.ReferenceEquals(m_GenericLeaderboard, board);
        }

        internal void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard == null)
                return;
            Score[] scores = new Score[scoreDatas.Length];
            for (int i = 0; i < scoreDatas.Length; ++i)
                scores[i] = scoreDatas[i].ToScore();
            m_GenericLeaderboard.SetScores(scores);
        }

        internal void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        internal void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        internal void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int userScope, int timeScope);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();

        /// Frees the native request behind the load; the finalizer calls it too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
    }
}
