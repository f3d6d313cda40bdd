using System.Collections.Generic;
using QuarnEngine;

namespace SkRuntime.TileMap
{
    /// Merging of coincident collider vertices shared by the 3D and 2D builders: a vertex joins
    /// the first kept vertex that lies within the tolerance on every axis, else it is kept. Kept
    /// vertices are found through a grid of tolerance-sized cells, so only the 27 cells around a
    /// vertex are searched; the result depends on the input order only.
    public static class ColliderWeld
    {
        /// The distance, on each axis, within which two collider vertices are merged.
        public const float Tolerance = 0.01f;

        static long CellOf(float value)
        {
            return (long)System.Math.Floor(value / Tolerance);
        }

        // One key per cell: 21 bits per axis, wrapping for coordinates beyond them (a wrapped
        // neighbour is only ever compared, never merged unless within the tolerance).
        static long Key(long x, long y, long z)
        {
            return ((x & 0x1fffff) << 42) | ((y & 0x1fffff) << 21) | (z & 0x1fffff);
        }

        /// Merges the vertices that lie within the tolerance of an earlier kept one, renumbers indices in place
        /// to the kept vertices and answers those.
        public static Vector3[] Weld(Vector3[] vertices, int[] indices)
        {
            var kept = new List<Vector3>(vertices.Length);
            // The first kept vertex of each cell; next[k] the following kept vertex in k's cell.
            var heads = new Dictionary<long, int>(vertices.Length);
            var next = new List<int>(vertices.Length);
            int[] remap = new int[vertices.Length];
            for (int i = 0; i < vertices.Length; i++)
            {
                Vector3 v = vertices[i];
                long cx = CellOf(v.x), cy = CellOf(v.y), cz = CellOf(v.z);
                int found = -1;
                for (long dz = -1; dz <= 1; dz++)
                    for (long dy = -1; dy <= 1; dy++)
                        for (long dx = -1; dx <= 1; dx++)
                        {
                            int k;
                            if (!heads.TryGetValue(Key(cx + dx, cy + dy, cz + dz), out k))
                                continue;
                            for (; k != -1 && (found == -1 || k < found); k = next[k])
                            {
                                Vector3 w = kept[k];
                                if (System.Math.Abs(w.x - v.x) <= Tolerance && System.Math.Abs(w.y - v.y) <= Tolerance
                                    && System.Math.Abs(w.z - v.z) <= Tolerance)
                                {
                                    found = k;
                                    break;
                                }
                            }
                        }
                if (found == -1)
                {
                    found = kept.Count;
                    kept.Add(v);
                    next.Add(-1);
                    long key = Key(cx, cy, cz);
                    int head;
                    if (heads.TryGetValue(key, out head))
                    {
                        // Appended at the end of the cell's chain, which stays in kept order.
                        while (next[head] != -1)
                            head = next[head];
                        next[head] = found;
                    }
                    else
                        heads[key] = found;
                }
                remap[i] = found;
            }
            for (int i = 0; i < indices.Length; i++)
                indices[i] = remap[indices[i]];
            return kept.ToArray();
        }

        /// The lexicographic comparison of two vertices with a dead band of the tolerance.
        public static int Compare(float ax, float ay, float az, float bx, float by, float bz)
        {
            if (System.Math.Abs(ax - bx) > Tolerance)
                return ax > bx ? 1 : -1;
            if (System.Math.Abs(ay - by) > Tolerance)
                return ay > by ? 1 : -1;
            if (System.Math.Abs(az - bz) > Tolerance)
                return az > bz ? 1 : -1;
            return 0;
        }

        /// One tile of a chunk that gets a collider shape: its definition, cell position and flags.
        public struct ColliderTile
        {
            /// The tile's sprite definition, which holds its collider shape.
            public SkSpriteEntry definition;
            /// The position of the tile's cell in its chunk.
            public Vector3 cellPos;
            /// Whether the tile is mirrored left to right about its centre.
            public bool flipX;
            /// Whether the tile is mirrored top to bottom about its centre.
            public bool flipY;
            /// Whether the tile is turned a quarter turn clockwise about its centre, before the flips.
            public bool rotate90;

            /// True when exactly one flip is set: the shape's winding must then be reversed.
            public bool Reverse { get { return flipX != flipY; } }
        }

