using QuarnEngine;

// The gui showcase: three GUI toolkits side by side on the 960 x 640 screen, each moved by this
// behaviour on the game clock (so a headless run draws the same frames every time).
//   left:   the immediate-mode GUI, a window of sliders, toggles, a toolbar, buttons, a text field
//           typing itself, a progress bar and an equaliser of vertical sliders (OnGUI);
//   middle: the UI kit under one draw panel: a nine-slice panel, tick boxes flipping, a tinted
//           partial-fill slider, a pulsing button (scale tween), a spinning star (rotation tween)
//           and a colour tween, with labels in the engine's built-in font;
//   right:  the sprite kit: a card, gems bobbing, a flip-book coin, a sprite button pressed and
//           released, and labels of a bitmap font.
// The camera is orthographic with one unit a pixel, its origin mid-screen, y up.
public class GuiSceneShowcase : MonoBehaviour
{
    public UISpriteAtlas uiAtlas;
    public Font engineFont;
    public SkSpriteCatalog spriteCatalog;
    public SkBitmapFont bitmapFont;

    // The immediate-mode window's state.
    Rect window = new Rect(16, 64, 300, 560);
    float volume;
    bool music, effects = true, subtitles;
    int tab;
    string playerName = "";
    float progress;
    readonly float[] bands = new float[7];
    Texture2D white;

    // The UI kit's widgets driven here.
    UIValueSlider kitSlider;
    UITickBox[] kitBoxes = new UITickBox[3];
    UITextLabel kitValueLabel;

    // The sprite kit's.
    SkPlainSprite[] gems = new SkPlainSprite[4];
    SkPlainSprite spriteButton;
    SkLabelMesh counter;
    int buttonPresses;
    bool buttonDown;

    public const string TypedName = "Player One";

    void Start()
    {
        white = new Texture2D(2, 2);
        Color[] pixels = { Color.white, Color.white, Color.white, Color.white };
        white.SetPixels(pixels);
        white.Apply();
        BuildUIKit();
        BuildSpriteKit();
    }

    // ----- The UI kit (middle column: x -150..150).

    UITextFont kitFont;

