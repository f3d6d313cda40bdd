namespace QuarnEngine.SocialPlatforms
{
    /// A player as the platform describes them.
    public class UserProfile : IUserProfile
    {
        /// The player's name.
        protected string m_UserName;
        /// The player's ID.
        protected string m_ID;
        /// The player's picture.
        protected Texture2D m_Image;
        /// Whether the player is a friend of the local player.
        protected bool m_IsFriend;
        /// The player's presence.
        protected PresenceState m_State;

        /// A placeholder profile: user "Nobody" with ID "0", no friend, presence NotShown and a new
        /// blank 32 x 32 picture.
        public UserProfile()
        {
            m_UserName = SocialTexts.DefaultUserName;
            m_ID = SocialTexts.DefaultUserID;
            m_IsFriend = false;
            m_State = PresenceState.NotShown;
            m_Image = new Texture2D(32, 32);
        }

        /// A profile with every field given.
        public UserProfile(string name, string id, bool friend, PresenceState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        /// The ID, name, friend flag and presence, joined by " - ".
        public override string ToString()
        {
            string separator = SocialTexts.Separator;
            return string.Concat(new object[] { m_ID, separator, m_UserName, separator, m_IsFriend, separator, m_State });
        }

        /// Sets the player's name.
        public void SetUserName(string name) { m_UserName = name; }
        /// Sets the player's ID.
        public void SetUserID(string id) { m_ID = id; }
        /// Sets the player's picture.
        public void SetImage(Texture2D image) { m_Image = image; }

        /// The player's name.
        public string userName { get { return m_UserName; } }
        /// The player's ID ("0" until the platform fills it in).
        public string id { get { return m_ID; } }
        /// True when the player is a friend of the local player.
        public bool isFriend { get { return m_IsFriend; } }
        /// The player's presence.
        public PresenceState state { get { return m_State; } }
        /// The player's picture.
        public Texture2D image { get { return m_Image; } }
    }
}
