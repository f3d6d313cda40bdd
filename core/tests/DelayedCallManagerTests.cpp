#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/DelayedCallManager.h"
#include "core/tests/PlayerLoopDouble.h"
#include "core/tests/TestBehaviour.h"
#include "core/tests/TestClasses.h"

namespace
{
// What the calls did, in order.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

// The user data of the test calls: a name, a cleanup counter and an optional action.
struct Tag
{
    explicit Tag(const char* n) : name(n) {}
    std::string name;
    int cleanups = 0;
    std::function<void()> action;
};

void Record(Object*, void* userData)
{
    Tag& tag = *static_cast<Tag*>(userData);
    Ran().push_back(tag.name);
    if (tag.action)
        tag.action();
}

void CountCleanup(void* userData)
{
    ++static_cast<Tag*>(userData)->cleanups;
}

void Other(Object*, void*) {}

class DelayedCallTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        Ran().clear();
        m_Manager = static_cast<DelayedCallManager*>(
            CreateObjectOfClass(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerAt(kDelayedCallManager, m_Manager);
        m_Owner = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Clock.time = 100.0;
        m_Clock.frame = 10;
    }
    void TearDown() override
    {
        DeleteObject(m_Manager);
        DeleteObject(m_Owner);
        BehaviourTest::TearDown();
    }
    void Schedule(Tag& tag, float delay, int mode, float repeatRate = 0.0f)
    {
        m_Manager->ScheduleCall(&Record, PPtr<Object>(m_Owner), delay, &tag, repeatRate, &CountCleanup, mode);
    }

    TestPlayerClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
    Object* m_Owner = nullptr;
};
}

TEST_F(DelayedCallTest, PassRunsDueCallsWhoseModeSharesABitWithTheMask)
{
    struct Case
    {
        int mode;
        int mask;
        float delay;
        bool runs;
    } cases[] = {
        {2, 2, 0.0f, true},   {1, 2, 0.0f, false}, {7, 4, -10.0f, true}, {7, 32, -10.0f, false},
        {32, 32, 0.0f, true}, {3, 1, 0.0f, true},  {2, 2, 0.5f, false},  {2, 2, -0.5f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mask " << c.mask << " delay " << c.delay);
        Ran().clear();
        Tag tag{"call"};
        Schedule(tag, c.delay, c.mode);
        m_Manager->Update(c.mask);
        EXPECT_EQ(Ran().size(), c.runs ? 1u : 0u);
        // A one-shot call is gone after its run, and its cleanup ran once.
        EXPECT_EQ(m_Manager->GetCallCount(), c.runs ? 0u : 1u);
        EXPECT_EQ(tag.cleanups, c.runs ? 1 : 0);
        m_Manager->ClearAll();
        EXPECT_EQ(tag.cleanups, 1);
    }
}

TEST_F(DelayedCallTest, CallsRunInDueOrderAndScheduleOrderWithinOneTime)
{
    Tag late{"late"}, first{"first"}, second{"second"}, early{"early"};
    Schedule(late, -0.25f, 2);
    Schedule(first, -0.5f, 2);
    Schedule(second, -0.5f, 2);
    Schedule(early, -10.0f, 2);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"early", "first", "second", "late"}));
}

TEST_F(DelayedCallTest, RearmedCallsTakeTheirPlaceAfterEveryCallDueNoLater)
{
    // Due at 98, 98.5, 99 and 99.5 (now 100). The first pass (mask 2) runs a and b: a moves earlier
    // than p, which did not run; b moves to c's due time and so goes after c. The second pass (mask
    // 3) shows the new order.
    Tag p{"p"}, a{"a"}, b{"b"}, c{"c"};
    Schedule(p, -2.0f, 1);
    Schedule(a, -1.5f, 2, -1.0f);
    Schedule(b, -1.0f, 2, 0.5f);
    Schedule(c, -0.5f, 1);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"a", "b"}));
    m_Manager->Update(3);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"a", "b", "a", "p", "c", "b"}));
    // Moved in place or by a new node: the call set holds the same calls.
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    m_Manager->ClearAll();  // the tags go out of scope here
}

