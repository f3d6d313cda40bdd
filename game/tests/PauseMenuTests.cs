// The pause menu's screens: the pause button under the game-over banner.
using QuarnEngine;
using QuarnEngine.Tests;
using Object = QuarnEngine.Object;

namespace QuarnGame.Tests
{
    public class PauseMenuTests
    {
        [Test]
        public void PauseButtonHidesUnderTheGameOverBannerAndReturnsOnRestart()
        {
            GameObject screens = new GameObject("Screens");
            GameObject button = new GameObject("PauseButton");
            GameObject banner = new GameObject("GameOver");
            banner.SetActive(false);
            PauseMenu menu = screens.AddComponent<PauseMenu>();
            menu.pauseButton = button;
            menu.gameOverPanel = banner;
            int state = GameGlobals.state;
            try
            {
                menu.StartPlaying();
                Check.True(button.activeSelf, "the pause button is shown while playing");
                menu.ShowGameOver();
                Check.True(banner.activeSelf, "the game-over banner is shown");
                Check.False(button.activeSelf, "the pause button is hidden under the game-over banner");
                menu.StartPlaying();
                Check.True(button.activeSelf, "the pause button is shown again as the next game starts");
                Check.Equal(GameGlobals.StatePlaying, GameGlobals.state, "playing again");
            }
            finally
            {
                GameGlobals.state = state;
                Object.DestroyImmediate(screens);
                Object.DestroyImmediate(button);
                Object.DestroyImmediate(banner);
            }
        }
    }
}
