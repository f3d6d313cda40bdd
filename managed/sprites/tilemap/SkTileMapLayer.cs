using System.Collections.Generic;
using QuarnEngine;

namespace SkRuntime.TileMap
{
    /// The chunk array of a layer, chunk (cx, cy) at cx + cy * chunkCountX.
    [System.Serializable]
    public class ChunkGrid
    {
        /// The layer's chunks, chunk (cx, cy) at cx + cy * chunkCountX.
        public TileChunk[] tileChunks = new TileChunk[0];
    }

    /// One partition-sized block of tile words with the engine objects built from it.
    [System.Serializable]
    public class TileChunk
    {
        /// Word of local cell (lx, ly) at lx + ly * partitionWidth; empty = no storage.
        public int[] tiles = new int[0];
        /// The chunk's object, made by the build for a chunk with tiles (every chunk in edit mode); null before
        /// that.
        public GameObject gameObject;
        /// The chunk's render mesh.
        public Mesh mesh;
        /// The chunk's 3D mesh collider, when its tiles have 3D collider shapes.
        public MeshCollider meshCollider;
        /// The mesh the chunk's mesh collider holds.
        public Mesh colliderMesh;
        /// The 2D colliders of the chunk; their chains come from ChunkEdgeColliderBuilder.
        public List<Collider2D> edgeColliders = new List<Collider2D>();
        /// Set when a tile of the chunk was written; the next build rebuilds the chunk, then clears it. Not
        /// stored.
        [System.NonSerialized] public bool dirty;

        /// True when the chunk has no storage (no tile was ever written, or Optimize found it all empty).
        public bool IsEmpty
        {
            get { return tiles == null || tiles.Length == 0; }
        }

        /// True when the build made any object, mesh or collider for the chunk.
        public bool HasGameData
        {
            get
            {
                return gameObject != null || mesh != null || meshCollider != null || colliderMesh != null
                    || (edgeColliders != null && edgeColliders.Count != 0);
            }
        }

        /// Destroys the chunk's object, render mesh and colliders.
        public void DestroyGameData(SkTileMapBehaviour tileMap)
        {
            if (mesh != null)
                tileMap.DestroyAsset(mesh);
            BuildTools.Destroy(gameObject);
            mesh = null;
            gameObject = null;
            DestroyColliderData(tileMap);
        }

        /// Destroys the chunk's 3D mesh collider and its mesh, and its 2D colliders.
        public void DestroyColliderData(SkTileMapBehaviour tileMap)
        {
            if (colliderMesh != null)
                tileMap.DestroyAsset(colliderMesh);
            if (meshCollider != null && meshCollider.sharedMesh != null && meshCollider.sharedMesh != colliderMesh)
                tileMap.DestroyAsset(meshCollider.sharedMesh);
            BuildTools.Destroy(meshCollider);
            meshCollider = null;
            colliderMesh = null;
            if (edgeColliders == null)
                edgeColliders = new List<Collider2D>();
            if (edgeColliders.Count != 0)
            {
                foreach (Collider2D collider in edgeColliders)
                    BuildTools.Destroy(collider);
                edgeColliders.Clear();
            }
        }
    }

    /// A rectangle of tile words cut into chunks.
    [System.Serializable]
    public class Layer
    {
        /// The layer's chunks.
        public ChunkGrid chunkGrid = new ChunkGrid();
        /// The layer's object under the map's render root; null while the layer is empty.
        public GameObject gameObject;
        /// The ID of the layer record this layer belongs to.
        public int layerId;
        /// The layer's width in tiles.
        public int width;
        /// The layer's height in tiles.
        public int height;
        /// The number of chunk columns: width over partitionWidth, rounded up.
        public int chunkCountX;
        /// The number of chunk rows: height over partitionHeight, rounded up.
        public int chunkCountY;
        /// The width of a chunk in tiles.
        public int partitionWidth;
        /// The height of a chunk in tiles.
        public int partitionHeight;

        // For the serializer, which fills the fields from data.
        Layer()
        {
        }

        /// Makes an empty layer of that size and partition (see Init).
        public Layer(int layerId, int width, int height, int partitionWidth, int partitionHeight)
        {
            chunkGrid = new ChunkGrid();
            Init(layerId, width, height, partitionWidth, partitionHeight);
        }