TEST_F(DelayedCallTest, CallScheduledDuringAPassWaitsForTheNextMatchingPass)
{
    Tag inner{"inner"};
    Tag outer{"outer"};
    outer.action = [&] { Schedule(inner, 0.0f, 2); };
    Schedule(outer, 0.0f, 2);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outer"}));
    m_Manager->Update(4);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outer"}));
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(DelayedCallTest, WaitForNextFrameCallRunsNoEarlierThanTheNextFrame)
{
    Tag tag{"next frame"};
    Schedule(tag, 0.0f, 8 | 2);
    m_Manager->Update(2);
    m_Manager->Update(2);
    EXPECT_TRUE(Ran().empty());
    m_Clock.frame += 1;
    m_Manager->Update(2);
    EXPECT_EQ(Ran().size(), 1u);
}

TEST_F(DelayedCallTest, PollingCallRunsOncePerFrameAfterUpdateInAThreeFrameLoop)
{
    // The web-request poll: mode 10, repeat rate -1, until it cancels itself.
    TestBehaviour* behaviour = MakeBehaviour("B");
    std::vector<std::string> steps;
    Tag poll{"poll"};
    poll.action = [&] { TestBehaviour::Calls().push_back("poll after " + steps.back()); };
    Schedule(poll, 0.0f, 10, -1.0f);

    for (int frame = 0; frame < 3; ++frame)
        RunTestFrame(m_Clock, 0.02, 1, &steps);
    EXPECT_EQ(TestBehaviour::Calls(), (std::vector<std::string>{"B update", "poll after delayed 2", "B update",
                                                                "poll after delayed 2", "B update",
                                                                "poll after delayed 2"}));
    EXPECT_EQ(Ran().size(), 3u);
    // It ran in the pass right after Update, not in the one after LateUpdate.
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 10),
              (std::vector<std::string>{"delayed 4", "fixed", "delayed 1", "update", "delayed 2", "late", "delayed 2",
                                        "update manager", "render", "delayed 32"}));
    EXPECT_EQ(poll.cleanups, 0);
    m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record);
    EXPECT_EQ(poll.cleanups, 1);
    RunTestFrame(m_Clock, 0.02);
    EXPECT_EQ(Ran().size(), 3u);
    behaviour->SetEnabled(false);
}

TEST_F(DelayedCallTest, RepeatingCallRunsAtMostOncePerPassEvenBelowFloatResolution)
{
    // At t = 100000 s a float cannot move on by 1e-6 s: the re-armed call keeps its due time.
    m_Clock.time = 100000.0;
    Tag tiny{"tiny"};
    Schedule(tiny, -1.0f, 2, 1e-6f);
    // A normal rate that is far behind the clock catches up one run per pass too.
    Tag behind{"behind"};
    Schedule(behind, -5.0f, 2, 1.0f);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"behind", "tiny"}));
    m_Manager->Update(2);
    EXPECT_EQ(Ran().size(), 4u);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    EXPECT_EQ(tiny.cleanups, 0);
    m_Manager->ClearAll();
    EXPECT_EQ(tiny.cleanups + behind.cleanups, 2);
}

TEST_F(DelayedCallTest, CallOfADeletedObjectIsDroppedWithItsCleanup)
{
    Object* owner = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Tag tag{"orphan"};
    m_Manager->ScheduleCall(&Record, PPtr<Object>(owner), 1.0f, &tag, 0.0f, &CountCleanup, 2);
    DeleteObject(owner);
    m_Manager->Update(2);
    EXPECT_EQ(tag.cleanups, 0);  // not due yet: nothing happens
    m_Clock.time += 2.0;
    m_Manager->Update(2);
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(tag.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, CallbackThatCancelsTheNextCallPreventsIt)
{
    Tag next{"next"};
    Tag after{"after"};
    Tag first{"first"};
    first.action = [&] {
        m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record, [](void* data, void* match) { return data == match; },
                               &next);
    };
    Schedule(first, -3.0f, 2);
    Schedule(next, -2.0f, 2);
    Schedule(after, -1.0f, 2);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "after"}));
    EXPECT_EQ(next.cleanups, 1);
}

