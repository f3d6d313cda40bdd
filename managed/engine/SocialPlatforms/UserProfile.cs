namespace QuarnEngine.SocialPlatforms
{
    /// A player as the platform describes them.
    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected PresenceState m_State;

        public UserProfile()
        {
            m_UserName = SocialTexts.DefaultUserName;
            m_ID = SocialTexts.DefaultUserID;
            m_IsFriend = false;
            m_State = PresenceState.NotShown;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, PresenceState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_ID, separator, m_UserName, separator, m_IsFriend, separator, m_State });
        }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public PresenceState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }
    }
}
