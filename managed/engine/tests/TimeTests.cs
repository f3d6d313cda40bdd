// Time, SystemInfo and WallClock: the engine's clocks and device facts as scripts read them.
using System;

namespace QuarnEngine.Tests
{
    public class TimeTests
    {
        [Test]
        public void TimeScaleOutOfRangeIsLoggedAndIgnored()
        {
            float before = Time.timeScale;
            CapturedLog log = CapturedLog.Of(() => Time.timeScale = 150f);
            Check.True(log.Only("Time.timeScale is out of range. Needs to be between 0 and 100."), "one range message");
            Check.Equal(before, Time.timeScale, "scale kept");

            foreach (float accepted in new float[] { 0f, 100f, 0.5f })
            {
                Time.timeScale = accepted;
                Check.Equal(accepted, Time.timeScale, "scale " + accepted);
            }
            Time.timeScale = 1f;
        }

        [Test]
        public void FrameValuesHoldWithinAFrameAndAdvanceWithIt()
        {
            int frame = Time.frameCount;
            float time = Time.time;
            float realtime = Time.realtimeSinceStartup;
            // The real clock moves while the frame's values stand still.
            float later = realtime;
            for (int i = 0; i < 100000000 && later == realtime; i++)
                later = Time.realtimeSinceStartup;
            Check.True(later > realtime, "realtimeSinceStartup moves within a frame");
            Check.Equal(time, Time.time, "time stands within a frame");
            Check.Equal(frame, Time.frameCount, "frame count stands within a frame");

            Native.UpdateTime();
            Check.Equal(frame + 1, Time.frameCount, "one frame later");
            Check.True(Time.time >= time, "time does not go back");
            Check.True(Time.deltaTime >= 0f && Time.deltaTime <= Time.maximumDeltaTime, "delta within the maximum");
        }

        [Test]
        public void StartValues()
        {
            Check.Equal(1f / 3f, Time.maximumDeltaTime, "maximum allowed timestep");
            Check.Equal(0.02f, Time.fixedDeltaTime, "the default fixed step");
            // The test host runs the OpenGL ES 2.0 device (textures need one): its shader level.
            Check.Equal(30, SystemInfo.graphicsShaderLevel, "shader level");
        }

        [Test]
        public void WallClockIsTheLocalTime()
        {
            DateTime before = DateTime.Now;
            DateTime now = WallClock.now;
            Check.Equal(DateTimeKind.Local, now.Kind, "local time");
            Check.True(now >= before && now <= DateTime.Now, "between two reads of the class library's clock");
        }
    }
}
