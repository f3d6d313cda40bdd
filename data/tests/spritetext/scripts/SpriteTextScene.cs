using QuarnEngine;

// The label of the scene data, plus two sprites made at run time from a 64 x 64 texture (left
// half red, right half blue) at 4 pixels per unit: a cropped sprite at (16, 16) showing its left
// half, and an animated sprite at (-16, 16) flipping between the two halves at 2 frames per
// second. Every Update logs the frame count and the time; in frame 30's Update the label's text becomes "B".
public class SpriteTextScene : MonoBehaviour
{
    public SkLabelMesh label;
    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 32f;
        camera.transform.position = new Vector3(0f, 0f, -10f);

        Texture2D texture = new Texture2D(64, 64);
        Color[] pixels = new Color[64 * 64];
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                pixels[y * 64 + x] = x < 32 ? new Color(1f, 0f, 0f, 1f) : new Color(0f, 0f, 1f, 1f);
        texture.SetPixels(pixels);
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        SkCollectionSizing sizing = SkCollectionSizing.FromPixelsPerMeter(4f);

        SkSpriteCatalog whole = SkCatalogBuilder.CreateForRegion(texture, sizing, new Rect(0f, 0f, 64f, 64f), new Vector2(32f, 32f));
        GameObject cropped = new GameObject("cropped");
        cropped.transform.position = new Vector3(16f, 16f, 0f);
        SkCroppedSprite crop = SkBaseSprite.AddComponent<SkCroppedSprite>(cropped, whole, 0);
        crop.CropHigh = new Vector2(0.5f, 1f);

        string[] names = { "red", "blue" };
        Rect[] regions = { new Rect(0f, 0f, 32f, 64f), new Rect(32f, 0f, 32f, 64f) };
        Vector2[] anchors = { new Vector2(16f, 32f), new Vector2(16f, 32f) };
        SkSpriteCatalog halves = SkCatalogBuilder.CreateForRegions(texture, sizing, names, regions, anchors);
        SkSpriteAnimationClip clip = new SkSpriteAnimationClip();
        clip.clipName = "flip";
        clip.frameRate = 2f;
        clip.playMode = SkSpriteAnimationClip.PlayMode.Repeat;
        clip.frameList = new SkSpriteAnimationFrame[2];
        for (int i = 0; i < 2; i++)
        {
            clip.frameList[i] = new SkSpriteAnimationFrame();
            clip.frameList[i].spriteCatalog = halves;
            clip.frameList[i].spriteIndex = i;
        }
        GameObject animated = new GameObject("animated");
        animated.transform.position = new Vector3(-16f, 16f, 0f);
        SkSpriteAnimationLibrary library = animated.AddComponent<SkSpriteAnimationLibrary>();
        library.entries = new SkSpriteAnimationClip[] { clip };
        SkAnimatedSprite flipping = SkAnimatedSprite.AddTo(animated, library, 0);
        flipping.Driver.ClipSet = library;
        flipping.PlayClip("flip");
        Debug.Log("SpriteTextScene ready: label \"" + label.GetText() + "\", clip started in frame " + Time.frameCount + " at " +
                  Time.time.ToString("F4"));
    }

    void Update()
    {
        Debug.Log("SpriteTextScene frame " + Time.frameCount + " at " + Time.time.ToString("F4"));
        if (Time.frameCount == 30)
        {
            label.SetText("B");
            Debug.Log("SpriteTextScene text set to B");
        }
    }
}