        /// The tiles of a chunk in plain order (y outer, x inner) that draw from the catalog and
        /// have no prefab.
        public static List<ColliderTile> ColliderTiles(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseY)
        {
            var tiles = new List<ColliderTile>();
            SkTileMapData data = tileMap.data;
            SkSpriteEntry[] definitions = tileMap.GetCollectionInst().definitions;
            Vector3 tileSize = data.tileSize;
            int pw = layer.partitionWidth, ph = layer.partitionHeight;
            for (int y = 0; y < ph; y++)
            {
                float rowShift = data.RowShift(baseY + y);
                for (int x = 0; x < pw; x++)
                {
                    int word = chunk.tiles[y * pw + x];
                    int spriteId = SkTileMapBehaviour.GetRawTile(word);
                    if (spriteId < 0 || spriteId >= definitions.Length || HasPrefab(tileMap, spriteId))
                        continue;
                    ColliderTile tile;
                    tile.definition = definitions[spriteId];
                    tile.cellPos = new Vector3(tileSize.x * (x + rowShift), tileSize.y * y, 0f);
                    tile.flipX = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagFlipX);
                    tile.flipY = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagFlipY);
                    tile.rotate90 = SkTileMapBehaviour.TestTileFlag(word, SkTileMapBehaviour.TileFlagRotate90);
                    tiles.Add(tile);
                }
            }
            return tiles;
        }

        /// True when the tile's sprite is drawn as a prefab instead.
        public static bool HasPrefab(SkTileMapBehaviour tileMap, int spriteId)
        {
            GameObject[] prefabs = tileMap.data.tilePrefabs;
            return prefabs != null && spriteId < prefabs.Length && prefabs[spriteId] != null;
        }
    }

    /// One mesh collider per chunk: the union of its tiles' collider shapes with the walls between
    /// neighbouring shapes removed.
    public static class ChunkMeshColliderBuilder
    {
        // Two triangles on each side face of a box (min x, max x, min y, max y), split so that
        // the faces two neighbouring boxes share give the same triangles.
        static readonly int[] BoxTriangles =
        {
            0, 1, 5, 0, 5, 4,
            2, 6, 7, 2, 7, 3,
            0, 2, 3, 0, 3, 1,
            4, 5, 7, 4, 7, 6,
        };

        /// Builds the 3D mesh collider of each chunk with tiles on the layers that generate colliders: every
        /// chunk when forced, else the dirty ones.
        public static void BuildMeshColliders(SkTileMapBehaviour tileMap, bool forced)
        {
            bool incremental = !forced;
            SkTileMapLayerInfo[] records = tileMap.data.GetLayerInfos();
            for (int i = 0; i < tileMap.layers.Length && i < records.Length; i++)
            {
                Layer layer = tileMap.layers[i];
                SkTileMapLayerInfo record = records[i];
                if (layer.IsEmpty || !record.generateCollider)
                    continue;
                for (int cy = 0; cy < layer.chunkCountY; cy++)
                {
                    for (int cx = 0; cx < layer.chunkCountX; cx++)
                    {
                        TileChunk chunk = layer.GetChunk(cx, cy);
                        if ((incremental && !chunk.dirty) || chunk.IsEmpty)
                            continue;
                        BuildChunkMeshCollider(tileMap, layer, chunk, cx * layer.partitionWidth, cy * layer.partitionHeight);
                        if (chunk.meshCollider != null)
                            chunk.meshCollider.sharedMaterial = record.physicMaterial;
                    }
                }
            }
        }

        /// Builds one chunk's mesh collider from its tiles' box and mesh collider shapes, welded and with
        /// shared walls removed; a chunk with no shapes loses its colliders, and its 2D colliders go either
        /// way.
        public static void BuildChunkMeshCollider(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseX, int baseY)
        {
            Vector3[] vertices;
            int[] indices;
            BuildColliderGeometry(tileMap, layer, chunk, baseX, baseY, out vertices, out indices);
            if (indices.Length > 6)
            {
                vertices = WeldVertices(vertices, indices);
                indices = RemoveDoubleTriangles(indices);
            }
            if (chunk.edgeColliders == null)
                chunk.edgeColliders = new List<Collider2D>();
            foreach (Collider2D edge in chunk.edgeColliders)
                BuildTools.Destroy(edge);
            chunk.edgeColliders.Clear();
            if (vertices.Length == 0 || chunk.gameObject == null)
            {
                chunk.DestroyColliderData(tileMap);
                return;
            }
            BuildTools.Destroy(chunk.colliderMesh);
            chunk.colliderMesh = null;
            if (chunk.meshCollider == null)
            {
                chunk.meshCollider = chunk.gameObject.GetComponent<MeshCollider>();
                if (chunk.meshCollider == null)
                    chunk.meshCollider = BuildTools.AddComponent(chunk.gameObject, typeof(MeshCollider)) as MeshCollider;
                // Without a physics world no collider can be added: the chunk keeps no collider mesh.
                if (chunk.meshCollider == null)
                    return;
            }
            Mesh mesh = BuildTools.CreateMesh();
            mesh.vertices = vertices;
            mesh.triangles = indices;
            mesh.RecalculateBounds();
            chunk.colliderMesh = mesh;
            chunk.meshCollider.sharedMesh = mesh;
        }

        /// The vertices and triangles of a chunk's tile collider shapes, turned by each tile's flags, before
        /// welding.
        public static void BuildColliderGeometry(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseX, int baseY,
                                                 out Vector3[] outVertices, out int[] outIndices)
        {
            var vertices = new List<Vector3>();
            var indices = new List<int>();
            foreach (ColliderWeld.ColliderTile tile in ColliderWeld.ColliderTiles(tileMap, layer, chunk, baseY))
            {
                SkSpriteEntry def = tile.definition;
                bool reverse = tile.Reverse;
                int vertexBase = vertices.Count;
                Vector3[] points = def.colliderPoints ?? new Vector3[0];
                if (def.colliderKind == SkColliderKind.Box && points.Length >= 2)
                {
                    Vector3 min = points[0] - points[1], max = points[0] + points[1];
                    for (int corner = 0; corner < 8; corner++)
                    {
                        Vector3 p = new Vector3((corner & 2) != 0 ? max.x : min.x, (corner & 4) != 0 ? max.y : min.y, (corner & 1) != 0 ? max.z : min.z);
                        vertices.Add(tile.cellPos + SkTileMapBehaviour.TransformTileVertex(tileMap, def, p, tile.flipX, tile.flipY, tile.rotate90));
                    }
                    for (int j = 0; j < BoxTriangles.Length; j++)
                        indices.Add(vertexBase + BoxTriangles[reverse ? BoxTriangles.Length - 1 - j : j]);
                }
                else if (def.colliderKind == SkColliderKind.Mesh)
                {
                    foreach (Vector3 p in points)
                        vertices.Add(tile.cellPos + SkTileMapBehaviour.TransformTileVertex(tileMap, def, p, tile.flipX, tile.flipY, tile.rotate90));
                    int[] triangles = def.colliderTriangles ?? new int[0];
                    for (int j = 0; j < triangles.Length; j++)
                        indices.Add(vertexBase + triangles[reverse ? triangles.Length - 1 - j : j]);
                }
            }
            outVertices = vertices.ToArray();
            outIndices = indices.ToArray();
        }

        /// Orders two vertices by x, then y, then z, counting differences within the tolerance as equal.
        public static int CompareVertices(Vector3 a, Vector3 b)
        {
            return ColliderWeld.Compare(a.x, a.y, a.z, b.x, b.y, b.z);
        }

        /// Merges coincident vertices (see ColliderWeld.Weld).
        public static Vector3[] WeldVertices(Vector3[] vertices, int[] indices)
        {
            return ColliderWeld.Weld(vertices, indices);
        }

        /// Drops each pair of triangles over the same three vertices (the walls two neighbouring shapes
        /// share), whatever their winding.
        public static int[] RemoveDoubleTriangles(int[] indices)
        {
            int count = indices.Length / 3;
            int[] keys = new int[indices.Length];
            int[] order = new int[count];
            for (int t = 0; t < count; t++)
            {
                int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
                int lo = System.Math.Min(a, System.Math.Min(b, c));
                int hi = System.Math.Max(a, System.Math.Max(b, c));
                keys[3 * t] = lo;
                keys[3 * t + 1] = a + b + c - lo - hi;
                keys[3 * t + 2] = hi;
                order[t] = t;
            }
            System.Array.Sort(order, (p, q) => CompareKeys(keys, 3, p, q));
            var result = new List<int>(indices.Length);
            for (int i = 0; i < count; i++)
            {
                if (i + 1 < count && SameTriangle(keys, order[i], order[i + 1]))
                {
                    i++;
                    continue;
                }
                int t = order[i];
                result.Add(indices[3 * t]);
                result.Add(indices[3 * t + 1]);
                result.Add(indices[3 * t + 2]);
            }
            return result.ToArray();
        }

        static bool SameTriangle(int[] keys, int p, int q)
        {
            return keys[3 * p] == keys[3 * q] && keys[3 * p + 1] == keys[3 * q + 1] && keys[3 * p + 2] == keys[3 * q + 2];
        }

        // Lexicographic order of the sorted index keys of two entries (then by entry, so that the
        // order is total and the sort deterministic).
        internal static int CompareKeys(int[] keys, int width, int p, int q)
        {
            for (int k = 0; k < width; k++)
            {
                int a = keys[width * p + k], b = keys[width * q + k];
                if (a != b)
                    return a < b ? -1 : 1;
            }
            return p.CompareTo(q);
        }
    }

    /// 2D colliders per chunk: the outlines of its tiles' collider shapes, shared edges removed,
    /// joined into chains.
    public static class ChunkEdgeColliderBuilder
    {
        // The four sides of a box, joined end to start, counter-clockwise and clockwise.
        static readonly int[] BoxEdges = { 0, 1, 1, 2, 2, 3, 3, 0 };
        static readonly int[] BoxEdgesMirrored = { 0, 3, 3, 2, 2, 1, 1, 0 };

        /// Adds a 2D edge collider to a chunk object; null when the engine cannot make one.
        public static System.Func<GameObject, Collider2D> AddEdgeCollider = gameObject => gameObject.AddComponent<EdgeCollider2D>();

        /// Builds the 2D edge colliders of each chunk with tiles on the layers that generate colliders (every
        /// chunk when forced, else the dirty ones), with the layer's 2D material; a warning says when the
        /// engine could not add enough.
        public static void BuildEdgeColliders(SkTileMapBehaviour tileMap, bool forced)
        {
            bool incremental = !forced;
            bool warned = false;
            SkTileMapLayerInfo[] records = tileMap.data.GetLayerInfos();
            for (int i = 0; i < tileMap.layers.Length && i < records.Length; i++)
            {
                Layer layer = tileMap.layers[i];
                if (layer.IsEmpty || !records[i].generateCollider)
                    continue;
                for (int cy = 0; cy < layer.chunkCountY; cy++)
                {
                    for (int cx = 0; cx < layer.chunkCountX; cx++)
                    {
                        TileChunk chunk = layer.GetChunk(cx, cy);
                        if ((incremental && !chunk.dirty) || chunk.IsEmpty)
                            continue;
                        List<Vector2[]> chains = BuildChunkEdgeColliders(tileMap, layer, chunk, cx * layer.partitionWidth, cy * layer.partitionHeight);
                        if (chains.Count > chunk.edgeColliders.Count && !warned)
                        {
                            Debug.LogWarning(string.Format(SkTileMapNames.NoEdgeColliders, tileMap.name));
                            warned = true;
                        }
                        PhysicsMaterial2D material = records[i].physicsMaterial2D as PhysicsMaterial2D;
                        foreach (Collider2D collider in chunk.edgeColliders)
                            if (collider != null)
                                collider.sharedMaterial = material;
                    }
                }
            }
        }

        /// Builds the chunk's chains and fits its collider list to them; returns the chains.
        public static List<Vector2[]> BuildChunkEdgeColliders(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseX, int baseY)
        {
            Vector2[] vertices;
            int[] edges;
            BuildColliderGeometry(tileMap, layer, chunk, baseX, baseY, out vertices, out edges);
            if (edges.Length > 4)
            {
                vertices = WeldVertices(vertices, edges);
                edges = RemoveDoubleEdges(edges);
            }
            List<Vector2[]> chains = JoinEdgesIntoChains(vertices, edges);
            if (chunk.meshCollider != null)
            {
                BuildTools.Destroy(chunk.meshCollider);
                chunk.meshCollider = null;
            }
            if (chunk.edgeColliders == null)
                chunk.edgeColliders = new List<Collider2D>();
            List<Collider2D> colliders = chunk.edgeColliders;
            int n = chains.Count;
            for (int i = colliders.Count - 1; i >= n; i--)
            {
                BuildTools.Destroy(colliders[i]);
                colliders.RemoveAt(i);
            }
            for (int i = colliders.Count - 1; i >= 0; i--)
            {
                if (colliders[i] != null)
                    continue;
                Collider2D added = chunk.gameObject != null ? AddEdgeCollider(chunk.gameObject) : null;
                if (added != null)
                    colliders[i] = added;
                else
                    colliders.RemoveAt(i);
            }
            while (colliders.Count < n && chunk.gameObject != null)
            {
                Collider2D added = AddEdgeCollider(chunk.gameObject);
                if (added == null)
                    break;
                colliders.Add(added);
            }
            for (int i = 0; i < colliders.Count; i++)
            {
                EdgeCollider2D edge = colliders[i] as EdgeCollider2D;
                if (edge != null)
                    edge.points = chains[i];
            }
            return chains;
        }

        /// The vertices and edges of a chunk's tile outlines (box sides, open edge paths and closed polygon
        /// paths), turned by each tile's flags, before welding.
        public static void BuildColliderGeometry(SkTileMapBehaviour tileMap, Layer layer, TileChunk chunk, int baseX, int baseY,
                                                 out Vector2[] outVertices, out int[] outEdges)
        {
            var vertices = new List<Vector2>();
            var edges = new List<int>();
            foreach (ColliderWeld.ColliderTile tile in ColliderWeld.ColliderTiles(tileMap, layer, chunk, baseY))
            {
                SkSpriteEntry def = tile.definition;
                bool reverse = tile.Reverse;
                bool flipX = tile.flipX, flipY = tile.flipY, rotate90 = tile.rotate90;
                Vector2 cellPos = new Vector2(tile.cellPos.x, tile.cellPos.y);
                Vector3[] points = def.colliderPoints ?? new Vector3[0];
                if (def.colliderKind == SkColliderKind.Box && points.Length >= 2)
                {
                    int vertexBase = vertices.Count;
                    Vector2 min = new Vector2(points[0].x - points[1].x, points[0].y - points[1].y);
                    Vector2 max = new Vector2(points[0].x + points[1].x, points[0].y + points[1].y);
                    Vector2[] corners = { min, new Vector2(max.x, min.y), max, new Vector2(min.x, max.y) };
                    foreach (Vector2 corner in corners)
                        vertices.Add(cellPos + SkTileMapBehaviour.TransformTileVertex2D(tileMap, def, corner, flipX, flipY, rotate90));
                    foreach (int e in reverse ? BoxEdgesMirrored : BoxEdges)
                        edges.Add(vertexBase + e);
                }
                else if (def.colliderKind == SkColliderKind.Mesh)
                {
                    AppendOutlines(tileMap, def, def.edgePaths, false, reverse, flipX, flipY, rotate90, cellPos, vertices, edges);
                    AppendOutlines(tileMap, def, def.polygonPaths, true, reverse, flipX, flipY, rotate90, cellPos, vertices, edges);
                }
            }
            outVertices = vertices.ToArray();
            outEdges = edges.ToArray();
        }

        static void AppendOutlines(SkTileMapBehaviour tileMap, SkSpriteEntry def, SkColliderPath[] outlines, bool closed, bool reverse,
                                   bool flipX, bool flipY, bool rotate90, Vector2 cellPos, List<Vector2> vertices, List<int> edges)
        {
            if (outlines == null)
                return;
            foreach (SkColliderPath outline in outlines)
            {
                if (outline == null || outline.points == null)
                    continue;
                int m = outline.points.Length;
                int vertexBase = vertices.Count;
                foreach (Vector2 p in outline.points)
                    vertices.Add(cellPos + SkTileMapBehaviour.TransformTileVertex2D(tileMap, def, p, flipX, flipY, rotate90));
                if (!closed)
                {
                    if (!reverse)
                        for (int k = 0; k <= m - 2; k++) { edges.Add(vertexBase + k); edges.Add(vertexBase + k + 1); }
                    else
                        for (int k = m - 1; k >= 1; k--) { edges.Add(vertexBase + k); edges.Add(vertexBase + k - 1); }
                }
                else if (!reverse)
                    for (int k = 0; k <= m - 1; k++) { edges.Add(vertexBase + k); edges.Add(vertexBase + (k + 1) % m); }
                else
                    for (int k = m; k >= 1; k--) { edges.Add(vertexBase + k % m); edges.Add(vertexBase + k - 1); }
            }
        }

        /// Orders two points by x, then y, counting differences within the tolerance as equal.
        public static int CompareVertices(Vector2 a, Vector2 b)
        {
            return ColliderWeld.Compare(a.x, a.y, 0f, b.x, b.y, 0f);
        }

        /// Merges coincident points (see ColliderWeld.Weld), renumbering edges in place.
        public static Vector2[] WeldVertices(Vector2[] vertices, int[] edges)
        {
            Vector3[] points = new Vector3[vertices.Length];
            for (int i = 0; i < vertices.Length; i++)
                points[i] = new Vector3(vertices[i].x, vertices[i].y, 0f);
            Vector3[] kept = ColliderWeld.Weld(points, edges);
            Vector2[] result = new Vector2[kept.Length];
            for (int i = 0; i < kept.Length; i++)
                result[i] = new Vector2(kept[i].x, kept[i].y);
            return result;
        }

        /// Drops each pair of edges between the same two points (the sides two neighbouring shapes share),
        /// whatever their direction.
        public static int[] RemoveDoubleEdges(int[] edges)
        {
            int count = edges.Length / 2;
            int[] keys = new int[2 * count];
            int[] order = new int[count];
            for (int e = 0; e < count; e++)
            {
                int a = edges[2 * e], b = edges[2 * e + 1];
                keys[2 * e] = System.Math.Min(a, b);
                keys[2 * e + 1] = System.Math.Max(a, b);
                order[e] = e;
            }
            System.Array.Sort(order, (p, q) => ChunkMeshColliderBuilder.CompareKeys(keys, 2, p, q));
            var result = new List<int>(edges.Length);
            for (int i = 0; i < count; i++)
            {
                if (i + 1 < count && SameKey(keys, order[i], order[i + 1]))
                {
                    i++;
                    continue;
                }
                result.Add(edges[2 * order[i]]);
                result.Add(edges[2 * order[i] + 1]);
            }
            return result.ToArray();
        }

        static bool SameKey(int[] keys, int p, int q)
        {
            return keys[2 * p] == keys[2 * q] && keys[2 * p + 1] == keys[2 * q + 1];
        }

        /// Walks free edges forward from their end points. The next edge is the lowest-numbered free
        /// edge that starts where the chain ends, found through a map from start points to edges.
        public static List<Vector2[]> JoinEdgesIntoChains(Vector2[] vertices, int[] edges)
        {
            int count = edges.Length / 2;
            bool[] used = new bool[count];
            var starts = new Dictionary<int, List<int>>();
            for (int e = 0; e < count; e++)
            {
                List<int> list;
                if (!starts.TryGetValue(edges[2 * e], out list))
                    starts[edges[2 * e]] = list = new List<int>();
                list.Add(e);
            }
            var chains = new List<Vector2[]>();
            var chain = new List<int>();
            int firstFree = 0;
            while (true)
            {
                while (firstFree < count && used[firstFree])
                    firstFree++;
                if (firstFree >= count)
                    break;
                int i = firstFree;
                used[i] = true;
                int a = edges[2 * i], end = edges[2 * i + 1];
                chain.Add(a);
                chain.Add(end);
                Vector2 dir = (vertices[end] - vertices[a]).normalized;
                while (true)
                {
                    int next = -1;
                    List<int> list;
                    if (starts.TryGetValue(end, out list))
                        foreach (int j in list)
                            if (j > i && !used[j])
                            {
                                next = j;
                                break;
                            }
                    if (next == -1)
                        break;
                    int to = edges[2 * next + 1];
                    Vector2 d = (vertices[to] - vertices[end]).normalized;
                    if (Vector2.Dot(d, dir) > 0.999f)
                        chain.RemoveAt(chain.Count - 1);
                    chain.Add(to);
                    used[next] = true;
                    dir = d;
                    end = to;
                }
                Vector2[] points = new Vector2[chain.Count];
                for (int k = 0; k < chain.Count; k++)
                    points[k] = vertices[chain[k]];
                chains.Add(points);
                chain.Clear();
            }
            return chains;
        }
    }
}
