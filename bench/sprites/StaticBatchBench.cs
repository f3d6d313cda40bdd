// Static batching: a Rebuild of a batcher of 1,000 plain sprites of one material (4,000 vertices,
// 6,000 indices, colliders off), against a script that fills one mesh with the same vertices,
// uvs, colours and indices (placing each quad by its own matrix) and sets it; 100 builds after 10
// of warm-up, three rounds of both, the fastest of each. Run by hand in the managed test host
// (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchSprites.dll --runner QuarnSprites.Bench.StaticBatchBench:Run
using System;
using System.Diagnostics;
using QuarnEngine;

namespace QuarnSprites.Bench
{
    public static class StaticBatchBench
    {
        const int Sprites = 1000, Builds = 100, WarmUp = 10, Rounds = 3;

        public static int Run(string[] args)
        {
            Material material = new Material(Shader.Find(SkKitNames.SpriteShader));
            SkSpriteEntry quad = new SkSpriteEntry();
            quad.name = "q";
            quad.positions = new Vector3[] { new Vector3(-0.5f, -0.5f, 0f), new Vector3(0.5f, -0.5f, 0f), new Vector3(-0.5f, 0.5f, 0f), new Vector3(0.5f, 0.5f, 0f) };
            quad.uvs = new Vector2[] { new Vector2(0f, 0f), new Vector2(1f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f) };
            quad.bounds = new Vector3[] { Vector3.zero, new Vector3(1f, 1f, 0f) };
            quad.fullBounds = new Vector3[] { Vector3.zero, new Vector3(1f, 1f, 0f) };
            quad.material = material;
            SkSpriteCatalog catalog = new GameObject("bench catalog").AddComponent<SkSpriteCatalog>();
            catalog.definitions = new SkSpriteEntry[] { quad };
            catalog.materials = new Material[] { material };

            SkBatchedSprite[] records = new SkBatchedSprite[Sprites];
            for (int i = 0; i < Sprites; i++)
            {
                SkBatchedSprite r = new SkBatchedSprite();
                r.catalog = catalog;
                r.offsetInParent = new Vector3(i % 40, i / 40, 0f);
                r.toBatch = Matrix4x4.TRS(r.offsetInParent, Quaternion.identity, Vector3.one);
                records[i] = r;
            }
            GameObject owner = new GameObject("bench batch");
            owner.SetActive(false);
            SkStaticMeshBatcher batcher = owner.AddComponent<SkStaticMeshBatcher>();
            batcher.batchedSprites = records;
            batcher.dataVersion = SkStaticMeshBatcher.CurrentDataVersion;
            batcher.flags = 0;
            owner.SetActive(true);

            Mesh mesh = new Mesh();
            Matrix4x4[] matrices = new Matrix4x4[Sprites];
            for (int i = 0; i < Sprites; i++)
                matrices[i] = records[i].toBatch;
            Action script = () =>
            {
                Vector3[] positions = new Vector3[4 * Sprites];
                Vector2[] uvs = new Vector2[4 * Sprites];
                Color32[] colors = new Color32[4 * Sprites];
                int[] indices = new int[6 * Sprites];
                Color32 white = Color.white;
                for (int i = 0; i < Sprites; i++)
                {
                    for (int v = 0; v < 4; v++)
                    {
                        positions[4 * i + v] = matrices[i].MultiplyPoint(quad.positions[v]);
                        uvs[4 * i + v] = quad.uvs[v];
                        colors[4 * i + v] = white;
                    }
                    for (int k = 0; k < 6; k++)
                        indices[6 * i + k] = 4 * i + quad.indices[k];
                }
                mesh.Clear();
                mesh.vertices = positions;
                mesh.uv = uvs;
                mesh.colors32 = colors;
                mesh.triangles = indices;
                mesh.RecalculateBounds();
            };
            Action kit = () => batcher.RebuildNow();

            double kitMs = double.MaxValue, scriptMs = double.MaxValue;
            for (int round = 0; round < Rounds; round++)
            {
                kitMs = Math.Min(kitMs, Measure(kit));
                scriptMs = Math.Min(scriptMs, Measure(script));
            }
            Console.WriteLine("StaticBatch Rebuild of {0} sprites ({1} vertices, {2} indices): {3:F3} ms", Sprites,
                              batcher.renderMesh.vertexCount, batcher.renderMesh.GetTriangles(0).Length, kitMs);
            Console.WriteLine("StaticBatch script filling one mesh alike: {0:F3} ms", scriptMs);
            Console.WriteLine("StaticBatch ratio Rebuild/script: {0:F2} (goal at most 2)", kitMs / scriptMs);
            DestroyAll(owner, catalog.gameObject, mesh, material);
            return 0;
        }

        static void DestroyAll(params QuarnEngine.Object[] objects)
        {
            foreach (QuarnEngine.Object o in objects)
                QuarnEngine.Object.DestroyImmediate(o);
        }

        static double Measure(Action build)
        {
            for (int i = 0; i < WarmUp; i++)
                build();
            Stopwatch watch = Stopwatch.StartNew();
            for (int i = 0; i < Builds; i++)
                build();
            watch.Stop();
            return watch.Elapsed.TotalMilliseconds / Builds;
        }
    }
}
