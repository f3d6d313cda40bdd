using QuarnEngine;
using QuarnEngine.SocialPlatforms;
using QuarnEngine.SocialPlatforms.GameCenter;

// Signs in, reports 1234 to "moves", loads that board and logs what came back, each step from the
// previous one's answer.
public class SocialLog : MonoBehaviour
{
    GameCenterPlatform platform;
    Leaderboard board;

    void Start()
    {
        platform = new GameCenterPlatform();
        platform.Authenticate(platform.localUser, SignedIn);
    }

    void SignedIn(bool ok)
    {
        Debug.Log("SocialLog signed in=" + ok + " alias=" + platform.localUser.userName);
        platform.ReportScore(1234, "moves", Reported);
    }

    void Reported(bool ok)
    {
        Debug.Log("SocialLog reported=" + ok);
        board = new Leaderboard();
        board.id = "moves";
        platform.LoadLeaderboardScores(board, Loaded);
    }

    void Loaded(bool ok)
    {
        IScore local = board.localUserScore;
        Debug.Log("SocialLog loaded=" + ok + " scores=" + board.scores.Length + " value=" + local.value + " rank=" +
                  local.rank + " title=" + board.title);
        Application.Quit();
    }
}
