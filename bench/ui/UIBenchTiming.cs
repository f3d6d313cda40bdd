// The UI benchmarks' timing loop: warm-up frames, then the mean time of a run of frames and the
// managed heap's growth over it.
using System;
using System.Diagnostics;

namespace QuarnUI.Bench
{
    public static class UIBenchTiming
    {
        public const int WarmUpFrames = 30, Frames = 300;

        public static double Measure(Action frame, out long heapGrowth)
        {
            for (int f = 0; f < WarmUpFrames; f++)
                frame();
            Stopwatch watch = new Stopwatch();
            GC.Collect();
            long before = GC.GetTotalMemory(false);
            watch.Start();
            for (int f = 0; f < Frames; f++)
                frame();
            watch.Stop();
            heapGrowth = GC.GetTotalMemory(false) - before;
            return watch.Elapsed.TotalMilliseconds / Frames;
        }
    }
}
