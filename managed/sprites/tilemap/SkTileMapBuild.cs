using System.Collections.Generic;
using QuarnEngine;
using SkRuntime.TileMap;

// The build: layer and chunk objects, then meshes, colliders and tile objects.
public partial class SkTileMapBehaviour
{
    /// How Build treats what earlier builds made.
    [System.Flags]
    public enum RebuildFlags
    {
        /// Only the chunks whose tiles or colours changed are built again.
        None = 0,
        /// Chunk children are cleared and every mesh, collider and tile object is made anew.
        Forced = 2,
    }

    /// The application's platform code, read by Awake; tests replace it.
    public static System.Func<int> PlatformCode = DefaultPlatformCode;

    /// The running application's platform (Application.platform) as a number: what PlatformCode gives unless a
    /// test replaces it.
    public static int DefaultPlatformCode()
    {
        return (int)Application.platform;
    }

    /// Builds the chunks whose tiles or colours changed since the last build (all of them when the sprite
    /// collection was rebuilt).
    public void Build()
    {
        Build(RebuildFlags.None);
    }

    /// Brings the layers in step with the data, then makes the layer and chunk objects, the chunk meshes and,
    /// outside edit mode, the colliders and tile objects; nothing happens without data or a sprite collection,
    /// and a size that cannot be built logs an error.
    public void Build(RebuildFlags flags)
    {
        if (data == null || spriteCatalog == null)
            return;
        if (!Layer.IsSaneSize(width, height, partitionWidth, partitionHeight))
        {
            Debug.LogError(string.Format(SkTileMapNames.BadMapSize, name, width, height, partitionWidth, partitionHeight));
            return;
        }
        SkSpriteCatalog catalog = GetCollectionInst();
        int definitionCount = catalog != null ? catalog.definitions.Length : 0;
        if (data.tilePrefabs == null)
            data.tilePrefabs = new GameObject[definitionCount];
        else if (data.tilePrefabs.Length != definitionCount)
            System.Array.Resize(ref data.tilePrefabs, definitionCount);
        SyncLayersWithData();
        if (catalog != null)
            catalog.AssignMaterialSlots();
        bool forced = (flags & RebuildFlags.Forced) != 0;
        if (catalog != null && catalog.buildStamp != catalogBuildKey)
            forced = true;
        Dictionary<Layer, bool> previousActive = new Dictionary<Layer, bool>();
        foreach (Layer layer in layers)
            if (layer.gameObject != null)
                previousActive[layer] = layer.gameObject.activeSelf;
        if (forced)
            ClearChunkChildren();
        CreateLayerAndChunkObjects(editMode, previousActive);
        SkTileMapMeshBuilder.BuildAll(this, editMode, forced);
        if (!editMode)
        {
            SkSpriteEntry first = catalog != null ? catalog.FirstValidDefinition() : null;
            if (first != null && first.physicsKind == SkPhysicsKind.World2D)
                ChunkEdgeColliderBuilder.BuildEdgeColliders(this, forced);
            else
                ChunkMeshColliderBuilder.BuildMeshColliders(this, forced);
            SkTilePrefabPlacement.PlaceTilePrefabs(this, forced);
        }
        foreach (Layer layer in layers)
            layer.ClearDirtyFlags();
        if (cornerColors != null)
            cornerColors.ClearDirtyFlags();
        if (catalog != null)
            catalogBuildKey = catalog.buildStamp;
    }

