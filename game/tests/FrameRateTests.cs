// The two frame-rate displays: the half-second mean of the per-frame rates, scaled by the time scale.
using QuarnEngine;
using QuarnEngine.Tests;

namespace QuarnGame.Tests
{
    public class FrameRateTests
    {
        [Test]
        public void TheRateIsTheMeanOverHalfASecond()
        {
            GameObject owner = new GameObject("fps");
            FrameRateLabel label = owner.AddComponent<FrameRateLabel>();
            label.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            Check.Equal(60, Application.targetFrameRate, "asks for 60 frames a second");
            for (int i = 0; i < 15; ++i)
                label.Measure(1f / 60f, 1f);
            Check.Equal("", label.text, "no text before half a second");
            for (int i = 0; i < 7; ++i)
                label.Measure(1f / 30f, 1f);
            Check.Equal("", label.text, "0.483 s");
            label.Measure(1f / 30f, 1f);
            Check.Equal("49.57", label.text, "the mean of 15 frames at 60 and 8 at 30");
            Check.Equal(0, label.frames, "a fresh count");
            for (int i = 0; i < 31; ++i)
                label.Measure(1f / 60f, 0f);
            Check.Equal("0.00", label.text, "time scale 0 shows 0");
            Object.DestroyImmediate(owner);

            GameObject bare = new GameObject("fps text");
            FrameRateText text = bare.AddComponent<FrameRateText>();
            CapturedLog log = CapturedLog.Of(() => text.SendMessage("Start", null, SendMessageOptions.RequireReceiver));
            Check.True(log.Only(FrameRateText.MissingText), "one message without a GUIText");
            Check.False(text.enabled, "and disabled");
            for (int i = 0; i < 31; ++i)
                text.Measure(1f / 60f, 0.5f);
            Check.Equal("30.00", text.text, "the same measurement, scaled");
            Object.DestroyImmediate(bare);

            GameObject shown = new GameObject("fps shown", typeof(GUIText));
            FrameRateText onText = shown.AddComponent<FrameRateText>();
            onText.SendMessage("Start", null, SendMessageOptions.RequireReceiver);
            for (int i = 0; i < 31; ++i)
                onText.Measure(1f / 60f, 1f);
            // The GUIText's text can only be written: the refresh reaches it without an error.
            Check.Equal("60.00", onText.text, "the refresh with a GUIText");
            Check.True(onText.enabled, "stays enabled with a GUIText");
            Object.DestroyImmediate(shown);
        }
    }
}