        /// Sets the layer's ID, size and partition and gives it a fresh array of chunks without storage (the
        /// size is not checked here: see IsSaneSize).
        public void Init(int layerId, int width, int height, int partitionWidth, int partitionHeight)
        {
            this.layerId = layerId;
            this.width = width;
            this.height = height;
            this.partitionWidth = partitionWidth;
            this.partitionHeight = partitionHeight;
            chunkCountX = (width + partitionWidth - 1) / partitionWidth;
            chunkCountY = (height + partitionHeight - 1) / partitionHeight;
            TileChunk[] chunks = new TileChunk[chunkCountX * chunkCountY];
            for (int i = 0; i < chunks.Length; i++)
                chunks[i] = new TileChunk();
            chunkGrid.tileChunks = chunks;
        }

        /// True for a size and partition whose chunk array and chunk storage stay within the limits.
        public static bool IsSaneSize(int width, int height, int partitionWidth, int partitionHeight)
        {
            if (width < 0 || height < 0 || partitionWidth <= 0 || partitionHeight <= 0)
                return false;
            if ((long)partitionWidth * partitionHeight > LayerLimits.MaxChunkTiles)
                return false;
            long countX = ((long)width + partitionWidth - 1) / partitionWidth;
            long countY = ((long)height + partitionHeight - 1) / partitionHeight;
            return countX * countY <= LayerLimits.MaxChunks;
        }

        /// True when cell (x, y) lies inside the layer and its chunk slot and storage can hold it.
        public bool CanAddress(int x, int y)
        {
            if (x < 0 || y < 0 || x >= width || y >= height || partitionWidth <= 0 || partitionHeight <= 0)
                return false;
            // Stored partitions can be of any size: their product is taken in 64 bits so that a
            // wrapped one never matches a chunk's storage.
            long chunkTiles = (long)partitionWidth * partitionHeight;
            if (chunkTiles > LayerLimits.MaxChunkTiles)
                return false;
            TileChunk[] chunks = chunkGrid != null ? chunkGrid.tileChunks : null;
            int cx = x / partitionWidth, cy = y / partitionHeight;
            long index = cx + (long)cy * chunkCountX;
            if (chunks == null || cx >= chunkCountX || index < 0 || index >= chunks.Length || chunks[index] == null)
                return false;
            int[] tiles = chunks[index].tiles;
            return tiles == null || tiles.Length == 0 || tiles.Length == chunkTiles;
        }

        /// The layer's chunks, chunk (cx, cy) at cx + cy * chunkCountX.
        public TileChunk[] Chunks
        {
            get { return chunkGrid.tileChunks; }
        }

        /// True when the layer has no chunks at all; a layer whose chunks hold no tiles is not empty.
        public bool IsEmpty
        {
            get { return chunkGrid.tileChunks == null || chunkGrid.tileChunks.Length == 0; }
        }

        /// Replaces the chunk array with one of null slots of the same count.
        public void ResetChunkArray()
        {
            chunkGrid.tileChunks = new TileChunk[chunkCountX * chunkCountY];
        }

        /// The chunk at chunk column cx and row cy (not checked: out of range throws).
        public TileChunk GetChunk(int cx, int cy)
        {
            return chunkGrid.tileChunks[cx + cy * chunkCountX];
        }

        /// The tile words of chunk (cx, cy); empty for a chunk without storage.
        public int[] GetChunkTiles(int cx, int cy)
        {
            return GetChunk(cx, cy).tiles;
        }

        /// The chunk holding tile (x, y), with the tile's index in the chunk's words (not checked: see
        /// CanAddress).
        public TileChunk LocateTile(int x, int y, out int offset)
        {
            int cx = x / partitionWidth;
            int cy = y / partitionHeight;
            offset = (x - cx * partitionWidth) + (y - cy * partitionHeight) * partitionWidth;
            return chunkGrid.tileChunks[cx + cy * chunkCountX];
        }

        /// The word stored for tile (x, y); false, with -1, when its chunk has no storage.
        public bool TryGetTileWord(int x, int y, out int word)
        {
            int offset;
            TileChunk chunk = LocateTile(x, y, out offset);
            if (chunk == null || chunk.IsEmpty)
            {
                word = -1;
                return false;
            }
            word = chunk.tiles[offset];
            return true;
        }

        /// The sprite ID at tile (x, y); -1 for an empty tile or a chunk without storage.
        public int GetTile(int x, int y)
        {
            int word;
            return TryGetTileWord(x, y, out word) && word != -1 ? word & SkTileMapBehaviour.TileIdMask : -1;
        }