    /// Makes the layers match the data's layer records by layer ID (new layers start empty; one whose stored
    /// tiles do not fit starts empty with an error), and fits the corner colours to the map's size; true when
    /// the layers changed.
    public bool SyncLayersWithData()
    {
        int n = data.GetLayerInfoCount();
        SkTileMapLayerInfo[] records = data.GetLayerInfos();
        bool changed = false;
        if (layers == null)
        {
            layers = new Layer[n];
            for (int i = 0; i < n; i++)
                layers[i] = new Layer(records[i].layerId, width, height, partitionWidth, partitionHeight);
            changed = true;
        }
        Layer[] synced = new Layer[n];
        for (int i = 0; i < n; i++)
        {
            Layer match = null;
            foreach (Layer layer in layers)
                if (layer != null && layer.layerId == records[i].layerId)
                    match = layer;
            if (match == null)
                match = new Layer(records[i].layerId, width, height, partitionWidth, partitionHeight);
            else if (!match.HasConsistentStorage())
            {
                Debug.LogError(string.Format(SkTileMapNames.BadLayerStorage, name, records[i].name));
                if (match.chunkGrid == null)
                    match.chunkGrid = new ChunkGrid();
                if (!Layer.IsSaneSize(match.width, match.height, match.partitionWidth, match.partitionHeight))
                    match.Init(match.layerId, width, height, partitionWidth, partitionHeight);
                else
                    match.Init(match.layerId, match.width, match.height, match.partitionWidth, match.partitionHeight);
            }
            synced[i] = match;
        }
        if (CountLayersWithChunks(synced) != CountLayersWithChunks(layers))
            changed = true;
        layers = synced;
        if (cornerColors == null)
            cornerColors = new CornerColorGrid(width, height, partitionWidth, partitionHeight);
        else if (cornerColors.IsEmpty() && !cornerColors.HasConsistentStorage(width, height))
        {
            // A grid read from data before it had colours: it takes the map's size.
            Color clear = cornerColors.clearColor;
            cornerColors.Init(width, height, partitionWidth, partitionHeight);
            cornerColors.clearColor = clear;
        }
        else if (!cornerColors.HasConsistentStorage(width, height))
        {
            Debug.LogError(string.Format(SkTileMapNames.BadColorStorage, name));
            Color clear = cornerColors.clearColor;
            cornerColors = new CornerColorGrid(width, height, partitionWidth, partitionHeight);
            cornerColors.clearColor = clear;
        }
        return changed;
    }

    static int CountLayersWithChunks(Layer[] list)
    {
        int count = 0;
        foreach (Layer layer in list)
            if (layer != null && !layer.IsEmpty)
                count++;
        return count;
    }

    /// Moves the tile objects to the stash and destroys every other child of the chunk objects.
    public void ClearChunkChildren()
    {
        if (layers == null)
            return;
        SkTilePrefabPlacement.StashTileObjects(this);
        foreach (Layer layer in layers)
        {
            foreach (TileChunk chunk in layer.Chunks)
            {
                if (chunk == null || chunk.gameObject == null)
                    continue;
                Transform parent = chunk.gameObject.transform;
                List<GameObject> children = new List<GameObject>();
                for (int i = 0; i < parent.childCount; i++)
                    children.Add(parent.GetChild(i).gameObject);
                foreach (GameObject child in children)
                    BuildTools.Destroy(child);
            }
        }
    }

