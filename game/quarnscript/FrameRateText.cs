using System.Globalization;
using QuarnEngine;

// The mean frame rate of the last half second, for the GUIText of its object. Lives in the second
// game assembly (Assembly-QuarnScript).
public class FrameRateText : MonoBehaviour
{
    public const string MissingText = "FrameRateText needs a GUIText component";
    public const string RateFormat = "F2";

    public float interval = 0.5f;
    public float accumulated;
    public int frames;
    public float timeLeft;
    // The latest refresh; the GUIText shows it.
    public string text = "";
    GUIText shown;

    void Start()
    {
        shown = GetComponent<GUIText>();
        if (shown == null)
        {
            Debug.Log(MissingText);
            enabled = false;
            return;
        }
        timeLeft = interval;
    }

    void Update()
    {
        Measure(Time.deltaTime, Time.timeScale);
    }

    public void Measure(float frameTime, float timeScale)
    {
        timeLeft -= frameTime;
        accumulated += timeScale / frameTime;
        frames++;
        if (timeLeft <= 0f)
        {
            text = (accumulated / frames).ToString(RateFormat, CultureInfo.InvariantCulture);
            if (shown != null)
                shown.text = text;
            timeLeft = interval;
            accumulated = 0f;
            frames = 0;
        }
    }
}
