using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// A user profile as the native side writes it.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        /// The player's name.
        public string m_UserName;
        /// The player's ID.
        public string m_UserID;
        /// 1 when the player is a friend of the local player.
        public int m_IsFriend;
        /// The player's picture, or null (it may follow separately).
        public Texture2D m_Image;

        /// The profile as a UserProfile record, presence NotShown.
        public UserProfile ToUserProfile()
        {
            return new UserProfile(m_UserName, m_UserID, m_IsFriend == 1, PresenceState.NotShown, m_Image);
        }

        /// Stores the profile at index number of the array; an index outside it is logged and
        /// dropped.
        public void AddToArray(ref UserProfile[] array, int number)
        {
            if (array.Length > number && number >= 0)
                array[number] = ToUserProfile();
            else
                Debug.Log("Cannot add the user profile: number " + number + " is outside the profile array");
        }
    }
}
