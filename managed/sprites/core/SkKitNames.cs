/// The sprite kit's fixed texts. The game's data and scenes use the same texts, so they live in one
/// place: a change here is a change of the data format.
public static class SkKitNames
{
    /// The shader every run-time built collection draws with: texture times vertex colour,
    /// alpha-blended (builtin/shaders/Sprite.shader).
    public const string SpriteShader = "Quarn/Sprite";

    /// The name of the single sprite SkCatalogBuilder.CreateForRegion makes.
    public const string DefaultSpriteName = "sprite";

    /// The name of the game object that carries a run-time built collection.
    public const string CollectionObjectName = "SpriteCatalog";

    /// A button's default sprite while pressed over it, "button_down".
    public const string ButtonDownSprite = "button_down";
    /// A button's default rest sprite, "button_up", also shown after a click.
    public const string ButtonUpSprite = "button_up";

    /// The asset registry's resource path under Resources/, "sk/registry".
    public const string RegistryPath = "sk/registry";
    /// The resource path prefix under Resources/ of the stored asset links, "sk/link_", followed by
    /// the asset's GUID.
    public const string AssetLinkPrefix = "sk/link_";

    /// The three asset platforms (resolution classes) with scales 1, 2 and 4.
    public static readonly string[] PlatformNames = { "1x", "2x", "4x" };

    /// The name of the default resolution rule of a 2D camera.
    public const string DefaultRuleName = "any screen";

    /// The prefix, before the texture's name, of the name of a texture sprite's built object; its
    /// one sprite carries the default sprite name.
    public const string TextureSpriteObjectPrefix = "TextureSprite ";
    /// The prefix, before the texture's name, of the name of a texture sprite's collection (and its
    /// material).
    public const string TextureSpriteCollectionPrefix = "TextureSprite collection ";
}
