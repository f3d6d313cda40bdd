// What scripts see of a social platform and of its records. The platform answers every request
// later, through the callback given with it.
using System;

namespace QuarnEngine.SocialPlatforms
{
    /// What scripts see of a social platform: sign-in, friends and users, achievements and
    /// leaderboards; every request is answered later, through the callback given with it.
    public interface ISocialPlatform
    {
        /// The player signed in on this device (a record even before sign-in).
        ILocalUser localUser { get; }
        /// Loads the profiles of the users with these IDs and hands them to the callback.
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        /// Reports an achievement's progress (a percentage, 100 for done); the callback hears
        /// whether it was taken.
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        /// Loads the descriptions of the game's achievements and hands them to the callback.
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        /// Loads the local player's achievements with their progress and hands them to the
        /// callback.
        void LoadAchievements(Action<IAchievement[]> callback);
        /// A new achievement record to fill and report.
        IAchievement CreateAchievement();
        /// Reports a score to the leaderboard of that ID; the callback hears whether it was taken.
        void ReportScore(long score, string board, Action<bool> callback);
        /// Loads the scores of the leaderboard of that ID and hands them to the callback.
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        /// A new leaderboard request to set up and load.
        ILeaderboard CreateLeaderboard();
        /// Shows the platform's own achievements screen.
        void ShowAchievementsUI();
        /// Shows the platform's own leaderboards screen.
        void ShowLeaderboardUI();
        /// Signs the local player in; the callback hears whether it succeeded.
        void Authenticate(ILocalUser user, Action<bool> callback);
        /// Loads the local player's friends into the user record; the callback hears whether it
        /// succeeded.
        void LoadFriends(ILocalUser user, Action<bool> callback);
        /// Loads a leaderboard request's scores into it; the callback hears whether it succeeded.
        void LoadLeaderboardScores(ILeaderboard board, Action<bool> callback);
        /// True while a load of this leaderboard request is under way.
        bool IsLeaderboardLoading(ILeaderboard board);
    }

    /// An achievement of the local player and its progress.
    public interface IAchievement
    {
        /// The achievement's identifier.
        string id { get; set; }
        /// How far the achievement is done, in percent (100: earned).
        double percentCompleted { get; set; }
        /// True once the achievement is earned.
        bool completed { get; }
        /// True when the achievement stays hidden until earned.
        bool hidden { get; }
        /// When progress on the achievement was last reported.
        DateTime lastReportedDate { get; }
    }

    /// What an achievement is: its texts, image and points.
    public interface IAchievementDescription
    {
        /// The achievement's identifier.
        string id { get; set; }
        /// The achievement's title.
        string title { get; }
        /// The achievement's image.
        Texture2D image { get; }
        /// The text shown once the achievement is earned.
        string achievedDescription { get; }
        /// The text shown while the achievement is not yet earned.
        string unachievedDescription { get; }
        /// True when the achievement stays hidden until earned.
        bool hidden { get; }
        /// The points the achievement is worth.
        int points { get; }
    }

    /// One score on a leaderboard.
    public interface IScore
    {
        /// The ID of the leaderboard the score belongs to.
        string leaderboardID { get; set; }
        /// The score's value.
        long value { get; set; }
        /// When the score was made.
        DateTime date { get; }
        /// The score as the platform writes it for showing.
        string formattedValue { get; }
        /// The ID of the player who made the score.
        string userID { get; }
        /// The score's rank on its leaderboard.
        int rank { get; }
    }

    /// A player as the platform describes them.
    public interface IUserProfile
    {
        /// The player's name.
        string userName { get; }
        /// The player's ID.
        string id { get; }
        /// True when the player is a friend of the local player.
        bool isFriend { get; }
        /// The player's presence.
        PresenceState state { get; }
        /// The player's picture.
        Texture2D image { get; }
    }

    /// The player signed in on this device, with their friends.
    public interface ILocalUser : IUserProfile
    {
        /// True once the player is signed in.
        bool authenticated { get; }
        /// True when the platform reports the player as under age.
        bool underage { get; }
        /// The player's friends, as the last LoadFriends brought them.
        IUserProfile[] friends { get; }
    }

    /// A leaderboard request and what its load brought.
    public interface ILeaderboard
    {
        /// The ID of the leaderboard to load.
        string id { get; set; }
        /// Whose scores to load: everyone's or only friends'.
        LeaderboardUserFilter userScope { get; set; }
        /// The ranks to load: the first rank and how many.
        Range range { get; set; }
        /// The period of the scores to load.
        LeaderboardTimeSpan timeScope { get; set; }
        /// True while a load is under way.
        bool loading { get; }
        /// The local player's own score on the board, from the last load.
        IScore localUserScore { get; }
        /// The number of scores on the board, from the last load.
        uint maxRange { get; }
        /// The scores the last load brought.
        IScore[] scores { get; }
        /// The board's title, from the last load.
        string title { get; }
    }

    /// Whose scores a leaderboard load asks for.
    public enum LeaderboardUserFilter
    {
        /// The scores of all players.
        Everyone = 0,
        /// Only the scores of the local player's friends.
        Friends = 1,
    }

    /// The period of the scores a leaderboard load asks for.
    public enum LeaderboardTimeSpan
    {
        /// Only today's scores.
        Today = 0,
        /// Only this week's scores.
        Week = 1,
        /// All scores.
        AllTime = 2,
    }

    /// A user's presence. The platform reports none: its profiles carry NotShown.
    public enum PresenceState
    {
        /// The presence is not known.
        Unknown = 0,
        /// The player is online.
        Online = 1,
        /// The player is away.
        Away = 2,
        /// The player's presence is not shown (what every profile of this platform carries).
        NotShown = 3,
    }
}
