using System.Collections.Generic;
using QuarnEngine;

/// The fixed texts of tile maps (listed in docs/names.md).
public static class SkTileMapNames
{
    public const string RenderRootSuffix = " tiles";
    public const string ChunkPrefix = "chunk ";
    public const string ChunkSeparator = "_";
    public const string PrefabStash = "tile object stash";
    public const string DefaultLayer = "layer";
    public const string UnknownChunkOrder = "Tile map chunk order {0} is not known; chunks are visited left to right, bottom to top";
    public const string EditModeBefore = "Tile map \"";
    public const string EditModeAfter = "\" was saved in edit mode; leaving edit mode and rebuilding it";
    public const string BadLayerStorage = "Tile map \"{0}\": the stored tiles of layer {1} do not fit its size; the layer starts empty";
    public const string BadColorStorage = "Tile map \"{0}\": the stored corner colours do not fit its size; the colours start empty";
    public const string BadMapSize = "Tile map \"{0}\": a size of {1} x {2} tiles in chunks of {3} x {4} cannot be built";
    public const string NoEdgeColliders = "Tile map \"{0}\": 2D edge colliders are not available; its chunks get no 2D colliders";
}

/// The settings of one layer of a tile map.
[System.Serializable]
public class SkTileMapLayerInfo
{
    public string name;
    public PhysicMaterial physicMaterial;
    /// The 2D world's material; held as an engine object until the 2D material type exists.
    public Object physicsMaterial2D;
    public int layerId;
    public bool useColor = true;
    public bool generateCollider = true;
    public float z = 0.1f;
    public int engineLayer;
    public bool excludeFromBuild;
}

/// Extra values of one sprite of a tile map's catalog.
[System.Serializable]
public class SkTileSpriteRecord
{
    public string label = "";
    public int valueA;
    public int valueB;
    public bool offsetByPrefabPosition;
}

/// How a tile map looks apart from its tiles; several maps may share one.
public class SkTileMapData : ScriptableObject
{
    public enum LayoutKind
    {
        Rectangular = 0,
        OffsetRows = 1,
    }

    public enum ChunkOrder
    {
        LeftToRightBottomToTop = 0,
        LeftToRightTopToBottom = 1,
        RightToLeftBottomToTop = 2,
        RightToLeftTopToBottom = 3,
    }

    public const int DefaultLayerId = 0x70d32b98;

    public GameObject[] tilePrefabs;
    public SkTileSpriteRecord[] spriteRecords;
    public List<SkTileMapLayerInfo> layerRecords;
    public Vector3 tileSize = Vector3.zero;
    public Vector3 tileOrigin = Vector3.zero;
    public LayoutKind layout;
    public ChunkOrder chunkOrder;
    public bool absoluteLayerZ;

    public SkTileMapData()
    {
        tilePrefabs = new GameObject[0];
        spriteRecords = new SkTileSpriteRecord[0];
        layerRecords = new List<SkTileMapLayerInfo>();
    }

    public int GetLayerInfoCount()
    {
        if (layerRecords == null || layerRecords.Count == 0)
            CreateDefaultLayerRecords();
        return layerRecords.Count;
    }

    public SkTileMapLayerInfo[] GetLayerInfos()
    {
        if (layerRecords == null || layerRecords.Count == 0)
            CreateDefaultLayerRecords();
        return layerRecords.ToArray();
    }

    public void CreateDefaultLayerRecords()
    {
        SkTileMapLayerInfo record = new SkTileMapLayerInfo();
        record.name = SkTileMapNames.DefaultLayer;
        record.layerId = DefaultLayerId;
        record.z = 0f;
        layerRecords = new List<SkTileMapLayerInfo>();
        layerRecords.Add(record);
    }

    public SkTileSpriteRecord GetSpriteRecordAt(int spriteId)
    {
        if (spriteRecords == null || spriteId < 0 || spriteId >= spriteRecords.Length)
            return null;
        return spriteRecords[spriteId];
    }

    public SkTileSpriteRecord[] EnsureSpriteRecords(int count)
    {
        if (spriteRecords == null)
            spriteRecords = new SkTileSpriteRecord[count];
        else if (spriteRecords.Length != count)
            System.Array.Resize(ref spriteRecords, count);
        for (int i = 0; i < spriteRecords.Length; i++)
            if (spriteRecords[i] == null)
                spriteRecords[i] = new SkTileSpriteRecord();
        return spriteRecords;
    }

    public void GetTileOffset(out float x, out float y)
    {
        x = layout == LayoutKind.OffsetRows ? 0.5f : 0f;
        y = 0f;
    }

    /// The row shift of global row r, in tiles.
    public float RowShift(int row)
    {
        float x, y;
        GetTileOffset(out x, out y);
        return (row & 1) * x;
    }
}
