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

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_Id = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
        {
            m_Id = id;
            m_PercentCompleted = percent;
            m_Completed = false;
            m_Hidden = false;
            m_LastReportedDate = DateTime.MinValue;
        }

        public Achievement() : this(SocialTexts.DefaultAchievementID, 0.0)
        {
        }

        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_Id, separator, m_PercentCompleted, separator, m_Completed, separator,
                                                m_Hidden, separator, m_LastReportedDate });
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }
    }
}
