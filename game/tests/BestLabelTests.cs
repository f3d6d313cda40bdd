using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class BestLabelTests
    {
        // The header's best while a game is played: the stored best until the score passes it, then
        // the score, within the frame of each change.
        [Test]
        public void TheBestFollowsTheScoreOncePastTheStoredBest()
        {
            NumberDisplay display = GameFixtures.Display(1);
            BestLabel best = display.gameObject.AddComponent<BestLabel>();
            int score = GameGlobals.score;
            // Stored best, score, shown best.
            int[,] steps = { { 120, 0, 120 }, { 120, 64, 120 }, { 120, 120, 120 }, { 120, 132, 132 }, { 120, 2000, 2000 }, { 0, 0, 0 } };
            for (int i = 0; i < steps.GetLength(0); i++)
            {
                best.storedBest = steps[i, 0];
                GameGlobals.score = steps[i, 1];
                best.Update();
                string what = "stored " + steps[i, 0] + ", score " + steps[i, 1];
                Check.Equal(steps[i, 2], best.shownBest, what + ": the best shown");
                Check.Equal(steps[i, 2], display.shownNumber, what + ": on the display");
            }
            GameGlobals.score = score;
            Object.DestroyImmediate(display.gameObject);
        }
    }
}
