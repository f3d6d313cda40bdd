#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "animation/AnimatorRecorder.h"
#include "animation/tests/AnimatorTestFixture.h"
#include "foundation/tests/ConsoleCapture.h"

using namespace kinerva;

namespace
{
// An animator over a one-clip controller, recording: the "Speed" parameter, set before each
// frame, tells the frames apart.
class AnimatorRecorderTest : public AnimatorFixture
{
protected:
    Animator& Recording(int32_t capacity)
    {
        Animator& animator = MakeAnimator(Controller({MoveClip("Ramp", 0, 1)}));
        EXPECT_TRUE(animator.IsReady());
        animator.GetRecorder().Reset(capacity);
        animator.SetRecorderMode(Animator::kRecorderRecord);
        return animator;
    }
    static float& Speed(Animator& animator) { return animator.GetParameterValues()->m_Float[0]; }
    static float SpeedIn(const void* blob)
    {
        const AvatarMemory& memory = *static_cast<const AvatarMemory*>(blob);
        return memory.m_ControllerMemory->m_Values->m_Float[0];
    }
    // Records `count` frames 0.1 s apart with Speed 1, 2, ...
    void RecordFrames(Animator& animator, int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            Speed(animator) = float(i);
            Step(animator, 0.1f);
        }
    }
};
}  // namespace

// Frames 3, 4 and 5 stay; the blobs of frames 1 and 2 go back to the recorder's allocator as
// frames 4 and 5 take their places, so the label holds three blobs more than before recording,
// also after the ring has wrapped.
TEST_F(AnimatorRecorderTest, ARingOfThreeKeepsTheLastThreeOfFiveFrames)
{
    Animator& animator = Recording(3);
    Step(animator, 0.0f);  // binds the animator before the count is taken
    animator.GetRecorder().Reset(3);
    const size_t before = kinerva::memory::KinervaAllocator::GetLiveBlockCount(kMemAnimation);
    for (int i = 1; i <= 5; ++i)
    {
        Speed(animator) = float(i);
        Step(animator, 0.1f);
        EXPECT_EQ(before + size_t(std::min(i, 3)), kinerva::memory::KinervaAllocator::GetLiveBlockCount(kMemAnimation))
            << "after frame " << i;
    }
    const AnimatorRecorder& recorder = animator.GetRecorder();
    ASSERT_EQ(3, recorder.GetFrameCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(float(i + 3), SpeedIn(recorder.GetFrame(i).blob));
        EXPECT_NEAR(0.1f * float(i + 2), recorder.GetFrame(i).time, 1e-6f);
    }
    EXPECT_NEAR(0.4f, recorder.GetLastTime(), 1e-6f);
}

TEST_F(AnimatorRecorderTest, TheFirstFrameOfARingDoesNotCountAsAWrap)
{
    AnimatorRecorder recorder;
    recorder.Reset(2);
    Animator& animator = Recording(0);
    recorder.RecordFrame(0, *animator.GetBindings().memory);
    EXPECT_EQ(0, recorder.GetFirst());
    EXPECT_EQ(1, recorder.GetFrameCount());
    EXPECT_NE(nullptr, recorder.GetFrame(0).blob);
}

TEST_F(AnimatorRecorderTest, PlayingBackBetweenFramesRestoresTheEarlierAndLeavesTheRestAsTheNextDelta)
{
    Animator& animator = Recording(0);
    RecordFrames(animator, 3);  // times 0, 0.1, 0.2 with Speed 1, 2, 3
    Speed(animator) = 9;
    animator.PlaybackRecorder(0.15f);
    EXPECT_EQ(2.0f, Speed(animator));
    EXPECT_NEAR(0.05f, animator.GetPendingPlaybackDelta(), 1e-6f);
    EXPECT_EQ(1, animator.GetRecorder().GetCursor());
    // The live memory is one block now; the evaluation runs on from it.
    EXPECT_NE(0u, animator.GetBindings().avatarMemorySize);
    Speed(animator) = 5;
    Step(animator, 0.1f);
    // Recording after a rewind drops the frames after the cursor: 0, 0.1, then 0.1 + 0.1.
    EXPECT_EQ(3, animator.GetRecorder().GetFrameCount());
    EXPECT_NEAR(0.2f, animator.GetRecorder().GetLastTime(), 1e-6f);
    EXPECT_EQ(2.0f, SpeedIn(animator.GetRecorder().GetFrame(1).blob));
    EXPECT_EQ(5.0f, SpeedIn(animator.GetRecorder().GetFrame(2).blob));
}

