using QuarnEngine;

// Shows the best score beside the running one while a game is played, on the number display of its
// object: the stored best, read as the game scene starts, or the game's score once that is higher,
// within a frame of each change. A best that cannot be read (the key of the stored scores was lost)
// counts as none, so the display follows the score; the game-over panel stores the best.
public class BestLabel : MonoBehaviour
{
    public int storedBest;
    public int shownBest = -1;

    void Start()
    {
        ReadStoredBest();
    }

    public void ReadStoredBest()
    {
        storedBest = SecurePrefs.IsUnknown(GameScenes.BestScoreKey) ? 0 : SecurePrefs.GetInt(GameScenes.BestScoreKey);
    }

    public void Update()
    {
        int best = GameGlobals.score > storedBest ? GameGlobals.score : storedBest;
        if (best == shownBest)
            return;
        shownBest = best;
        NumberDisplay display = GetComponent<NumberDisplay>();
        if (display != null)
            display.SetNumber(best);
    }
}
