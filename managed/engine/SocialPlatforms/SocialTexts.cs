namespace QuarnEngine.SocialPlatforms
{
    // The fixed texts of the social records: default identifiers and the pieces of their ToString.
    internal static class SocialTexts
    {
        public const string DefaultLeaderboardID = "no-leaderboard";
        public const string DefaultUserName = "Nobody";
        public const string DefaultUserID = "0";
        public const string DefaultAchievementID = "no-achievement";
        public const string Separator = " - ";
    }
}
