using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QuarnEngine.SocialPlatforms.GameCenter
{
    /// The device's game service as a social platform. A request keeps the script's callback in a
    /// static slot and starts the native operation; the native side answers by calling the entry
    /// points below by name, with data at once and with the final trigger queued for the main
    /// thread (one per frame).
    public class GameCenterPlatform : ISocialPlatform
    {
        static Action<bool> AuthenticateCallback;
        static Action<bool> FriendsCallback;
        static Action<IAchievementDescription[]> AchievementDescriptionLoaderCallback;
        static Action<IAchievement[]> AchievementLoaderCallback;
        static Action<bool> ProgressCallback;
        static Action<bool> ScoreCallback;
        static Action<IScore[]> ScoreLoaderCallback;
        static Action<bool> LeaderboardCallback;
        static Action<IUserProfile[]> UsersCallback;
        static Action<bool> ResetAchievementsCallback;
        static AchievementDescription[] AchievementDescriptionCache;
        static UserProfile[] Friends;
        static UserProfile[] Users;
        static LocalUser LocalUserRecord;
        static List<GcLeaderboard> Leaderboards;

        static GameCenterPlatform()
        {
            AchievementDescriptionCache = new AchievementDescription[0];
            Friends = new UserProfile[0];
            Users = new UserProfile[0];
            Leaderboards = new List<GcLeaderboard>();
        }

        // ----- The platform's operations

        /// The signed-in player's record, made on first use and filled from the service once signed
        /// in.
        public ILocalUser localUser
        {
            get
            {
                if (LocalUserRecord == null)
                    LocalUserRecord = new LocalUser();
                if (Internal_Authenticated() && LocalUserRecord.id == SocialTexts.DefaultUserID)
                    RefreshLocalUser();
                return LocalUserRecord;
            }
        }

        /// Asks the game service for the profiles of these user IDs; the callback gets them later
        /// (an empty array at once when not signed in).
        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new UserProfile[0]);
                return;
            }
            UsersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        /// Reports an achievement's progress in percent to the game service; the callback hears
        /// later whether it was taken (false at once when not signed in).
        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        /// Asks the game service for the game's achievement descriptions; the callback gets them
        /// later (an empty array at once when not signed in).
        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new AchievementDescription[0]);
                return;
            }
            AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        /// Asks the game service for the player's achievements; the callback gets them later (an
        /// empty array at once when not signed in).
        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Achievement[0]);
                return;
            }
            AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        /// A new Achievement record ("no-achievement" at 0 percent).
        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        /// Reports a score to the board of that ID; the callback hears later whether it was taken
        /// (false at once when not signed in).
        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        /// Asks the game service for the scores of the board of that ID; the callback gets them
        /// later (an empty array at once when not signed in).
        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(new Score[0]);
                return;
            }
            ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        /// A new Leaderboard request (ranks 1 to 10, everyone, all time).
        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        /// Shows the game service's achievements screen.
        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        /// Shows the game service's leaderboards screen.
        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        /// Signs the player in with the game service; the callback hears later whether it succeeded
        /// (the user argument is not read).
        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        /// Asks the game service for the player's friends, stored into localUser; the callback
        /// hears later whether it succeeded (the user argument is not read).
        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            FriendsCallback = callback;
            Internal_LoadFriends();
        }

        /// Loads the scores a Leaderboard request asks for into it; the callback hears later
        /// whether it succeeded (false at once when not signed in).
        public void LoadLeaderboardScores(ILeaderboard board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                callback(false);
                return;
            }
            LeaderboardCallback = callback;
            Leaderboard genericBoard = (Leaderboard)board;
            GcLeaderboard gcBoard = new GcLeaderboard(genericBoard);
            Leaderboards.Add(gcBoard);
            genericBoard.SetLoading(true);
            if (genericBoard.GetUserIDs().Length > 0)
                gcBoard.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, genericBoard.GetUserIDs());
            else
                gcBoard.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope,
                                            (int)board.timeScope);
        }

        /// True while the game service is loading the newest load sent for this Leaderboard
        /// request; false when not signed in, or when no load for it is out.
        public bool IsLeaderboardLoading(ILeaderboard board)
        {
            if (!VerifyAuthentication())
                return false;
            for (int i = Leaderboards.Count - 1; i >= 0; --i)
            {
                if (Leaderboards[i].Contains((Leaderboard)board))
                    return Leaderboards[i].Loading();
            }
            return false;
        }

        /// Clears all the player's achievement progress at the game service; the callback hears
        /// later whether it succeeded.
        public static void ResetAllAchievements(Action<bool> callback)
        {
            ResetAchievementsCallback = callback;
            Internal_ResetAllAchievements();
        }

        /// Chooses whether the game service shows its own banner when an achievement is completed.
        public static void ShowDefaultAchievementBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        /// Shows the game service's screen of one leaderboard for a time scope (a
        /// LeaderboardTimeSpan value).
        public static void ShowSpecificLeaderboardUI(string leaderboardID, int timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, timeScope);
        }

        // ----- Internal members

        bool VerifyAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log("Not signed in to the game service: sign in the local user first");
                return false;
            }
            return true;
        }

        static void RefreshLocalUser()
        {
            LocalUserRecord.SetAuthenticated(Internal_Authenticated());
            LocalUserRecord.SetUserName(Internal_UserName());
            LocalUserRecord.SetUserID(Internal_UserID());
            LocalUserRecord.SetUnderage(Internal_Underage());
            LocalUserRecord.SetImage(Internal_UserImage());
        }

        static void ResizeProfileArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        static void SetImageInArray(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (array.Length > number && number >= 0)
            {
                array[number].SetImage(texture);
                return;
            }
            Debug.Log("Cannot set the user image: number " + number + " is outside the profile array");
            Debug.Log("The image is dropped");
        }

        // ----- Entry points the native side calls by name

        static void AuthenticateCallbackWrapper(int result)
        {
            if (AuthenticateCallback == null)
                return;
            if (LocalUserRecord == null)
                LocalUserRecord = new LocalUser();
            RefreshLocalUser();
            AuthenticateCallback(result == 1);
        }

        static void ClearFriends(int size) { ResizeProfileArray(ref Friends, size); }
        static void SetFriends(GcUserProfileData data, int number) { data.AddToArray(ref Friends, number); }
        static void SetFriendImage(Texture2D texture, int number) { SetImageInArray(ref Friends, texture, number); }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (Friends != null)
            {
                if (LocalUserRecord == null)
                    LocalUserRecord = new LocalUser();
                LocalUserRecord.SetFriends(Friends);
            }
            if (FriendsCallback != null)
                FriendsCallback(result == 1);
        }

        static void ClearUsers(int size) { ResizeProfileArray(ref Users, size); }
        static void SetUser(GcUserProfileData data, int number) { data.AddToArray(ref Users, number); }
        static void SetUserImage(Texture2D texture, int number) { SetImageInArray(ref Users, texture, number); }

        static void TriggerUsersCallbackWrapper()
        {
            if (UsersCallback != null)
                UsersCallback(Users);
        }

        static void ClearAchievementDescriptions(int size)
        {
            if (AchievementDescriptionCache == null || AchievementDescriptionCache.Length != size)
                AchievementDescriptionCache = new AchievementDescription[size];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            AchievementDescriptionCache[number] = data.ToAchievementDescription();
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (AchievementDescriptionCache.Length <= number || number < 0)
            {
                Debug.Log("Cannot set the achievement description image: number " + number + " is outside the descriptions");
                return;
            }
            AchievementDescriptionCache[number].SetImage(texture);
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (AchievementDescriptionLoaderCallback == null || AchievementDescriptionCache == null)
                return;
            if (AchievementDescriptionCache.Length == 0)
                Debug.Log("No achievement descriptions came back");
            AchievementDescriptionLoaderCallback(AchievementDescriptionCache);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements came back");
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            AchievementLoaderCallback(achievements);
        }

        static void ProgressCallbackWrapper(bool success)
        {
            if (ProgressCallback != null)
                ProgressCallback(success);
        }

        static void ScoreCallbackWrapper(bool success)
        {
            if (ScoreCallback != null)
                ScoreCallback(success);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (ScoreLoaderCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            ScoreLoaderCallback(scores);
        }

        static void LeaderboardCallbackWrapper(bool success)
        {
            DropAnsweredLeaderboards();
            if (LeaderboardCallback != null)
                LeaderboardCallback(success);
        }

        // Drops the requests whose loads no longer run and clears the loading flag of each record
        // left with none out. An answer is delivered after the service has gone idle and the
        // results of finished loads have been handed to their requests, so a request that no
        // longer loads has nothing more coming.
        static void DropAnsweredLeaderboards()
        {
            List<Leaderboard> records = new List<Leaderboard>();
            Leaderboards.RemoveAll(request => {
                if (request.Loading())
                    return false;
                if (request.record != null)
                    records.Add(request.record);
                return true;
            });
            foreach (Leaderboard record in records)
                record.SetLoading(Leaderboards.Exists(request => request.Contains(record)));
        }

        static void TriggerResetAchievementCallback(bool result)
        {
            if (ResetAchievementsCallback != null)
                ResetAchievementsCallback(result);
        }

        // ----- Internal calls

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }
}
