using System.Collections.Generic;
using QuarnEngine;
using SkRuntime.TileMap;

/// A tile map in a scene: layers of tile words, corner colours, the objects placed on tiles, and
/// the chunk objects, meshes and colliders built from them.
public partial class SkTileMapBehaviour : MonoBehaviour
{
    /// The tile word bit that mirrors the tile left to right about its centre.
    public const int TileFlagFlipX = 0x01000000;
    /// The tile word bit that mirrors the tile top to bottom about its centre.
    public const int TileFlagFlipY = 0x02000000;
    /// The tile word bit that turns the tile a quarter turn clockwise about its centre (before the flips).
    public const int TileFlagRotate90 = 0x04000000;
    /// The high byte of a tile word, which holds its flags.
    public const int TileFlagMask = unchecked((int)0xff000000);
    /// The low 24 bits of a tile word, which hold its sprite ID.
    public const int TileIdMask = 0x00ffffff;

    /// Free text kept with the map for the game's own use; the kit never reads it.
    public string extraText = "";
    /// The shared look of the map: tile size and origin, layout, layer settings, tile prefabs; without it
    /// nothing is built.
    public SkTileMapData data;
    /// The object that holds the layer and chunk objects, made by the first build (named after the map plus "
    /// tiles") and destroyed with the map.
    public GameObject renderRoot;
    /// The sprite collection the tiles' sprite IDs index; without it nothing is built.
    public SkSpriteCatalog spriteCatalog;
    /// The layers of tile words, one per layer record of data, kept in step by SyncLayersWithData.
    public Layer[] layers;
    /// The colours at the tiles' corners that tint the layers which use colour.
    public CornerColorGrid cornerColors;
    /// The object that holds the tile objects while a forced build clears the chunks; EndEditMode destroys it.
    public GameObject prefabStash;
    /// The objects placed on tiles (prefab instances), with their cells and layers.
    public List<TileObjectRecord> tileObjects = new List<TileObjectRecord>();
    /// A free reference kept with the map for the game's own use; the kit never reads it.
    public Object extraReference;
    /// The sprite collection's build stamp at the last build: a collection rebuilt since then forces a full
    /// build.
    public int catalogBuildKey;
    /// The map's width in tiles (128 unless set).
    public int width = 128;
    /// The map's height in tiles (128 unless set).
    public int height = 128;
    /// The width of a chunk in tiles: each chunk gets its own object, mesh and colliders (32 unless set).
    public int partitionWidth = 32;
    /// The height of a chunk in tiles (32 unless set).
    public int partitionHeight = 32;
    /// Whether the map is built for editing: every chunk gets an object, prefab tiles draw as sprites, and no
    /// colliders or tile objects are made; Awake ends it.
    public bool editMode;

    // ----- Tile words

    /// The sprite ID of a tile word (its flags masked off); -1 for an empty tile.
    public static int GetRawTile(int word)
    {
        return word == -1 ? -1 : word & TileIdMask;
    }

    /// True when the tile word has that flag set; false for an empty tile.
    public static bool TestTileFlag(int word, int flag)
    {
        return word != -1 && (word & flag) != 0;
    }

    /// Sets or clears a flag in the tile word; an empty tile (-1) stays as it is.
    public static void SetTileFlag(ref int word, int flag, bool value)
    {
        if (word == -1)
            return;
        word = value ? word | flag : word & ~flag;
    }

    /// Flips a flag of the tile word; an empty tile (-1) stays as it is.
    public static void ToggleTileFlag(ref int word, int flag)
    {
        if (word == -1)
            return;
        word = (word & flag) != 0 ? word & ~flag : word | flag;
    }

    /// Start, end (exclusive) and step of the x and y loops of a chunk order; an unknown order
    /// logs and is visited as order 0.
    public static void GetVisitOrder(SkTileMapData.ChunkOrder order, int countX, int countY,
                                     out int startX, out int endX, out int stepX, out int startY, out int endY, out int stepY)
    {
        int value = (int)order;
        if (value < 0 || value > 3)
        {
            Debug.LogError(string.Format(SkTileMapNames.UnknownChunkOrder, value));
            value = 0;
        }
        bool decreasingX = value == 2 || value == 3;
        bool decreasingY = value == 1 || value == 3;
        startX = decreasingX ? countX - 1 : 0;
        endX = decreasingX ? -1 : countX;
        stepX = decreasingX ? -1 : 1;
        startY = decreasingY ? countY - 1 : 0;
        endY = decreasingY ? -1 : countY;
        stepY = decreasingY ? -1 : 1;
    }

