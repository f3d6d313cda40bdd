// 500 move tweens run for 600 frames of 1/60 s after a warm-up, timed and with the managed heap's
// growth across the timed frames, against a script that eases and sets the same positions itself;
// then 1,000 launches in one frame, timed per launch. Run by hand in the managed test host
// (bench/README.md):
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchTween.dll --runner QuarnTween.Bench.MoveTweenBench:Run
using System;
using System.Diagnostics;
using QuarnEngine;

namespace QuarnTween.Bench
{
    public static class MoveTweenBench
    {
        const int Tweens = 500, WarmUpFrames = 60, Frames = 600, Launches = 1000;
        const float FrameTime = 1f / 60f;

        public static int Run(string[] args)
        {
            HashTween.clockOverridden = true;
            HashTween.overrideDeltaTime = FrameTime;
            GameObject[] owners = new GameObject[Tweens];
            for (int i = 0; i < Tweens; i++)
            {
                owners[i] = new GameObject("tile");
                // Long enough to run through the warm-up and the timed frames.
                HashTween.SnapshotTweenA(owners[i], HashTween.Hash("x", 10f + i, "y", -3f, "time", 60f,
                                                                   "easetype", HashTween.EaseType.SineInOut));
            }
            HashTween[] tweens = new HashTween[Tweens];
            for (int i = 0; i < Tweens; i++)
                tweens[i] = owners[i].GetComponent<HashTween>();
            // The engine starts each component from its delayed calls.
            QuarnEngine.Tests.Native.RunDelayedCalls();
            Action tweenFrame = () =>
            {
                for (int i = 0; i < Tweens; i++)
                    tweens[i].Update();
            };

            Transform[] moved = new Transform[Tweens];
            for (int i = 0; i < Tweens; i++)
                moved[i] = new GameObject("scripted").transform;
            float elapsed = 0f;
            Action scriptFrame = () =>
            {
                float f = elapsed / 60f;
                for (int i = 0; i < Tweens; i++)
                    moved[i].position = new Vector3(HashTween.EaseSineInOut(0f, 10f + i, f), HashTween.EaseSineInOut(0f, -3f, f), 0f);
                elapsed += FrameTime;
            };

            long tweenBytes, scriptBytes;
            int tweenCollections, scriptCollections;
            double tweenMs = Measure(tweenFrame, out tweenBytes, out tweenCollections);
            double scriptMs = Measure(scriptFrame, out scriptBytes, out scriptCollections);
            Console.WriteLine("MoveTween tweens: {0:F4} ms a frame, heap growth {1} bytes, {2} collections over {3} frames",
                              tweenMs, tweenBytes, tweenCollections, Frames);
            Console.WriteLine("MoveTween script: {0:F4} ms a frame, heap growth {1} bytes, {2} collections", scriptMs, scriptBytes, scriptCollections);
            Console.WriteLine("MoveTween ratio tweens/script: {0:F2} (goal at most 3; heap growth goal 0)", tweenMs / scriptMs);

            GameObject target = new GameObject("launched");
            Stopwatch watch = Stopwatch.StartNew();
            for (int i = 0; i < Launches; i++)
                HashTween.SnapshotTweenA(target, HashTween.Hash("x", (float)i, "time", 1f));
            watch.Stop();
            Console.WriteLine("MoveTween launch: {0:F4} ms a launch over {1} launches in one frame",
                              watch.Elapsed.TotalMilliseconds / Launches, Launches);
            HashTween.clockOverridden = false;
            return 0;
        }

        static double Measure(Action frame, out long heapGrowth, out int collections)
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
    }
}
