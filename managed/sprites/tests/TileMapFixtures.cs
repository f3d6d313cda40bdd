using QuarnEngine;

namespace QuarnSprites.Tests
{
    // Tile maps of unit tiles over small catalogs for the tile map tests.
    public static class TileMapFixtures
    {
        // A unit quad in tile space (0..1), with a solid box collider over it when asked.
        public static SkSpriteEntry Tile(string name, bool box, int slot)
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = name;
            entry.positions = new Vector3[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            entry.bounds = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(1f, 1f, 0f) };
            entry.materialSlot = slot;
            if (box)
            {
                entry.colliderKind = SkColliderKind.Box;
                entry.colliderPoints = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0.5f) };
            }
            return entry;
        }

        public static SkSpriteCatalog Catalog(int materials, params SkSpriteEntry[] entries)
        {
            SkSpriteCatalog catalog = KitFixtures.Catalog(entries);
            catalog.materials = new Material[materials];
            for (int i = 0; i < materials; i++)
                catalog.materials[i] = KitFixtures.SpriteMaterial();
            // The build gives every definition the slot of its material.
            foreach (SkSpriteEntry entry in entries)
                entry.material = catalog.materials[entry.materialSlot];
            return catalog;
        }

        // A map of width x height unit tiles over a catalog; not built.
        public static SkTileMapBehaviour Map(string name, int width, int height, int partition, SkSpriteCatalog catalog)
        {
            SkTileMapBehaviour map = new GameObject(name).AddComponent<SkTileMapBehaviour>();
            map.width = width;
            map.height = height;
            map.partitionWidth = partition;
            map.partitionHeight = partition;
            map.data = ScriptableObject.CreateInstance<SkTileMapData>();
            map.data.tileSize = Vector3.one;
            map.spriteCatalog = catalog;
            return map;
        }

        public static void Drop(SkTileMapBehaviour map)
        {
            GameObject root = map.renderRoot;
            Object.DestroyImmediate(map.gameObject);
            if (root != null)
                Object.DestroyImmediate(root);
        }
    }
}
