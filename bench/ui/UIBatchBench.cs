// The UI kit's per-frame cost: 500 atlas sprites of one material under one panel, the panel's
// LateUpdate timed with the managed heap's growth, idle (nothing changed), after a colour change of
// every sprite, and after moving the sprites' parent; against a script that fills one drawn mesh
// of the same 2,000 vertices each frame. Run by hand in the managed test host (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchUI.dll --runner QuarnUI.Bench.UIBatchBench:Run
using System;
using QuarnEngine;

namespace QuarnUI.Bench
{
    public static class UIBatchBench
    {
        const int Sprites = 500;

        public static int Run(string[] args)
        {
            UISpriteAtlas atlas = new GameObject("atlas").AddComponent<UISpriteAtlas>();
            Material material = new Material(Shader.Find("Quarn/UI"));
            material.mainTexture = new Texture2D(64, 64);
            atlas.AtlasMaterial = material;
            UISpriteRecord record = new UISpriteRecord();
            record.recordName = "tile";
            record.outerArea = record.innerArea = new Rect(0f, 0f, 16f, 16f);
            atlas.SpriteRecords.Add(record);

            GameObject root = new GameObject("root");
            GameObject content = new GameObject("content");
            content.transform.parent = root.transform;
            UIAtlasSprite[] sprites = new UIAtlasSprite[Sprites];
            for (int i = 0; i < Sprites; i++)
            {
                GameObject go = new GameObject("sprite");
                go.transform.parent = content.transform;
                go.transform.localPosition = new Vector3(i % 25 * 16f, i / 25 * 16f, 0f);
                go.transform.localScale = new Vector3(16f, 16f, 1f);
                sprites[i] = go.AddComponent<UIAtlasSprite>();
                sprites[i].SpriteAtlas = atlas;
                sprites[i].SetSpriteName("tile");
            }
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            panel.LateUpdate();
            int vertices = panel.BatchFor(material, false).ShownMesh.vertexCount;

            Action idle = () => panel.LateUpdate();
            int frame = 0;
            Action recolour = () =>
            {
                Color c = (frame++ & 1) == 0 ? Color.white : new Color(1f, 0.5f, 0.5f, 1f);
                for (int i = 0; i < Sprites; i++)
                    sprites[i].Color = c;
                panel.LateUpdate();
            };
            Action move = () =>
            {
                content.transform.localPosition = new Vector3((frame++ & 1), 0f, 0f);
                panel.LateUpdate();
            };

            // The script: one drawn mesh whose 2,000 vertices, uvs and colours are written each frame.
            GameObject drawn = new GameObject("script mesh", typeof(MeshFilter), typeof(MeshRenderer));
            Mesh mesh = new Mesh();
            drawn.GetComponent<MeshFilter>().sharedMesh = mesh;
            Vector3[] positions = new Vector3[vertices];
            Vector2[] uvs = new Vector2[vertices];
            Color32[] colors = new Color32[vertices];
            int[] indices = new int[vertices / 4 * 6];
            for (int q = 0; q < vertices / 4; q++)
            {
                int v = q * 4, k = q * 6;
                indices[k] = v; indices[k + 1] = v + 1; indices[k + 2] = v + 2;
                indices[k + 3] = v + 2; indices[k + 4] = v + 3; indices[k + 5] = v;
            }
            mesh.vertices = positions;
            mesh.triangles = indices;
            Action script = () =>
            {
                float dx = frame++ & 1;
                Color32 c = new Color32(255, 255, 255, 255);
                for (int i = 0; i < vertices; i++)
                {
                    positions[i] = new Vector3(i / 4 % 25 * 16f + dx, i / 100 * 16f, 0f);
                    uvs[i] = new Vector2(i & 1, (i >> 1) & 1);
                    colors[i] = c;
                }
                mesh.vertices = positions;
                mesh.uv = uvs;
                mesh.colors32 = colors;
                mesh.RecalculateBounds();
            };

            long idleBytes, colourBytes, moveBytes, scriptBytes;
            double idleMs = UIBenchTiming.Measure(idle, out idleBytes);
            double colourMs = UIBenchTiming.Measure(recolour, out colourBytes);
            double moveMs = UIBenchTiming.Measure(move, out moveBytes);
            double scriptMs = UIBenchTiming.Measure(script, out scriptBytes);
            Console.WriteLine("UIBatch {0} sprites, {1} vertices in one batch", Sprites, vertices);
            Console.WriteLine("UIBatch idle:          {0:F4} ms a frame, heap growth {1} bytes over {2} frames", idleMs, idleBytes, UIBenchTiming.Frames);
            Console.WriteLine("UIBatch colour change: {0:F4} ms a frame, heap growth {1} bytes", colourMs, colourBytes);
            Console.WriteLine("UIBatch parent moved:  {0:F4} ms a frame, heap growth {1} bytes", moveMs, moveBytes);
            Console.WriteLine("UIBatch script mesh:   {0:F4} ms a frame, heap growth {1} bytes", scriptMs, scriptBytes);
            Console.WriteLine("UIBatch idle/rebuild {0:F3} (goal at most 0.05); colour/script {1:F2}, moved/script {2:F2} (goal at most 2)",
                              idleMs / colourMs, colourMs / scriptMs, moveMs / scriptMs);
            return 0;
        }
    }
}
