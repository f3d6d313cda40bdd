using QuarnEngine;

/// Shows one whole texture as the sprite of its game object, without a prepared collection: at
/// Start (or on Create) it builds a one-sprite collection on a separate, unsaved root object and
/// points the object's sprite at it. It owns what it built and destroys it on a rebuild, a clear or
/// its own destruction.
public class SkTextureSprite : MonoBehaviour
{
    public Texture texture;
    public SkCollectionSizing sizing = new SkCollectionSizing();
    [System.NonSerialized] public SkSpriteCatalog catalog;
    [System.NonSerialized] SkBaseSprite cachedSprite;
    public int anchorCode = 4;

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

    public void BuildOnWake()
    {
        Create(sizing, texture, anchorCode);
    }

    public bool HasCatalog()
    {
        return catalog != null;
    }

    public void CleanUpOnDestroy()
    {
        DestroyCatalog();
        Renderer target = GetComponent<Renderer>();
        if (target != null)
            target.material = null;
    }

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

    public void Clear()
    {
        DestroyCatalog();
    }

    public void Rebuild()
    {
        DestroyCatalog();
        Create(sizing, texture, anchorCode);
    }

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
