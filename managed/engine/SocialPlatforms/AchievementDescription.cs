namespace QuarnEngine.SocialPlatforms
{
    /// What an achievement is: its texts, image, points and whether it stays hidden until earned.
    public class AchievementDescription : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        string m_Id;
        bool m_Hidden;
        int m_Points;

        /// A description with every field given.
        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription,
                                      string unachievedDescription, bool hidden, int points)
        {
            m_Id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        /// The ID, title, both descriptions, points and hidden flag, joined by " - ".
        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_Id, separator, m_Title, separator, m_AchievedDescription, separator,
                                                m_UnachievedDescription, separator, m_Points, separator, m_Hidden });
        }

        /// Sets the achievement's image; the platform calls it when the image arrives.
        public void SetImage(Texture2D image) { m_Image = image; }

        /// The achievement's identifier.
        public string id { get { return m_Id; } set { m_Id = value; } }
        /// The achievement's title.
        public string title { get { return m_Title; } }
        /// The achievement's image (it may arrive after the description).
        public Texture2D image { get { return m_Image; } }
        /// The text shown once the achievement is earned.
        public string achievedDescription { get { return m_AchievedDescription; } }
        /// The text shown while the achievement is not yet earned.
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        /// True when the achievement stays hidden until earned.
        public bool hidden { get { return m_Hidden; } }
        /// The points the achievement is worth.
        public int points { get { return m_Points; } }
    }
}
