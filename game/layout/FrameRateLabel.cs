using System.Globalization;
using QuarnEngine;

// Shows the mean frame rate of the last half second in the lower left of the screen.
public class FrameRateLabel : MonoBehaviour
{
    public const string LabelText = "FPS: ";
    public const string RateFormat = "F2";

    public static bool visible = true;

    public float interval = 0.5f;
    public float accumulated;
    public int frames;
    public float timeLeft;
    public string text = "";
    public GUIStyle style;

    void Start()
    {
        style = new GUIStyle();
        style.alignment = TextAnchor.LowerLeft;
        style.normal.textColor = Color.black;
        style.fontSize = 25;
        timeLeft = interval;
        Application.targetFrameRate = Layout.fpsFrameRate;
    }

    void Update()
    {
        if (visible)
            Measure(Time.deltaTime, Time.timeScale);
    }

    // One frame of frameTime seconds at the given time scale; refreshes the text once the interval
    // has passed.
    public void Measure(float frameTime, float timeScale)
    {
        timeLeft -= frameTime;
        accumulated += timeScale / frameTime;
        frames++;
        if (timeLeft <= 0f)
        {
            text = (accumulated / frames).ToString(RateFormat, CultureInfo.InvariantCulture);
            timeLeft = interval;
            accumulated = 0f;
            frames = 0;
        }
    }

    void OnGUI()
    {
        if (visible)
            GUI.Label(new Rect(10f, Screen.height - 50f, 150f, 50f), LabelText + text, style);
    }
}
