using QuarnEngine;

// Calls each of the game's native plugin functions through XcodeCall, in the player's first
// frame, with a marker line before each call so that the run's log shows what each call did.
public class ShellBridgeBehaviour : MonoBehaviour
{
    void Start()
    {
        Debug.Log("Bridge showKelbo");
        XcodeCall.showKelbo();
        for (int i = 1; i <= 3; ++i)
        {
            Debug.Log("Bridge showFullAd " + i);
            XcodeCall.showFullAd();
        }
        Debug.Log("Bridge submitScore");
        XcodeCall.submitScore(2048);
        XcodeCall.submitScore(-5);
        Debug.Log("Bridge shareScore");
        XcodeCall.shareScore();
        Debug.Log("Bridge openRank");
        XcodeCall.openRank();
        Debug.Log("Bridge openReview");
        XcodeCall.openReview();
        Debug.Log("Bridge shareGame");
        XcodeCall.shareGame();
        Debug.Log("Bridge done");
    }
}
