/*
 * Drives an Animation component through playing, cross-fading, queueing, syncing, culling and
 * serialization, and checks the states it keeps. Time comes from a clock variable that the tests
 * move by hand: a time manager installed by the fixture reads it, and Advance passes the resulting
 * time on to the component. Nothing moves between two calls of Advance, so a check right after
 * Play or CrossFade sees the immediate effect alone.
 */
#include <cstring>
#include <string>
#include <vector>

#include "animation/Animation.h"
#include "animation/AnimationClipBytes.h"
#include "animation/AnimationManager.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"

namespace
{
// Seconds, moved by hand. It lives outside the fixture because the time manager is given a plain
// function to call, which cannot carry a fixture pointer.
double g_Clock = 0;
double TestClock()
{
    return g_Clock;
}

// One game object with a Transform and an Animation playing the given clips (each 0 -> 1 on
// x over `length` seconds, with the given wrap mode).
class AnimationComponentTest : public ClipTest
{
protected:
    void SetUp() override
    {
        m_TimeManager = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
        SetManagerAt(kTimeManager, m_TimeManager);
        TimeManager* time = m_TimeManager;
        g_Clock = 100;
        time->SetClock(&TestClock);
        // Well above the longest step taken in these tests, 0.25 seconds, so no step is cut short.
        time->SetMaximumDeltaTime(10);
        time->ResetTime();
        // The first frames of a clock advance by the nominal step; tests start after them.
        for (int i = 0; i < 3; ++i)
        {
            g_Clock += 0.1;
            time->Update();
        }
    }
    // The animated object goes while the time manager is still installed. The manager's slot is
    // cleared before the manager is deleted, so the slot never holds a dead pointer.
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectImmediate(m_GameObject);
        ClipTest::TearDown();
        SetManagerAt(kTimeManager, nullptr);
        DeleteObject(m_TimeManager);
    }
    // The last key sits at `length`, which sets how long the clip runs before it wraps or ends.
    AnimationClip* MakeClip(const char* name, float length, int wrapMode)
    {
        AnimationClip* clip = NewClip(name);
        AnimationCurve curve = MakeCurve({{0.0f, 0.0f}, {length, 1.0f}});
        clip->SetCurve("", 4, ScriptReference(), "m_LocalPosition.x", &curve);
        clip->SetWrapMode(wrapMode);
        return clip;
    }
    // Unlike a fixture that builds the states up front, this leaves them to the first call that
    // needs them, which the list test relies on.
    Animation& MakeAnimation(const std::vector<AnimationClip*>& clips)
    {
        Animation& animation = AttachAnimation(m_GameObject, clips);
        return animation;
    }
    // Keeps the component's own order, so comparing the result checks the sorting as well as the
    // names.
    std::vector<std::string> StateNames(Animation& animation)
    {
        std::vector<std::string> names;
        for (AnimationState* state : animation.GetStates())
            names.push_back(state->GetName());
        return names;
    }
    // Advances the game clock by `seconds` and the component to it, as the update lists would.
    void Advance(Animation& animation, double seconds)
    {
        g_Clock += seconds;
        // A step of zero leaves the time manager alone and updates the component again at the same
        // time. Tests use that to have stopped clones removed without moving anything forward.
        if (seconds > 0)
            GetTimeManager().Update();
        animation.UpdateAnimation(GetTimeManager().GetCurTime());
    }

    GameObject* m_GameObject = nullptr;
    // Owned by the fixture: created and installed in SetUp, uninstalled and deleted in TearDown.
    TimeManager* m_TimeManager = nullptr;
};
}  // namespace

TEST_F(AnimationComponentTest, PlayingAMissingNameLogsAndReturnsTrue)
{
    Animation& animation = MakeAnimation({MakeClip("walk", 1, kWrapLoop)});
    ConsoleCapture console;
    EXPECT_TRUE(animation.Play("nope", Animation::kStopSameLayer));
    EXPECT_EQ(1, console.CountContaining("The animation state nope could not be played because it couldn't be found!\nPlease attach an "
                               "animation clip with the name 'nope' or call this function only for existing animations."));
    EXPECT_FALSE(animation.IsPlaying());
    // The one attached clip still has its one state, so the failed call added none.
    EXPECT_EQ(1, animation.GetStateCount());
    EXPECT_EQ(nullptr, animation.GetStateAtIndex(-1));
}

