using QuarnEngine;
using QuarnGame.Tests;

// Builds the scene in code and logs what the game's input and UI behaviours do, one "GameInput"
// line each:
// - the main camera is orthographic with half height 1.2 over the 640 x 960 pixel screen, so one
//   screen point (two pixels) is 0.005 world units; the screen's centre is the world's origin;
// - a TapButton centred on the origin (half size 50 x 50 reference pixels of 0.01 units) sends
//   "Tapped" to the receiver, which logs the game time in whole frames;
// - an ItemGrid of 3 per line with 7 children, the last one inactive until frame 10: its position
//   is logged once it has one, with the frames since it was activated;
// - a SpriteVariantSwitch on a sprite named "btn@2x": the stored tag and the sprite's name;
// - ScreenCornerAnchor: one anchored 10 pixels right of and above the bottom-left corner (world
//   (-0.775, -1.175), rounded to whole units), one capturing its corner from world (0.5, -0.5);
// - a collider named "Blocker" at (0, 0.3) over the button: a press there neither shrinks the button
//   nor sends;
// - AutoDestroyShort and AutoDestroy objects made at start, and a FloatingNumber shown at frame 5:
//   the frames at which they are gone (1/60 s each: the scene asks for the game's 60 frames a second), and how far the
//   number rose;
// - frame 2: the sound manager plays the music, the click twice, the music again and a request
//   without a clip: the objects it made; then 512 centred at (0, -0.25) in the data-built digits.
public class GameInputScene : MonoBehaviour
{
    // The data-built atlas of the digits "d0" ... "d9" drawn with a Debian font.
    public SkSpriteCatalog digits;

    GameObject grid;
    GameObject lateChild;
    int activatedAt = -1;
    SkPlainSprite variantSprite;
    ScreenCornerAnchor anchored;
    ScreenCornerAnchor captured;
    GameObject shortLived, longLived, floating;
    float floatingStartY, floatingLastY;

    void Awake()
    {
        Camera main = Camera.main;
        main.orthographic = true;
        main.orthographicSize = 1.2f;
        Layout.unitsPerPixel = 0.01f;
        Application.targetFrameRate = Layout.frameRate;

        GameObject receiver = new GameObject("Receiver");
        receiver.AddComponent<TapReceiver>();
        GameObject button = new GameObject("Button");
        TapButton tap = button.AddComponent<TapButton>();
        tap.target = receiver;
        tap.methodName = "Tapped";
        tap.centreSource = button.transform;
        tap.halfSize = new Vector2(50f, 50f);
        tap.pressedScale = 0.5f;
        button.AddComponent<PressLogger>();

        grid = new GameObject("Grid");
        for (int i = 0; i < 7; ++i)
        {
            GameObject child = new GameObject("Item" + i);
            child.transform.parent = grid.transform;
            child.transform.localPosition = new Vector3(-1f, -1f, 0f);
            if (i == 6)
            {
                child.SetActive(false);
                lateChild = child;
            }
        }
        ItemGrid layout = grid.AddComponent<ItemGrid>();
        layout.maxPerLine = 3;
        layout.cellWidth = 1f;
        layout.cellHeight = 1f;

        PlayerPrefs.DeleteKey(SpriteVariantSwitch.VariantKey);
        SkSpriteCatalog catalog = new GameObject("Catalog").AddComponent<SkSpriteCatalog>();
        Material material = new Material(Shader.Find(SkKitNames.SpriteShader));
        catalog.definitions = new SkSpriteEntry[] { GameFixtures.Quad("btn", material, 0.1f, 0.1f), GameFixtures.Quad("btn@2x", material, 0.1f, 0.1f) };
        catalog.collectionName = "variants";
        catalog.materials = new Material[] { material };
        GameObject variant = new GameObject("Variant");
        variantSprite = SkPlainSprite.AddComponentByName(variant, catalog, "btn@2x");
        variant.AddComponent<SpriteVariantSwitch>();

        gameObject.AddComponent<DigitPicture>();

        GameObject blocker = new GameObject("Blocker");
        blocker.transform.position = new Vector3(0f, 0.3f, 0f);
        blocker.AddComponent<BoxCollider>().size = new Vector3(0.2f, 0.2f, 1f);

        shortLived = new GameObject("ShortLived");
        shortLived.AddComponent<AutoDestroyShort>();
        longLived = new GameObject("LongLived");
        longLived.AddComponent<AutoDestroy>();

        anchored = new GameObject("Anchored").AddComponent<ScreenCornerAnchor>();
        anchored.corner = 2;
        anchored.offset = new Vector2(10f, 10f);
        captured = new GameObject("Captured").AddComponent<ScreenCornerAnchor>();
    }