    void BuildUIKit()
    {
        GameObject root = new GameObject("UI kit root");
        root.AddComponent<UIDrawPanel>();
        kitFont = new GameObject("UI kit font").AddComponent<UITextFont>();
        kitFont.EngineFont = engineFont;
        kitFont.EngineFontSize = 20;

        UIFramedSprite panel = Sprite<UIFramedSprite>(root, "panel", new Vector3(0f, -24f, 0f), 290f, 560f, 0);
        panel.Color = new Color(0.17f, 0.22f, 0.34f, 1f);

        Label(root, "Settings", new Vector3(-125f, 236f, 0f), 24f, new Color(1f, 0.86f, 0.45f, 1f));

        // Three tick boxes with their check marks (faded in and out by the box).
        string[] names = { "Shadows", "Bloom", "V-sync" };
        for (int i = 0; i < 3; ++i)
        {
            GameObject row = UIKitHelpers.CreateChild(root);
            row.name = "tick " + names[i];
            row.transform.localPosition = new Vector3(-110f, 180f - i * 44f, 0f);
            UIAtlasSprite box = Sprite<UIAtlasSprite>(row, "box", Vector3.zero, 32f, 32f, 2);
            box.Color = new Color(0.55f, 0.85f, 1f, 1f);
            UIAtlasSprite check = Sprite<UIAtlasSprite>(row, "check", new Vector3(0f, 0f, -1f), 30f, 30f, 3);
            check.Color = new Color(0.45f, 1f, 0.55f, 1f);
            UITickBox tick = row.AddComponent<UITickBox>();
            tick.checkWidget = check;
            tick.startsChecked = i != 1;
            kitBoxes[i] = tick;
            Label(row, names[i], new Vector3(28f, 12f, 0f), 20f, Color.white);
        }

        // A slider whose fill is a partial sprite tinted along the kit's gradient, with a thumb.
        Label(root, "Quality", new Vector3(-125f, 36f, 0f), 20f, Color.white);
        GameObject sliderObject = UIKitHelpers.CreateChild(root);
        sliderObject.name = "slider";
        sliderObject.transform.localPosition = new Vector3(-120f, 0f, 0f);
        UIAtlasSprite back = Sprite<UIFramedSprite>(sliderObject, "bar", Vector3.zero, 240f, 20f, 2);
        back.Pivot = UIPivot.BottomLeft;
        back.transform.localPosition = new Vector3(0f, -10f, 0f);
        back.Color = new Color(0.1f, 0.12f, 0.18f, 1f);
        UIAtlasSprite fill = Sprite<UIAtlasSprite>(sliderObject, "bar", Vector3.zero, 240f, 20f, 3);
        fill.Pivot = UIPivot.BottomLeft;
        fill.transform.localPosition = new Vector3(0f, -10f, -1f);
        fill.Kind = UIAtlasSprite.SpriteKind.Partial;
        fill.Shape = UIAtlasSprite.FillShape.Across;
        UIAtlasSprite thumb = Sprite<UIAtlasSprite>(sliderObject, "knob", new Vector3(0f, 0f, -2f), 30f, 30f, 4);
        BoxCollider collider = sliderObject.AddComponent<BoxCollider>();
        collider.size = new Vector3(240f, 20f, 1f);
        collider.center = new Vector3(120f, 0f, 0f);
        kitSlider = sliderObject.AddComponent<UIValueSlider>();
        kitSlider.foreground = fill.transform;
        kitSlider.thumb = thumb.transform;
        kitSlider.rawValue = 0.5f;
        UISliderTint tint = sliderObject.AddComponent<UISliderTint>();
        tint.tintTarget = fill;
        kitValueLabel = Label(root, "50 %", new Vector3(70f, 36f, 0f), 20f, new Color(0.8f, 0.9f, 1f, 1f));

        // A button breathing in and out: a scale tween on its holder, face and label inside.
        GameObject button = UIKitHelpers.CreateChild(root);
        button.name = "kit button";
        button.transform.localPosition = new Vector3(0f, -70f, 0f);
        UIFramedSprite face = Sprite<UIFramedSprite>(button, "button", Vector3.zero, 200f, 50f, 2);
        face.Color = new Color(0.25f, 0.62f, 1f, 1f);
        UITextLabel caption = Label(button, "Continue", Vector3.zero, 24f, Color.white);
        caption.Pivot = UIPivot.Center;
        caption.transform.localPosition = new Vector3(0f, 0f, -5f);
        caption.Depth = 3;
        UIScaleTween pulse = button.AddComponent<UIScaleTween>();
        pulse.startValue = Vector3.one;
        pulse.endValue = new Vector3(1.12f, 1.12f, 1f);
        pulse.durationSeconds = 0.8f;
        pulse.playStyle = UITweener.PlayStyle.BackAndForth;
        pulse.easing = UITweener.EasingMode.AccelerateDecelerate;
        pulse.useRealTime = false;

        // A star turning (rotation tween, repeated) and a swatch running through colours.
        GameObject star = UIKitHelpers.CreateChild(root);
        star.name = "kit star";
        star.transform.localPosition = new Vector3(-70f, -170f, 0f);
        UIAtlasSprite starSprite = Sprite<UIAtlasSprite>(star, "star", Vector3.zero, 90f, 90f, 2);
        starSprite.Color = new Color(1f, 0.8f, 0.2f, 1f);
        UIRotationTween spin = star.AddComponent<UIRotationTween>();
        spin.startValue = Vector3.zero;
        // A fifth of a turn looks the same as none, so repeating it spins the star on and on.
        spin.endValue = new Vector3(0f, 0f, -72f);
        spin.durationSeconds = 0.6f;
        spin.playStyle = UITweener.PlayStyle.Repeat;
        spin.useRealTime = false;

        UIFramedSprite swatch = Sprite<UIFramedSprite>(root, "button", new Vector3(70f, -170f, 0f), 90f, 90f, 2);
        UIColorTween colours = swatch.gameObject.AddComponent<UIColorTween>();
        colours.startValue = new Color(1f, 0.3f, 0.45f, 1f);
        colours.endValue = new Color(0.3f, 1f, 0.6f, 1f);
        colours.durationSeconds = 1.5f;
        colours.playStyle = UITweener.PlayStyle.BackAndForth;
        colours.useRealTime = false;
        Label(root, "Tweens", new Vector3(-40f, -232f, 0f), 20f, new Color(0.8f, 0.9f, 1f, 1f));
    }

    T Sprite<T>(GameObject parent, string name, Vector3 position, float w, float h, int depth) where T : UIAtlasSprite
    {
        T s = UIKitHelpers.CreateWidget<T>(parent);
        s.SpriteAtlas = uiAtlas;
        s.SetSpriteName(name);
        s.transform.localScale = new Vector3(w, h, 1f);
        s.transform.localPosition = position;
        s.Depth = depth;
        return s;
    }

    // A label of the engine font with its top-left corner at the position.
    UITextLabel Label(GameObject parent, string text, Vector3 position, float size, Color colour)
    {
        UITextLabel label = UIKitHelpers.CreateWidget<UITextLabel>(parent);
        label.Font = kitFont;
        label.Pivot = UIPivot.TopLeft;
        label.transform.localScale = new Vector3(size, size, 1f);
        // In front of the atlas's sprites: the panel draws each material as a mesh of its own, and
        // the camera orders those by distance.
        label.transform.localPosition = new Vector3(position.x, position.y, -5f);
        label.Text = text;
        label.Color = colour;
        label.Depth = 5;
        return label;
    }

