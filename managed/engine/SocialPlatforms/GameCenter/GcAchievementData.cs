using System;
using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// An achievement as the native side writes it, field by field in this order.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        /// The achievement's identifier.
        public string m_Identifier;
        /// How far the achievement is done, in percent.
        public double m_PercentCompleted;
        /// Non-zero once the achievement is earned.
        public int m_Completed;
        /// Non-zero when the achievement stays hidden until earned.
        public int m_Hidden;
        /// Whole seconds since 1970-01-01.
        public int m_LastReportedDate;

        /// The achievement as an Achievement record.
        public Achievement ToAchievement()
        {
            return new Achievement(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                   GcDates.FromSeconds(m_LastReportedDate));
        }
    }

    internal static class GcDates
    {
        public static DateTime FromSeconds(int seconds)
        {
            return new DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind.Unspecified).AddSeconds((double)seconds);
        }
    }
}