    void Update()
    {
        int frame = Time.frameCount;
        if (frame == 2)
        {
            Debug.Log("GameInput grid rows " + Row(0) + " " + Row(3) + " " + Row(6));
            SkSpriteEntry entry = variantSprite.GetCurrentDefinition();
            Debug.Log("GameInput variant tag=" + PlayerPrefs.GetString(SpriteVariantSwitch.VariantKey, "(none)") + " sprite=" +
                      (entry != null ? entry.name : "(none)"));
        }
        if (frame == 2)
        {
            SoundManager sound = SoundManager.instance;
            sound.PlayMusic(sound.music);
            sound.PlaySound(sound.click);
            sound.PlaySound(sound.click);
            sound.PlayMusic(sound.music);
            sound.PlaySound(null);
            string names = "";
            foreach (GameObject source in sound.sources)
                names += (names.Length == 0 ? "" : " ") + source.name + (source.activeSelf ? ":on" : ":off") + "@" +
                         (source.transform.parent == sound.transform ? "manager" : "elsewhere");
            Debug.Log("GameInput sounds " + names);

            GameObject prefab = new GameObject("font digit");
            SkPlainSprite.AddComponent(prefab, digits, 0);
            prefab.transform.position = NumberDisplay.HiddenPosition;
            GameObject owner = new GameObject("font number");
            owner.transform.position = new Vector3(0f, -0.25f, 0f);
            NumberDisplay display = owner.AddComponent<NumberDisplay>();
            display.digitPrefab = prefab;
            display.spritePrefix = "d";
            display.spacing = 40;
            display.alignment = 1;
            display.SetNumber(512);
        }
        if (frame == 3)
        {
            Vector3 p = anchored.transform.position;
            Debug.Log("GameInput anchored at (" + p.x + ", " + p.y + ")");
            captured.transform.position = new Vector3(0.5f, -0.5f, 0f);
            captured.CaptureAnchor();
            Debug.Log("GameInput captured corner " + captured.corner + " offset (" + captured.offset.x + ", " + captured.offset.y + ")");
        }
        if (frame == 5)
        {
            floating = new GameObject("Floating");
            floating.transform.position = new Vector3(0.5f, 0f, 0f);
            floatingStartY = floating.transform.position.y;
            floating.AddComponent<FloatingNumber>().Show(3);
        }
        if (shortLived == null && !ReferenceEquals(shortLived, null))
        {
            Debug.Log("GameInput AutoDestroyShort gone at frame " + frame);
            shortLived = null;
        }
        if (longLived == null && !ReferenceEquals(longLived, null))
        {
            Debug.Log("GameInput AutoDestroy gone at frame " + frame);
            longLived = null;
        }
        if (floating != null)
            floatingLastY = floating.transform.position.y;
        if (!ReferenceEquals(floating, null) && floating == null)
        {
            Debug.Log("GameInput FloatingNumber gone at frame " + frame + " after rising " +
                      (floatingLastY - floatingStartY).ToString("F3", System.Globalization.CultureInfo.InvariantCulture));
            floating = null;
        }
        if (frame == 10)
        {
            lateChild.SetActive(true);
            activatedAt = frame;
        }
        if (activatedAt >= 0 && lateChild.transform.localPosition != new Vector3(-1f, -1f, 0f))
        {
            Vector3 p = lateChild.transform.localPosition;
            Debug.Log("GameInput late child at (" + p.x + ", " + p.y + ") within " + (frame - activatedAt <= 10 ? "10" : "more than 10") +
                      " frames");
            activatedAt = -1;
        }
    }

    // "x,y" of the grid's children from index first, for those in use.
    string Row(int first)
    {
        string text = "";
        for (int i = first; i < first + 3 && i < 7; ++i)
        {
            Transform child = grid.transform.GetChild(i);
            if (!child.gameObject.activeSelf)
                continue;
            Vector3 p = child.localPosition;
            text += (text.Length == 0 ? "" : "|") + p.x + "," + p.y;
        }
        return "[" + text + "]";
    }
}

// Logs every message the button sends, with the game time in sixtieths of a second.
public class TapReceiver : MonoBehaviour
{
    void Tapped(GameObject sender)
    {
        Debug.Log("GameInput tapped by " + sender.name + " at frame " + Mathf.RoundToInt(Time.time * 60f));
    }
}

// Logs the button's scale whenever it changes (pressed or released).
public class PressLogger : MonoBehaviour
{
    float last = 1f;

    void LateUpdate()
    {
        float scale = transform.localScale.x;
        if (scale != last)
            Debug.Log("GameInput button scale " + scale);
        last = scale;
    }
}
