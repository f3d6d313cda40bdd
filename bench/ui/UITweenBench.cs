// 500 colour tweens on widgets of one panel, each frame stepped and the panel refilled (measured
// after one run of warm-up, so set-up garbage is not counted), against a
// loop that sets the same colours with Color.Lerp and refills the panel. Run by hand:
//   build/bin/quarn-scripttest --data build/bench/managedkits/Data --assembly BenchUI.dll --runner QuarnUI.Bench.UITweenBench:Run
using System;
using QuarnEngine;
using QuarnUI.Tests;

namespace QuarnUI.Bench
{
    public static class UITweenBench
    {
        const int Widgets = 500;

        public static int Run(string[] args)
        {
            GameObject root = new GameObject("root");
            Material material = UIFixtures.Material("ui");
            UITestQuad[] quads = new UITestQuad[Widgets];
            UIColorTween[] tweens = new UIColorTween[Widgets];
            for (int i = 0; i < Widgets; i++)
            {
                quads[i] = UIFixtures.Widget<UITestQuad>(root, "w", material, i);
                quads[i].Color = Color.white;
                tweens[i] = UIColorTween.StartOn(quads[i].gameObject, 1f, new Color(1f, 0f, 0f, 1f));
                tweens[i].playStyle = UITweener.PlayStyle.Repeat;
            }
            UIDrawPanel panel = root.GetComponent<UIDrawPanel>();
            panel.LateUpdate();

            float now = 0f;
            Action tweened = () =>
            {
                now += 0.016f;
                for (int i = 0; i < Widgets; i++)
                    tweens[i].Step(0.016f, now);
                panel.LateUpdate();
            };
            float t = 0f;
            Color from = Color.white, to = new Color(1f, 0f, 0f, 1f);
            Action lerped = () =>
            {
                t += 0.016f;
                if (t > 1f)
                    t -= 1f;
                Color c = Color.Lerp(from, to, t);
                for (int i = 0; i < Widgets; i++)
                    quads[i].Color = c;
                panel.LateUpdate();
            };

            long tweenBytes, lerpBytes;
            UIBenchTiming.Measure(tweened, out tweenBytes);
            double tweenMs = UIBenchTiming.Measure(tweened, out tweenBytes);
            double lerpMs = UIBenchTiming.Measure(lerped, out lerpBytes);
            Console.WriteLine("UITween {0} colour tweens: {1:F4} ms a frame, heap growth {2} bytes over {3} frames", Widgets, tweenMs, tweenBytes, UIBenchTiming.Frames);
            Console.WriteLine("UITween Color.Lerp loop:   {0:F4} ms a frame, heap growth {1} bytes", lerpMs, lerpBytes);
            Console.WriteLine("UITween tween/loop {0:F2} (goal at most 2)", tweenMs / lerpMs);
            return 0;
        }
    }
}