TEST_F(AnimationComponentTest, CrossFadeOfAtMostAMillisecondSwitchesAtOnce)
{
    Animation& animation = MakeAnimation({MakeClip("a", 1, kWrapLoop), MakeClip("b", 1, kWrapLoop)});
    animation.Play("a", Animation::kStopSameLayer);
    AnimationState* a = animation.GetState("a");
    AnimationState* b = animation.GetState("b");
    EXPECT_TRUE(a->GetEnabled());
    EXPECT_EQ(1.0f, a->GetWeight());
    // Half a millisecond is under the limit, so the weights are already swapped before any update
    // runs.
    animation.CrossFade("b", 0.0005f, Animation::kStopSameLayer);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_EQ(0.0f, a->GetWeight());
    EXPECT_TRUE(b->GetEnabled());
    EXPECT_EQ(1.0f, b->GetWeight());
    EXPECT_FALSE(b->IsFading());
    // A real cross-fade fades both ways.
    animation.CrossFade("a", 0.3f, Animation::kStopSameLayer);
    EXPECT_TRUE(a->IsFading());
    EXPECT_TRUE(b->IsFading());
    // The outgoing state carries this flag so that it stops by itself once its weight has faded
    // out.
    EXPECT_TRUE(b->HasFlag(AnimationState::kStopWhenFaded));
    EXPECT_EQ(0.3f, a->GetFadeOutLength());
}

