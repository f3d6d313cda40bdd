using System.Collections.Generic;
using QuarnEngine;

/// The fixed texts of tile maps (listed in docs/names.md).
public static class SkTileMapNames
{
    /// What is added to the map's name to name its render root.
    public const string RenderRootSuffix = " tiles";
    /// The start of a chunk object's name, followed by its chunk column, ChunkSeparator and row.
    public const string ChunkPrefix = "chunk ";
    /// What stands between the numbers of a chunk's name, and between a tile object's prefab name and its
    /// count.
    public const string ChunkSeparator = "_";
    /// The name of the object that keeps the tile objects during a forced build.
    public const string PrefabStash = "tile object stash";
    /// The name of the layer record a data asset without any gets.
    public const string DefaultLayer = "layer";
    /// The error logged for a chunk order that is not one of the four (the order's number in place of {0}).
    public const string UnknownChunkOrder = "Tile map chunk order {0} is not known; chunks are visited left to right, bottom to top";
    /// The first part of the error logged when a map saved in edit mode wakes in a player, before the map's
    /// name.
    public const string EditModeBefore = "Tile map \"";
    /// The part of that error after the map's name.
    public const string EditModeAfter = "\" was saved in edit mode; leaving edit mode and rebuilding it";
    /// The error logged when a layer's stored tiles do not fit its size ({0} the map, {1} the layer's name).
    public const string BadLayerStorage = "Tile map \"{0}\": the stored tiles of layer {1} do not fit its size; the layer starts empty";
    /// The error logged when the stored corner colours do not fit the map's size ({0} the map).
    public const string BadColorStorage = "Tile map \"{0}\": the stored corner colours do not fit its size; the colours start empty";
    /// The error logged for a size and partition that cannot be built ({0} the map, {1} and {2} its size, {3}
    /// and {4} the chunk size).
    public const string BadMapSize = "Tile map \"{0}\": a size of {1} x {2} tiles in chunks of {3} x {4} cannot be built";
    /// The warning logged once a build when chunks need more 2D edge colliders than the engine could add ({0}
    /// the map).
    public const string NoEdgeColliders = "Tile map \"{0}\": 2D edge colliders are not available; its chunks get no 2D colliders";
}

/// The settings of one layer of a tile map.
[System.Serializable]
public class SkTileMapLayerInfo
{
    /// The layer's name, given to its layer object.
    public string name;
    /// The physic material of the layer's 3D mesh colliders.
    public PhysicMaterial physicMaterial;
    /// The 2D world's material; held as an engine object until the 2D material type exists.
    public Object physicsMaterial2D;
    /// The ID that ties the layer record to the map's layer of tiles across reorders.
    public int layerId;
    /// Whether the map's corner colours tint the layer.
    public bool useColor = true;
    /// Whether the layer's chunks get colliders.
    public bool generateCollider = true;
    /// How far the layer sits in front of the layer before it (or, with absoluteLayerZ, of the map), in world
    /// units toward the viewer; the first layer's own distance counts only with absoluteLayerZ.
    public float z = 0.1f;
    /// The engine layer of the layer's objects.
    public int engineLayer;
    /// Whether the layer is left out of the build outside edit mode: it gets no meshes and no tile objects (its
    /// chunks still get colliders).
    public bool excludeFromBuild;
}

/// Extra values of one sprite of a tile map's catalog.
[System.Serializable]
public class SkTileSpriteRecord
{
    /// A free label for the sprite, for the game's own use.
    public string label = "";
    /// A free number for the sprite, for the game's own use.
    public int valueA;
    /// A second free number for the sprite, for the game's own use.
    public int valueB;
    /// Whether the sprite's tile prefab instances are moved by the prefab's own position from the tile's
    /// origin.
    public bool offsetByPrefabPosition;
}

/// How a tile map looks apart from its tiles; several maps may share one.
public class SkTileMapData : ScriptableObject
{
    /// How tiles sit in their grid.
    public enum LayoutKind
    {
        /// Every row lines up with the others.
        Rectangular = 0,
        /// Odd rows are shifted right by half a tile.
        OffsetRows = 1,
    }

    /// The order chunks and the tiles in a chunk are visited when the meshes are built, which settles the draw
    /// order of overlapping tiles.
    public enum ChunkOrder
    {
        /// Columns left to right, rows bottom to top.
        LeftToRightBottomToTop = 0,
        /// Columns left to right, rows top to bottom.
        LeftToRightTopToBottom = 1,
        /// Columns right to left, rows bottom to top.
        RightToLeftBottomToTop = 2,
        /// Columns right to left, rows top to bottom.
        RightToLeftTopToBottom = 3,
    }

    /// The layer ID of the layer record a data asset without any gets.
    public const int DefaultLayerId = 0x70d32b98;

    /// The prefab placed on the tiles of each sprite ID (null for none); a tile with a prefab gets an instance
    /// in place of sprite geometry and collider.
    public GameObject[] tilePrefabs;
    /// The extra values kept for each sprite ID of the collection.
    public SkTileSpriteRecord[] spriteRecords;
    /// The settings of the map's layers, in draw order; an empty list gets one default layer.
    public List<SkTileMapLayerInfo> layerRecords;
    /// The size of a tile cell in the map's local units.
    public Vector3 tileSize = Vector3.zero;
    /// The offset of tile (0, 0)'s cell from the map's origin, in local units.
    public Vector3 tileOrigin = Vector3.zero;
    /// How tiles sit in their grid: in lined-up rows or with odd rows shifted by half a tile.
    public LayoutKind layout;
    /// The order chunks and their tiles are visited when the meshes are built.
    public ChunkOrder chunkOrder;
    /// Whether each layer's z is its distance from the map (in place of from the layer before it).
    public bool absoluteLayerZ;

    /// Makes a data asset with no tile prefabs, sprite records or layer records.
    public SkTileMapData()
    {
        tilePrefabs = new GameObject[0];
        spriteRecords = new SkTileSpriteRecord[0];
        layerRecords = new List<SkTileMapLayerInfo>();
    }

    /// The number of layer records, making the default one when there are none.
    public int GetLayerInfoCount()
    {
        if (layerRecords == null || layerRecords.Count == 0)
            CreateDefaultLayerRecords();
        return layerRecords.Count;
    }

    /// A copy of the layer records as an array, making the default one when there are none.
    public SkTileMapLayerInfo[] GetLayerInfos()
    {
        if (layerRecords == null || layerRecords.Count == 0)
            CreateDefaultLayerRecords();
        return layerRecords.ToArray();
    }

    /// Replaces the layer records with one default layer (named "layer", at z 0).
    public void CreateDefaultLayerRecords()
    {
        SkTileMapLayerInfo record = new SkTileMapLayerInfo();
        record.name = SkTileMapNames.DefaultLayer;
        record.layerId = DefaultLayerId;
        record.z = 0f;
        layerRecords = new List<SkTileMapLayerInfo>();
        layerRecords.Add(record);
    }

    /// The extra values of a sprite ID; null when there is no record for it.
    public SkTileSpriteRecord GetSpriteRecordAt(int spriteId)
    {
        if (spriteRecords == null || spriteId < 0 || spriteId >= spriteRecords.Length)
            return null;
        return spriteRecords[spriteId];
    }

    /// Resizes the sprite records to count, filling every empty slot with a new record, and answers them.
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

    /// The shift of an odd row, in tiles: half a tile in x in the offset-rows layout, else none.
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
