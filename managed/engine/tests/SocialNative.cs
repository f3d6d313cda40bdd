// The test host's natives around the game-service platform (managed/testhost/SocialTestSupport.cpp).
using System.Runtime.CompilerServices;

namespace QuarnEngine.Tests
{
    public static class SocialNative
    {
        // The requests a test can make fail (the host service's numbering).
        public const int Photo = 0, Friends = 1, Players = 2, Descriptions = 3, DescriptionImage = 4, Achievements = 5,
                         ReportAchievement = 6, ResetAchievements = 7, ReportScore = 8, LoadScores = 9;

        // A fresh service and platform state: present or not, the system version, and the sign-in's
        // outcome and player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset(bool serviceExists, string systemVersion, bool signInSucceeds, string alias,
                                        string playerID);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddPlayer(string alias, string playerID, bool isFriend, byte[] photoPng);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLocalPhoto(byte[] photoPng);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddScore(string category, string playerID, long value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFailing(int request, bool fails);
        // While held the service completes nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void HoldService(bool held);
        // The end of one frame: the service's completions so far, then the player loop's drain.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndFrame();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int QueuedAnswers();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LeaderboardFile();
    }
}
