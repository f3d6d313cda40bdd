using System.Runtime.InteropServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// A user profile as the native side writes it.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string m_UserName;
        public string m_UserID;
        public int m_IsFriend;
        public Texture2D m_Image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(m_UserName, m_UserID, m_IsFriend == 1, PresenceState.NotShown, m_Image);
        }

        public void AddToArray(ref UserProfile[] array, int number)
        {
            if (array.Length > number && number >= 0)
                array[number] = ToUserProfile();
            else
                Debug.Log("Cannot add the user profile: number " + number + " is outside the profile array");
        }
    }
}
