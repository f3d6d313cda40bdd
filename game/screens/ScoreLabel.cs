using QuarnEngine;

// Shows the running score on the number display of its object, within a frame of each change.
public class ScoreLabel : MonoBehaviour
{
    public int shownScore = -1;

    void Start()
    {
        GameGlobals.score = 0;
    }

    void Update()
    {
        if (shownScore == GameGlobals.score)
            return;
        shownScore = GameGlobals.score;
        NumberDisplay display = GetComponent<NumberDisplay>();
        if (display != null)
            display.SetNumber(shownScore);
    }
}
