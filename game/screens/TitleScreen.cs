using QuarnEngine;

// The title scene: music, the two-page help on the first launch, start and leaderboard buttons.
public class TitleScreen : MonoBehaviour
{
    public GameObject helpPanel;
    public GameObject helpPage1;
    public GameObject helpPage2;

    const HashTween.EaseType Ease = HashTween.EaseType.SineInOut;

    void Start()
    {
        if (GameSwitches.TakeStartGame())
        {
            Time.timeScale = 1f;
            Application.LoadLevel(GameScenes.Game);
            return;
        }
        if (SoundManager.instance != null)
            SoundManager.instance.PlayMusic(SoundManager.instance.music);
        if (PlayerPrefs.GetInt(GameScenes.FirstRunKey) == 0)
        {
            PlayerPrefs.SetInt(GameScenes.FirstRunKey, 1);
            ShowHelp();
        }
        XcodeCall.showKelbo();
    }

    // Enter or Space: Next on the help's first page, Play on its second, otherwise Start. A page
    // still sliding takes no press.
    void Update()
    {
        if (!KeyControls.MainButtonPressed())
            return;
        if (helpPanel == null || !helpPanel.activeInHierarchy)
            KeyControls.Press("StartButton");
        else if (Mathf.Abs(helpPage1.transform.localPosition.x) < 0.01f * Layout.viewHalfWidth)
            KeyControls.Press("NextButton");
        else if (Mathf.Abs(helpPage2.transform.localPosition.x) < 0.01f * Layout.viewHalfWidth)
            KeyControls.Press("PlayButton");
    }

    public void OnStart()
    {
        GameScenes.Click();
        Time.timeScale = 1f;
        Application.LoadLevel(GameScenes.Game);
    }

    public void OnRank()
    {
        GameScenes.Click();
        try
        {
            XcodeCall.openRank();
        }
        catch (System.Exception)
        {
        }
    }

    public void OnHelp()
    {
        GameScenes.Click();
        ShowHelp();
    }

    void ShowHelp()
    {
        helpPanel.SetActive(true);
        helpPage1.transform.localPosition = new Vector3(0f, 0f, -0.1f);
        helpPage2.transform.localPosition = new Vector3(2f * Layout.viewHalfWidth, 0f, -0.1f);
    }

    public void OnNextPage()
    {
        foreach (GameObject page in new[] { helpPage1, helpPage2 })
            HashTween.TweenMoveAdd(page, HashTween.Hash("x", -2f * Layout.viewHalfWidth, "time", 0.5f, "easetype", Ease));
    }
}
