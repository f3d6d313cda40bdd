// Label commits: 100 labels of 16 glyph slots whose texts change every frame, flushed once a frame
// through the commit queue, for 600 frames after a warm-up, timed and with the managed heap's
// growth across the timed frames (the texts are made before), against a script that writes the
// same quads (positions, uvs, colours, bounds) into 100 drawn meshes itself; three rounds of both,
// the fastest of each. Run by hand in the
// managed test host (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchSprites.dll --runner QuarnSprites.Bench.LabelFlushBench:Run
using System;
using System.Diagnostics;
using QuarnEngine;

namespace QuarnSprites.Bench
{
    public static class LabelFlushBench
    {
        const int Labels = 100, Glyphs = 16, Frames = SpriteSwapBench.Frames, Rounds = 3;

        public static int Run(string[] args)
        {
            SkBitmapFont font = new GameObject("bench font").AddComponent<SkBitmapFont>();
            font.glyphs = new SkFontChar[128];
            for (int i = 0; i < font.glyphs.Length; i++)
            {
                SkFontChar g = new SkFontChar();
                float w = 4f + (i % 5);
                g.p0 = new Vector3(0f, 8f, 0f);
                g.p1 = new Vector3(w, 0f, 0f);
                g.uv0 = new Vector3((i % 16) / 16f, 1f - (i / 16) / 8f, 0f);
                g.uv1 = new Vector3(g.uv0.x + 1f / 16f, g.uv0.y - 1f / 8f, 0f);
                g.advance = w + 1f;
                font.glyphs[i] = g;
            }
            font.lineHeight = 10f;
            font.material = new Material(Shader.Find(SkKitNames.SpriteShader));

            // Texts of 16 characters, made before timing.
            string[] texts = new string[97];
            for (int t = 0; t < texts.Length; t++)
            {
                char[] chars = new char[Glyphs];
                for (int c = 0; c < Glyphs; c++)
                    chars[c] = (char)('!' + (t * 7 + c * 3) % 90);
                texts[t] = new string(chars);
            }

            SkLabelMesh[] labels = new SkLabelMesh[Labels];
            for (int i = 0; i < Labels; i++)
            {
                labels[i] = new GameObject("label").AddComponent<SkLabelMesh>();
                labels[i].SetFont(font);
                labels[i].SetText(texts[i % texts.Length]);
            }
            SkLabelCommitQueue.FlushAll();
            int frame = 0;
            Action kitFrame = () =>
            {
                for (int i = 0; i < Labels; i++)
                    labels[i].SetText(texts[(frame + i) % texts.Length]);
                SkLabelCommitQueue.FlushAll();
                frame++;
            };

            Mesh[] meshes = new Mesh[Labels];
            Vector3[][] positions = new Vector3[Labels][];
            Vector2[][] uvs = new Vector2[Labels][];
            Color32[][] colors = new Color32[Labels][];
            int[] indices = new int[6 * Glyphs];
            for (int s = 0; s < Glyphs; s++)
            {
                int o = 6 * s, v = 4 * s;
                indices[o] = v; indices[o + 1] = v + 1; indices[o + 2] = v + 3;
                indices[o + 3] = v + 2; indices[o + 4] = v; indices[o + 5] = v + 3;
            }
            for (int i = 0; i < Labels; i++)
            {
                GameObject drawn = new GameObject("script mesh", typeof(MeshFilter), typeof(MeshRenderer));
                meshes[i] = new Mesh();
                drawn.GetComponent<MeshFilter>().sharedMesh = meshes[i];
                positions[i] = new Vector3[4 * Glyphs];
                uvs[i] = new Vector2[4 * Glyphs];
                colors[i] = new Color32[4 * Glyphs];
                meshes[i].vertices = positions[i];
                meshes[i].uv = uvs[i];
                meshes[i].triangles = indices;
            }
            int baseFrame = 0;
            Color32 white = new Color32(255, 255, 255, 255);
            Action scriptFrame = () =>
            {
                for (int i = 0; i < Labels; i++)
                {
                    string text = texts[(baseFrame + i) % texts.Length];
                    Vector3[] p = positions[i];
                    Vector2[] t = uvs[i];
                    Color32[] c = colors[i];
                    float x = 0f;
                    for (int k = 0; k < text.Length && k < Glyphs; k++)
                    {
                        SkFontChar g = font.glyphs[text[k]];
                        int b = 4 * k;
                        p[b] = new Vector3(x + g.p0.x, g.p0.y, 0f);
                        p[b + 1] = new Vector3(x + g.p1.x, g.p0.y, 0f);
                        p[b + 2] = new Vector3(x + g.p0.x, g.p1.y, 0f);
                        p[b + 3] = new Vector3(x + g.p1.x, g.p1.y, 0f);
                        t[b] = new Vector2(g.uv0.x, g.uv0.y);
                        t[b + 1] = new Vector2(g.uv1.x, g.uv0.y);
                        t[b + 2] = new Vector2(g.uv0.x, g.uv1.y);
                        t[b + 3] = new Vector2(g.uv1.x, g.uv1.y);
                        c[b] = c[b + 1] = c[b + 2] = c[b + 3] = white;
                        x += g.advance;
                    }
                    meshes[i].vertices = p;
                    meshes[i].uv = t;
                    meshes[i].colors32 = c;
                    meshes[i].RecalculateBounds();
                }
                baseFrame++;
            };

            // Three rounds, the two sides in turn, the fastest of each: the process's own start-up
            // work (it goes on for a while after the engine starts) would otherwise fall on
            // whichever side is timed first. Heap growth is the largest of a round, collections the sum.
            long kitBytes = long.MinValue, scriptBytes = long.MinValue;
            int kitCollections = 0, scriptCollections = 0;
            double kitMs = double.MaxValue, scriptMs = double.MaxValue;
            for (int round = 0; round < Rounds; round++)
            {
                long bytes;
                int collections;
                kitMs = Math.Min(kitMs, SpriteSwapBench.Measure(kitFrame, out bytes, out collections));
                kitBytes = Math.Max(kitBytes, bytes);
                kitCollections += collections;
                scriptMs = Math.Min(scriptMs, SpriteSwapBench.Measure(scriptFrame, out bytes, out collections));
                scriptBytes = Math.Max(scriptBytes, bytes);
                scriptCollections += collections;
            }
            Console.WriteLine("LabelFlush kit:    {0:F4} ms a frame (fastest of {4} rounds), heap growth at most {1} bytes a round, {2} collections over {3} frames",
                              kitMs, kitBytes, kitCollections, Rounds * Frames, Rounds);
            Console.WriteLine("LabelFlush script: {0:F4} ms a frame, heap growth {1} bytes, {2} collections", scriptMs, scriptBytes, scriptCollections);
            Console.WriteLine("LabelFlush ratio kit/script: {0:F2} (goal at most 1.5; heap growth goal 0)", kitMs / scriptMs);
            return 0;
        }
    }
}
