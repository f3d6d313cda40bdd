using QuarnEngine;

// Draws what the meters measured: for every source and for the whole mix a pair of bars (left
// and right channel) whose height is the level in decibels from -48 to 0 dB, falling back at
// 24 dB a second after a peak; a legend with each source's level and the balance of its two
// channels (of the bars' levels); a numbered tag over each ball of the 3D view, and the ball's
// size following its level. The panel is on the right of the
// 960 x 640 screen (x 692..944).
public class AudioSceneMeters : MonoBehaviour
{
    public AudioSceneLevelMeter listenerMeter;
    public AudioSceneLevelMeter[] sourceMeters;
    public string[] names;
    public Color[] colours;

    public const float FloorDb = -48f;
    public const float FallDbPerSecond = 24f;
    // The bars' frame on screen (pixels from the top-left).
    public const float BarsTop = 76f, BarsBottom = 396f, PanelLeft = 692f, GroupWidth = 40f;
    // The balls' diameter at the middle of the scale.
    public const float BallSize = 0.8f;

    float[] shownLeft, shownRight;
    Texture2D white;
    Camera view;

    void Start()
    {
        int n = sourceMeters.Length + 1;
        shownLeft = new float[n];
        shownRight = new float[n];
        for (int i = 0; i < n; ++i)
            shownLeft[i] = shownRight[i] = FloorDb;
        white = new Texture2D(2, 2);
        white.SetPixels(new Color[] { Color.white, Color.white, Color.white, Color.white });
        white.Apply();
        view = Camera.main;
    }

    static float Decibels(float rms)
    {
        return rms > 1e-6f ? Mathf.Max(FloorDb, 20f * (float)System.Math.Log10(rms)) : FloorDb;
    }

    AudioSceneLevelMeter MeterAt(int i)
    {
        return i < sourceMeters.Length ? sourceMeters[i] : listenerMeter;
    }

    void Update()
    {
        float fall = FallDbPerSecond * Time.deltaTime;
        for (int i = 0; i < shownLeft.Length; ++i)
        {
            AudioSceneLevelMeter m = MeterAt(i);
            shownLeft[i] = Mathf.Max(Decibels(m.Left), shownLeft[i] - fall);
            shownRight[i] = Mathf.Max(Decibels(m.Right), shownRight[i] - fall);
        }
        // Each ball swells with its louder channel.
        for (int i = 0; i < sourceMeters.Length; ++i)
        {
            float loud = 1f - Mathf.Max(shownLeft[i], shownRight[i]) / FloorDb;
            sourceMeters[i].transform.localScale = Vector3.one * (BallSize * (0.75f + 0.6f * loud));
        }
    }

    static float Amplitude(float db)
    {
        return db <= FloorDb ? 0f : Mathf.Pow(10f, db / 20f);
    }

    void Fill(Rect r, Color c)
    {
        GUI.color = c;
        GUI.DrawTexture(r, white);
    }

    void OnGUI()
    {
        Fill(new Rect(PanelLeft - 8, 12, 268, 616), new Color(0.1f, 0.12f, 0.18f, 0.92f));
        GUI.color = Color.white;
        GUIStyle label = GUI.skin.label;
        label.fontSize = 20;
        GUI.Label(new Rect(PanelLeft, 18, 250, 30), "<b>Mixer levels</b>");
        label.fontSize = 12;
        GUI.contentColor = new Color(0.6f, 0.68f, 0.82f, 1f);
        GUI.Label(new Rect(PanelLeft, 46, 250, 20), "each source's own mix, left | right, dB");

        // The scale: lines every 12 dB.
        float height = BarsBottom - BarsTop;
        for (int db = 0; db >= (int)FloorDb; db -= 12)
        {
            float y = BarsTop + height * (db / FloorDb);
            Fill(new Rect(PanelLeft, y, GroupWidth * shownLeft.Length, 1), new Color(0.3f, 0.34f, 0.44f, 1f));
            GUI.color = Color.white;
            GUI.Label(new Rect(PanelLeft + GroupWidth * shownLeft.Length + 2, y - 8, 40, 18), db.ToString());
        }

        for (int i = 0; i < shownLeft.Length; ++i)
        {
            Color c = i < colours.Length ? colours[i] : new Color(0.9f, 0.9f, 0.95f, 1f);
            float x = PanelLeft + i * GroupWidth;
            float[] levels = { shownLeft[i], shownRight[i] };
            for (int side = 0; side < 2; ++side)
            {
                Rect track = new Rect(x + 4 + side * 16, BarsTop, 14, height);
                Fill(track, new Color(0.16f, 0.18f, 0.25f, 1f));
                float fraction = 1f - levels[side] / FloorDb;
                float h = height * fraction;
                Fill(new Rect(track.x, BarsBottom - h, track.width, h), side == 0 ? c : Color.Lerp(c, Color.white, 0.35f));
            }
            GUI.color = Color.white;
            GUI.contentColor = c;
            GUI.Label(new Rect(x + 4, BarsBottom + 4, 40, 18), i < sourceMeters.Length ? "<b>" + (i + 1) + "</b>" : "<b>mix</b>");
        }

        // The legend: level and balance (from the two measured channels).
        label.fontSize = 13;
        for (int i = 0; i < sourceMeters.Length; ++i)
        {
            float y = 436 + i * 36;
            Fill(new Rect(PanelLeft, y + 3, 12, 12), colours[i]);
            GUI.color = Color.white;
            GUI.contentColor = Color.white;
            GUI.Label(new Rect(PanelLeft + 18, y - 2, 230, 20), (i + 1) + "  " + names[i]);
            float l = Amplitude(shownLeft[i]), r = Amplitude(shownRight[i]);
            float balance = l + r > 1e-6f ? (r - l) / (l + r) : 0f;
            GUI.contentColor = new Color(0.65f, 0.72f, 0.85f, 1f);
            GUI.Label(new Rect(PanelLeft + 18, y + 14, 230, 20),
                      Mathf.Max(shownLeft[i], shownRight[i]).ToString("F1") + " dB    balance " +
                      (balance >= 0f ? "R " : "L ") + Mathf.Abs(balance).ToString("F2"));
        }

        label.fontSize = 15;
        GUI.contentColor = new Color(0.75f, 0.8f, 0.92f, 1f);
        GUI.Label(new Rect(16, 604, 660, 24), "The listener's head faces away from you: a ball on the left is heard in the left ear.");

        // Tags over the balls.
        label.fontSize = 16;
        for (int i = 0; i < sourceMeters.Length && view != null; ++i)
        {
            Vector3 p = view.WorldToScreenPoint(sourceMeters[i].transform.position + new Vector3(0f, 0.75f, 0f));
            if (p.z <= 0f)
                continue;
            GUI.contentColor = Color.Lerp(colours[i], Color.white, 0.4f);
            GUI.Label(new Rect(p.x - 6, Screen.height - p.y - 20, 40, 24), "<b>" + (i + 1) + "</b>");
        }
        label.fontSize = 0;
        GUI.color = Color.white;
        GUI.contentColor = Color.white;
    }
}
