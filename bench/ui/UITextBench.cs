// The UI kit's text cost: a label of 1,000 characters of the kit's test font, wrapped at 200 px and
// rebuilt every frame (display text, measuring, printing with its effect-free geometry), and the
// printing alone into lists that have grown, with the managed heap's growth; against a script loop
// that looks the same characters up in a Dictionary and writes four vertices, uvs and colours each
// into arrays. Run by hand in the managed test host (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchUI.dll --runner QuarnUI.Bench.UITextBench:Run
using System;
using System.Collections.Generic;
using System.Text;
using QuarnEngine;
using QuarnUI.Tests;

namespace QuarnUI.Bench
{
    public static class UITextBench
    {
        const int Characters = 1000;

        struct Quad
        {
            public float x, y, w, h, u, v, du, dv;
            public int advance;
        }

        public static int Run(string[] args)
        {
            UITextFont font = TextFixtures.Font();
            StringBuilder text = new StringBuilder();
            string[] words = { "AB", "BAA", "A", "ABBA", "BB" };
            for (int i = 0; text.Length < Characters; ++i)
                text.Append(words[i % words.Length]).Append(' ');
            text.Length = Characters;
            string content = text.ToString();
            UITextLabel label = TextFixtures.Label(font, content);
            label.WrapWidth = 200;

            UIList<Vector3> positions = new UIList<Vector3>();
            UIList<Vector2> uvs = new UIList<Vector2>();
            UIList<Color32> colours = new UIList<Color32>();
            Action rebuild = () =>
            {
                label.NeedsRebuild = true;
                positions.Clear();
                uvs.Clear();
                colours.Clear();
                label.FillGeometry(positions, uvs, colours);
            };
            string shown = label.DisplayText;
            Action print = () =>
            {
                positions.Clear();
                uvs.Clear();
                colours.Clear();
                font.BuildTextGeometry(shown, new Color32(255, 255, 255, 255), positions, uvs, colours, true,
                                       SequenceSpriteStyle.WhiteKeepAlpha, LineAlignment.Left, 0, false);
            };

            // The script: the same characters through a Dictionary into fixed arrays.
            Dictionary<char, Quad> table = new Dictionary<char, Quad>();
            table['A'] = new Quad { x = 1, y = 4, w = 8, h = 12, u = 0, v = 1, du = 0.25f, dv = 0.75f, advance = 11 };
            table['B'] = new Quad { x = 1, y = 4, w = 10, h = 12, u = 0.5f, v = 1, du = 0.3125f, dv = 0.75f, advance = 13 };
            table[' '] = new Quad { advance = 6 };
            Vector3[] p = new Vector3[Characters * 4];
            Vector2[] t = new Vector2[Characters * 4];
            Color32[] c = new Color32[Characters * 4];
            Action script = () =>
            {
                int n = 0, x = 0, y = 0;
                Color32 white = new Color32(255, 255, 255, 255);
                const float k = 1f / 20f;
                for (int i = 0; i < shown.Length; ++i)
                {
                    char ch = shown[i];
                    if (ch == '\n')
                    {
                        x = 0;
                        y += 20;
                        continue;
                    }
                    Quad q;
                    if (!table.TryGetValue(ch, out q))
                        continue;
                    if (q.w > 0)
                    {
                        float l = k * (x + q.x), top = -k * (y + q.y), r = l + k * q.w, b = top - k * q.h;
                        p[n] = new Vector3(r, top, 0f); t[n] = new Vector2(q.u + q.du, q.v); c[n++] = white;
                        p[n] = new Vector3(r, b, 0f); t[n] = new Vector2(q.u + q.du, q.v - q.dv); c[n++] = white;
                        p[n] = new Vector3(l, b, 0f); t[n] = new Vector2(q.u, q.v - q.dv); c[n++] = white;
                        p[n] = new Vector3(l, top, 0f); t[n] = new Vector2(q.u, q.v); c[n++] = white;
                    }
                    x += q.advance;
                }
            };

            Action wrap = () => font.WrapToWidth(content, 10f, 0, true, SequenceSpriteStyle.WhiteKeepAlpha);
            Action measure = () => font.MeasureText(shown, true, SequenceSpriteStyle.WhiteKeepAlpha);
            long rebuildBytes, printBytes, scriptBytes, wrapBytes, measureBytes;
            double wrapMs = UIBenchTiming.Measure(wrap, out wrapBytes);
            double measureMs = UIBenchTiming.Measure(measure, out measureBytes);
            double rebuildMs = UIBenchTiming.Measure(rebuild, out rebuildBytes);
            double printMs = UIBenchTiming.Measure(print, out printBytes);
            double scriptMs = UIBenchTiming.Measure(script, out scriptBytes);
            int lines = shown.Split('\n').Length;
            Console.WriteLine("UIText {0} characters wrapped at 200 px into {1} lines, {2} vertices", Characters, lines, positions.count);
            Console.WriteLine("UIText label rebuild: {0:F4} ms a frame, heap growth {1} bytes over {2} frames", rebuildMs, rebuildBytes, UIBenchTiming.Frames);
            Console.WriteLine("UIText printing:      {0:F4} ms a frame, heap growth {1} bytes", printMs, printBytes);
            Console.WriteLine("UIText wrapping:      {0:F4} ms a frame, heap growth {1} bytes", wrapMs, wrapBytes);
            Console.WriteLine("UIText measuring:     {0:F4} ms a frame, heap growth {1} bytes", measureMs, measureBytes);
            Console.WriteLine("UIText script loop:   {0:F4} ms a frame, heap growth {1} bytes", scriptMs, scriptBytes);
            Console.WriteLine("UIText rebuild/script {0:F2}, printing/script {1:F2} (goal at most 3); printing's heap growth {2} (goal 0)",
                              rebuildMs / scriptMs, printMs / scriptMs, printBytes);
            TextFixtures.Clean(label, font);
            return 0;
        }
    }
}