        /// The flag bits of the tile at (x, y); 0 for an empty tile.
        public int GetTileFlags(int x, int y)
        {
            int word;
            return TryGetTileWord(x, y, out word) && word != -1 ? word & SkTileMapBehaviour.TileFlagMask : 0;
        }

        /// The whole word of tile (x, y), sprite ID and flags; -1 for an empty tile.
        public int GetTileWord(int x, int y)
        {
            int word;
            return TryGetTileWord(x, y, out word) ? word : -1;
        }

        void StoreTileWord(int x, int y, int word)
        {
            int offset;
            TileChunk chunk = LocateTile(x, y, out offset);
            if (chunk == null)
                return;
            CreateChunkStorage(chunk);
            chunk.tiles[offset] = word;
            chunk.dirty = true;
        }

        /// Puts a sprite ID at tile (x, y), keeping its flags (-1 empties it), giving the chunk storage and
        /// marking it dirty.
        public void SetTile(int x, int y, int spriteId)
        {
            StoreTileWord(x, y, spriteId == -1 ? -1 : spriteId | GetTileFlags(x, y));
        }

        /// Replaces the flag bits of the tile at (x, y); an empty tile stays empty.
        public void SetTileFlags(int x, int y, int flags)
        {
            int spriteId = GetTile(x, y);
            if (spriteId == -1)
                return;
            StoreTileWord(x, y, spriteId | flags);
        }

        /// Empties tile (x, y).
        public void ClearTile(int x, int y)
        {
            SetTile(x, y, -1);
        }

        /// Stores a whole tile word, sprite ID and flags, at (x, y), giving the chunk storage and marking it
        /// dirty.
        public void SetTileWord(int x, int y, int word)
        {
            StoreTileWord(x, y, word);
        }

        /// Gives a chunk without storage one word per cell of the partition, all empty (-1).
        public void CreateChunkStorage(TileChunk chunk)
        {
            if (chunk.tiles != null && chunk.tiles.Length != 0)
                return;
            int[] tiles = new int[partitionWidth * partitionHeight];
            for (int i = 0; i < tiles.Length; i++)
                tiles[i] = -1;
            chunk.tiles = tiles;
        }

        /// Drops the storage of a chunk whose tiles are all empty.
        public void OptimizeChunk(TileChunk chunk)
        {
            if (chunk.tiles != null)
                foreach (int word in chunk.tiles)
                    if (word != -1)
                        return;
            chunk.tiles = new int[0];
        }

        /// Drops the storage of every chunk whose tiles are all empty.
        public void Optimize()
        {
            foreach (TileChunk chunk in chunkGrid.tileChunks)
                if (chunk != null)
                    OptimizeChunk(chunk);
        }

        /// Drops the storage of every dirty chunk whose tiles are all empty.
        public void OptimizeDirty()
        {
            foreach (TileChunk chunk in chunkGrid.tileChunks)
                if (chunk != null && chunk.dirty)
                    OptimizeChunk(chunk);
        }

        /// Clears the dirty mark of every chunk.
        public void ClearDirtyFlags()
        {
            foreach (TileChunk chunk in chunkGrid.tileChunks)
                if (chunk != null)
                    chunk.dirty = false;
        }

        /// The number of chunks that have storage.
        public int CountChunksWithStorage()
        {
            int count = 0;
            foreach (TileChunk chunk in chunkGrid.tileChunks)
                if (chunk != null && !chunk.IsEmpty)
                    count++;
            return count;
        }

        /// Destroys the objects, meshes and colliders the build made for every chunk of the layer.
        public void DestroyGameData(SkTileMapBehaviour tileMap)
        {
            foreach (TileChunk chunk in chunkGrid.tileChunks)
            {
                if (chunk != null && chunk.HasGameData)
                {
                    chunk.DestroyColliderData(tileMap);
                    chunk.DestroyGameData(tileMap);
                }
            }
        }

        /// True when the stored arrays have the lengths this layer's size and partition give: a
        /// chunk array of chunkCountX * chunkCountY chunks, each without storage or with one word
        /// per cell of the partition.
        public bool HasConsistentStorage()
        {
            if (!IsSaneSize(width, height, partitionWidth, partitionHeight))
                return false;
            if (chunkCountX != (width + partitionWidth - 1) / partitionWidth || chunkCountY != (height + partitionHeight - 1) / partitionHeight)
                return false;
            TileChunk[] chunks = chunkGrid != null ? chunkGrid.tileChunks : null;
            if (chunks == null || chunks.Length != chunkCountX * chunkCountY)
                return false;
            foreach (TileChunk chunk in chunks)
                if (chunk == null || (chunk.tiles != null && chunk.tiles.Length != 0 && chunk.tiles.Length != partitionWidth * partitionHeight))
                    return false;
            return true;
        }
    }