    // ----- The sprite kit (right column: x 160..460).

    void BuildSpriteKit()
    {
        GameObject card = new GameObject("sprite card");
        card.transform.position = new Vector3(310f, -24f, 10f);
        SkBaseSprite.AddComponentByName<SkPlainSprite>(card, spriteCatalog, "card");

        SpriteLabel("SPRITE KIT", new Vector3(310f, 232f, 5f), 0.7f, new Color(1f, 0.8f, 0.3f, 1f));

        string[] gemNames = { "gem red", "gem green", "gem blue", "gem gold" };
        for (int i = 0; i < gems.Length; ++i)
        {
            GameObject g = new GameObject(gemNames[i]);
            g.transform.position = new Vector3(205f + i * 70f, 150f, 5f);
            gems[i] = SkBaseSprite.AddComponentByName<SkPlainSprite>(g, spriteCatalog, gemNames[i]);
        }

        // A coin turning: the kit's animator flipping through six drawn frames.
        SkSpriteAnimationClip clip = new SkSpriteAnimationClip();
        clip.clipName = "turn";
        clip.frameRate = 10f;
        clip.playMode = SkSpriteAnimationClip.PlayMode.Repeat;
        clip.frameList = new SkSpriteAnimationFrame[6];
        for (int i = 0; i < 6; ++i)
        {
            clip.frameList[i] = new SkSpriteAnimationFrame();
            clip.frameList[i].spriteCatalog = spriteCatalog;
            clip.frameList[i].spriteIndex = spriteCatalog.IndexOfName("coin " + i);
        }
        GameObject coin = new GameObject("coin");
        coin.transform.position = new Vector3(230f, 50f, 5f);
        SkSpriteAnimationLibrary library = coin.AddComponent<SkSpriteAnimationLibrary>();
        library.entries = new SkSpriteAnimationClip[] { clip };
        SkAnimatedSprite turning = SkAnimatedSprite.AddTo(coin, library, 0);
        turning.PlayClip("turn");

        GameObject heart = new GameObject("heart");
        heart.transform.position = new Vector3(390f, 50f, 5f);
        SkBaseSprite.AddComponentByName<SkPlainSprite>(heart, spriteCatalog, "heart");
        counter = SpriteLabel("x0", new Vector3(300f, 50f, 5f), 0.8f, Color.white);

        // The kit's push button with its up and down pictures; pressed and released on a timer.
        GameObject button = new GameObject("sprite button");
        button.transform.position = new Vector3(310f, -70f, 5f);
        spriteButton = SkBaseSprite.AddComponentByName<SkPlainSprite>(button, spriteCatalog, "button up");
        button.AddComponent<BoxCollider>();
        SkButton push = button.AddComponent<SkButton>();
        push.upSpriteName = "button up";
        push.downSpriteName = "button down";
        push.pressedSpriteName = "button up";

        SpriteLabel("BITMAP FONT", new Vector3(310f, -150f, 5f), 0.6f, new Color(0.6f, 0.85f, 1f, 1f));
        SpriteLabel("Hello, sprites!", new Vector3(310f, -195f, 5f), 0.6f, new Color(0.55f, 1f, 0.6f, 1f));
        SpriteLabel("0123456789", new Vector3(310f, -240f, 5f), 0.6f, new Color(1f, 0.55f, 0.7f, 1f));
    }

    SkLabelMesh SpriteLabel(string text, Vector3 position, float scale, Color colour)
    {
        GameObject go = new GameObject("label " + text);
        go.transform.position = position;
        go.AddComponent<MeshFilter>();
        go.AddComponent<MeshRenderer>();
        SkLabelMesh label = go.AddComponent<SkLabelMesh>();
        label.SetFont(bitmapFont);
        label.SetGlyphLimit(24);
        label.SetAnchor(4);
        label.SetScale(new Vector3(scale, scale, 1f));
        label.SetColor(colour);
        label.SetText(text);
        return label;
    }

    // ----- Motion.

