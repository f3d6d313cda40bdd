using QuarnEngine;

/// Shows one whole texture as the sprite of its game object, without a prepared collection: at
/// Start (or on Create) it builds a one-sprite collection on a separate, unsaved root object and
/// points the object's sprite at it. It owns what it built and destroys it on a rebuild, a clear or
/// its own destruction.
public class SkTextureSprite : MonoBehaviour
{
    /// The texture shown, built into a collection at Start and on Rebuild; with null nothing is built.
    public Texture texture;
    /// How the built collection sizes the texture in world units.
    public SkCollectionSizing sizing = new SkCollectionSizing();
    /// The one-sprite collection built for the texture; null before Start or after a clear.
    [System.NonSerialized] public SkSpriteCatalog catalog;
    [System.NonSerialized] SkBaseSprite cachedSprite;
    /// Which of the texture's nine points sits at the game object: 0 lower left to 8 upper right, 4
    /// (the centre) when added.
    public int anchorCode = 4;

    /// The sprite on the same object, a plain sprite added (with a log line) when there is none.
    public SkBaseSprite GetSprite()
    {
        if (cachedSprite != null)
            return cachedSprite;
        cachedSprite = GetComponent<SkBaseSprite>();
        if (cachedSprite == null)
        {
            Debug.Log("Texture sprite \"" + name + "\": adding a plain sprite to show the texture");
            cachedSprite = gameObject.AddComponent<SkPlainSprite>();
        }
        return cachedSprite;
    }

    void Start()
    {
        BuildOnWake();
    }

    void OnDestroy()
    {
        CleanUpOnDestroy();
    }

    /// Builds the collection from the texture, sizing and anchor fields; Start runs it.
    public void BuildOnWake()
    {
        Create(sizing, texture, anchorCode);
    }

    /// True while a built collection exists.
    public bool HasCatalog()
    {
        return catalog != null;
    }

    /// Destroys the built collection and its material and clears the renderer's material; OnDestroy
    /// runs it.
    public void CleanUpOnDestroy()
    {
        DestroyCatalog();
        Renderer target = GetComponent<Renderer>();
        if (target != null)
            target.material = null;
    }

    /// Destroys any collection built before, then builds a one-sprite collection of the whole texture
    /// (sizing copied, anchor taken) on an unsaved object and shows it on the sprite; a null texture
    /// leaves nothing built.
    public void Create(SkCollectionSizing newSizing, Texture newTexture, int newAnchor)
    {
        DestroyCatalog();
        if (newTexture == null)
            return;
        if (!ReferenceEquals(newSizing, sizing))
            sizing.CopyFrom(newSizing);
        texture = newTexture;
        anchorCode = newAnchor;

        GameObject owner = new GameObject(SkKitNames.TextureSpriteObjectPrefix + newTexture.name);
        owner.transform.localPosition = Vector3.zero;
        owner.transform.localRotation = Quaternion.identity;
        owner.transform.localScale = Vector3.one;
        owner.hideFlags = (HideFlags)4;

        float w = newTexture.width, h = newTexture.height;
        Vector2 anchor = SkSpriteMeshWriter.AnchorPoint(newAnchor, w, h);
        catalog = SkCatalogBuilder.Build(owner, newTexture, sizing, new Vector2(w, h), new string[] { SkKitNames.DefaultSpriteName },
                                         new Rect[] { new Rect(0f, 0f, w, h) }, null, new Vector2[] { anchor }, new bool[] { false });
        catalog.collectionName = SkKitNames.TextureSpriteCollectionPrefix + newTexture.name;
        Material material = catalog.definitions[0].material;
        if (material != null)
        {
            material.name = catalog.collectionName;
            material.hideFlags = (HideFlags)6;
        }
        GetSprite().SetCollectionAndSprite(catalog, 0);
    }

    /// Destroys the built collection and its material; the sprite is not told and keeps the destroyed collection.
    public void Clear()
    {
        DestroyCatalog();
    }

    /// Builds the collection again from the texture, sizing and anchor fields.
    public void Rebuild()
    {
        DestroyCatalog();
        Create(sizing, texture, anchorCode);
    }

    /// Destroys the built collection's material and its object at once; nothing happens when none is
    /// built.
    public void DestroyCatalog()
    {
        if (catalog == null)
            return;
        if (catalog.definitions != null && catalog.definitions.Length > 0 && catalog.definitions[0].material != null)
            Object.DestroyImmediate(catalog.definitions[0].material);
        Object.DestroyImmediate(catalog.gameObject);
        catalog = null;
    }
}