    // ----- Catalog

    /// The sprite collection's instance for the active platform; null without a collection.
    public SkSpriteCatalog GetCollectionInst()
    {
        return spriteCatalog == null ? null : spriteCatalog.GetPlatformInst();
    }

    /// True when that collection is the map's sprite collection or its platform instance.
    public virtual bool UsesCollection(SkSpriteCatalog catalog)
    {
        if (spriteCatalog == null)
            return false;
        return catalog == spriteCatalog || catalog == spriteCatalog.GetPlatformInst();
    }

    /// Builds the map again in full: chunk children cleared, every mesh, collider and tile object made anew.
    public virtual void ForceRebuild()
    {
        Build(RebuildFlags.Forced);
    }

    /// Destroys a mesh or other asset the build made, at once; null is ignored.
    public void DestroyAsset(Object asset)
    {
        if (asset != null)
            Object.DestroyImmediate(asset);
    }

    // ----- Tiles by layer

    bool HasLayer(int layer)
    {
        return layers != null && layer >= 0 && layer < layers.Length && layers[layer] != null;
    }

    // A tile of a layer: a cell outside the layer's own size (a layer kept from data of another
    // size, or stored arrays not yet checked by a build) reads as absent and takes no writes.
    bool HasTile(int x, int y, int layer)
    {
        if (!HasLayer(layer))
            return false;
        return layers[layer].CanAddress(x, y);
    }

    /// The sprite ID at tile (x, y) of a layer; -1 for an empty tile, a cell outside the layer or a layer that
    /// does not exist.
    public int GetTile(int x, int y, int layer)
    {
        return HasTile(x, y, layer) ? layers[layer].GetTile(x, y) : -1;
    }

    /// The flag bits of the tile at (x, y) of a layer; 0 for an empty tile or a cell that cannot be read.
    public int GetTileFlags(int x, int y, int layer)
    {
        return HasTile(x, y, layer) ? layers[layer].GetTileFlags(x, y) : 0;
    }

    /// Puts a sprite ID at tile (x, y) of a layer, keeping its flags (-1 empties it); a cell outside the layer
    /// takes no write, and the change shows at the next build.
    public void SetTile(int x, int y, int layer, int spriteId)
    {
        if (HasTile(x, y, layer))
            layers[layer].SetTile(x, y, spriteId);
    }

    /// Replaces the flag bits of the tile at (x, y) of a layer (an empty tile stays empty); the change shows at the
    /// next build.
    public void SetTileFlags(int x, int y, int layer, int flags)
    {
        if (HasTile(x, y, layer))
            layers[layer].SetTileFlags(x, y, flags);
    }

    /// Empties tile (x, y) of a layer; the change shows at the next build.
    public void ClearTile(int x, int y, int layer)
    {
        if (HasTile(x, y, layer))
            layers[layer].ClearTile(x, y);
    }

    // ----- Positions

    /// The world position of the lower-left corner of tile (x, y)'s cell (odd rows shifted by half a tile in the
    /// offset-rows layout).
    public Vector3 GetTilePosition(int x, int y)
    {
        float px = x;
        if (data.layout == SkTileMapData.LayoutKind.OffsetRows && (y & 1) != 0)
            px += 0.5f;
        Vector3 local = new Vector3(px * data.tileSize.x + data.tileOrigin.x, y * data.tileSize.y + data.tileOrigin.y, 0f);
        return transform.localToWorldMatrix.MultiplyPoint(local);
    }

    /// The tile coordinates, with fractions, of a world position; false when it lies outside the map (its right
    /// and top borders count as inside).
    public bool GetTileFracAtPosition(Vector3 position, out float fx, out float fy)
    {
        fx = 0f;
        fy = 0f;
        if (data.layout == SkTileMapData.LayoutKind.Rectangular)
        {
            Vector3 local = transform.worldToLocalMatrix.MultiplyPoint(position);
            fx = (local.x - data.tileOrigin.x) / data.tileSize.x;
            fy = (local.y - data.tileOrigin.y) / data.tileSize.y;
            return fx >= 0f && fx <= width && fy >= 0f && fy <= height;
        }
        if (data.layout == SkTileMapData.LayoutKind.OffsetRows)
            return OffsetRowsFrac(position, out fx, out fy);
        return false;
    }

