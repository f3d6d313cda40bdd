// The build's names of the game's two scenes and of its plain preference keys.
public static class GameScenes
{
    public const string Title = "Title";
    public const string Game = "Game";
    // Plain integer preference: 1 once the help was shown on the first launch.
    public const string FirstRunKey = "purrloFirstRun";
    // The best score, an enciphered integer entry.
    public const string BestScoreKey = "purrloBestScore";
}
