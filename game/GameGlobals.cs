using QuarnEngine;

// The game's process-wide statics (they survive scene loads), and on its own object the start-up
// fix that brings the screen to a 2 : 3 aspect ratio.
public class GameGlobals : MonoBehaviour
{
    public const int StateTitle = 0;
    public const int StatePlaying = 2;
    public const int StatePaused = 4;
    public const int StateGameOver = 5;

    // 0 before the first game scene, 2 playing, 4 paused, 5 game over.
    public static int state;
    public static int score;
    // 1 = muted; filled by the sound manager when it wakes.
    public static int musicMuted;
    public static int soundMuted;

    void Start()
    {
        FixResolution();
    }

    public static void FixResolution()
    {
        int[] size = FittedResolution(Screen.width, Screen.height);
        Screen.SetResolution(size[0], size[1], true);
        Screen.fullScreen = true;
    }

    // The largest 2 : 3 (width : height) resolution inside the given screen, truncated to whole pixels.
    public static int[] FittedResolution(float w, float h)
    {
        if (h >= 1.5f * w)
            h = 1.5f * w;
        else
            w = h / 1.5f;
        return new int[] { (int)w, (int)h };
    }
}