TEST_F(DelayedCallTest, CancelsRemoveOnlyTheMatchingCallsAndRunTheirCleanups)
{
    Object* stranger = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Tag a{"a"}, b{"b"}, otherCallback{"other"}, strangers{"stranger"};
    Schedule(a, 1.0f, 2);
    Schedule(b, 2.0f, 2);
    m_Manager->ScheduleCall(&Other, PPtr<Object>(m_Owner), 1.0f, &otherCallback, 0.0f, &CountCleanup, 2);
    m_Manager->ScheduleCall(&Record, PPtr<Object>(stranger), 1.0f, &strangers, 0.0f, &CountCleanup, 2);

    m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record, [](void* data, void*) { return data != nullptr; }, nullptr);
    EXPECT_EQ(a.cleanups + b.cleanups, 2);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);
    EXPECT_TRUE(m_Manager->HasDelayedCall(PPtr<Object>(m_Owner), &Other));

    // Cancelling what is not there does nothing.
    m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record);
    EXPECT_EQ(m_Manager->GetCallCount(), 2u);

    m_Manager->CancelCallsOfObject(PPtr<Object>(m_Owner), &Record, &Other);
    EXPECT_EQ(otherCallback.cleanups, 1);
    EXPECT_EQ(strangers.cleanups, 0);
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);

    // The destructor clears the rest with their cleanups.
    DeleteObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(strangers.cleanups, 1);
    EXPECT_EQ(GetManagerPtrAt(kDelayedCallManager), nullptr);
    DeleteObject(stranger);
}

TEST_F(DelayedCallTest, CallbackThatDeletesTheOwnerDropsItsLaterCallsInThatPass)
{
    // Both calls belong to one object; the first run deletes it, so the second is dropped with its
    // cleanup although the pass just found that object for the first call.
    Object* owner = CreateObjectOfClass(TestObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Tag killer{"killer"}, victim{"victim"};
    killer.action = [&] { DeleteObject(owner); };
    m_Manager->ScheduleCall(&Record, PPtr<Object>(owner), -2.0f, &killer, -1.0f, &CountCleanup, 2);
    m_Manager->ScheduleCall(&Record, PPtr<Object>(owner), -1.0f, &victim, 0.0f, &CountCleanup, 2);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"killer"}));
    EXPECT_EQ(victim.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    // The re-armed call of the deleted owner goes in the next pass.
    m_Manager->Update(2);
    EXPECT_EQ(Ran().size(), 1u);
    EXPECT_EQ(killer.cleanups, 1);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallTest, RearmedCallMovesBeforeACallScheduledJustAheadOfIt)
{
    // v (98, repeating by +0.25) schedules n (due 99, mask 1) ahead of e (99.5, repeating by -1).
    // e's new time 98.5 lies before n, so e must move in front of n although the entry visited
    // before e in this pass (v) is due earlier still.
    Tag v{"v"}, e{"e"}, n{"n"};
    v.action = [&] {
        if (n.cleanups == 0 && m_Manager->GetCallCount() == 2)
            Schedule(n, 0.0f, 1);
    };
    Schedule(v, -2.0f, 2, 0.25f);
    Schedule(e, -0.5f, 2, -1.0f);
    m_Manager->Update(2);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"v", "e"}));
    m_Manager->Update(3);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"v", "e", "v", "e", "n"}));
    m_Manager->ClearAll();
}

namespace
{
// A plain model of the call set and the pass: a vector in due-time order, a call inserted after
// every call due no later, a repeating call moved as a removed record and an inserted copy.
struct ModelCall
{
    float time;
    int32_t frame;
    float rate;
    int mode;
    int32_t stamp;
    Tag* tag;
};

struct CallModel
{
    std::vector<ModelCall> calls;
    int32_t passStamp = 0;
    std::vector<std::string> ran;

    void Insert(const ModelCall& call)
    {
        auto at = std::upper_bound(calls.begin(), calls.end(), call.time,
                                   [](float time, const ModelCall& c) { return time < c.time; });
        calls.insert(at, call);
    }
    void Schedule(Tag* tag, float delay, int mode, float rate, double now, int frame)
    {
        Insert({(float)((delay == 0.0f ? -1.0 : (double)delay) + now), (mode & 8) != 0 ? frame + 1 : -1, rate, mode,
                passStamp, tag});
    }
    // Calls whose run cancels another call (in the manager the tag's action does the same).
    std::map<Tag*, Tag*> victims;
    // The entry the running pass visits next, as a tag (each tag has one call), or none.
    Tag* next = nullptr;

