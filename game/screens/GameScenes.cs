using QuarnEngine;

// The build's names of the game's two scenes and of its plain preference keys, and the click that
// every button handler of the screens plays first.
public static class GameScenes
{
    public static void Click()
    {
        if (SoundManager.instance != null)
            SoundManager.instance.PlaySound(SoundManager.instance.click);
    }

    public const string Title = "Title";
    public const string Game = "Game";
    // Plain integer preference: 1 once the help was shown on the first launch.
    public const string FirstRunKey = "purrloFirstRun";
    // The best score, an enciphered integer entry.
    public const string BestScoreKey = "purrloBestScore";
}