    // Rows of the offset layout meet their neighbours along slanted borders; the slope is that of
    // half a tile width against one tile height.
    bool OffsetRowsFrac(Vector3 position, out float outX, out float outY)
    {
        outX = 0f;
        outY = 0f;
        if (data.tileSize.x == 0f)
            return false;
        float a = Mathf.Atan2(data.tileSize.y, data.tileSize.x / 2f);
        Vector3 local = transform.worldToLocalMatrix.MultiplyPoint(position);
        float fx = (local.x - data.tileOrigin.x) / data.tileSize.x;
        float fy = (local.y - data.tileOrigin.y) / data.tileSize.y;
        float band = fy * 0.5f;
        int k = (int)band;
        float v = band - k;
        float u = fx % 1f;
        float x = (int)fx;
        float y = 2 * k;
        if (u > 0.5f)
        {
            if (v > 0.5f && Mathf.Atan2(1f - v, (u - 0.5f) * 2f) < a)
                y += 1f;
            else if (v < 0.5f && Mathf.Atan2(v, (u - 0.5f) * 2f) < a)
                y -= 1f;
        }
        else if (u < 0.5f)
        {
            // The upper-left border mirrors the upper-right one.
            if (v > 0.5f && Mathf.Atan2(1f - v, (0.5f - u) * 2f) < a)
            {
                y += 1f;
                x -= 1f;
            }
            else if (v < 0.5f && Mathf.Atan2(v, (0.5f - u) * 2f) < a)
            {
                y -= 1f;
                x -= 1f;
            }
        }
        outX = x;
        outY = y;
        return x >= 0f && x <= width && y >= 0f && y <= height;
    }

    /// The tile cell a world position lies in; false when it lies outside the map.
    public bool GetTileAtPosition(Vector3 position, out int x, out int y)
    {
        float fx, fy;
        bool inside = GetTileFracAtPosition(position, out fx, out fy);
        x = (int)fx;
        y = (int)fy;
        return inside;
    }

    /// The sprite ID of the tile of a layer under a world position (the right and top borders belong to the
    /// last column and row); -1 outside the map or for an empty tile.
    public int GetTileIdAtPosition(Vector3 position, int layer)
    {
        if (!HasLayer(layer))
            return -1;
        int x, y;
        if (!GetTileAtPosition(position, out x, out y))
            return -1;
        // The right and top borders belong to the last column and row.
        Layer l = layers[layer];
        x = Mathf.Min(x, l.width - 1);
        y = Mathf.Min(y, l.height - 1);
        return GetTile(x, y, layer);
    }

    /// The extra values the data keeps for a sprite of the collection; null for an ID it has no record of.
    public SkTileSpriteRecord GetTileSpriteRecord(int spriteId)
    {
        return data.GetSpriteRecordAt(spriteId);
    }

    /// The corner colour at a world position, blended between its tile's four corners; white without corner
    /// colours, the clear colour outside the map or where none are stored.
    public Color GetInterpolatedColorAtPosition(Vector3 position)
    {
        Vector3 local = transform.worldToLocalMatrix.MultiplyPoint(position);
        // Floored, not truncated: a point up to a tile left of or below the map is outside it.
        int tx = (int)System.Math.Floor((local.x - data.tileOrigin.x) / data.tileSize.x);
        int ty = (int)System.Math.Floor((local.y - data.tileOrigin.y) / data.tileSize.y);
        if (cornerColors == null || cornerColors.IsEmpty())
            return Color.white;
        if (tx < 0 || tx >= width || ty < 0 || ty >= height || cornerColors.partitionWidth <= 0 || cornerColors.partitionHeight <= 0)
            return cornerColors.clearColor;
        int offset;
        CornerColorBlock block = cornerColors.LocateCorner(tx, ty, out offset);
        int stride = cornerColors.partitionWidth + 1;
        // A block without storage, or stored colours that do not reach the tile's corners.
        if (block == null || block.IsEmpty || offset < 0 || offset + stride + 1 >= block.colors.Length)
            return cornerColors.clearColor;
        Color c00 = block.colors[offset];
        Color c10 = block.colors[offset + 1];
        Color c01 = block.colors[offset + stride];
        Color c11 = block.colors[offset + stride + 1];
        float u = (local.x - (tx * data.tileSize.x + data.tileOrigin.x)) / data.tileSize.x;
        float v = (local.y - (ty * data.tileSize.y + data.tileOrigin.y)) / data.tileSize.y;
        return Color.Lerp(Color.Lerp(c00, c10, u), Color.Lerp(c01, c11, u), v);
    }