    void Update()
    {
        float t = Time.time;
        volume = 0.5f + 0.45f * Mathf.Sin(t * 1.3f);
        music = ((int)(t / 1.5f)) % 2 == 0;
        subtitles = ((int)(t / 0.9f)) % 2 == 1;
        tab = ((int)(t / 1.2f)) % 3;
        int typed = Mathf.Min(TypedName.Length, (int)(t * 6f));
        playerName = TypedName.Substring(0, typed);
        progress = Mathf.Repeat(t * 0.35f, 1f);
        for (int i = 0; i < bands.Length; ++i)
            bands[i] = 0.5f + 0.45f * Mathf.Sin(t * (2f + 0.7f * i) + i * 1.1f);

        // The kit's controls, from script as a game's settings screen would set them.
        float level = 0.5f + 0.5f * Mathf.Sin(t * 0.9f - 1f);
        kitSlider.SteppedValue = level;
        kitValueLabel.Text = Mathf.RoundToInt(level * 100f) + " %";
        for (int i = 0; i < kitBoxes.Length; ++i)
            kitBoxes[i].IsChecked = ((int)(t / (0.8f + 0.35f * i))) % 2 == 0;

        for (int i = 0; i < gems.Length; ++i)
        {
            Vector3 p = gems[i].transform.position;
            p.y = 150f + 14f * Mathf.Sin(t * 3f + i * 0.9f);
            gems[i].transform.position = p;
            gems[i].transform.localRotation = Quaternion.FromEulerDegrees(0f, 0f, 12f * Mathf.Sin(t * 2f + i));
        }
        bool down = Mathf.Repeat(t, 1f) < 0.3f;
        if (down != buttonDown)
        {
            buttonDown = down;
            spriteButton.SetSpriteByName(down ? "button down" : "button up");
            if (down)
                counter.SetText("x" + (++buttonPresses));
        }
    }

    void OnGUI()
    {
        GUIStyle heading = GUI.skin.label;
        heading.fontSize = 22;
        GUI.contentColor = new Color(1f, 0.86f, 0.45f, 1f);
        GUI.Label(new Rect(24, 20, 300, 34), "<b>Immediate-mode GUI</b>");
        GUI.Label(new Rect(340, 20, 300, 34), "<b>UI kit</b>");
        GUI.Label(new Rect(650, 20, 300, 34), "<b>Sprite kit</b>");
        heading.fontSize = 0;
        GUI.contentColor = Color.white;
        window = GUI.Window(1, window, WindowContents, "Options");
    }

    // A label of the skin's label style as tall as the style lays the text out at that width (its
    // padding and the font's whole line, descenders included), so that no letter is cut below.
    static void Label(float x, float y, float width, string text)
    {
        GUIContent content = new GUIContent(text);
        GUI.Label(new Rect(x, y, width, GUI.skin.label.CalcHeight(content, width)), content);
    }

    void WindowContents(int id)
    {
        Label(12, 28, 200, "Master volume");
        Label(230, 28, 60, Mathf.RoundToInt(volume * 100f) + " %");
        volume = GUI.HorizontalSlider(new Rect(12, 54, 276, 12), volume, 0f, 1f);

        music = GUI.Toggle(new Rect(12, 80, 20, 20), music, "");
        Label(40, 78, 240, "Music");
        effects = GUI.Toggle(new Rect(12, 106, 20, 20), effects, "");
        Label(40, 104, 240, "Sound effects");
        subtitles = GUI.Toggle(new Rect(12, 132, 20, 20), subtitles, "");
        Label(40, 130, 240, "Subtitles");

        tab = GUI.Toolbar(new Rect(12, 166, 276, 28), tab, new string[] { "Easy", "Normal", "Hard" });

        GUI.backgroundColor = new Color(0.35f, 0.9f, 0.45f, 1f);
        GUI.Button(new Rect(12, 206, 86, 34), "Play");
        GUI.backgroundColor = new Color(1f, 0.75f, 0.25f, 1f);
        GUI.Button(new Rect(107, 206, 86, 34), "Pause");
        GUI.backgroundColor = new Color(1f, 0.35f, 0.35f, 1f);
        GUI.Button(new Rect(202, 206, 86, 34), "Quit");
        GUI.backgroundColor = Color.white;

        Label(12, 252, 100, "Name");
        playerName = GUI.TextField(new Rect(80, 250, 208, 26), playerName);

        Label(12, 290, 200, "Loading level " + Mathf.RoundToInt(progress * 100f) + " %");
        GUI.Box(new Rect(12, 316, 276, 24), "");
        GUI.color = new Color(0.3f, 0.75f, 1f, 1f);
        GUI.DrawTexture(new Rect(16, 320, 268 * progress, 16), white);
        GUI.color = Color.white;

        Label(12, 352, 200, "Equaliser");
        for (int i = 0; i < bands.Length; ++i)
            bands[i] = GUI.VerticalSlider(new Rect(20 + i * 38, 380, 12, 120), bands[i], 1f, 0f);
        GUI.Label(new Rect(12, 512, 280, 40), "<color=#ff8888>rich</color> <b>text</b> <i>styles</i> <color=#88ff88>in labels</color>");
        GUI.DragWindow();
    }
}
