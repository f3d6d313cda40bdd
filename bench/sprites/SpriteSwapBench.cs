// The game's digit change: 50 plain sprites switched by name every frame for 600 frames after a
// warm-up, timed and with the managed heap's growth across the timed frames, against a script
// that writes the same vertices and uvs into 50 drawn meshes itself (and once more setting the mesh bounds
// as well, which the sprites must do for their sorting order). Run by hand in the managed test
// host (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchSprites.dll --runner QuarnSprites.Bench.SpriteSwapBench:Run
using System;
using System.Diagnostics;
using QuarnEngine;

namespace QuarnSprites.Bench
{
    public static class SpriteSwapBench
    {
        const int Sprites = 50, WarmUpFrames = 60;
        internal const int Frames = 600;

        public static int Run(string[] args)
        {
            SkSpriteEntry[] digits = new SkSpriteEntry[10];
            for (int d = 0; d < digits.Length; d++)
                digits[d] = Digit(d);
            SkSpriteCatalog catalog = new GameObject("digits").AddComponent<SkSpriteCatalog>();
            catalog.definitions = digits;
            string[] names = new string[digits.Length];
            for (int d = 0; d < names.Length; d++)
                names[d] = digits[d].name;

            SkPlainSprite[] sprites = new SkPlainSprite[Sprites];
            for (int i = 0; i < Sprites; i++)
                sprites[i] = SkPlainSprite.AddComponent(new GameObject("digit"), catalog, 0);
            Action kitFrame = null;
            int frame = 0;
            kitFrame = () =>
            {
                for (int i = 0; i < Sprites; i++)
                    sprites[i].SetSpriteByName(names[(frame + i) % names.Length]);
                frame++;
            };

            Mesh[] meshes = new Mesh[Sprites];
            Vector3[][] positions = new Vector3[Sprites][];
            for (int i = 0; i < Sprites; i++)
            {
                // Drawn meshes, as the sprites' are: each on a game object with a filter and a renderer.
                GameObject drawn = new GameObject("script mesh", typeof(MeshFilter), typeof(MeshRenderer));
                meshes[i] = new Mesh();
                drawn.GetComponent<MeshFilter>().sharedMesh = meshes[i];
                positions[i] = new Vector3[4];
                meshes[i].vertices = positions[i];
                meshes[i].uv = digits[0].uvs;
                meshes[i].triangles = digits[0].indices;
            }
            Vector3 scale = Vector3.one;
            int baseFrame = 0;
            bool withBounds = false;
            Action scriptFrame = () =>
            {
                for (int i = 0; i < Sprites; i++)
                {
                    SkSpriteEntry d = digits[(baseFrame + i) % digits.Length];
                    Vector3[] p = positions[i];
                    for (int v = 0; v < 4; v++)
                        p[v] = Vector3.MultiplyComponents(d.positions[v], scale);
                    meshes[i].vertices = p;
                    meshes[i].uv = d.uvs;
                    if (withBounds)
                        meshes[i].bounds = new Bounds(d.bounds[0], d.bounds[1]);
                }
                baseFrame++;
            };

            long kitBytes, scriptBytes;
            int kitCollections, scriptCollections;
            double kitMs = Measure(kitFrame, out kitBytes, out kitCollections);
            double scriptMs = Measure(scriptFrame, out scriptBytes, out scriptCollections);
            withBounds = true;
            long boundsBytes;
            int boundsCollections;
            double boundsMs = Measure(scriptFrame, out boundsBytes, out boundsCollections);
            Console.WriteLine("SpriteSwap kit:    {0:F4} ms a frame, heap growth {1} bytes, {2} collections over {3} frames",
                              kitMs, kitBytes, kitCollections, Frames);
            Console.WriteLine("SpriteSwap script: {0:F4} ms a frame, heap growth {1} bytes, {2} collections", scriptMs, scriptBytes, scriptCollections);
            Console.WriteLine("SpriteSwap script that also sets the mesh bounds: {0:F4} ms a frame, heap growth {1} bytes", boundsMs, boundsBytes);
            Console.WriteLine("SpriteSwap ratio kit/script: {0:F2}, kit/script with bounds: {1:F2} (goal at most 1.5; heap growth goal 0)",
                              kitMs / scriptMs, kitMs / boundsMs);
            return 0;
        }

        // Runs a frame action through a warm-up, then times it over Frames frames with the heap
        // growth and collections across them.
        internal static double Measure(Action frame, out long heapGrowth, out int collections)
        {
            for (int f = 0; f < WarmUpFrames; f++)
                frame();
            Stopwatch watch = new Stopwatch();
            GC.Collect();
            long before = GC.GetTotalMemory(false);
            int gcBefore = GC.CollectionCount(0);
            watch.Start();
            for (int f = 0; f < Frames; f++)
                frame();
            watch.Stop();
            heapGrowth = GC.GetTotalMemory(false) - before;
            collections = GC.CollectionCount(0) - gcBefore;
            return watch.Elapsed.TotalMilliseconds / Frames;
        }

        // Digit d: a quad whose width grows with d, so that every switch writes new vertices.
        static SkSpriteEntry Digit(int d)
        {
            float w = 0.2f + 0.02f * d, h = 0.3f;
            SkSpriteEntry e = new SkSpriteEntry();
            e.name = d.ToString();
            e.positions = new Vector3[] { new Vector3(-w, -h, 0f), new Vector3(w, -h, 0f), new Vector3(-w, h, 0f), new Vector3(w, h, 0f) };
            float u = d / 10f;
            e.uvs = new Vector2[] { new Vector2(u, 0f), new Vector2(u + 0.1f, 0f), new Vector2(u, 1f), new Vector2(u + 0.1f, 1f) };
            e.bounds = new Vector3[] { Vector3.zero, new Vector3(2f * w, 2f * h, 0f) };
            e.fullBounds = new Vector3[] { Vector3.zero, new Vector3(2f * w, 2f * h, 0f) };
            return e;
        }
    }
}
