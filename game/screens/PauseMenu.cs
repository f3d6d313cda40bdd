using System.Collections;
using System.IO;
using QuarnEngine;

// The game scene's screen: pause and resume, restart, home, leaderboard, review, share with a
// screenshot, and the switch to the game-over panel.
public class PauseMenu : MonoBehaviour
{
    public GameObject gameOverPanel;
    public GameObject pausePanel;
    // Hidden under the game-over banner (the cover dims it there and it does nothing), shown again
    // as the next game starts.
    public GameObject pauseButton;

    public static PauseMenu instance;

    const string ScreenshotName = "/scoreShare.jpg";
    const string DocumentsSuffix = "/Documents";
    const string FixedFolder = "/var/mobile/Documents";
    const string OtherSubfolder = "/Documents";

    void Awake()
    {
        instance = this;
    }

    void Start()
    {
        StartPlaying();
        XcodeCall.showKelbo();
        // The scores' key is checked as a game starts, so a lost key is told (and replaced) then,
        // not only when a game ends.
        SecurePrefs.Open();
    }

    // A game begins (the scene's start, and so each restart): playing, the pause button shown.
    public void StartPlaying()
    {
        GameGlobals.state = GameGlobals.StatePlaying;
        if (pauseButton != null)
            pauseButton.SetActive(true);
    }

    void Update()
    {
        RefreshTiles();
        PressKeys();
    }

    // Escape or P: the pause button while playing, Resume while paused. Enter or Space: Resume on
    // the pause panel, Again on the game-over panel.
    public void PressKeys()
    {
        if (KeyControls.PausePressed())
        {
            if (GameGlobals.state == GameGlobals.StatePlaying)
                KeyControls.Press("PauseButton");
            else if (GameGlobals.state == GameGlobals.StatePaused)
                KeyControls.Press("ResumeButton");
        }
        else if (KeyControls.MainButtonPressed())
        {
            if (GameGlobals.state == GameGlobals.StatePaused)
                KeyControls.Press("ResumeButton");
            else if (gameOverPanel != null && gameOverPanel.activeInHierarchy)
                KeyControls.Press("AgainButton");
        }
    }

    // Every tenth frame each tile is put back face-on, so a flip cut short by a scene change or a
    // pause never leaves a tile skewed.
    public void RefreshTiles()
    {
        if (Time.frameCount % 10 != 1 || GameBoard.instance == null)
            return;
        GameBoard board = GameBoard.instance;
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
            {
                GameObject tile = board.tiles[x, y];
                TileFlip flip = tile != null ? tile.GetComponent<TileFlip>() : null;
                if (flip != null)
                    flip.ResetFlip();
            }
    }

    public void Pause()
    {
        if (GameGlobals.state != GameGlobals.StatePlaying)
            return;
        GameScenes.Click();
        Time.timeScale = 0f;
        GameGlobals.state = GameGlobals.StatePaused;
        pausePanel.SetActive(true);
        GameSwitches.LogTime("pause");
    }

    public void Resume()
    {
        GameScenes.Click();
        Time.timeScale = 1f;
        GameGlobals.state = GameGlobals.StatePlaying;
        pausePanel.SetActive(false);
        GameSwitches.LogTime("resume");
    }

    public void OnRank()
    {
        GameScenes.Click();
        XcodeCall.openRank();
    }

    public void OnReview()
    {
        GameScenes.Click();
        XcodeCall.openReview();
    }

    public void OnRestart()
    {
        GameScenes.Click();
        Time.timeScale = 1f;
        Application.LoadLevel(GameScenes.Game);
    }

    public void OnHome()
    {
        GameScenes.Click();
        Time.timeScale = 1f;
        Application.LoadLevel(GameScenes.Title);
    }

    public void OnShare()
    {
        GameScenes.Click();
        StartCoroutine(ShareRoutine());
    }

    public void ShowGameOver()
    {
        if (pauseButton != null)
            pauseButton.SetActive(false);
        gameOverPanel.SetActive(true);
    }

    public IEnumerator ShareRoutine()
    {
        yield return new WaitForEndOfFrame();
        int w = Screen.width, h = Screen.height;
        Texture2D shot = new Texture2D(w, h, (TextureFormat)3, false);
        shot.ReadPixels(new Rect(0f, 0f, w, h), 0, 0);
        shot.Apply();
        byte[] png = shot.EncodeToPNG();
        Object.Destroy(shot);
        File.WriteAllBytes(ScreenshotPath(), png);
        // One second of real time: the pause screen's Share runs with the time scale at 0, where a
        // wait in game time would hold the sheet back until the game resumes.
        float due = Time.realtimeSinceStartup + 1f;
        while (Time.realtimeSinceStartup < due)
            yield return null;
        XcodeCall.shareScore();
    }

    // The screenshot file that the native share call reads: on the device, Documents in the
    // application's home directory (the bundle's parent folder).
    public static string ScreenshotPath()
    {
        string folder;
        int platform = (int)Application.platform;
        if (platform == 8)
        {
            string data = Application.dataPath;
            string bundle = data.Substring(0, data.Length - 5);
            folder = bundle.Substring(0, bundle.LastIndexOf('/')) + DocumentsSuffix;
        }
        else if (platform == 11)
            folder = FixedFolder;
        else
            folder = Application.dataPath + OtherSubfolder;
        Debug.Log(folder);
        if (!Directory.Exists(folder))
            Directory.CreateDirectory(folder);
        return folder + ScreenshotName;
    }
}