TEST_F(AnimatorRecorderTest, PlaybackOutsideTheRecordingWarnsAndUsesTheNearestFrame)
{
    Animator& animator = Recording(0);
    RecordFrames(animator, 2);  // 0 and 0.1
    animator.SetRecorderMode(Animator::kRecorderPlayback);
    ConsoleCapture capture;
    // The recorder's time line starts at 0: anything before it gets the first frame.
    animator.PlaybackRecorder(-0.5f);
    EXPECT_EQ(1, capture.CountMessage("Animator Recorder does not have recorded data at given time"));
    EXPECT_EQ(1.0f, Speed(animator));
    animator.PlaybackRecorder(0.5f);
    EXPECT_EQ(1, capture.CountMessage("Animator Recorder does not have recorded data at given time, Animator will "
                                      "update based on current AnimatorParameters"));
    EXPECT_EQ(2.0f, Speed(animator));
    EXPECT_NEAR(0.4f, animator.GetPendingPlaybackDelta(), 1e-6f);
    EXPECT_EQ(2, capture.MessageCount());

    // In playback mode the frame step hands the pending delta to the evaluation once.
    Step(animator, 0.1f);
    EXPECT_EQ(0.0f, animator.GetPendingPlaybackDelta());
    EXPECT_EQ(2, animator.GetRecorder().GetFrameCount());
}

TEST_F(AnimatorRecorderTest, ARecorderNeverSetUpRefusesEveryFrame)
{
    Animator& animator = Recording(-1);
    ConsoleCapture capture;
    RecordFrames(animator, 2);
    EXPECT_EQ(2, capture.CountMessage("Could not record Animator. Frame allocation has failed."));
    EXPECT_EQ(0, animator.GetRecorder().GetFrameCount());

    AnimatorRecorder empty;
    void* blob = nullptr;
    float time = 0;
    EXPECT_FALSE(empty.FindFrame(1, blob, time));
    EXPECT_EQ(-1.0f, empty.GetCursorTime());
    animator.PlaybackRecorder(0);  // the animator's own recorder is empty as well
    EXPECT_EQ(1, capture.CountMessage("Can't playback from recorder, no recorded data found"));
}

TEST_F(AnimatorRecorderTest, AMemoryBlobIsRelocatableAndCompactingKeepsTheState)
{
    Animator& animator = Recording(0);
    Speed(animator) = 4;
    Step(animator, 0.25f);
    const AvatarMemory& live = *animator.GetBindings().memory;
    dynamic_array<uint8_t> blob;
    const uint32_t size = WriteAvatarMemoryBlob(live, blob);
    ASSERT_EQ(size, blob.size());
    // A copy anywhere 16-aligned reads the same values.
    alignas(16) static uint8_t moved[1 << 14];
    ASSERT_LE(size, sizeof(moved));
    std::memcpy(moved, blob.data(), size);
    const AvatarMemory& copy = *reinterpret_cast<const AvatarMemory*>(moved);
    EXPECT_EQ(4.0f, copy.m_ControllerMemory->m_Values->m_Float[0]);
    EXPECT_EQ(live.m_ControllerMemory->m_StateMachineCount, copy.m_ControllerMemory->m_StateMachineCount);
    // The blob writes back to itself.
    dynamic_array<uint8_t> again;
    WriteAvatarMemoryBlob(copy, again);
    EXPECT_EQ(0, std::memcmp(blob.data(), again.data(), size));

    animator.CompactAvatarMemory();
    EXPECT_EQ(size, animator.GetBindings().avatarMemorySize);
    EXPECT_EQ(4.0f, Speed(animator));
    const float before = m_Body->GetLocalPosition().x;
    Step(animator, 0.25f);
    EXPECT_NEAR(before + 0.25f, m_Body->GetLocalPosition().x, 1e-5f);
    // The one block is freed whole (LeakSanitizer and AddressSanitizer watch this).
    animator.ClearBindings();
}