    size_t IndexOf(Tag* tag) const
    {
        for (size_t j = 0; tag != nullptr && j < calls.size(); ++j)
            if (calls[j].tag == tag)
                return j;
        return calls.size();
    }
    void Pass(int mask, double nowTime, int frame)
    {
        const float now = (float)nowTime;
        const int32_t stamp = ++passStamp;
        size_t i = 0;
        while (i < calls.size() && !(calls[i].time > now))
        {
            ModelCall call = calls[i];
            if ((call.mode & mask) == 0 || call.stamp == stamp || call.frame > frame)
            {
                ++i;
                continue;
            }
            // The entry after this one is visited next, wherever the call goes.
            next = i + 1 < calls.size() ? calls[i + 1].tag : nullptr;
            calls.erase(calls.begin() + (ptrdiff_t)i);
            if (call.rate != 0.0f)
            {
                call.time = call.time + call.rate;
                if ((call.mode & 8) != 0)
                    call.frame = frame + 1;
                call.stamp = stamp;
                Insert(call);
            }
            ran.push_back(call.tag->name);
            auto victim = victims.find(call.tag);
            if (victim != victims.end())
                Cancel(victim->second);
            i = IndexOf(next);
        }
        next = nullptr;
    }
    void Cancel(Tag* tag)
    {
        const size_t at = IndexOf(tag);
        if (at == calls.size())
            return;
        // Removing the next entry makes the one after it the next.
        if (tag == next)
            next = at + 1 < calls.size() ? calls[at + 1].tag : nullptr;
        calls.erase(calls.begin() + (ptrdiff_t)at);
    }
};

bool MatchTag(void* userData, void* matchData)
{
    return userData == matchData;
}
}

TEST_F(DelayedCallTest, ManyCallsRunInTheOrderOfAPlainModelOfTheSet)
{
    // Hundreds of calls with many equal due times, repeating ones moving earlier, in place and
    // later, new calls, cancels between passes and callbacks that cancel calls (also the one due
    // next, or their own): the runs match the model call for call.
    const float delays[] = {-3.0f, -2.0f, -1.0f, 0.0f, 0.5f, 1.0f, 2.5f};
    const float rates[] = {0.0f, 0.0f, -1.0f, 0.5f, 1.0f, -0.25f, 3.0f};
    const int modes[] = {2, 3, 10, 1, 7, 34};
    const int masks[] = {4, 1, 2, 2, 32};
    std::deque<Tag> tags;
    CallModel model;
    uint32_t random = 12345u;
    auto next = [&](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    auto scheduleSome = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            tags.emplace_back(("c" + std::to_string(tags.size())).c_str());
            Tag& tag = tags.back();
            const float delay = delays[next(7)];
            const int mode = modes[next(6)];
            float rate = rates[next(7)];
            if (rate < 0.0f && (mode & 8) == 0)
                rate = -rate;
            Schedule(tag, delay, mode, rate);
            model.Schedule(&tag, delay, mode, rate, m_Clock.time, m_Clock.frame);
            // Some calls cancel another one whenever they run: one scheduled earlier (perhaps
            // themselves), or the call scheduled next with the same due time and mode, which is
            // then usually the entry after them.
            const uint32_t kind = next(8);
            Tag* victim = kind == 0 ? &tags[next((uint32_t)tags.size())] : nullptr;
            if (kind == 1)
            {
                tags.emplace_back(("c" + std::to_string(tags.size())).c_str());
                victim = &tags.back();
                Schedule(*victim, delay, mode, rate);
                model.Schedule(victim, delay, mode, rate, m_Clock.time, m_Clock.frame);
            }
            if (victim != nullptr)
            {
                model.victims[&tag] = victim;
                tag.action = [this, victim] {
                    m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record, &MatchTag, victim);
                };
            }
        }
    };
    scheduleSome(400);
    for (int frame = 0; frame < 40; ++frame)
    {
        m_Clock.time += 0.5;
        m_Clock.frame += 1;
        for (int mask : masks)
        {
            m_Manager->Update(mask);
            model.Pass(mask, m_Clock.time, m_Clock.frame);
        }
        scheduleSome(20);
        for (int i = 0; i < 15; ++i)
        {
            Tag& victim = tags[next((uint32_t)tags.size())];
            m_Manager->CancelCalls(PPtr<Object>(m_Owner), &Record, &MatchTag, &victim);
            model.Cancel(&victim);
        }
        ASSERT_EQ(Ran(), model.ran) << "frame " << frame;
        ASSERT_EQ(m_Manager->GetCallCount(), model.calls.size());
    }
    EXPECT_GT(Ran().size(), 2000u);
    m_Manager->ClearAll();
}
