using QuarnEngine;

namespace QuarnSprites.Tests
{
    // Small collections, textures and game objects for the kit's tests.
    public static class KitFixtures
    {
        public static SkSpriteEntry Quad(string name, float halfWidth, float halfHeight)
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = name;
            entry.positions = new Vector3[]
            {
                new Vector3(-halfWidth, -halfHeight, 0f), new Vector3(halfWidth, -halfHeight, 0f),
                new Vector3(-halfWidth, halfHeight, 0f), new Vector3(halfWidth, halfHeight, 0f),
            };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            Vector3[] box = { Vector3.zero, new Vector3(2f * halfWidth, 2f * halfHeight, 0f) };
            entry.bounds = box;
            entry.fullBounds = new Vector3[] { box[0], box[1] };
            return entry;
        }

        // A collection of one square quad sprite, one texel per unit, with the sprite material.
        public static SkSpriteCatalog QuadCatalog(string name, float half)
        {
            Material material = SpriteMaterial();
            SkSpriteEntry entry = Quad(name, half, half);
            entry.texelExtent = new Vector2(1f, 1f);
            entry.material = material;
            SkSpriteCatalog catalog = Catalog(entry);
            catalog.materials = new Material[] { material };
            return catalog;
        }

        public static SkSpriteCatalog Catalog(params SkSpriteEntry[] entries)
        {
            SkSpriteCatalog catalog = new GameObject("catalog").AddComponent<SkSpriteCatalog>();
            catalog.definitions = entries;
            catalog.collectionName = "fixture";
            return catalog;
        }

        public static Material SpriteMaterial()
        {
            return new Material(Shader.Find(SkKitNames.SpriteShader));
        }

        public static Texture2D Texture(int width, int height)
        {
            return new Texture2D(width, height);
        }

        public static void Destroy(Component component)
        {
            Object.DestroyImmediate(component.gameObject);
        }
    }
}
