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

        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_Id, separator, m_Title, separator, m_AchievedDescription, separator,
                                                m_UnachievedDescription, separator, m_Points, separator, m_Hidden });
        }

        public void SetImage(Texture2D image) { m_Image = image; }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }
    }
}
