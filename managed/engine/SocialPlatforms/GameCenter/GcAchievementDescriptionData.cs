using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// An achievement description as the native side writes it; the image follows separately.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        /// The achievement's identifier.
        public string m_Identifier;
        /// The achievement's title.
        public string m_Title;
        /// The achievement's image, or null (it usually follows separately).
        public Texture2D m_Image;
        /// The text shown once the achievement is earned.
        public string m_AchievedDescription;
        /// The text shown while the achievement is not yet earned.
        public string m_UnachievedDescription;
        /// Non-zero when the achievement stays hidden until earned.
        public int m_Hidden;
        /// The points the achievement is worth.
        public int m_Points;

        /// The description as an AchievementDescription record.
        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription,
                                              m_Hidden != 0, m_Points);
        }
    }
}