TEST_F(AnimationComponentTest, QueuedBehindALoopNeverStartsBehindAOnceStartsAtItsEnd)
{
    Animation& animation = MakeAnimation({MakeClip("loop", 1, kWrapLoop), MakeClip("once", 1, kWrapOnce),
                                          MakeClip("next", 1, kWrapOnce)});
    animation.Play("loop", Animation::kStopSameLayer);
    AnimationState* queued = animation.QueueCrossFade("next", 0, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_NE(nullptr, queued);
    // The clone has a name of its own but keeps the clip's name as its parent name. Asking whether
    // "next" is playing therefore also finds the clone, as checked further down.
    EXPECT_EQ("next - Queued Clone", queued->GetName());
    EXPECT_EQ("next", queued->GetParentName());
    // 150 steps of 1/60 are 2.5 seconds, so the one-second loop wraps twice and still never counts
    // as complete.
    for (int i = 0; i < 150; ++i)
        Advance(animation, 1.0 / 60.0);
    EXPECT_FALSE(queued->GetEnabled());
    EXPECT_EQ(1u, animation.GetQueue().size());

    animation.Play("once", Animation::kStopSameLayer);  // stops the queue of its layer
    EXPECT_TRUE(animation.GetQueue().empty());
    Advance(animation, 0);  // the stopped clone is removed
    EXPECT_EQ(nullptr, animation.GetState("next - Queued Clone"));
    // The earlier clone no longer exists, so the pointer has to be taken anew from this call.
    queued = animation.QueueCrossFade("next", 0, Animation::kCompleteOthers, Animation::kStopSameLayer);
    AnimationState* once = animation.GetState("once");
    // 59 steps reach about 0.983 seconds, just short of the clip's end at 1.
    for (int i = 0; i < 59; ++i)
        Advance(animation, 1.0 / 60.0);
    EXPECT_FALSE(queued->GetEnabled());
    EXPECT_TRUE(animation.IsPlayingByName("once"));
    // The 60th step lands on 1 second give or take rounding, so the end may be seen on that step
    // or on the one after. Stopping as soon as the clone starts keeps the later count of steps
    // right.
    for (int i = 0; i < 2 && !queued->GetEnabled(); ++i)
        Advance(animation, 1.0 / 60.0);
    EXPECT_TRUE(queued->GetEnabled());
    EXPECT_FALSE(once->GetEnabled());
    EXPECT_TRUE(animation.IsPlayingByName("next"));
    // The clone reaching its end is removed in that update.
    for (int i = 0; i < 70; ++i)
        Advance(animation, 1.0 / 60.0);
    EXPECT_EQ(nullptr, animation.GetState("next - Queued Clone"));
    EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationComponentTest, RemovingAClipTakesItsQueuedCloneAndEntryAlong)
{
    AnimationClip* next = MakeClip("next", 1, kWrapOnce);
    Animation& animation = MakeAnimation({MakeClip("loop", 1, kWrapLoop), next});
    animation.Play("loop", Animation::kStopSameLayer);
    animation.QueueCrossFade("next", 0, Animation::kCompleteOthers, Animation::kStopSameLayer);
    ASSERT_EQ(1u, animation.GetQueue().size());
    animation.RemoveClip(*next);
    EXPECT_TRUE(animation.GetQueue().empty());
    EXPECT_EQ((std::vector<std::string>{"loop"}), StateNames(animation));
    // An update after the removal makes the component walk its states and queue once more without
    // the clone.
    Advance(animation, 1.0 / 60.0);
}

TEST_F(AnimationComponentTest, StatesSortByLayerThenNameDescending)
{
    Animation& animation = MakeAnimation({MakeClip("a", 1, 0), MakeClip("ab", 1, 0), MakeClip("b", 1, 0), MakeClip("z", 1, 0)});
    EXPECT_EQ(4, animation.GetStateCount());
    animation.GetState("a")->SetLayer(2);
    animation.SortStates();
    // Layer 2 comes before layer 0, and within layer 0 the names run backwards: z, b, ab.
    EXPECT_EQ((std::vector<std::string>{"a", "z", "b", "ab"}), StateNames(animation));
}

TEST_F(AnimationComponentTest, SyncedLayerRunsAtOneNormalisedSpeed)
{
    Animation& animation = MakeAnimation({MakeClip("short", 1, kWrapLoop), MakeClip("long", 2, kWrapLoop)});
    AnimationState* shortState = animation.GetState("short");
    AnimationState* longState = animation.GetState("long");
    for (AnimationState* state : {shortState, longState})
    {
        state->SetLayer(1);
        state->SetEnabled(true);
        state->SetWeightImmediate(1, false);
    }
    animation.SyncLayer(1);
    Advance(animation, 0.25);
    // At one shared normalised speed, a clip twice as long has to run twice as fast in seconds.
    EXPECT_FLOAT_EQ(longState->GetSyncedSpeed(), 2 * shortState->GetSyncedSpeed());
    Advance(animation, 0.25);
    // Time divided by length must agree, and the lengths are 2 and 1.
    EXPECT_FLOAT_EQ(static_cast<float>(longState->GetTime()) / 2, static_cast<float>(shortState->GetTime()));
}

TEST_F(AnimationComponentTest, StopRewindAndDefaultClip)
{
    AnimationClip* walk = MakeClip("walk", 1, kWrapLoop);
    Animation& animation = MakeAnimation({walk});
    // The clip is attached, but none has been chosen as the default yet, so there is nothing to
    // play.
    EXPECT_FALSE(animation.PlayDefaultAnimation(Animation::kStopAll));
    animation.SetClip(walk);
    EXPECT_TRUE(animation.PlayDefaultAnimation(Animation::kStopAll));
    Advance(animation, 0.25);
    EXPECT_NEAR(0.25, animation.GetState("walk")->GetTime(), 1e-6);
    animation.Rewind();
    EXPECT_EQ(0.0, animation.GetState("walk")->GetTime());
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
    // This clip becomes the default without being attached, so playing it fails and logs. The
    // result is false here, while Play with an unknown name returns true.
    animation.SetClip(MakeClip("other", 1, 0));
    ConsoleCapture console;
    EXPECT_FALSE(animation.PlayDefaultAnimation(Animation::kStopAll));
    EXPECT_EQ(1, console.CountContaining("Default clip could not be found in attached animations list."));
}

TEST_F(AnimationComponentTest, ListsFollowEnabledCullingAndAnimatePhysics)
{
    Animation& animation = MakeAnimation({MakeClip("walk", 1, kWrapLoop)});
    AnimationManager& manager = GetAnimationManager();
    EXPECT_EQ(1, animation.GetStateCount());  // building the states links it
    EXPECT_TRUE(animation.IsLinked());
    animation.SetAnimatePhysics(true);
    EXPECT_TRUE(animation.IsLinked());
    // The list is circular and an empty one points back at its own head, so a different next means
    // something is linked.
    EXPECT_NE(manager.GetList(AnimationManager::kFixedList).next, &manager.GetList(AnimationManager::kFixedList));
    // The value 3 is folded into the renderer-based type when it is set, as the next check shows.
    animation.SetCullingType(3);
    EXPECT_EQ(Animation::kCulling_BasedOnRenderers, animation.GetCullingType());
    EXPECT_FALSE(animation.IsLinked());  // no renderer: invisible
    animation.SetCullingType(0);
    EXPECT_TRUE(animation.IsLinked());
    animation.SetEnabled(false);
    EXPECT_FALSE(animation.IsLinked());
    // Becoming visible must not link a component that is disabled.
    animation.SetVisible(true);
    EXPECT_FALSE(animation.IsLinked());
}

TEST_F(AnimationComponentTest, SerializedCullingTypesTwoAndThreeReadAsOne)
{
    Animation& animation = MakeAnimation({MakeClip("walk", 1, kWrapLoop)});
    animation.SetWrapMode(kWrapPingPong);
    // 2 and 3 must both read as 1, while 0 shows that a valid value passes through unchanged.
    for (int type : {2, 3, 0})
    {
        std::vector<uint8_t> bytes = WriteObjectBytes(animation);
        // The culling type is the last word of the record.
        ASSERT_GE(bytes.size(), 4u);
        std::memcpy(bytes.data() + bytes.size() - 4, &type, 4);
        // The copy belongs to no game object, so it is deleted directly at the end of the pass.
        Animation* copy = static_cast<Animation*>(CreateObjectOfClass(Animation::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadObjectBytes(*copy, bytes));
        EXPECT_EQ(type == 0 ? 0 : 1, copy->GetCullingType());
        // The wrap mode and clip count show that the rest of the record was still read correctly
        // around the changed word.
        EXPECT_EQ(kWrapPingPong, copy->GetWrapMode());
        ASSERT_EQ(1, copy->GetClipCount());
        DeleteObject(copy);
    }
}
