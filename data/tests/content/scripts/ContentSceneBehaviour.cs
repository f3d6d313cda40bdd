using QuarnEngine;

// Generated content on the player: under an orthographic camera of one unit per screen pixel
// (128 x 128), the atlas's two tiles side by side in the upper half (centres at x = -32 and 32,
// y = 24) and the drawn badge texture as a run-time sprite in the lower half (centre at y = -32).
// Logs the generated clips' shapes.
public class ContentSceneBehaviour : MonoBehaviour
{
    public SkSpriteCatalog tiles;
    public Texture2D badge;
    public AudioClip click;
    public AudioClip[] sounds = new AudioClip[0];

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 64f;
        camera.transform.position = new Vector3(0f, 0f, -10f);

        Place(SkPlainSprite.AddComponent(new GameObject("tile2"), tiles, tiles.IndexOfName("tile2")), -32f, 24f);
        Place(SkPlainSprite.AddComponent(new GameObject("tile2048"), tiles, tiles.IndexOfName("tile2048")), 32f, 24f);
        GameObject made = SkPlainSprite.CreateFromTexture(badge, SkCollectionSizing.FromPixelsPerMeter(1f), new Rect(0f, 0f, 64f, 32f),
                                                          new Vector2(32f, 16f));
        made.transform.position = new Vector3(0f, -32f, 0f);

        Debug.Log("ContentScene tiles " + tiles.Count + " " + tiles.GetDefinitionByName("tile2").name + " " +
                  tiles.GetDefinitionByName("tile2048").name);
        Describe(click);
        foreach (AudioClip sound in sounds)
            Describe(sound);
    }

    static void Describe(AudioClip clip)
    {
        Debug.Log("ContentScene clip " + clip.name + " " + clip.channels + " ch " + clip.frequency + " Hz " + clip.samples + " samples");
    }

    static void Place(SkPlainSprite sprite, float x, float y)
    {
        sprite.transform.position = new Vector3(x, y, 0f);
    }
}
