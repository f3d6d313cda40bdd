using QuarnEngine;

// Builds a sprite from a whole texture as a child of its own object.
public class TextureSpriteSpawner : MonoBehaviour
{
    public const string SpawnedName = "TextureSprite";

    public Texture source;

    void Start()
    {
        if (source == null)
            return;
        int width = source.width, height = source.height;
        GameObject sprite = SkPlainSprite.CreateFromTexture(source, SkCollectionSizing.ExplicitSquare(1f, 1365f),
                                                            new Rect(0f, 0f, width, height), new Vector2(width / 2, height / 2));
        sprite.name = SpawnedName;
        sprite.transform.parent = transform;
        sprite.transform.localPosition = Vector3.zero;
        sprite.transform.localScale = Vector3.one;
    }
}
