// What scripts see of a social platform and of its records. The platform answers every request
// later, through the callback given with it.
using System;

namespace QuarnEngine.SocialPlatforms
{
    public interface ISocialPlatform
    {
        ILocalUser localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        ILeaderboard CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalUser user, Action<bool> callback);
        void LoadFriends(ILocalUser user, Action<bool> callback);
        void LoadLeaderboardScores(ILeaderboard board, Action<bool> callback);
        bool IsLeaderboardLoading(ILeaderboard board);
    }

    public interface IAchievement
    {
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        Texture2D image { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface IScore
    {
        string leaderboardID { get; set; }
        long value { get; set; }
        DateTime date { get; }
        string formattedValue { get; }
        string userID { get; }
        int rank { get; }
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        PresenceState state { get; }
        Texture2D image { get; }
    }

    public interface ILocalUser : IUserProfile
    {
        bool authenticated { get; }
        bool underage { get; }
        IUserProfile[] friends { get; }
    }

    public interface ILeaderboard
    {
        string id { get; set; }
        LeaderboardUserFilter userScope { get; set; }
        Range range { get; set; }
        LeaderboardTimeSpan timeScope { get; set; }
        bool loading { get; }
        IScore localUserScore { get; }
        uint maxRange { get; }
        IScore[] scores { get; }
        string title { get; }
    }

    /// Whose scores a leaderboard load asks for.
    public enum LeaderboardUserFilter
    {
        Everyone = 0,
        Friends = 1,
    }

    /// The period of the scores a leaderboard load asks for.
    public enum LeaderboardTimeSpan
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    }

    /// A user's presence. The platform reports none: its profiles carry NotShown.
    public enum PresenceState
    {
        Unknown = 0,
        Online = 1,
        Away = 2,
        NotShown = 3,
    }
}
