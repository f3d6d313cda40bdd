namespace QuarnEngine.SocialPlatforms
{
    /// The player signed in on this device, with their friends.
    public class LocalUser : UserProfile, ILocalUser
    {
        IUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        /// A player not yet signed in: the placeholder profile, no friends, not under age.
        public LocalUser()
        {
            m_Friends = new UserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        /// Stores the player's friends; the platform calls it when friends are loaded.
        public void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        /// Stores whether the player is signed in; the platform calls it.
        public void SetAuthenticated(bool value) { m_Authenticated = value; }
        /// Stores whether the player is under age; the platform calls it.
        public void SetUnderage(bool value) { m_Underage = value; }

        /// The player's friends, as the last load brought them (empty until then).
        public IUserProfile[] friends { get { return m_Friends; } }
        /// True once the player is signed in.
        public bool authenticated { get { return m_Authenticated; } }
        /// True when the platform reports the player as under age.
        public bool underage { get { return m_Underage; } }
    }
}