    /// The size limits of a tile map, checked before any array is made.
    public static class LayerLimits
    {
        /// The most chunks of a layer and tiles of a chunk a map may have; larger sizes are refused
        /// before any array is made.
        public const int MaxChunks = 1 << 16;
        /// The most tiles one chunk may hold (its partition width times height).
        public const int MaxChunkTiles = 1 << 16;
    }

    /// Corner colours of one block, corner (lx, ly) at lx + ly * (partitionWidth + 1).
    [System.Serializable]
    public class CornerColorBlock
    {
        /// The block's corner colours, corner (lx, ly) at lx + ly * (partitionWidth + 1); empty for no storage.
        public Color32[] colors = new Color32[0];
        /// Set when a colour of the block was written; the next build rebuilds the chunk under it, then clears
        /// it. Not stored.
        [System.NonSerialized] public bool dirty;

        /// True when the block has no storage (every corner in it has the clear colour).
        public bool IsEmpty
        {
            get { return colors == null || colors.Length == 0; }
        }
    }

    /// The map's corner colours on the (width + 1) x (height + 1) lattice, cut into blocks that
    /// follow the chunk partition and overlap by one corner.
    [System.Serializable]
    public class CornerColorGrid
    {
        /// The blocks, block (bx, by) at bx + by * blockCountX; empty until a colour is set.
        public CornerColorBlock[] colorBlocks = new CornerColorBlock[0];
        /// The colour of every corner without a stored one (white unless set).
        public Color clearColor = Color.white;
        /// The number of block columns: the map's width over partitionWidth, rounded up.
        public int blockCountX;
        /// The number of block rows: the map's height over partitionHeight, rounded up.
        public int blockCountY;
        /// The width of a block in tiles: the map's chunk width.
        public int partitionWidth;
        /// The height of a block in tiles: the map's chunk height.
        public int partitionHeight;

        /// Makes a grid of no blocks whose clear colour is white.
        public CornerColorGrid()
        {
            clearColor = Color.white;
        }

        /// Makes a grid for a map of that size and partition, with no colours stored and a white clear colour.
        public CornerColorGrid(int width, int height, int partitionWidth, int partitionHeight)
        {
            clearColor = Color.white;
            Init(width, height, partitionWidth, partitionHeight);
        }

        /// Sets the block counts and partition for a map of that size and drops every stored colour (the clear
        /// colour stays).
        public void Init(int width, int height, int partitionWidth, int partitionHeight)
        {
            blockCountX = (width + partitionWidth - 1) / partitionWidth;
            blockCountY = (height + partitionHeight - 1) / partitionHeight;
            colorBlocks = new CornerColorBlock[0];
            this.partitionWidth = partitionWidth;
            this.partitionHeight = partitionHeight;
        }

        /// Makes every block, each without storage yet.
        public void Create()
        {
            colorBlocks = new CornerColorBlock[blockCountX * blockCountY];
            for (int i = 0; i < colorBlocks.Length; i++)
                colorBlocks[i] = new CornerColorBlock();
        }

        /// Drops every block; all corners read as the clear colour.
        public void DeleteAll()
        {
            colorBlocks = new CornerColorBlock[0];
        }

        /// True when the grid has no blocks (no colour was ever set, or DeleteAll ran).
        public bool IsEmpty()
        {
            return colorBlocks == null || colorBlocks.Length == 0;
        }

        /// The block at column bx, row by; null for a grid without blocks.
        public CornerColorBlock GetBlock(int bx, int by)
        {
            if (IsEmpty())
                return null;
            return colorBlocks[bx + by * blockCountX];
        }

        /// The block at column bx, row by, given storage filled with the clear colour when it had none; null
        /// for a grid without blocks.
        public CornerColorBlock GetBlockWithStorage(int bx, int by)
        {
            CornerColorBlock block = GetBlock(bx, by);
            if (block != null)
                CreateBlockStorage(block);
            return block;
        }