    // ----- Tile objects

    /// The number of objects placed on tiles.
    public int GetTileObjectCount()
    {
        return tileObjects.Count;
    }

    /// The records of the objects placed on tiles (the live list, not a copy).
    public List<TileObjectRecord> GetTileObjectList()
    {
        return tileObjects;
    }

    /// The cell, layer and object of the tile object at that index.
    public void GetTileObjectRecord(int index, out int x, out int y, out int layer, out GameObject gameObject)
    {
        TileObjectRecord record = tileObjects[index];
        x = record.x;
        y = record.y;
        layer = record.layer;
        gameObject = record.gameObject;
    }

    /// The object placed on tile (x, y) of a layer; null when there is none.
    public GameObject FindTileObject(int x, int y, int layer)
    {
        TileObjectRecord record = FindTileObjectRecord(x, y, layer);
        return record != null ? record.gameObject : null;
    }

    /// The record of the object placed on tile (x, y) of a layer; null when there is none.
    public TileObjectRecord FindTileObjectRecord(int x, int y, int layer)
    {
        foreach (TileObjectRecord record in tileObjects)
            if (record.x == x && record.y == y && record.layer == layer)
                return record;
        return null;
    }

    /// Replaces the tile object records with these, read in step from the four lists, without prefabs.
    public void SetTileObjects(List<int> xs, List<int> ys, List<int> layerIndices, List<GameObject> objects)
    {
        SetTileObjects(xs, ys, layerIndices, objects, null);
    }

    /// Replaces the tile object records with these, read in step from the lists; a prefab list that is null or
    /// short leaves the rest without one.
    public void SetTileObjects(List<int> xs, List<int> ys, List<int> layerIndices, List<GameObject> objects, List<GameObject> prefabs)
    {
        List<TileObjectRecord> records = new List<TileObjectRecord>(objects.Count);
        for (int i = 0; i < objects.Count; i++)
        {
            TileObjectRecord record = new TileObjectRecord();
            record.x = xs[i];
            record.y = ys[i];
            record.layer = layerIndices[i];
            record.gameObject = objects[i];
            record.prefab = prefabs != null && i < prefabs.Count ? prefabs[i] : null;
            records.Add(record);
        }
        tileObjects = records;
    }

    // ----- Flag geometry

    /// A tile vertex turned by the tile's flags about the centre of its cell (a quarter turn clockwise, then
    /// the flips); z is kept.
    public static Vector3 TransformTileVertex(SkTileMapBehaviour tileMap, SkSpriteEntry definition, Vector3 v, bool flipX, bool flipY, bool rotate90)
    {
        Vector2 q = TransformTileVertex2D(tileMap, definition, new Vector2(v.x, v.y), flipX, flipY, rotate90);
        return new Vector3(q.x, q.y, v.z);
    }

    /// A 2D tile vertex turned by the tile's flags about the centre of its cell (a quarter turn clockwise, then
    /// the flips).
    public static Vector2 TransformTileVertex2D(SkTileMapBehaviour tileMap, SkSpriteEntry definition, Vector2 v, bool flipX, bool flipY, bool rotate90)
    {
        SkTileMapData d = tileMap.data;
        float cx = d.tileOrigin.x + 0.5f * d.tileSize.x;
        float cy = d.tileOrigin.y + 0.5f * d.tileSize.y;
        float dx = v.x - cx;
        float dy = v.y - cy;
        if (rotate90)
        {
            float t = dx;
            dx = dy;
            dy = -t;
        }
        if (flipX)
            dx = -dx;
        if (flipY)
            dy = -dy;
        return new Vector2(cx + dx, cy + dy);
    }
}