    /// Makes (or destroys) the render root, layer and chunk objects to fit the tiles, placing each layer at its
    /// depth; a layer keeps whether it was active when previousActive names it, outside edit mode.
    public void CreateLayerAndChunkObjects(bool inEditMode, Dictionary<Layer, bool> previousActive)
    {
        if (renderRoot == null)
            renderRoot = BuildTools.CreateGameObject(name + SkTileMapNames.RenderRootSuffix);
        renderRoot.transform.position = transform.position;
        SkTileMapLayerInfo[] records = data.GetLayerInfos();
        float z = 0f;
        for (int i = 0; i < layers.Length; i++)
        {
            Layer layer = layers[i];
            SkTileMapLayerInfo record = records[i];
            if (i != 0)
                z -= record.z;
            if (layer.IsEmpty && layer.gameObject != null)
            {
                BuildTools.Destroy(layer.gameObject);
                layer.gameObject = null;
            }
            else if (!layer.IsEmpty && layer.gameObject == null)
            {
                layer.gameObject = BuildTools.CreateGameObject("");
                BuildTools.SetTransformParent(layer.gameObject.transform, renderRoot.transform);
            }
            if (layer.gameObject != null)
            {
                bool wasActive;
                if (!inEditMode && previousActive != null && previousActive.TryGetValue(layer, out wasActive)
                    && layer.gameObject.activeSelf != wasActive)
                    layer.gameObject.SetActive(wasActive);
                layer.gameObject.name = record.name;
                Transform t = layer.gameObject.transform;
                t.localPosition = new Vector3(0f, 0f, data.absoluteLayerZ ? -record.z : z);
                t.localRotation = Quaternion.identity;
                t.localScale = Vector3.one;
                layer.gameObject.layer = record.engineLayer;
            }
            int startX, endX, stepX, startY, endY, stepY;
            GetVisitOrder(data.chunkOrder, layer.chunkCountX, layer.chunkCountY, out startX, out endX, out stepX, out startY, out endY, out stepY);
            float d = 0f;
            for (int cy = startY; cy != endY; cy += stepY)
            {
                for (int cx = startX; cx != endX; cx += stepX)
                {
                    TileChunk chunk = layer.GetChunk(cx, cy);
                    bool empty = !inEditMode && (layer.IsEmpty || chunk.IsEmpty);
                    if (empty && chunk.HasGameData)
                        chunk.DestroyGameData(this);
                    if (!empty && chunk.gameObject == null)
                    {
                        chunk.gameObject = BuildTools.CreateGameObject(SkTileMapNames.ChunkPrefix + cx + SkTileMapNames.ChunkSeparator + cy);
                        BuildTools.SetTransformParent(chunk.gameObject.transform, layer.gameObject.transform);
                        MeshFilter filter = (MeshFilter)BuildTools.AddComponent(chunk.gameObject, typeof(MeshFilter));
                        BuildTools.AddComponent(chunk.gameObject, typeof(MeshRenderer));
                        chunk.mesh = BuildTools.CreateMesh();
                        filter.sharedMesh = chunk.mesh;
                    }
                    if (chunk.gameObject != null)
                    {
                        Transform t = chunk.gameObject.transform;
                        Vector3 p = GetChunkLocalPosition(cx * layer.partitionWidth, cy * layer.partitionHeight);
                        p.z += d;
                        t.localPosition = p;
                        t.localRotation = Quaternion.identity;
                        t.localScale = Vector3.one;
                        chunk.gameObject.layer = record.engineLayer;
                        if (inEditMode)
                            chunk.DestroyColliderData(this);
                    }
                    d -= 0.000001f;
                }
            }
        }
    }

    /// The position, local to the layer, of the chunk whose first tile is (tileX, tileY).
    public Vector3 GetChunkLocalPosition(int tileX, int tileY)
    {
        return new Vector3(data.tileSize.x * tileX, data.tileSize.y * tileY, 0f);
    }

    /// Leaves edit mode: the map is built again in full and the prefab stash destroyed.
    public void EndEditMode()
    {
        editMode = false;
        SetPrefabStashActive(true);
        Build(RebuildFlags.Forced);
        if (prefabStash != null)
            BuildTools.Destroy(prefabStash);
        prefabStash = null;
    }

    /// Shows or hides the prefab stash, when there is one.
    public void SetPrefabStashActive(bool value)
    {
        if (prefabStash != null)
            BuildTools.SetActive(prefabStash, value);
    }

    internal void Awake()
    {
        bool upToDate = true;
        SkSpriteCatalog catalog = GetCollectionInst();
        if (catalog != null && (catalog.buildStamp != catalogBuildKey || catalog.texturesFromBytes))
            upToDate = false;
        int platform = PlatformCode();
        if (platform == 7 || platform == 0)
        {
            if ((Application.isPlaying && editMode) || !upToDate)
            {
                EndEditMode();
                return;
            }
            if (spriteCatalog != null && data != null && renderRoot == null)
                Build(RebuildFlags.Forced);
            return;
        }
        if (editMode)
        {
            Debug.LogError(SkTileMapNames.EditModeBefore + name + SkTileMapNames.EditModeAfter);
            EndEditMode();
        }
        else if (!upToDate)
            Build(RebuildFlags.Forced);
        else if (spriteCatalog != null && data != null && renderRoot == null)
            Build(RebuildFlags.Forced);
    }

    void OnDestroy()
    {
        if (layers != null)
            foreach (Layer layer in layers)
                if (layer != null)
                    layer.DestroyGameData(this);
        if (renderRoot != null)
            BuildTools.Destroy(renderRoot);
    }
}
