using System.Collections.Generic;
using QuarnEngine;
using SkRuntime.TileMap;

/// Instances of the data asset's tile prefabs on the tiles of their sprites, children of the
/// chunk objects; a stash keeps them while a forced build clears the chunks.
public static class SkTilePrefabPlacement
{
    /// Places the tile prefab instances of each chunk with tiles (every chunk when forced, else the dirty
    /// ones), layers excluded from the build aside, and keeps the tile object records of the other chunks.
    public static void PlaceTilePrefabs(SkTileMapBehaviour tileMap, bool forced)
    {
        TileObjectScratch.Reset();
        GameObject[] prefabs = tileMap.data.tilePrefabs ?? new GameObject[0];
        int[] counters = new int[prefabs.Length];
        SkTileMapLayerInfo[] records = tileMap.data.GetLayerInfos();
        // Chunks placed in this pass, by layer; the records of every other chunk are kept.
        var visited = new HashSet<long>();
        for (int i = 0; i < tileMap.layers.Length && i < records.Length; i++)
        {
            Layer layer = tileMap.layers[i];
            if (layer.IsEmpty || records[i].excludeFromBuild)
                continue;
            for (int cy = 0; cy < layer.chunkCountY; cy++)
            {
                for (int cx = 0; cx < layer.chunkCountX; cx++)
                {
                    TileChunk chunk = layer.GetChunk(cx, cy);
                    if (chunk.IsEmpty || !(forced || chunk.dirty))
                        continue;
                    visited.Add(ChunkKey(i, cx + cy * layer.chunkCountX));
                    PlaceChunkPrefabs(tileMap, layer, chunk, cx * layer.partitionWidth, cy * layer.partitionHeight, i, counters);
                }
            }
        }
        foreach (TileObjectRecord record in tileMap.tileObjects)
        {
            if (record.layer < 0 || record.layer >= tileMap.layers.Length)
                continue;
            Layer layer = tileMap.layers[record.layer];
            if (record.x < 0 || record.y < 0 || record.x >= layer.width || record.y >= layer.height)
                continue;
            int chunkIndex = record.x / layer.partitionWidth + record.y / layer.partitionHeight * layer.chunkCountX;
            if (!visited.Contains(ChunkKey(record.layer, chunkIndex)))
                TileObjectScratch.Add(record.x, record.y, record.layer, record.gameObject, record.prefab);
        }
        tileMap.SetTileObjects(TileObjectScratch.xs, TileObjectScratch.ys, TileObjectScratch.layerIndices, TileObjectScratch.objects,
                               TileObjectScratch.prefabs);
    }

    static long ChunkKey(int layer, int chunkIndex)
    {
        return ((long)layer << 32) | (uint)chunkIndex;
    }

    /// Places an instance of its sprite's prefab on each tile of one chunk, reusing the object already recorded
    /// there when it came from the same prefab, and adds the records to the scratch lists.
    public static void PlaceChunkPrefabs(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseX, int baseY, int layerIndex, int[] counters)
    {
        SkTileMapData data = tileMap.data;
        GameObject[] prefabs = data.tilePrefabs;
        Transform parent = chunk.gameObject != null ? chunk.gameObject.transform : null;
        int pw = layer.partitionWidth, ph = layer.partitionHeight;
        for (int y = 0; y < ph; y++)
        {
            float rowShift = data.RowShift(baseY + y);
            for (int x = 0; x < pw; x++)
            {
                int spriteId = SkTileMapBehaviour.GetRawTile(chunk.tiles[y * pw + x]);
                if (spriteId < 0 || spriteId >= prefabs.Length || prefabs[spriteId] == null)
                    continue;
                GameObject prefab = prefabs[spriteId];
                counters[spriteId]++;
                TileObjectRecord existing = tileMap.FindTileObjectRecord(baseX + x, baseY + y, layerIndex);
                GameObject instance = existing != null && existing.gameObject != null
                    && (existing.prefab == null || existing.prefab == prefab) ? existing.gameObject : null;
                bool made = false;
                if (instance == null)
                {
                    instance = Object.Instantiate(prefab, Vector3.zero, Quaternion.identity) as GameObject;
                    made = true;
                }
                if (instance == null)
                    continue;
                Vector3 pos = new Vector3(data.tileSize.x * (x + rowShift), data.tileSize.y * y, 0f);
                SkTileSpriteRecord record = data.GetSpriteRecordAt(spriteId);
                if (record != null && record.offsetByPrefabPosition)
                    pos += prefab.transform.position;
                if (made)
                    instance.name = prefab.name + SkTileMapNames.ChunkSeparator + counters[spriteId];
                BuildTools.SetTransformParent(instance.transform, parent);
                instance.transform.localPosition = pos;
                TileObjectScratch.Add(baseX + x, baseY + y, layerIndex, instance, prefab);
            }
        }
    }

    /// Moves the tile objects that are children of a chunk, or that stand on a tile with a prefab, into the
    /// prefab stash (made when missing); the records of the others are dropped, their objects left where they are.
    public static void StashTileObjects(SkTileMapBehaviour tileMap)
    {
        if (tileMap.renderRoot == null || tileMap.layers == null)
            return;
        if (tileMap.prefabStash == null)
        {
            GameObject stash = BuildTools.CreateGameObject(SkTileMapNames.PrefabStash);
            BuildTools.SetTransformParent(stash.transform, tileMap.renderRoot.transform);
            stash.transform.localPosition = Vector3.zero;
            stash.transform.localRotation = Quaternion.identity;
            stash.transform.localScale = Vector3.one;
            tileMap.prefabStash = stash;
        }
        List<TileObjectRecord> records = tileMap.tileObjects;
        bool[] keep = new bool[records.Count];
        foreach (Layer layer in tileMap.layers)
        {
            foreach (TileChunk chunk in layer.Chunks)
            {
                if (chunk == null || chunk.gameObject == null)
                    continue;
                Transform parent = chunk.gameObject.transform;
                for (int c = 0; c < parent.childCount; c++)
                {
                    GameObject child = parent.GetChild(c).gameObject;
                    for (int j = 0; j < records.Count; j++)
                        if (records[j].gameObject == child)
                            keep[j] = true;
                }
            }
        }
        GameObject[] prefabs = tileMap.data.tilePrefabs ?? new GameObject[0];
        for (int j = 0; j < records.Count; j++)
        {
            if (keep[j])
                continue;
            TileObjectRecord r = records[j];
            // The record's layer holds its own size; a record outside it names no tile.
            Layer layer = r.layer >= 0 && r.layer < tileMap.layers.Length ? tileMap.layers[r.layer] : null;
            bool inside = layer != null && r.x >= 0 && r.x < tileMap.width && r.y >= 0 && r.y < tileMap.height
                && r.x < layer.width && r.y < layer.height;
            int tile = inside ? tileMap.GetTile(r.x, r.y, r.layer) : -1;
            if (tile >= 0 && tile < prefabs.Length && prefabs[tile] != null)
                keep[j] = true;
        }
        TileObjectScratch.Reset();
        for (int j = 0; j < records.Count; j++)
        {
            if (!keep[j])
                continue;
            TileObjectRecord r = records[j];
            TileObjectScratch.Add(r.x, r.y, r.layer, r.gameObject, r.prefab);
            if (r.gameObject != null)
                BuildTools.SetTransformParent(r.gameObject.transform, tileMap.prefabStash.transform);
        }
        tileMap.SetTileObjects(TileObjectScratch.xs, TileObjectScratch.ys, TileObjectScratch.layerIndices, TileObjectScratch.objects,
                               TileObjectScratch.prefabs);
    }
}
