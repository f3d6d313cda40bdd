using QuarnEngine;

/// Builds sprites and sprite collections at run time from a texture (and a packer's text) from
/// GUI buttons; each button first removes what the previous one made.
public class SkDemoRuntimeSprites : MonoBehaviour
{
    /// The texture the sprites and collections are cut from; without one no buttons show.
    public Texture2D texture;
    /// The atlas text the "Packed" button builds its collection from; may be null.
    public TextAsset packerText;
    /// An object destroyed together with the demo; may be null.
    public GameObject destroyedWithDemo;
    /// The sprite object the last button made (its siblings hang under it); null before a button is used.
    public GameObject firstSprite;
    /// The sprite collection the last collection button made; null otherwise.
    public SkSpriteCatalog catalog;

    static readonly string[] RegionNames = { "crate", "coin", "corner" };
    static readonly string[] PackedNames = { "crate", "coin", "gem", "star" };

    void OnDestroy()
    {
        if (destroyedWithDemo != null)
            Object.Destroy(destroyedWithDemo);
    }

    void Clear()
    {
        if (firstSprite != null)
            Object.Destroy(firstSprite);
        if (catalog != null)
            Object.Destroy(catalog.gameObject);
        firstSprite = null;
        catalog = null;
    }

    void OnGUI()
    {
        if (texture == null)
            return;
        SkCollectionSizing sizing = SkCollectionSizing.Explicit(5f, 640f, 640f);
        GUIAutoLayout.BeginHorizontal();
        GUIAutoLayout.BeginVertical();
        GUIAutoLayout.Label("Sprites");
        if (GUIAutoLayout.Button("Whole region"))
        {
            Clear();
            Rect region = new Rect(0f, 0f, 128f, 128f);
            firstSprite = SkPlainSprite.CreateFromTexture(texture, sizing, region, new Vector2(region.width / 2f, region.height / 2f));
        }
        if (GUIAutoLayout.Button("Crate"))
        {
            Clear();
            Rect region = new Rect(79f, 243f, 215f, 200f);
            firstSprite = SkPlainSprite.CreateFromTexture(texture, sizing, region, new Vector2(region.width / 2f, region.height / 2f));
        }
        GUIAutoLayout.EndVertical();
        GUIAutoLayout.BeginVertical();
        GUIAutoLayout.Label("Collections");
        if (GUIAutoLayout.Button("Three regions"))
        {
            Clear();
            Rect[] regions = { new Rect(79f, 243f, 215f, 200f), new Rect(256f, 0f, 64f, 64f), new Rect(0f, 0f, 32f, 32f) };
            Vector2[] anchors = { new Vector2(107f, 100f), new Vector2(32f, 32f), Vector2.zero };
            catalog = SkCatalogBuilder.CreateForRegions(texture, sizing, RegionNames, regions, anchors);
            firstSprite = Place(null, new Vector3(-1f, 0f, 0f));
            SkBaseSprite.AddComponent<SkPlainSprite>(firstSprite, catalog, 0);
            GameObject second = Place(firstSprite.transform, new Vector3(2f, 0f, 0f));
            SkBaseSprite.AddComponentByName<SkPlainSprite>(second, catalog, RegionNames[1]);
        }
        if (GUIAutoLayout.Button("Packed") && packerText != null)
        {
            Clear();
            catalog = SkCatalogBuilder.CreateFromPackerText(sizing, packerText.text, texture);
            firstSprite = Place(null, new Vector3(-1f, 0f, 0f));
            SkBaseSprite.AddComponentByName<SkPlainSprite>(firstSprite, catalog, PackedNames[0]);
            Vector3[] offsets = { new Vector3(2f, 0f, 0f), new Vector3(1f, 1f, 0f), new Vector3(1f, -1f, 0f) };
            for (int i = 0; i < offsets.Length; i++)
                SkBaseSprite.AddComponentByName<SkPlainSprite>(Place(firstSprite.transform, offsets[i]), catalog, PackedNames[i + 1]);
        }
        GUIAutoLayout.EndVertical();
        GUIAutoLayout.EndHorizontal();
    }

    static GameObject Place(Transform parent, Vector3 localPosition)
    {
        GameObject placed = new GameObject("runtime sprite");
        placed.transform.parent = parent;
        placed.transform.localPosition = localPosition;
        return placed;
    }
}
