// Tile map builds: a forced build of a full 128 x 128 map of solid boxes (16 chunks of 32 x 32,
// mesh colliders), timed with its welded vertex and index counts; the weld of one full chunk's
// collider geometry against a dictionary weld of exact positions; and the chain join of a
// checkerboard chunk's 2D edges through the end-point map against the scan over every edge as the
// join was first written. Three rounds of each, the fastest. Run by hand in the managed test host
// (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchSprites.dll --runner QuarnSprites.Bench.TileMapBench:Run
using System;
using System.Collections.Generic;
using System.Diagnostics;
using QuarnEngine;
using SkRuntime.TileMap;

namespace QuarnSprites.Bench
{
    public static class TileMapBench
    {
        const int Rounds = 3;

        static SkSpriteEntry Box()
        {
            SkSpriteEntry entry = new SkSpriteEntry();
            entry.name = "box";
            entry.positions = new Vector3[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f), new Vector3(1f, 1f, 0f) };
            entry.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            entry.bounds = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(1f, 1f, 0f) };
            entry.colliderKind = SkColliderKind.Box;
            entry.colliderPoints = new Vector3[] { new Vector3(0.5f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0.5f) };
            return entry;
        }

        static double Fastest(Action action)
        {
            double best = double.MaxValue;
            for (int r = 0; r < Rounds; r++)
            {
                Stopwatch watch = Stopwatch.StartNew();
                action();
                best = Math.Min(best, watch.Elapsed.TotalMilliseconds);
            }
            return best;
        }

        static Vector3[] DictionaryWeld(Vector3[] vertices, int[] indices)
        {
            var index = new Dictionary<Vector3, int>();
            var kept = new List<Vector3>();
            int[] remap = new int[vertices.Length];
            for (int i = 0; i < vertices.Length; i++)
            {
                int k;
                if (!index.TryGetValue(vertices[i], out k))
                {
                    k = kept.Count;
                    kept.Add(vertices[i]);
                    index[vertices[i]] = k;
                }
                remap[i] = k;
            }
            for (int i = 0; i < indices.Length; i++)
                indices[i] = remap[indices[i]];
            return kept.ToArray();
        }

        // The join as first written: every extension scans the edges after the chain's first one.
        static List<Vector2[]> ScanJoin(Vector2[] vertices, int[] edges)
        {
            int count = edges.Length / 2;
            bool[] used = new bool[count];
            var chains = new List<Vector2[]>();
            var chain = new List<int>();
            while (true)
            {
                int i = Array.IndexOf(used, false);
                if (i < 0)
                    break;
                used[i] = true;
                int a = edges[2 * i], end = edges[2 * i + 1];
                chain.Add(a);
                chain.Add(end);
                Vector2 dir = (vertices[end] - vertices[a]).normalized;
                int j = i + 1;
                while (j < count)
                {
                    if (!used[j] && edges[2 * j] == end)
                    {
                        int to = edges[2 * j + 1];
                        Vector2 d = (vertices[to] - vertices[end]).normalized;
                        if (Vector2.Dot(d, dir) > 0.999f)
                            chain.RemoveAt(chain.Count - 1);
                        chain.Add(to);
                        used[j] = true;
                        dir = d;
                        end = to;
                        j = i + 1;
                    }
                    else
                        j++;
                }
                Vector2[] points = new Vector2[chain.Count];
                for (int k = 0; k < chain.Count; k++)
                    points[k] = vertices[chain[k]];
                chains.Add(points);
                chain.Clear();
            }
            return chains;
        }

        public static int Run(string[] args)
        {
            SkSpriteCatalog catalog = new GameObject("bench catalog").AddComponent<SkSpriteCatalog>();
            catalog.definitions = new SkSpriteEntry[] { Box() };
            catalog.materials = new Material[] { new Material(Shader.Find(SkKitNames.SpriteShader)) };
            catalog.definitions[0].material = catalog.materials[0];
            SkTileMapBehaviour map = new GameObject("bench map").AddComponent<SkTileMapBehaviour>();
            map.data = ScriptableObject.CreateInstance<SkTileMapData>();
            map.data.tileSize = Vector3.one;
            map.spriteCatalog = catalog;
            map.Build();
            for (int y = 0; y < 128; y++)
                for (int x = 0; x < 128; x++)
                    map.SetTile(x, y, 0, 0);
            double build = Fastest(() => map.ForceRebuild());
            TileChunk chunk = map.layers[0].GetChunk(1, 1);
            Console.WriteLine("forced build, 128 x 128 solid boxes: {0:F1} ms; chunk (1, 1): {1} vertices, {2} indices",
                              build, chunk.colliderMesh.vertexCount, chunk.colliderMesh.triangles.Length);

            Vector3[] vertices;
            int[] indices;
            ChunkMeshColliderBuilder.BuildColliderGeometry(map, map.layers[0], chunk, 32, 32, out vertices, out indices);
            int gridKept = 0, exactKept = 0;
            double grid = Fastest(() => gridKept = ColliderWeld.Weld(vertices, (int[])indices.Clone()).Length);
            double exact = Fastest(() => exactKept = DictionaryWeld(vertices, (int[])indices.Clone()).Length);
            Console.WriteLine("weld of one chunk ({0} vertices): grid {1:F2} ms ({2} kept), exact-position dictionary {3:F2} ms ({4} kept): {5:F2}x",
                              vertices.Length, grid, gridKept, exact, exactKept, grid / exact);

            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++)
                    if (((x + y) & 1) != 0)
                        map.ClearTile(x, y, 0);
            Vector2[] points;
            int[] edges;
            ChunkEdgeColliderBuilder.BuildColliderGeometry(map, map.layers[0], map.layers[0].GetChunk(0, 0), 0, 0, out points, out edges);
            points = ChunkEdgeColliderBuilder.WeldVertices(points, edges);
            edges = ChunkEdgeColliderBuilder.RemoveDoubleEdges(edges);
            List<Vector2[]> mapped = null, scanned = null;
            double byMap = Fastest(() => mapped = ChunkEdgeColliderBuilder.JoinEdgesIntoChains(points, edges));
            double byScan = Fastest(() => scanned = ScanJoin(points, edges));
            bool same = mapped.Count == scanned.Count;
            for (int i = 0; same && i < mapped.Count; i++)
                same = mapped[i].Length == scanned[i].Length;
            Console.WriteLine("chain join of a checkerboard chunk ({0} edges, {1} chains): end-point map {2:F2} ms, scan {3:F2} ms: {4:F2}x; same chains: {5}",
                              edges.Length / 2, mapped.Count, byMap, byScan, byMap / byScan, same);

            GameObject root = map.renderRoot;
            QuarnEngine.Object.DestroyImmediate(map.gameObject);
            if (root != null)
                QuarnEngine.Object.DestroyImmediate(root);
            QuarnEngine.Object.DestroyImmediate(catalog.gameObject);
            return same ? 0 : 1;
        }
    }
}
