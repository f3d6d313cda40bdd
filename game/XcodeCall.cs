using System.Runtime.InteropServices;

// The game's native plugin functions: plain functions exported by the player executable itself
// (game/native/), bound without loading any library. They report nothing back.
public class XcodeCall
{
    [DllImport("__Internal")]
    public static extern void showFullAd();

    [DllImport("__Internal")]
    public static extern void showKelbo();

    [DllImport("__Internal")]
    public static extern void openRank();

    [DllImport("__Internal")]
    public static extern void openReview();

    [DllImport("__Internal")]
    public static extern void submitScore(int score);

    [DllImport("__Internal")]
    public static extern void shareGame();

    [DllImport("__Internal")]
    public static extern void shareScore();
}
