using System.Collections.Generic;
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnSprites.Tests
{
    public class ScrollbarTests
    {
        static SkUIScrollbar Make()
        {
            GameObject owner = new GameObject("scrollbar");
            SkUIScrollbar bar = owner.AddComponent<SkUIScrollbar>();
            bar.thumbVisual = new GameObject("thumb").transform;
            bar.thumbVisual.parent = owner.transform;
            bar.trackSpan = 5f;
            bar.thumbSpan = 1f;
            return bar;
        }

        [Test]
        public void AHeldStepButtonRepeatsAfterTheFirstDelayThenEvenly()
        {
            SkUIScrollbar bar = Make();
            var times = new List<float>();
            const float frame = 1f / 60f, pressed = 0.005f;
            // Pressed between two frames, so that no frame falls on a repeat time itself.
            bar.StartSteppingAt(1, pressed);
            Check.Near(0.1f, bar.GetValue(), 1e-6f, "one step at once");
            float last = bar.GetValue();
            for (int i = 1; i <= 100; i++)
            {
                bar.RepeatAt(i * frame);
                if (bar.GetValue() != last)
                {
                    times.Add(i * frame - pressed);
                    last = bar.GetValue();
                }
            }
            float[] expected = { 0.55f, 1.0f, 1.45f };
            Check.Equal(3, times.Count, "three repeats in 1.67 s");
            for (int i = 0; i < expected.Length; i++)
                Check.True(times[i] > expected[i] && times[i] <= expected[i] + frame, "repeat " + i + " on the first frame after " + expected[i] + " s: " + times[i]);
            Check.Near(-1.6f, bar.thumbVisual.localPosition.y, 1e-5f, "a vertical thumb moves down (4 units of travel x 0.4)");
            bar.StopStepping();
            bar.RepeatAt(10f);
            Check.Near(0.4f, bar.GetValue(), 1e-5f, "no repeats after the release");
            Object.DestroyImmediate(bar.gameObject);
        }

        [Test]
        public void ValuesClampAndALinkedAreaFollowsSilently()
        {
            SkUIScrollbar bar = Make();
            int changes = 0;
            bar.ValueChanged += b => changes++;
            bar.SetValue(-3f);
            bar.SetValue(0f);
            Check.Equal(0f, bar.GetValue(), "clamped");
            Check.Equal(2, changes, "every set notifies");
            bar.axis = SkUIScrollbar.ScrollbarAxis.Horizontal;
            bar.ScrollBackStep();
            Check.Near(0.1f, bar.GetValue(), 1e-6f, "the back step raises a horizontal bar");

            GameObject owner = new GameObject("area");
            owner.SetActive(false);
            SkUIScrollableArea area = owner.AddComponent<SkUIScrollableArea>();
            area.scrollbar = bar;
            area.contentObject = new GameObject("content");
            area.contentObject.transform.parent = owner.transform;
            owner.SetActive(true);
            area.SetContentLength(10f);
            area.SetVisibleAreaLength(4f);
            Check.True(bar.gameObject.activeSelf, "shown for a content longer than the window");
            bar.SetValue(0.5f);
            Check.Equal(0.5f, area.GetValue(), "the area follows the bar");
            Check.Equal(3f, area.contentObject.transform.localPosition.y, "half of a range of 6");
            changes = 0;
            area.SetValue(1f);
            Check.Equal(1f, bar.GetValue(), "the bar follows the area");
            Check.Equal(0, changes, "silently");
            area.SetVisibleAreaLength(10f);
            Check.False(bar.gameObject.activeSelf, "hidden when everything fits");
            Object.DestroyImmediate(area.contentObject);
            Object.DestroyImmediate(owner);
            Object.DestroyImmediate(bar.gameObject);
        }
    }
}
