using QuarnEngine;

namespace QuarnFuzz
{
    // SkTileMapReadFuzz: a tile map and its data asset whose stored fields come from the fuzz input
    // (the map's first, the data's after them). The map gets a catalog of two solid box tiles (one empty material slot),
    // wakes, is forced to rebuild, changed and built again; only the map's own errors may come of
    // it, nothing may throw.
    public static class SkTileMapDriver
    {
        // An inactive object holding the map, and the data asset beside it: the map wakes when
        // Exercise activates it, after the input's fields are in.
        public static GameObject Create()
        {
            GameObject go = new GameObject("fuzz tile map");
            go.SetActive(false);
            SkTileMapBehaviour map = go.AddComponent<SkTileMapBehaviour>();
            map.data = ScriptableObject.CreateInstance<SkTileMapData>();
            s_CreatedData = map.data;
            return go;
        }

        // The data asset Create made: the input's read can replace the map's reference, so Exercise
        // destroys this one itself rather than leak one asset per input.
        static SkTileMapData s_CreatedData;

        public static SkTileMapBehaviour MapOf(GameObject go) { return go.GetComponent<SkTileMapBehaviour>(); }

        public static SkTileMapData DataOf(GameObject go) { return MapOf(go).data; }

        // The seed corpus: 0 a 16 x 16 map of partition 8 with two layers, stored tiles with flags
        // in chunk (0, 0) and a colour block; 1 the offset-row layout, order 3, a prefab record and
        // a stored tile object; null after them.
        public static object[] Seed(int n)
        {
            if (n > 1)
                return null;
            GameObject go = Create();
            SkTileMapBehaviour map = MapOf(go);
            SkTileMapData data = map.data;
            map.width = 16;
            map.height = 16;
            map.partitionWidth = 8;
            map.partitionHeight = 8;
            data.tileSize = new Vector3(1f, 1f, 0f);
            data.layerRecords.Add(new SkTileMapLayerInfo { name = "a", layerId = 1, z = 0f });
            data.layerRecords.Add(new SkTileMapLayerInfo { name = "b", layerId = 2, z = 0.5f, useColor = false });
            SkRuntime.TileMap.Layer layer = new SkRuntime.TileMap.Layer(1, 16, 16, 8, 8);
            layer.SetTile(0, 0, 0);
            layer.SetTileWord(1, 0, 1 | SkTileMapBehaviour.TileFlagFlipX);
            layer.SetTile(1, 1, 0);
            map.layers = new SkRuntime.TileMap.Layer[] { layer, new SkRuntime.TileMap.Layer(2, 16, 16, 8, 8) };
            map.cornerColors = new SkRuntime.TileMap.CornerColorGrid(16, 16, 8, 8);
            map.cornerColors.SetColor(1, 1, new Color(0.5f, 0.5f, 0.5f, 1f));
            if (n == 1)
            {
                data.layout = SkTileMapData.LayoutKind.OffsetRows;
                data.chunkOrder = SkTileMapData.ChunkOrder.RightToLeftTopToBottom;
                data.absoluteLayerZ = true;
                data.spriteRecords = new SkTileSpriteRecord[] { new SkTileSpriteRecord(), new SkTileSpriteRecord { offsetByPrefabPosition = true } };
                map.tileObjects.Add(new SkRuntime.TileMap.TileObjectRecord { x = 1, y = 0, layer = 0 });
            }
            return new object[] { map, data };
        }

        static SkSpriteEntry Box(string name)
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = name;
            entry.positions = new Vector3[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            entry.bounds = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(1f, 1f, 0f) };
            entry.colliderKind = SkColliderKind.Box;
            entry.colliderPoints = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0.5f) };
            return entry;
        }

        public static void Exercise(GameObject go)
        {
            SkTileMapBehaviour map = MapOf(go);
            // Stored references of the input resolve to nothing here: the map gets this catalog and,
            // when the input left none, a fresh data asset.
            SkSpriteCatalog catalog = new GameObject("fuzz catalog").AddComponent<SkSpriteCatalog>();
            catalog.definitions = new SkSpriteEntry[] { Box("a"), Box("b") };
            // The fuzz host loads no shaders: one empty material slot, already assigned.
            catalog.materials = new Material[1];
            catalog.materialSlotsReady = true;
            map.spriteCatalog = catalog;
            if (map.data == null)
                map.data = ScriptableObject.CreateInstance<SkTileMapData>();
            map.data.tilePrefabs = new GameObject[] { null, new GameObject("fuzz prefab") };
            go.SetActive(true);
            map.ForceRebuild();
            int width = Mathf.Min(map.width, 64), height = Mathf.Min(map.height, 64);
            for (int i = 0; i < 8 && width > 0 && height > 0; i++)
            {
                map.SetTile((i * 7) % width, (i * 3) % height, i % 3, i % 2);
                map.SetTileFlags((i * 5) % width, (i * 11) % height, 0, SkTileMapBehaviour.TileFlagFlipY);
            }
            if (map.cornerColors != null && width > 0 && height > 0)
                map.cornerColors.SetColor(width, height, Color.red);
            map.Build();
            int x, y;
            map.GetTileAtPosition(new Vector3(3.3f, 2.7f, 0f), out x, out y);
            map.GetTileIdAtPosition(new Vector3(width, height, 0f), 0);
            map.GetInterpolatedColorAtPosition(new Vector3(1.5f, 1.5f, 0f));
            map.ForceRebuild();
            GameObject prefab = map.data.tilePrefabs.Length > 1 ? map.data.tilePrefabs[1] : null;
            Object.DestroyImmediate(map.data);
            Object.DestroyImmediate(go);
            Object.DestroyImmediate(catalog.gameObject);
            if (prefab != null)
                Object.DestroyImmediate(prefab);
            if (s_CreatedData != null)
                Object.DestroyImmediate(s_CreatedData);
            s_CreatedData = null;
        }
    }
}
