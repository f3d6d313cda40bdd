using QuarnEngine;

// The moving half of the text showcase (the GUI text elements of the scene data are the still
// half): along the bottom of the 960 x 640 screen a line typing itself in the monospaced family
// (over and over) with a blinking caret and a wave of glyphs running through colours, both drawn by the
// immediate-mode GUI; beside them a UI kit label in the serif family with an outline, its colour
// pulsing, and a sprite kit label of a bitmap font drawn at build time, counting. Everything
// follows the game clock, so a headless run draws the same frames every time.
public class TextSceneShowcase : MonoBehaviour
{
    public Font builtinFont;
    public Font serifFont;
    public Font monoFont;
    public SkBitmapFont bitmapFont;

    public const string TypedLine = "> glyphs are rasterised with FreeType and packed on demand";
    public const string Wave = "WAVES OF GLYPHS";
    // Characters typed a second; the line starts again every TypingCycle seconds.
    public const float TypingRate = 10f;
    public const float TypingCycle = 8f;
    // Screen pixels from the top-left: the UI kit label's top-left corner, the sprite label's centre.
    public const float KitLabelLeft = 500f, KitLabelTop = 562f;
    public static readonly Vector2 SpriteLabelCentre = new Vector2(730f, 612f);

    UITextLabel kitLabel;
    SkLabelMesh spriteLabel;
    int lastCount = -1;

    void Start()
    {
        // The camera is orthographic with one unit a pixel, the origin mid-screen and y up.
        GameObject root = new GameObject("UI kit root");
        root.AddComponent<UIDrawPanel>();
        UITextFont font = new GameObject("UI kit serif").AddComponent<UITextFont>();
        font.EngineFont = serifFont;
        font.EngineFontSize = 30;
        kitLabel = UIKitHelpers.CreateWidget<UITextLabel>(root);
        kitLabel.Font = font;
        kitLabel.Pivot = UIPivot.TopLeft;
        kitLabel.transform.localScale = new Vector3(30f, 30f, 1f);
        kitLabel.transform.localPosition = new Vector3(KitLabelLeft - 480f, 320f - KitLabelTop, 0f);
        kitLabel.Effect = LabelEffect.Outline;
        kitLabel.EffectColor = new Color(0.05f, 0.05f, 0.1f, 1f);
        kitLabel.Text = "UI kit label, serif, outlined";

        GameObject go = new GameObject("sprite kit label");
        go.transform.position = new Vector3(SpriteLabelCentre.x - 480f, 320f - SpriteLabelCentre.y, 0f);
        go.AddComponent<MeshFilter>();
        go.AddComponent<MeshRenderer>();
        spriteLabel = go.AddComponent<SkLabelMesh>();
        spriteLabel.SetFont(bitmapFont);
        spriteLabel.SetGlyphLimit(32);
        spriteLabel.SetAnchor(4);
        spriteLabel.SetScale(new Vector3(0.75f, 0.75f, 1f));
        spriteLabel.SetColor(new Color(0.45f, 1f, 0.7f, 1f));
        spriteLabel.SetText("SPRITE KIT  0000");
    }

    void Update()
    {
        float t = Time.time;
        float pulse = 0.5f + 0.5f * Mathf.Sin(t * 2.5f);
        kitLabel.Color = Color.Lerp(new Color(1f, 0.55f, 0.3f, 1f), new Color(1f, 0.95f, 0.5f, 1f), pulse);
        int count = (int)(t * 10f);
        if (count != lastCount)
        {
            lastCount = count;
            spriteLabel.SetText("SPRITE KIT  " + count.ToString("D4"));
        }
    }

    void OnGUI()
    {
        float t = Time.time;
        GUIStyle label = GUI.skin.label;

        // The typing line, in the monospaced family.
        GUIStyle.SetDefaultFont(monoFont);
        label.fontSize = 19;
        int typed = Mathf.Min(TypedLine.Length, (int)(Mathf.Repeat(t, TypingCycle) * TypingRate));
        bool caret = Mathf.Repeat(t, 0.6f) < 0.35f || typed < TypedLine.Length;
        GUI.contentColor = new Color(0.55f, 1f, 0.6f, 1f);
        GUI.Label(new Rect(36, 524, 900, 30), TypedLine.Substring(0, typed) + (caret ? "_" : ""));

        // The wave: one label a glyph, each lifted along a sine and coloured round the hue circle.
        GUIStyle.SetDefaultFont(null);
        label.fontSize = 34;
        float x = 36f;
        for (int i = 0; i < Wave.Length; ++i)
        {
            string glyph = Wave.Substring(i, 1);
            float y = 572f - 12f * Mathf.Sin(t * 4f - i * 0.55f);
            GUI.contentColor = Hue(Mathf.Repeat(i / (float)Wave.Length + t * 0.15f, 1f));
            GUI.Label(new Rect(x, y, 40, 48), "<b>" + glyph + "</b>");
            x += glyph == " " ? 14f : 27f;
        }
        label.fontSize = 0;
        GUI.contentColor = Color.white;
    }

    static Color Hue(float h)
    {
        float r = Mathf.Clamp01(Mathf.Abs(h * 6f - 3f) - 1f);
        float g = Mathf.Clamp01(2f - Mathf.Abs(h * 6f - 2f));
        float b = Mathf.Clamp01(2f - Mathf.Abs(h * 6f - 4f));
        return new Color(0.35f + 0.65f * r, 0.35f + 0.65f * g, 0.35f + 0.65f * b, 1f);
    }
}
