using System.Collections;
using QuarnEngine;

// The game-over panel: slides its parts in, stores and submits the best score, then shows the
// full-screen ad.
public class GameOverPanel : MonoBehaviour
{
    public GameObject rising1;
    public GameObject rising2;
    public GameObject rising3;
    public GameObject falling;
    public GameObject newBestMarker;
    public GameObject bestDisplay;
    public GameObject scoreDisplay;

    public static GameOverPanel instance;

    const HashTween.EaseType Ease = HashTween.EaseType.SineInOut;

    void Awake()
    {
        instance = this;
    }

    void Start()
    {
        Show();
    }

    public void Show()
    {
        RiseIn(rising1);
        RiseIn(rising2);
        RiseIn(rising3);
        DropIn(falling);
        StartCoroutine(AdRoutine());
    }

    public void RiseIn(GameObject part)
    {
        float h = Layout.viewHalfHeight;
        part.transform.position = part.transform.position - new Vector3(0f, h, 0f);
        HashTween.TweenMoveAdd(part, HashTween.Hash("y", h, "delay", 0.5f, "time", 0.5f, "easetype", Ease));
    }

    public void DropIn(GameObject part)
    {
        float h = Layout.viewHalfHeight;
        part.transform.position = part.transform.position + new Vector3(0f, h, 0f);
        HashTween.TweenMoveAdd(part, HashTween.Hash("y", -h, "delay", 0.5f, "time", 0.5f, "easetype", Ease));
    }

    public IEnumerator AdRoutine()
    {
        yield return new WaitForSeconds(0.5f);
        GameScenes.Click();
        yield return new WaitForSeconds(0.3f);
        XcodeCall.showFullAd();
    }

    // A best that cannot be read because the key of the stored scores was lost is unknown, not 0:
    // the score becomes the stored best without a new-best claim, and later games compare with it.
    // A best entry that was edited or copied still reads as 0, so the score is a new best.
    public void UpdateBest()
    {
        int best = SecurePrefs.GetInt(GameScenes.BestScoreKey);
        bool unknown = SecurePrefs.IsUnknown(GameScenes.BestScoreKey);
        bool newBest = !unknown && GameGlobals.score > best;
        if (unknown)
        {
            best = GameGlobals.score;
            SecurePrefs.SetInt(GameScenes.BestScoreKey, best);
        }
        else if (newBest)
        {
            best = GameGlobals.score;
            SecurePrefs.SetInt(GameScenes.BestScoreKey, best);
            newBestMarker.SetActive(true);
            if (SoundManager.instance != null)
                SoundManager.instance.PlaySound(SoundManager.instance.newBest);
        }
        bestDisplay.GetComponent<NumberDisplay>().SetNumber(best);
        scoreDisplay.GetComponent<NumberDisplay>().SetNumber(GameGlobals.score);
        XcodeCall.submitScore(best);
        XcodeCall.submitScore(GameGlobals.score);
    }
}
