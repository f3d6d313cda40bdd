/*
 * Checks how an AnimationState wraps time, fades, stops and fires clip events, by feeding it
 * explicit clock values. A typical test builds a clip, calls Init and SetEnabled, then passes
 * rising absolute times to UpdateAnimation; each step is the difference from the time before.
 * Events reach RecordStateEvent, which appends to g_Fired and pauses the state when the name
 * matches g_PauseOn, so Names() gives the firing order. Both globals are shared by the tests and
 * reset in SetUp. WrapTime is also checked directly, without a fixture or a clip.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/AnimationState.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/TimeManager.h"

namespace
{
struct Fired
{
    std::string name;
    float wrapped;
};
std::vector<Fired> g_Fired;
std::string g_PauseOn;

// Installed as a plain function, so it can capture nothing and reports through the globals. The
// cast of firingState is unchecked: it must point to an AnimationState. The entry is pushed before
// the speed changes, so it holds the wrapped time at delivery.
int RecordStateEvent(AnimationEvent& event, void* firingState, Component&)
{
    AnimationState* state = static_cast<AnimationState*>(firingState);
    g_Fired.push_back({event.functionName, state->GetWrappedTime()});
    if (event.functionName == g_PauseOn)
        state->SetSpeed(0);
    return 1;
}

class AnimationStateTest : public ClipTest
{
protected:
    void SetUp() override
    {
        m_Owner = static_cast<Transform*>(CreateObjectOfClass(kTransformClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Enabling a state reads the game clock: these tests start it at 0.
        if (TimeManager* time = GetTimeManagerPtr())
            time->ResetTime();
        g_Fired.clear();
        g_PauseOn.clear();
        SetAnimationEventDelivery(&RecordStateEvent);
    }
    void TearDown() override
    {
        // The delivery function stays installed beyond the fixture, so it is taken out before the
        // objects go. The clips are deleted last, by the base class.
        SetAnimationEventDelivery(nullptr);
        DeleteObject(m_Owner);
        ClipTest::TearDown();
    }
    // A clip over [0, length] with a float curve and the named events.
    AnimationClip* ClipWithEvents(float length, std::initializer_list<std::pair<float, const char*>> events)
    {
        AnimationClip* clip = NewClip("c");
        AnimationCurve curve = MakeCurve({{0.0f, 0.0f}, {length, 1.0f}});
        // The curve's last key gives the clip its length.
        clip->SetCurve("", 4, ScriptReference(), "m_LocalPosition.x", &curve);
        for (const auto& e : events)
        {
            AnimationEvent event;
            event.time = e.first;
            event.functionName = e.second;
            clip->AddEvent(event);
        }
        return clip;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Fired& f : g_Fired)
            names.push_back(f.name);
        return names;
    }

    Transform* m_Owner = nullptr;
};
}  // namespace

TEST(WrapTimeTest, ModesOverOneSecond)
{
    const std::pair<float, float> range{0.0f, 1.0f};
    // Ping-pong repeats every two lengths: 1.25 is 0.25 past the end and reflects to 0.75, while
    // 2.5 is 0.5 into the second round. A loop maps the end itself, 1.0, to 0. The number 3 is no
    // known mode and returns the time unchanged, as the default mode does.
    struct Case
    {
        float t;
        int mode;
        float expected;
    } cases[] = {
        {2.5f, kWrapLoop, 0.5f},        {2.5f, kWrapPingPong, 0.5f},     {2.5f, kWrapOnce, 1.0f},
        {2.5f, kWrapDefault, 2.5f},     {-0.25f, kWrapLoop, 0.75f},      {-0.25f, kWrapPingPong, 0.25f},
        {-0.25f, kWrapClampForever, 0}, {0.5f, 3, 0.5f},                 {2.5f, 3, 2.5f},
        {1.25f, kWrapPingPong, 0.75f},  {1.0f, kWrapLoop, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, WrapTime(c.t, range, c.mode)) << c.t << " mode " << c.mode;
}

TEST(WrapTimeTest, EmptyRangeWrapsToItsStart)
{
    // With a length of zero a modulo would give NaN, so the result must be the start, whatever the
    // mode and the sign of the time.
    const std::pair<float, float> empty{0.5f, 0.5f};
    EXPECT_EQ(0.5f, WrapTime(3.0f, empty, kWrapLoop));
    EXPECT_EQ(0.5f, WrapTime(-3.0f, empty, kWrapPingPong));
    EXPECT_EQ(0.5f, WrapTime(3.0f, empty, kWrapOnce));
}

TEST_F(AnimationStateTest, EmptyLoopClipAdvancesWithoutNaN)
{
    AnimationClip* clip = NewClip("empty");
    AnimationEvent event;
    event.time = 0;
    event.functionName = "Zero";
    clip->AddEvent(event);
    AnimationState state;
    state.Init("empty", clip, 0.0, kWrapLoop, false);
    ASSERT_EQ(0.0f, state.GetClipRange().second);
    state.SetEnabled(true);
    state.UpdateAnimation(0.5, *m_Owner);
    EXPECT_EQ(0.0f, state.GetWrappedTime());
    state.Init("empty", clip, 0.0, kWrapPingPong, false);
    state.UpdateAnimation(0.5, *m_Owner);
    EXPECT_EQ(0.0f, state.GetWrappedTime());
}

TEST_F(AnimationStateTest, InitReadsTheClipAndLinksIntoItsList)
{
    AnimationClip* clip = ClipWithEvents(2.0f, {{0.5f, "A"}});
    {
        // The inner scope destroys the state while the clip still lives, so that the unlinking can
        // be checked after it.
        AnimationState state;
        state.Init("walk", clip, 3.0, kWrapOnce, false);
        EXPECT_EQ("walk", state.GetName());
        EXPECT_EQ(2.0f, state.GetLength());
        EXPECT_TRUE(state.HasFlag(AnimationState::kHasEvents));
        EXPECT_EQ(AnimationState::kEventsFindIndex, state.GetEventState());
        EXPECT_EQ(3, state.GetDirtyMask());
        EXPECT_EQ(2.0f, state.GetStopTime());
        EXPECT_EQ(&state.GetClipLink(), clip->GetStates().next);
        state.ClearDirtyMask();
        // A clip change reaches the state through the hook.
        SetClipStatesHook(&NotifyClipStates);
        AnimationCurve longer = MakeCurve({{0.0f, 0.0f}, {3.0f, 1.0f}});
        clip->SetCurve("", 4, ScriptReference(), "m_LocalPosition.y", &longer);
        EXPECT_EQ(3.0f, state.GetLength());
        EXPECT_EQ(1, state.GetDirtyMask() & 1);
        // The stop time follows the direction of play: backwards it is the start of the range, and
        // a backwards loop has no stop, hence minus infinity.
        state.SetSpeed(-1);
        EXPECT_EQ(0.0f, state.GetStopTime());
        state.SetWrapMode(kWrapLoop);
        EXPECT_EQ(-std::numeric_limits<float>::infinity(), state.GetStopTime());
    }
    // The list is circular: a head whose next is itself means that the state's destructor took its
    // link out.
    EXPECT_EQ(&clip->GetStates(), clip->GetStates().next);
}

TEST_F(AnimationStateTest, FadeOutOnAOnceClipBeginsBeforeItsEnd)
{
    AnimationClip* clip = ClipWithEvents(1.0f, {});
    AnimationState state;
    state.Init("c", clip, 0.0, kWrapOnce, false);
    state.SetEnabled(true);
    state.SetWeightImmediate(1.0f, false);
    // The fade is due 0.3 s before the end, at 0.7: the update to 0.6 is too early, the one to
    // 0.75 passes it by 0.05.
    state.SetFadeOutLength(0.3f);
    EXPECT_EQ(0, state.UpdateAnimation(0.6, *m_Owner));
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(0, state.UpdateAnimation(0.75, *m_Owner));
    EXPECT_TRUE(state.IsFading());
    EXPECT_TRUE(state.HasFlag(AnimationState::kFadeOutStarted));
    // Advanced by the overshoot (0.05) and by the step (0.15) at -1/0.3 per second.
    EXPECT_NEAR(1.0f / 3.0f, state.GetWeight(), 1e-5f);
    // The remaining third of the weight needs about 0.1 s more, so the stop comes near 0.85. The
    // loop leaves room for rounding, and its bound of 1.2 ends it if no stop is reported.
    int stopped = 0;
    for (double t = 0.85; t < 1.2 && stopped == 0; t += 0.05)
        stopped = state.UpdateAnimation(t, *m_Owner);
    EXPECT_EQ(1, stopped);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(0.0f, state.GetWeight());
}

TEST_F(AnimationStateTest, NoFadeOutStopsInTheUpdateThatCrossesTheEnd)
{
    AnimationClip* clip = ClipWithEvents(1.0f, {});
    AnimationState state;
    state.Init("c", clip, 0.0, kWrapDefault, false);
    state.SetEnabled(true);
    state.SetWeightImmediate(1.0f, false);
    EXPECT_EQ(0, state.UpdateAnimation(0.9, *m_Owner));
    // The step from 0.9 to 1.1 crosses the end at 1.0; with no fade set, weight and enabled flag
    // drop in this same update.
    EXPECT_EQ(1, state.UpdateAnimation(1.1, *m_Owner));
    EXPECT_EQ(0.0f, state.GetWeight());
    EXPECT_FALSE(state.GetEnabled());
    // The wrapped time of the stop is what the last sample shows.
    state.SetupUnstoppedState();
    EXPECT_FLOAT_EQ(1.1f, state.GetWrappedTime());
    EXPECT_EQ(0x38D1ECC8u, std::bit_cast<uint32_t>(AnimationState::kStoppedSampleWeight));
    EXPECT_TRUE(state.GetEnabled());
    // Undoes the setup: the state was enabled again only for the last sample and must return to
    // being stopped at time 0.
    state.CleanupUnstoppedState();
    EXPECT_EQ(0.0f, state.GetWrappedTime());
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationStateTest, FadesKeepTheFasterSpeedAndShortFadesEndAtOnce)
{
    AnimationState state;
    state.Init("none", nullptr, 0.0, kWrapLoop, false);
    // A fade over 0.5 s to weight 1 runs at 1 / 0.5 = 2 per second. The 2 s request would need
    // only 0.5 per second and must not slow it down.
    state.SetWeightTarget(1.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(2.0f, state.GetFadeSpeed());
    state.SetWeightTarget(1.0f, 2.0f, false);
    EXPECT_FLOAT_EQ(2.0f, state.GetFadeSpeed());
    state.SetWeightTarget(1.0f, 0.001f, false);
    EXPECT_FLOAT_EQ(100000.0f, state.GetFadeSpeed());
    state.SetEnabled(true);
    // At 100000 per second one frame overshoots the target by far, so the weight must be clamped
    // to exactly 1 and the fade ended.
    state.UpdateAnimation(1.0 / 60.0, *m_Owner);
    EXPECT_EQ(1.0f, state.GetWeight());
    EXPECT_FALSE(state.IsFading());
}

TEST_F(AnimationStateTest, LoopCrossingItsEndFiresTheRestThenFromTheStart)
{
    AnimationClip* clip = ClipWithEvents(1.0f, {{0.1f, "a"}, {0.5f, "b"}, {0.9f, "c"}});
    AnimationState state;
    state.Init("c", clip, 0.0, kWrapLoop, false);
    state.SetEnabled(true);
    state.UpdateAnimation(0.7, *m_Owner);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());
    g_Fired.clear();
    // From 0.7 the window to the end holds "c", and the one from 0 to 0.3 holds "a".
    state.UpdateAnimation(1.3, *m_Owner);
    EXPECT_EQ((std::vector<std::string>{"c", "a"}), Names());
    EXPECT_NEAR(0.3f, state.GetWrappedTime(), 1e-5f);
    // Several whole loops in one update: only the two windows.
    g_Fired.clear();
    // 4.6 wraps to 0.6: "b" and "c" lie between 0.3 and the end, "a" and "b" between 0 and 0.6.
    // The loops in between fire nothing.
    state.UpdateAnimation(4.6, *m_Owner);
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a", "b"}), Names());
}

TEST_F(AnimationStateTest, HandlerSettingSpeedZeroPausesOnItsEvent)
{
    AnimationClip* clip = ClipWithEvents(1.0f, {{0.2f, "a"}, {0.4f, "pause"}, {0.6f, "c"}});
    g_PauseOn = "pause";
    AnimationState state;
    state.Init("c", clip, 0.0, kWrapLoop, false);
    state.SetEnabled(true);
    // The update aims at 0.5, but the handler stops the state at 0.4, so its time must be put back
    // to that event.
    state.UpdateAnimation(0.5, *m_Owner);
    EXPECT_EQ((std::vector<std::string>{"a", "pause"}), Names());
    EXPECT_FLOAT_EQ(0.4f, state.GetWrappedTime());
    EXPECT_NEAR(0.4, state.GetTime(), 1e-6);
    EXPECT_EQ(AnimationState::kEventsPaused, state.GetEventState());
    // The clock runs on while the speed is 0; these 0.4 s must not be caught up later.
    state.UpdateAnimation(0.9, *m_Owner);
    EXPECT_FLOAT_EQ(0.4f, state.GetWrappedTime());
    g_PauseOn.clear();
    g_Fired.clear();
    state.SetSpeed(1);
    // Only the 0.3 s since the last update count: 0.4 + 0.3 = 0.7, which passes "c" at 0.6.
    // "pause" must not fire a second time.
    state.UpdateAnimation(1.2, *m_Owner);
    EXPECT_EQ((std::vector<std::string>{"c"}), Names());
    EXPECT_NEAR(0.7f, state.GetWrappedTime(), 1e-5f);
}

TEST_F(AnimationStateTest, UnknownWrapModeLogsAndAdvancesLikeDefault)
{
    AnimationClip* clip = ClipWithEvents(1.0f, {{0.2f, "a"}});
    AnimationState state;
    state.Init("c", clip, 0.0, 3, false);
    state.SetEnabled(true);
    // The capture has to exist before the update that logs.
    ConsoleCapture console;
    state.UpdateAnimation(1.5, *m_Owner);
    EXPECT_EQ(1, console.CountContaining("Unknown wrapMode"));
    // The time passed the event at 0.2 and the end at 1.0, yet in this mode no event fires and the
    // time is not wrapped.
    EXPECT_TRUE(g_Fired.empty());
    EXPECT_FLOAT_EQ(1.5f, state.GetWrappedTime());
}

TEST_F(AnimationStateTest, ClipGoingAwayLeavesTheStateRunning)
{
    // The hook must be in place before the clip is deleted, since it is how the state learns to
    // drop its pointer and link.
    SetClipStatesHook(&NotifyClipStates);
    AnimationClip* clip = NewClip("gone");
    AnimationState state;
    state.Init("gone", clip, 0.0, kWrapLoop, false);
    DeleteObject(clip);
    // The clip is already deleted; left in the list, it would be deleted again in TearDown.
    m_Clips.clear();
    EXPECT_EQ(nullptr, state.GetClip());
    EXPECT_FALSE(state.GetClipLink().IsInList());
    state.SetEnabled(true);
    // Nothing is compared here: the update just has to get through with a null clip.
    state.UpdateAnimation(0.5, *m_Owner);
}