        /// Gives a block without storage one colour per corner, all the clear colour.
        public void CreateBlockStorage(CornerColorBlock block)
        {
            if (!block.IsEmpty)
                return;
            Color32[] colors = new Color32[(partitionWidth + 1) * (partitionHeight + 1)];
            Color32 clear = clearColor;
            for (int i = 0; i < colors.Length; i++)
                colors[i] = clear;
            block.colors = colors;
        }

        /// The block holding corner (x, y) (the nearest block for a corner beyond the grid), with the corner's
        /// index in it; null for a grid without blocks.
        public CornerColorBlock LocateCorner(int x, int y, out int offset)
        {
            offset = 0;
            if (IsEmpty() || partitionWidth <= 0 || partitionHeight <= 0)
                return null;
            int bx = Mathf.Clamp(x / partitionWidth, 0, blockCountX - 1);
            int by = Mathf.Clamp(y / partitionHeight, 0, blockCountY - 1);
            offset = (x - bx * partitionWidth) + (y - by * partitionHeight) * (partitionWidth + 1);
            int index = bx + by * blockCountX;
            return index >= 0 && index < colorBlocks.Length ? colorBlocks[index] : null;
        }

        /// The colour at corner (x, y); the clear colour where none is stored.
        public Color GetColor(int x, int y)
        {
            if (IsEmpty())
                return clearColor;
            int offset;
            CornerColorBlock block = LocateCorner(x, y, out offset);
            if (block == null || block.IsEmpty || offset < 0 || offset >= block.colors.Length)
                return clearColor;
            return block.colors[offset];
        }

        /// A corner outside the grid's blocks (or a grid whose stored sizes do not fit together) takes
        /// no write.
        public void SetColor(int x, int y, Color color)
        {
            if (x < 0 || y < 0 || partitionWidth <= 0 || partitionHeight <= 0 || blockCountX <= 0 || blockCountY <= 0
                || (long)blockCountX * blockCountY > LayerLimits.MaxChunks || (long)(partitionWidth + 1) * (partitionHeight + 1) > 4L * LayerLimits.MaxChunkTiles)
                return;
            int bx = Mathf.Max(x - 1, 0) / partitionWidth;
            int by = Mathf.Max(y - 1, 0) / partitionHeight;
            if (bx >= blockCountX || by >= blockCountY || x - bx * partitionWidth > partitionWidth || y - by * partitionHeight > partitionHeight)
                return;
            if (IsEmpty())
                Create();
            else if (colorBlocks.Length != blockCountX * blockCountY)
                return;
            Color32 c = color;
            WriteCorner(bx, by, x, y, c);
            bool right = x != 0 && x % partitionWidth == 0 && bx + 1 < blockCountX;
            bool up = y != 0 && y % partitionHeight == 0 && by + 1 < blockCountY;
            if (right)
                WriteCorner(bx + 1, by, x, y, c);
            if (up)
                WriteCorner(bx, by + 1, x, y, c);
            if (right && up)
                WriteCorner(bx + 1, by + 1, x, y, c);
        }

        void WriteCorner(int bx, int by, int x, int y, Color32 c)
        {
            CornerColorBlock block = GetBlockWithStorage(bx, by);
            if (block == null || block.colors.Length != (partitionWidth + 1) * (partitionHeight + 1))
                return;
            block.colors[(x - bx * partitionWidth) + (y - by * partitionHeight) * (partitionWidth + 1)] = c;
            block.dirty = true;
        }

        /// Sets every stored corner of a block to the clear colour.
        public void FillBlock(CornerColorBlock block)
        {
            if (block.IsEmpty)
                return;
            Color32 clear = clearColor;
            for (int i = 0; i < block.colors.Length; i++)
                block.colors[i] = clear;
        }

        /// Makes that the clear colour and drops every stored colour.
        public void Clear(Color color)
        {
            clearColor = color;
            foreach (CornerColorBlock block in colorBlocks)
                if (block != null)
                    FillBlock(block);
            Optimize();
        }

        /// Drops the storage of a block whose corners all have the clear colour.
        public void OptimizeBlock(CornerColorBlock block)
        {
            Color32 clear = clearColor;
            if (!block.IsEmpty)
                foreach (Color32 c in block.colors)
                    if (c.r != clear.r || c.g != clear.g || c.b != clear.b || c.a != clear.a)
                        return;
            block.colors = new Color32[0];
        }

        /// Drops the storage of every block whose corners all have the clear colour.
        public void Optimize()
        {
            foreach (CornerColorBlock block in colorBlocks)
                if (block != null)
                    OptimizeBlock(block);
        }

