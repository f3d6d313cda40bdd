using System.Collections;
using QuarnEngine;

// The sprite kit on the player, end to end. Frames 1 to 9: a plain sprite made at run time from
// a 64 x 64 texture (left half red, right half blue) at 32 pixels per unit, centred under an
// orthographic camera of size 2; from frame 5 it is tinted (0.5, 0.5, 0.5, 1). Frame 10: the
// sprite goes and a 2 x 2 unit button takes the middle of the screen; it logs its events, its
// target's message and every sprite it shows, with the real time.
public class SpriteSceneBehaviour : MonoBehaviour
{
    SkPlainSprite picture;
    SkButton button;
    int frame;

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 2f;
        camera.transform.position = new Vector3(0f, 0f, -10f);

        Texture2D texture = new Texture2D(64, 64);
        Color[] pixels = new Color[64 * 64];
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                pixels[y * 64 + x] = x < 32 ? new Color(1f, 0f, 0f, 1f) : new Color(0f, 0f, 1f, 1f);
        texture.SetPixels(pixels);
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        GameObject made = SkPlainSprite.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(32f), new Rect(0f, 0f, 64f, 64f),
                                                          new Vector2(32f, 32f));
        picture = made.GetComponent<SkPlainSprite>();
        Debug.Log("SpriteScene picture made");
    }

    void Update()
    {
        frame++;
        if (frame == 5)
        {
            picture.SetColor(new Color(0.5f, 0.5f, 0.5f, 1f));
            Debug.Log("SpriteScene picture tinted");
        }
        if (frame == 10)
        {
            Object.Destroy(picture.gameObject);
            MakeButton();
        }
    }

    void MakeButton()
    {
        // Three 8 x 8 regions: up (white), down (grey), pressed (yellow), 0.25 units per pixel.
        Texture2D texture = new Texture2D(24, 8);
        Color[] pixels = new Color[24 * 8];
        for (int i = 0; i < pixels.Length; i++)
        {
            int x = i % 24;
            pixels[i] = x < 8 ? new Color(1f, 1f, 1f, 1f) : x < 16 ? new Color(0.5f, 0.5f, 0.5f, 1f) : new Color(1f, 1f, 0f, 1f);
        }
        texture.SetPixels(pixels);
        texture.Apply();
        string[] names = { SkKitNames.ButtonUpSprite, SkKitNames.ButtonDownSprite, "button_pressed" };
        Rect[] regions = { new Rect(0f, 0f, 8f, 8f), new Rect(8f, 0f, 8f, 8f), new Rect(16f, 0f, 8f, 8f) };
        Vector2[] anchors = { new Vector2(4f, 4f), new Vector2(4f, 4f), new Vector2(4f, 4f) };
        SkSpriteCatalog catalog = SkSpriteCatalog.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(4f), names, regions, anchors);

        GameObject owner = new GameObject("button");
        SkPlainSprite sprite = SkPlainSprite.AddComponent(owner, catalog, 0);
        sprite.spriteSwapped += s => Debug.Log("SpriteScene shows " + s.GetCurrentDefinition().name + " at " + Time.realtimeSinceStartup.ToString("F3"));
        BoxCollider box = owner.AddComponent<BoxCollider>();
        box.size = new Vector3(2f, 2f, 0.2f);
        button = owner.AddComponent<SkButton>();
        button.pressedSpriteName = "button_pressed";
        button.targetObject = gameObject;
        button.messageName = "OnButtonClicked";
        button.AddDownHandler(b => Debug.Log("SpriteScene button down"));
        button.AddUpHandler(b => Debug.Log("SpriteScene button up"));
        button.AddClickHandler(b => Debug.Log("SpriteScene button click"));
        Debug.Log("SpriteScene button ready");
    }

    void OnButtonClicked()
    {
        Debug.Log("SpriteScene target got the click");
    }
}
