using System;

namespace QuarnEngine.SocialPlatforms
{
    /// One achievement of the local player and its progress.
    public class Achievement : IAchievement
    {
        string m_Id;
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        double m_PercentCompleted;

        /// An achievement with every field given.
        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_Id = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        /// An achievement to report: this ID and progress, not completed, not hidden, never
        /// reported.
        public Achievement(string id, double percent)
        {
            m_Id = id;
            m_PercentCompleted = percent;
            m_Completed = false;
            m_Hidden = false;
            m_LastReportedDate = DateTime.MinValue;
        }

        /// An achievement "no-achievement" at 0 percent.
        public Achievement() : this(SocialTexts.DefaultAchievementID, 0.0)
        {
        }

        /// The ID, progress, completed and hidden flags and last report date, joined by " - ".
        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_Id, separator, m_PercentCompleted, separator, m_Completed, separator,
                                                m_Hidden, separator, m_LastReportedDate });
        }

        /// The achievement's identifier.
        public string id { get { return m_Id; } set { m_Id = value; } }
        /// How far the achievement is done, in percent (100: earned).
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        /// True once the achievement is earned.
        public bool completed { get { return m_Completed; } }
        /// True when the achievement stays hidden until earned.
        public bool hidden { get { return m_Hidden; } }
        /// When progress was last reported (DateTime.MinValue for one made here).
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }
    }
}
