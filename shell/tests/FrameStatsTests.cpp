#include <gtest/gtest.h>

#include "shell/Classes/FrameStats.h"

// The median and the worst of the frame statistics are over the last second of run-loop time:
// the frames that ended within one window of the newest, however many the ring holds.
TEST(FrameStats, TimeWindowKeepsOnlyTheLastSecond)
{
    struct Case
    {
        const char* what;
        int frames;       // frames added, one every `step` seconds, frame i taking times(i) ms
        double step;
        float (*times)(int);
        float median, worst;
        int inWindow;
    };
    const Case cases[] = {
        // 60 Hz: 60 frames end within a second of the newest (the one exactly a second before is
        // out, even with the steps' rounding); an old slow frame does not count.
        {"60 Hz, old slow frame", 200, 1.0 / 60.0, [](int i) { return i == 100 ? 500.0f : 2.0f; }, 2.0f, 2.0f, 60},
        {"60 Hz, recent slow frame", 200, 1.0 / 60.0, [](int i) { return i == 190 ? 40.0f : 2.0f; }, 2.0f, 40.0f, 60},
        // An even count: the mean of the two middle values.
        {"four frames", 4, 0.1, [](int i) { return (float)(i + 1); }, 2.5f, 4.0f, 4},
        {"one frame", 1, 0.1, [](int) { return 7.0f; }, 7.0f, 7.0f, 1},
        // Slower than the window: the newest frame alone.
        {"2 s apart", 5, 2.0, [](int i) { return (float)(10 - i); }, 6.0f, 6.0f, 1},
        // Faster than the ring: as many as it holds, in order from the newest.
        {"1000 Hz", 3000, 0.001, [](int i) { return (float)(i % 7); }, 3.0f, 6.0f, FrameTimeWindow::kCapacity},
    };
    for (const Case& c : cases)
    {
        FrameTimeWindow window;
        for (int i = 0; i < c.frames; ++i)
            window.Add(10.0 + (i + 1) * c.step, c.times(i));
        float median = -1.0f, worst = -1.0f;
        int frames = -1;
        window.Summary(1.0, median, worst, frames);
        EXPECT_FLOAT_EQ(window.Last(), c.times(c.frames - 1)) << c.what;
        EXPECT_FLOAT_EQ(median, c.median) << c.what;
        EXPECT_FLOAT_EQ(worst, c.worst) << c.what;
        EXPECT_EQ(frames, c.inWindow) << c.what;
    }
    FrameTimeWindow empty;
    float median = -1.0f, worst = -1.0f;
    int frames = -1;
    empty.Summary(1.0, median, worst, frames);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(median, 0.0f);
    EXPECT_EQ(worst, 0.0f);
    EXPECT_EQ(empty.Last(), 0.0f);
}
