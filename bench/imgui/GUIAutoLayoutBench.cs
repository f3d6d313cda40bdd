// 200 buttons placed by the automatic layout (ten horizontal groups of 20 inside a vertical group)
// against the same 200 buttons at fixed rectangles: a GUI frame (the layout pass and the repaint,
// through the engine's GUI manager) timed over 300 frames after 30 of warm-up, and the managed
// bytes each frame allocates (the layout's option arrays and tree are made anew every layout
// event). Run by hand in the managed test host (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchIMGUI.dll --runner QuarnEngine.Bench.GUIAutoLayoutBench:Run
using System;
using System.Diagnostics;
using System.Reflection;
using QuarnEngine.Tests;

namespace QuarnEngine.Bench
{
    public static class GUIAutoLayoutBench
    {
        const int Rows = 10, Columns = 20, WarmUpFrames = 30, Frames = 300;

        public static int Run(string[] args)
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            GUIContent content = new GUIContent("");
            Action<GUIProbe> automatic = p => {
                GUIAutoLayout.BeginVertical();
                for (int r = 0; r < Rows; r++)
                {
                    GUIAutoLayout.BeginHorizontal();
                    for (int c = 0; c < Columns; c++)
                        GUIAutoLayout.Button(content, style, GUIAutoLayout.Width(12), GUIAutoLayout.Height(10));
                    GUIAutoLayout.EndHorizontal();
                }
                GUIAutoLayout.EndVertical();
            };
            Action<GUIProbe> fixedRects = p => {
                for (int r = 0; r < Rows; r++)
                    for (int c = 0; c < Columns; c++)
                        GUI.Button(new Rect(c * 12, r * 10, 12, 10), content, style);
            };

            GUIProbe probe = new GameObject("bench").AddComponent<GUIProbe>();
            long autoBytes = 0, fixedBytes = 0;
            probe.gui = automatic;
            // Alternating runs, the fastest of each kept: the machine is shared.
            double autoMs = double.MaxValue, fixedMs = double.MaxValue;
            for (int run = 0; run < 9; run++)
            {
                probe.gui = automatic;
                autoMs = Math.Min(autoMs, Measure(out autoBytes));
                probe.gui = fixedRects;
                fixedMs = Math.Min(fixedMs, Measure(out fixedBytes));
            }
            Object.DestroyImmediate(probe.gameObject);

            Console.WriteLine("GUIAutoLayout buttons: {0:F4} ms a frame, {1} managed bytes a frame", autoMs, autoBytes);
            Console.WriteLine("GUI.Button at fixed rectangles: {0:F4} ms a frame, {1} managed bytes a frame", fixedMs, fixedBytes);
            Console.WriteLine("GUIAutoLayout ratio layout/fixed: {0:F2} (goal at most 2)", autoMs / fixedMs);
            return 0;
        }

        // Mean milliseconds of a frame, and the managed bytes one frame allocates (the thread's
        // allocation counter when the class library has one, else the heap's growth over ten
        // frames after a full collection).
        static double Measure(out long bytesPerFrame)
        {
            for (int f = 0; f < WarmUpFrames; f++)
                Native.GUIRepaint();
            MethodInfo allocated = typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread", BindingFlags.Public | BindingFlags.Static);
            GC.Collect();
            long before = allocated != null ? (long)allocated.Invoke(null, null) : GC.GetTotalMemory(true);
            const int counted = 10;
            for (int f = 0; f < counted; f++)
                Native.GUIRepaint();
            long after = allocated != null ? (long)allocated.Invoke(null, null) : GC.GetTotalMemory(false);
            bytesPerFrame = (after - before) / counted;

            Stopwatch watch = Stopwatch.StartNew();
            for (int f = 0; f < Frames; f++)
                Native.GUIRepaint();
            watch.Stop();
            return watch.Elapsed.TotalMilliseconds / Frames;
        }
    }
}