        /// Clears the dirty mark of every block.
        public void ClearDirtyFlags()
        {
            foreach (CornerColorBlock block in colorBlocks)
                if (block != null)
                    block.dirty = false;
        }

        /// The number of blocks that have storage.
        public int CountBlocksWithStorage()
        {
            int count = 0;
            foreach (CornerColorBlock block in colorBlocks)
                if (block != null && !block.IsEmpty)
                    count++;
            return count;
        }

        /// True when the stored blocks have the counts and lengths the partition gives.
        public bool HasConsistentStorage(int width, int height)
        {
            if (!Layer.IsSaneSize(width, height, partitionWidth, partitionHeight))
                return false;
            if (blockCountX != (width + partitionWidth - 1) / partitionWidth || blockCountY != (height + partitionHeight - 1) / partitionHeight)
                return false;
            if (IsEmpty())
                return true;
            if (colorBlocks.Length != blockCountX * blockCountY)
                return false;
            foreach (CornerColorBlock block in colorBlocks)
                if (block == null || (!block.IsEmpty && block.colors.Length != (partitionWidth + 1) * (partitionHeight + 1)))
                    return false;
            return true;
        }
    }

    /// One object placed on a tile.
    [System.Serializable]
    public class TileObjectRecord
    {
        /// The object placed on the tile.
        public GameObject gameObject;
        /// The tile's column.
        public int x;
        /// The tile's row.
        public int y;
        /// The index of the tile's layer in the map's layers.
        public int layer;
        /// The prefab the object was made from, so that a tile whose prefab changed gets a new one.
        public GameObject prefab;
    }

    /// The records collected during one placement pass.
    public static class TileObjectScratch
    {
        /// The columns of the records collected so far.
        public static List<int> xs = new List<int>();
        /// The rows of the records collected so far.
        public static List<int> ys = new List<int>();
        /// The layer indices of the records collected so far.
        public static List<int> layerIndices = new List<int>();
        /// The objects of the records collected so far.
        public static List<GameObject> objects = new List<GameObject>();
        /// The prefabs of the records collected so far (null for an object of none).
        public static List<GameObject> prefabs = new List<GameObject>();

        /// Starts a new pass with fresh, empty lists (lists handed out before stay as they are).
        public static void Reset()
        {
            xs = new List<int>();
            ys = new List<int>();
            layerIndices = new List<int>();
            objects = new List<GameObject>();
            prefabs = new List<GameObject>();
        }

        /// Adds one record to the lists.
        public static void Add(int x, int y, int layer, GameObject instance, GameObject prefab)
        {
            xs.Add(x);
            ys.Add(y);
            layerIndices.Add(layer);
            objects.Add(instance);
            prefabs.Add(prefab);
        }
    }

    /// The object operations of the build.
    public static class BuildTools
    {
        static string s_ActionName = "";
        static bool s_ActionActive;

        /// The name of the action BeginAction began; empty after EndAction.
        public static string actionName { get { return s_ActionName; } }
        /// True once BeginAction has run; EndAction does not clear it.
        public static bool actionActive { get { return s_ActionActive; } }

        /// Marks the start of a named build action (the kit keeps only its name).
        public static void BeginAction(string name)
        {
            s_ActionActive = true;
            s_ActionName = name;
        }

        /// Clears the action's name.
        public static void EndAction()
        {
            s_ActionName = "";
        }

        /// Destroys an object at once; null is ignored.
        public static void Destroy(Object target)
        {
            if (target != null)
                Object.DestroyImmediate(target);
        }

        /// Makes a new game object of that name.
        public static GameObject CreateGameObject(string name)
        {
            return new GameObject(name);
        }

        /// Meshes made at run time stay out of saved data.
        public static Mesh CreateMesh()
        {
            Mesh mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            return mesh;
        }

        /// Adds a component of that type to the object.
        public static Component AddComponent(GameObject gameObject, System.Type type)
        {
            return gameObject.AddComponent(type);
        }

        /// Activates or deactivates the object when it is not so already.
        public static void SetActive(GameObject gameObject, bool value)
        {
            if (gameObject.activeSelf != value)
                gameObject.SetActive(value);
        }

        /// Puts the transform under a new parent (null for the scene's root).
        public static void SetTransformParent(Transform child, Transform parent)
        {
            child.parent = parent;
        }
    }
}
