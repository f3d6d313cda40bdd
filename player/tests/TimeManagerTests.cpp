/*
 * Checks the frame clock, the fixed-step loop and the range checks of TimeManager against a clock
 * that the tests move by hand. FrameAt sets that clock and runs one update; RunFixedSteps then
 * drains the fixed steps the update made due. The first update after a reset keeps the time and
 * the second advances by the nominal 0.02 s, so tests that measure real time spend two frames
 * first. The load test works without the fixture: it writes a manager to a file, patches the bytes
 * and loads it back through a persistent manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/PPtr.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/File.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"
#include "player/TimeManager.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
// The clock handed to SetClock is a free function without arguments, so the time it returns has to
// live in a global. SetUp puts it back to 0 because the value outlasts a test.
double g_TimeManagerNow;
double TimeManagerTestClock()
{
    return g_TimeManagerNow;
}

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Time.get(), nullptr);
        g_TimeManagerNow = 0.0;
        m_Time->SetClock(&TimeManagerTestClock);
        m_Time->ResetTime();
    }

    // Runs the fixed-step loop as the player loop does; the fixed times of the steps that ran.
    std::vector<double> RunFixedSteps()
    {
        std::vector<double> times;
        // IsFixedStepDue also moves the state on: a true answer enters the next step and makes its
        // time the current time, and the final false brings the frame values back. Leaving this
        // loop early would keep the manager in fixed-step mode.
        while (m_Time->IsFixedStepDue())
        {
            EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
            EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
            times.push_back(m_Time->GetFixedTime());
        }
        EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
        return times;
    }

    void FrameAt(double now)
    {
        g_TimeManagerNow = now;
        m_Time->Update();
    }

    ManagerFixture<TimeManager> m_Time;
};
}

TEST_F(TimeManagerTest, FirstFramesAfterResetKeepTheTimeThenAdvanceNominallyThenFollowTheClock)
{
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    m_Time->SetTimeScale(2.0f);
    FrameAt(0.5);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    FrameAt(0.7);
    // The 0.2 s that passed on the clock do not count here; the nominal step is scaled instead:
    // 0.02 * 2 = 0.04.
    EXPECT_NEAR(m_Time->GetCurTime(), 0.04, 1e-7);
    FrameAt(0.8);  // 0.1 s of real time at scale 2
    EXPECT_NEAR(m_Time->GetCurTime(), 0.24, 1e-6);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.2, 1e-6);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
}

TEST_F(TimeManagerTest, FrameFrom0_1To0_15RunsTwoFixedStepsAt0_12And0_14)
{
    FrameAt(0.0);
    FrameAt(0.02);
    FrameAt(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.1, 1e-9);
    // The first step after the reset runs at fixed time 0.
    const std::vector<double> first = RunFixedSteps();
    // Steps at 0, 0.02, 0.04, 0.06, 0.08 and 0.1: both ends count, hence six and not five.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], 0.0);
    EXPECT_NEAR(m_Time->GetFixedTime(), 0.1, 1e-7);

    FrameAt(0.15);
    const std::vector<double> steps = RunFixedSteps();
    // The step after these would fall at 0.16, past the frame time of 0.15, so it is left for a
    // later frame.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.12, 1e-7);
    EXPECT_NEAR(steps[1], 0.14, 1e-7);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), (float)(m_Time->GetCurTime() - 0.1));
    EXPECT_NEAR(m_Time->GetCurTime(), 0.15, 1e-9);  // the frame values are back
}

TEST_F(TimeManagerTest, StallAdvancesByTheMaximumTimestepTimesTheScale)
{
    // Two frames at the same clock value use up the kept and the nominal frame, so the jump to 5 s
    // is the first interval that is measured.
    FrameAt(0.0);
    FrameAt(0.0);
    m_Time->SetTimeScale(0.5f);
    const double before = m_Time->GetCurTime();
    FrameAt(5.0);
    // The cap applies to real time, before the scale: 5 s become 0.3333 s, and 0.3333 * 0.5 gives
    // about 0.1667 s.
    EXPECT_NEAR(m_Time->GetCurTime() - before, 0.33333334f * 0.5, 1e-7);
    // Real time beyond the maximum is dropped: the next frame measures from here.
    FrameAt(5.1);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.05, 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleZeroGivesZeroDeltaAndStopsFixedSteps)
{
    FrameAt(0.0);
    FrameAt(0.0);
    RunFixedSteps();
    m_Time->SetTimeScale(0.0f);
    for (int i = 1; i <= 3; ++i)
    {
        FrameAt(0.02 + i * 0.1);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        // The inverse of a zero delta is reported as 1 instead of dividing by zero, as
        // CalcInvDeltaTime(0) does.
        EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        RunFixedSteps();
    }
    EXPECT_TRUE(RunFixedSteps().empty());
}

TEST_F(TimeManagerTest, SetTimeScaleOutsideZeroToHundredIsRefusedWithTheMessage)
{
    m_Time->SetTimeScale(100.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 100.0f);
    for (float bad : {100.5f, -0.1f})
    {
        ConsoleCapture console;
        m_Time->SetTimeScale(bad);
        // A refused value is not clamped: the scale keeps the 100 set above, which also shows that
        // the upper bound itself is accepted.
        EXPECT_EQ(m_Time->GetTimeScale(), 100.0f);
        EXPECT_EQ(console.size(), 1u);
        EXPECT_EQ(console.CountContaining("Time.timeScale is out of range. Needs to be between 0 and 100.\n"), 1u);
    }
}

TEST_F(TimeManagerTest, ConsistencyCheckClampsTheStoredTimesteps)
{
    struct Case
    {
        float fixed, maximum, wantFixed, wantMaximum;
    };
    // The fixed step is held to 0.0001..10 first, and the maximum is then raised to at least that
    // result. Row three shows the order: 20 becomes 10, and the maximum of 1 follows it to 10.
    const Case cases[] = {
        {0.0f, 0.33333334f, 0.0001f, 0.33333334f},
        {0.02f, 0.01f, 0.02f, 0.02f},
        {20.0f, 1.0f, 10.0f, 10.0f},
        {0.05f, 0.1f, 0.05f, 0.1f},
    };
    for (const Case& c : cases)
    {
        m_Time->SetFixedDeltaTime(c.fixed);
        m_Time->SetMaximumDeltaTime(c.maximum);
        m_Time->CheckConsistency();
        m_Time->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), c.wantFixed);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), c.wantMaximum);
    }
}

TEST(TimeManagerLoad, DamagedStoredTimesAreCorrectedWithALineWhenTheManagerLoads)
{
    // What a damaged main data can hold; each row is written, loaded through the persistent
    // manager and must come back in range before the manager wakes.
    struct Case
    {
        const char* what;
        float fixed, maximum, scale;
        float wantFixed, wantMaximum, wantScale;
        // Expected number of log lines, one for each corrected value, so the row with all three
        // damaged wants 3 and the sound one 0.
        size_t lines;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities go to the nearest bound (-inf to 0.0001, inf to the largest float), while a NaN,
    // which has no nearest bound, falls back to the default: 0.02, 1/3 or 1.
    const Case cases[] = {
        {"a fixed step of -220 s", -220.0f, 1.0f / 3.0f, 1.0f, 0.0001f, 1.0f / 3.0f, 1.0f, 1},
        {"a fixed step that is not a number", nan, 1.0f / 3.0f, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f, 1},
        {"a maximum below the fixed step", 0.02f, -5.0f, 1.0f, 0.02f, 0.02f, 1.0f, 1},
        {"an endless maximum", 0.02f, inf, 1.0f, 0.02f, std::numeric_limits<float>::max(), 1.0f, 1},
        {"a maximum that is not a number", 0.02f, nan, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f, 1},
        {"a time scale of 1e30", 0.02f, 1.0f / 3.0f, 1e30f, 0.02f, 1.0f / 3.0f, 100.0f, 1},
        {"a negative time scale", 0.02f, 1.0f / 3.0f, -2.0f, 0.02f, 1.0f / 3.0f, 0.0f, 1},
        {"all three damaged", -inf, nan, nan, 0.0001f, 1.0f / 3.0f, 1.0f, 3},
        {"sound settings", 0.05f, 0.1f, 2.0f, 0.05f, 0.1f, 2.0f, 0},
    };
    TempDirectory data;
    // Lets the load below name the file by the relative path "mainData".
    SetBaseDirectory(EngineString(data.Path().c_str()));
    for (const Case& c : cases)
    {
        const EngineString path((data / "mainData").c_str());
        {
            ManagerFixture<TimeManager> written;
            written->SetFixedDeltaTime(c.fixed);
            written->SetMaximumDeltaTime(c.maximum);
            SerializedFileWriter writer;
            ASSERT_TRUE(writer.AddObject(*written, 1)) << c.what;
            ASSERT_TRUE(writer.WriteToFile(path)) << c.what;
        }
        // Time.timeScale's setter refuses what a file can hold: the stored scale is put in the
        // bytes, right after the two steps.
        std::vector<uint8_t> bytes((size_t)GetFileLength(path));
        ASSERT_TRUE(ReadFileBytes(path, bytes.data(), bytes.size())) << c.what;
        const float stored[3] = {c.fixed, c.maximum, 1.0f};
        // The search compares bytes, not floats, so a NaN in the row is still found. The pattern
        // ends with the scale of 1 that the new manager wrote, which makes the match 12 bytes
        // long.
        auto at = std::search(bytes.begin(), bytes.end(), (const uint8_t*)stored, (const uint8_t*)stored + sizeof(stored));
        ASSERT_NE(at, bytes.end()) << c.what;
        // Skips the two 4-byte steps and overwrites the third float; the file keeps its length.
        std::memcpy(&*at + 8, &c.scale, 4);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path)) << c.what;

        PathNamePersistentManager* manager = new PathNamePersistentManager();
        // Starts after the file is written, so only lines logged while loading are counted. The
        // two count checks together also rule out any other line.
        ConsoleCapture console;
        TimeManager* loaded = PPtr<TimeManager>(manager->GetInstanceIDFromPathAndFileID("mainData", 1)).Dereference();
        ASSERT_NE(loaded, nullptr) << c.what;
        EXPECT_FLOAT_EQ(loaded->GetFixedDeltaTime(), c.wantFixed) << c.what;
        EXPECT_FLOAT_EQ(loaded->GetMaximumDeltaTime(), c.wantMaximum) << c.what;
        EXPECT_FLOAT_EQ(loaded->GetTimeScale(), c.wantScale) << c.what;
        EXPECT_EQ(console.size(), c.lines) << c.what;
        EXPECT_EQ(console.CountContaining("is out of range"), c.lines) << c.what;
        DeleteObject(loaded);
        // Each row makes its own persistent manager and ends it here, after the object loaded
        // through it, so the next row reads the rewritten file afresh.
        DestroyPersistentManager();
    }
    ClearBaseDirectory();
}

TEST_F(TimeManagerTest, LevelLoadKeepsTheNextFrameAndAdvancesTheOneAfterNominally)
{
    FrameAt(0.0);
    FrameAt(0.02);
    FrameAt(1.0);
    // About 0.3533: the nominal 0.02 plus the jump of 0.98 s cut to the maximum of 0.3333.
    const double loadedAt = m_Time->GetCurTime();
    m_Time->DidFinishLoadingLevel();
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    FrameAt(9.0);  // however long the load took
    EXPECT_EQ(m_Time->GetCurTime(), loadedAt);
    FrameAt(9.5);
    EXPECT_NEAR(m_Time->GetCurTime(), loadedAt + 0.02, 1e-7);
    FrameAt(9.6);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1, 1e-6);
    // The nominal 0.02 and the measured 0.1 add up to 0.12; the 8 s before the kept frame do not
    // count.
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.12, 1e-6);
}

TEST(CalcInvDeltaTime, TinyDeltasGiveOne)
{
    EXPECT_EQ(CalcInvDeltaTime(0.0f), 1.0f);
    // The plain inverse would be 100000; below a small threshold the result is 1 instead.
    EXPECT_EQ(CalcInvDeltaTime(0.00001f), 1.0f);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.5f), 2.0f);
}
