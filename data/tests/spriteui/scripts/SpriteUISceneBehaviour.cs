using QuarnEngine;

// The scroll area on the player. An orthographic camera of size 2 (16 pixels per unit) looks at
// a 4-unit window over content 10 units long: ten 1-unit stripes, red and blue in turn, the
// first at the top of the screen. The whole screen is the area's background item. The content's
// place is logged every frame.
public class SpriteUISceneBehaviour : MonoBehaviour
{
    SkUIScrollableArea area;

    void Start()
    {
        Camera camera = Camera.main;
        camera.orthographic = true;
        camera.orthographicSize = 2f;
        camera.transform.position = new Vector3(0f, 0f, -10f);
        camera.gameObject.AddComponent<SkUICamera>();

        Texture2D texture = new Texture2D(8, 4);
        Color[] pixels = new Color[8 * 4];
        for (int i = 0; i < pixels.Length; i++)
            pixels[i] = i % 8 < 4 ? new Color(1f, 0f, 0f, 1f) : new Color(0f, 0f, 1f, 1f);
        texture.SetPixels(pixels);
        texture.filterMode = FilterMode.Point;
        texture.Apply();
        // Two 4 x 4 pixel regions at 1 pixel per unit, anchored at their top-left corner: each stripe
        // is scaled to 4 x 1 units.
        string[] names = { "red", "blue" };
        Rect[] regions = { new Rect(0f, 0f, 4f, 4f), new Rect(4f, 0f, 4f, 4f) };
        Vector2[] anchors = { Vector2.zero, Vector2.zero };
        SkSpriteCatalog catalog = SkSpriteCatalog.CreateFromTexture(texture, SkCollectionSizing.FromPixelsPerMeter(1f), names, regions, anchors);

        GameObject owner = new GameObject("scroll area");
        owner.SetActive(false);
        BoxCollider box = owner.AddComponent<BoxCollider>();
        box.size = new Vector3(4f, 4f, 0.2f);
        SkUIItem background = owner.AddComponent<SkUIItem>();
        area = owner.AddComponent<SkUIScrollableArea>();
        area.backgroundItem = background;
        area.contentObject = new GameObject("content");
        area.contentObject.transform.parent = owner.transform;
        area.contentObject.transform.localPosition = Vector3.zero;
        for (int i = 0; i < 10; i++)
        {
            GameObject stripe = new GameObject("stripe " + i);
            stripe.transform.parent = area.contentObject.transform;
            stripe.transform.localPosition = new Vector3(-2f, 2f - i, 1f);
            SkPlainSprite sprite = SkPlainSprite.AddComponent(stripe, catalog, i % 2);
            sprite.SetScale(new Vector3(1f, 0.25f, 1f));
        }
        owner.SetActive(true);
        area.SetContentLength(10f);
        area.SetVisibleAreaLength(4f);
        Debug.Log("SpriteUI ready, content " + area.GetContentLength().ToString("F3"));
    }

    void LateUpdate()
    {
        if (area != null)
            Debug.Log("SpriteUI frame " + Time.frameCount + " content y " + area.contentObject.transform.localPosition.y.ToString("F4"));
    }
}
