/*
 * Tests the editing side of animation clips: setting, removing and cutting curves, adding and
 * firing events, and the helpers that work on single curves. The clip tests edit through the
 * clip's methods, or push into its curve lists directly and then notify it, and check the lists,
 * the range and the logged messages. The curve tests need no clip and compare keys and slopes that
 * can be worked out by hand. A last test covers the paired lists that keep both ends of a link in
 * step.
 */
#include <cmath>
#include <limits>

#include "animation/CurveUtilities.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/ClassIDs.h"
#include "core/EngineMessages.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"

class ClipEdit : public ClipTest
{
};

// The rows run in order on one clip and build on each other, so moving or adding one changes the
// counts expected of those after it.
TEST_F(ClipEdit, SetCurveRoutesByClassAndPropertyWithItsErrors)
{
    AnimationClip* clip = NewClip();
    const AnimationCurve curve = MakeCurve({{0, 1}, {1, 2}});
    const ScriptReference none;
    struct Case
    {
        const char* property;
        int classID;
        bool withCurve;
        const char* error;  // null: no message
        // Totals in the clip after the row has run, not what the row itself added.
        size_t rotations, positions, floats;
    };
    // The position curve shows the chain: setting x adds it, removing x alone is refused and
    // leaves it, and removing m_LocalPosition takes it away.
    const Case cases[] = {
        {"localRotation.w", 4, true, nullptr, 1, 0, 0},
        {"m_LocalRotation.q", 4, true, "Can't assign curve because m_LocalRotation.q is not a valid Transform property.",
         1, 0, 0},
        {"m_LocalPosition.x", 4, true, nullptr, 1, 1, 0},
        {"m_LocalPosition.x", 4, false,
         "Can't remove individual position animation curve m_LocalPosition.x you must remove the entire animation "
         "curve with m_LocalPosition.",
         1, 1, 0},
        {"m_LocalPosition", 4, false, nullptr, 1, 0, 0},
        {"m_LocalRotation.x", 4, false,
         "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation "
         "curve with m_LocalRotation.",
         1, 0, 0},
        {"localScale.z", 4, false,
         "Can't remove individual scale animation curve localScale.z you must remove the entire animation curve with "
         "m_LocalScale.",
         1, 0, 0},
        {"m_Enabled", 4, true, nullptr, 1, 0, 1},
        {"m_Enabled", -1, true, "Can't assign curve because the type does not inherit from Component.", 1, 0, 1},
        {"m_Enabled", 4, false, nullptr, 1, 0, 0},
        {"m_Enabled", 4, false, nullptr, 1, 0, 0},  // nothing left to remove: silent
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that only this row's messages are counted.
        ConsoleCapture console;
        // A null curve asks for removal.
        clip->SetCurve("Root", c.classID, none, c.property, c.withCurve ? &curve : nullptr);
        if (c.error != nullptr)
            EXPECT_EQ(1u, console.CountContaining(c.error)) << c.property;
        else
            EXPECT_EQ(0u, console.size()) << c.property;
        EXPECT_EQ(c.rotations, clip->GetRotationCurves().size()) << c.property;
        EXPECT_EQ(c.positions, clip->GetPositionCurves().size()) << c.property;
        EXPECT_EQ(c.floats, clip->GetFloatCurves().size()) << c.property;
    }
    // The w component of the rotation got the curve; the others stayed 0.
    const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
    // The two keys come from the first row. The refused assignment to the letter q in the second
    // left them alone.
    ASSERT_EQ(2, rotation.GetKeyCount());
    EXPECT_EQ(2.0f, rotation.GetKey(1).value.w);
    EXPECT_EQ(0.0f, rotation.GetKey(1).value.x);

    // An invalid letter on a new path leaves an empty rotation curve behind.
    clip->SetCurve("Other", 4, none, "m_LocalRotation.q", &curve);
    // The entry for the path is made even though the letter is then refused, so a caller can't
    // take the number of curves as a sign of success.
    ASSERT_EQ(2u, clip->GetRotationCurves().size());
    EXPECT_EQ(0, clip->GetRotationCurves()[1].curve.GetKeyCount());

    // Float curves that differ only in their script are kept apart.
    ScriptReference script;
    script.m_InstanceID = 42;
    clip->SetCurve("Root", 114, none, "speed", &curve);
    // Path, class and property are the same as in the line above; only the script differs.
    clip->SetCurve("Root", 114, script, "speed", &curve);
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
}

TEST_F(ClipEdit, EditsDropTheMuscleClipAndTellTheUsers)
{
    AnimationClip* clip = NewClip();
    const AnimationCurve curve = MakeCurve({{0, 1}, {1, 2}});
    int edits = 0;
    for (int step = 0; step < 3; ++step)
    {
        // Compiled data has to be made again each time round, because the edit of the previous
        // step dropped it.
        ASSERT_NE(nullptr, clip->CreateMuscleClip(1024));
        if (step == 0)
            clip->SetCurve("", 4, ScriptReference(), "localPosition.y", &curve);
        else if (step == 1)
            clip->ClearCurves();
        else
            clip->AddEvent(AnimationEvent());
        ++edits;
        EXPECT_EQ(nullptr, clip->GetMuscleClip()) << step;
        EXPECT_EQ(0u, clip->GetMuscleClipSize()) << step;
        // The allocator is emptied as well, so pointers into the compiled data must not be kept
        // across an edit.
        EXPECT_EQ(nullptr, clip->GetClipAllocator().GetFirstBlock()) << step;
    }
    // Continuity changes only the curves: the compiled data stays.
    clip->CreateMuscleClip(1024);
    clip->EnsureQuaternionContinuity();
    EXPECT_NE(nullptr, clip->GetMuscleClip());
    EXPECT_EQ(3, edits);
}

TEST_F(ClipEdit, RangeCoversCurvesAndEvents)
{
    AnimationClip* empty = NewClip();
    empty->NotifyChanged(false);
    // A clip without curves or events has the range 0 to 1, not an empty one.
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), empty->GetRange());

    AnimationClip* clip = NewClip();
    PPtrCurve reference;
    reference.curve = {{0.0f, PPtr<Object>()}, {2.0f, PPtr<Object>()}};
    clip->GetPPtrCurves().push_back(reference);
    // The curve was pushed into the list directly, past SetCurve, so the clip has to be told
    // before its range is asked for.
    clip->NotifyChanged(false);
    // The last reference is held for one more sample at 60 per second, so keys ending at 2 give
    // about 2.0167.
    EXPECT_FLOAT_EQ(2.0f + 1.0f / 60.0f, clip->GetRange().second);
    EXPECT_EQ(0.0f, clip->GetRange().first);

    // SetCurve with a linear 0..2 float curve: length 2.
    AnimationClip* linear = NewClip();
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0, 0, 0.5f));
    curve.AddKey(Keyframe(2, 1, 0.5f, 0));
    linear->SetCurve("A", 4, ScriptReference(), "localPosition.x", &curve);
    // SetCurve needs no separate notification, and a float curve ends exactly at its last key.
    EXPECT_EQ(2.0f, linear->GetRange().second);
    AnimationEvent late;
    late.time = 3;
    // An event after the last key stretches the range from 2 to 3.
    linear->AddEvent(late);
    EXPECT_EQ(3.0f, linear->GetRange().second);
}

namespace
{
// Global because the delivery hook is a plain function pointer and can't carry a test's state.
// Clear it before each window that is fired.
std::vector<float> g_FiredTimes;
int RecordEvent(AnimationEvent& event, void*, Component&)
{
    g_FiredTimes.push_back(event.time);
    return 1;
}
}  // namespace

TEST_F(ClipEdit, EventsInsertInOrderAndFireOverTheirWindow)
{
    AnimationClip* clip = NewClip();
    // Added out of order on purpose; the list has to come out as 0, 0.05, 0.1, 0.5, 0.6, 0.95.
    for (float t : {0.5f, 0.0f, 0.95f, 0.1f, 0.6f, 0.05f})
    {
        AnimationEvent e;
        e.time = t;
        e.functionName = "First";
        clip->AddEvent(e);
    }
    AnimationEvent same;
    same.time = 0.5f;
    same.functionName = "Second";
    clip->AddEvent(same);
    const std::vector<AnimationEvent>& events = clip->GetEvents();
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ("Second", events[3].functionName);  // before the earlier event of the same time
    EXPECT_EQ(0.5f, events[4].time);

    Transform* receiver =
        static_cast<Transform*>(CreateObjectOfClass(kTransformClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetAnimationEventDelivery(&RecordEvent);
    g_FiredTimes.clear();
    // Events at both ends, 0 and 0.5, fire in this window, and the two at 0.5 both count.
    clip->FireEvents(0.0f, 0.5f, *receiver);
    EXPECT_EQ((std::vector<float>{0.0f, 0.05f, 0.1f, 0.5f, 0.5f}), g_FiredTimes);
    g_FiredTimes.clear();
    // A start after the end means the clip wrapped round: first the events from 0.9 to the clip's
    // end, then those from 0 on. The event at exactly 0.1 is left out here.
    clip->FireEvents(0.9f, 0.1f, *receiver);
    EXPECT_EQ((std::vector<float>{0.95f, 0.0f, 0.05f}), g_FiredTimes);
    g_FiredTimes.clear();
    // Equal times are an empty window. Taking them for a wrap would fire the whole clip.
    clip->FireEvents(0.3f, 0.3f, *receiver);
    EXPECT_TRUE(g_FiredTimes.empty());
    // The hook outlives the test, so it is reset here. With none set, firing an event reports 0.
    SetAnimationEventDelivery(nullptr);
    EXPECT_EQ(0, FireAnimationEvent(clip->GetEvents()[0], nullptr, *receiver));
    // The receiver was created directly and is not registered with the fixture, so the test
    // deletes it.
    DeleteObject(receiver);
}

TEST_F(ClipEdit, CopyClipRangeCutsEveryCurveKind)
{
    AnimationClip* source = NewClip();
    AnimationClip* destination = NewClip();
    FloatCurve f;
    f.path = "A";
    f.attribute = "m_Alpha";
    f.classID = 23;
    f.curve = MakeCurve({{0, 0}, {1.5f, 3}, {3, 6}});
    source->GetFloatCurves().push_back(f);
    Vector3Curve p;
    p.path = "B";
    p.curve.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
    p.curve.AddKey(Vector3Keyframe(1.5f, Vector3f(1, 2, 3)));
    p.curve.AddKey(Vector3Keyframe(3, Vector3f(2, 4, 6)));
    source->GetPositionCurves().push_back(p);
    // A curve of one key has no range to cut, so the copy should leave it out.
    Vector3Curve tooShort;
    tooShort.curve.AddKey(Vector3Keyframe(0, Vector3f(0, 0, 0)));
    source->GetScaleCurves().push_back(tooShort);

    // The bounds are given backwards and still cut 1 to 2. The key at 1.5 moves to 0.5, and new
    // keys at 0 and 1 close the ends, which makes three.
    CopyClipRange(*source, *destination, 2.0f, 1.0f, false);
    ASSERT_EQ(1u, destination->GetFloatCurves().size());
    EXPECT_TRUE(destination->GetScaleCurves().empty());
    const AnimationCurve& cut = destination->GetFloatCurves()[0].curve;
    ASSERT_EQ(3, cut.GetKeyCount());
    EXPECT_FLOAT_EQ(0.0f, cut.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.5f, cut.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.0f, cut.GetKey(2).time);
    EXPECT_EQ(3.0f, cut.GetKey(1).value);
    EXPECT_EQ("m_Alpha", destination->GetFloatCurves()[0].attribute);
    EXPECT_EQ(23, destination->GetFloatCurves()[0].classID);
    const AnimationCurveVec3& moved = destination->GetPositionCurves()[0].curve;
    ASSERT_EQ(3, moved.GetKeyCount());
    EXPECT_EQ(Vector3f(1, 2, 3), moved.GetKey(1).value);

    // A start before the first key shifts by the requested start.
    AnimationCurve shifted;
    // The first key, at 0, ends up at 0 - (-1) = 1, so the gap before it is kept.
    ASSERT_TRUE(CopyCurveRange(f.curve, shifted, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(1.0f, shifted.GetKey(0).time);
    // A range of 0.0005 s is too short to copy, and the result says so.
    EXPECT_FALSE(CopyCurveRange(f.curve, shifted, 3.0f, 3.0005f));

    // A loop frame closes the copy one sample after its length.
    AnimationClip* looped = NewClip();
    // The three source keys are all kept, and the loop frame adds a fourth that repeats the first
    // key's value, 0.
    CopyClipRange(*source, *looped, 0.0f, 3.0f, true);
    const AnimationCurve& loop = looped->GetFloatCurves()[0].curve;
    ASSERT_EQ(4, loop.GetKeyCount());
    EXPECT_FLOAT_EQ(3.0f + 1.0f / 60.0f, loop.GetKey(3).time);
    EXPECT_EQ(0.0f, loop.GetKey(3).value);
}

TEST(CurveUtilities, KeysTangentsAndMoves)
{
    AnimationCurve curve = MakeCurve({{1, 0}, {2, 1}});
    // 1.5 is equally far from both keys and goes to the earlier one. A time past the end gives the
    // last key.
    EXPECT_EQ(0, FindNearestKey(curve, 1.5f));
    EXPECT_EQ(1, FindNearestKey(curve, 1.6f));
    EXPECT_EQ(1, FindNearestKey(curve, 9.0f));

    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope marks a step, so the new key holds the left value 5 and doesn't blend
    // towards 9. It stays stepped itself.
    const Keyframe stepped = KeyAtTime(Keyframe(0, 5, 0, inf), Keyframe(1, 9), 0.5f);
    EXPECT_EQ(5.0f, stepped.value);
    EXPECT_EQ(inf, stepped.outSlope);
    // Both inner slopes are 1, so the curve is the straight line from 0 to 1 and halfway gives
    // 0.5.
    const Keyframe mid = KeyAtTime(Keyframe(0, 0, 0, 1), Keyframe(1, 1, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(0.5f, mid.value);
    EXPECT_FLOAT_EQ(1.0f, mid.inSlope);

    // A loop frame at 2 for keys 0 (3) and 1 (5).
    AnimationCurve loop = MakeCurve({{0, 3}, {1, 5}});
    // The new key at 2 takes the value 3 of the first. Across the seam the slopes are 5 to 3,
    // which is -2, and 3 to 5, which is 2; both ends get their mean, 0.
    AddLoopFrame(loop, 2.0f);
    ASSERT_EQ(3, loop.GetKeyCount());
    EXPECT_EQ(3.0f, loop.GetKey(2).value);
    EXPECT_FLOAT_EQ(loop.GetKey(0).outSlope, loop.GetKey(2).outSlope);
    EXPECT_FLOAT_EQ(0.0f, loop.GetKey(0).outSlope);

    AnimationCurve added = MakeCurve({{0, 0}, {2, 2}});
    EXPECT_EQ(1, AddKeySmoothTangents(added, 1, 4));
    // A key already stands at time 1, so nothing is added and -1 comes back. The slopes below
    // still follow from the value 4.
    EXPECT_EQ(-1, AddKeySmoothTangents(added, 1, 5));
    EXPECT_FLOAT_EQ(1.0f, added.GetKey(1).inSlope);  // the mean of 4 and -2
    // The first key has a neighbour on one side only, so it takes that slope: (4 - 0) / 1.
    EXPECT_FLOAT_EQ(4.0f, added.GetKey(0).outSlope);

    // MoveKey: near a remaining key keeps the old time; onto the first or last key too.
    struct Case
    {
        float to;
        float expectTime;
    };
    // The moved key starts at 2 among keys at 0, 1, 2 and 3. The first three targets meet another
    // key and are refused; 2.5 is free, and 5 carries it past the last key.
    for (const Case& c : {Case{1.000001f, 2.0f}, Case{0.0f, 2.0f}, Case{3.0f, 2.0f}, Case{2.5f, 2.5f}, Case{5.0f, 5.0f}})
    {
        AnimationCurve keys = MakeCurve({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        // The key is looked up by the returned index, since a move can change its place. The value
        // 7 is taken over even when the time is not.
        const int index = MoveKey(keys, 2, Keyframe(c.to, 7));
        ASSERT_GE(index, 0) << c.to;
        EXPECT_EQ(4, keys.GetKeyCount()) << c.to;
        EXPECT_EQ(c.expectTime, keys.GetKey(index).time) << c.to;
        EXPECT_EQ(7.0f, keys.GetKey(index).value) << c.to;
    }
}

TEST(CurveUtilities, QuaternionContinuityAndComponents)
{
    AnimationCurveQuat curve;
    // A quaternion and its negative are the same rotation, but blending between them takes the
    // long way round.
    const Quaternionf q(0, 0.6f, 0, 0.8f), minus(0, -0.6f, 0, -0.8f);
    for (int i = 0; i < 4; ++i)
        curve.AddKey(QuaternionKeyframe((float)i, i % 2 == 0 ? minus : q));
    EnsureQuaternionContinuity(curve);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.8f, curve.GetKey(i).value.w) << i;  // all take the last key's sign
    // After the flips all four keys are equal, so the slopes, made anew, are 0. Slopes left from
    // the alternating signs would not fit.
    EXPECT_EQ(0.0f, curve.GetKey(1).inSlope.w);

    AnimationCurveQuat closing;
    closing.AddKey(QuaternionKeyframe(0, q));
    closing.AddKey(QuaternionKeyframe(1, minus));
    // Only the closing key may flip here, to the sign of the one before it.
    EnsureLastKeyContinuity(closing);
    EXPECT_EQ(0.8f, closing.GetKey(1).value.w);

    // Components merge key times: y at 0 and 2, then x at 1.
    AnimationCurveVec3 target;
    // The number is the component: 1 is y, 0 is x.
    SetCurveComponent(MakeCurve({{0, 1}, {2, 3}}), 1, target);
    SetCurveComponent(MakeCurve({{1, 5}}), 0, target);
    ASSERT_EQ(3, target.GetKeyCount());
    EXPECT_EQ(1.0f, target.GetKey(1).time);
    // The x curve has a single key at 1, so its value 5 holds before and after it too.
    EXPECT_EQ(5.0f, target.GetKey(0).value.x);
    EXPECT_EQ(5.0f, target.GetKey(2).value.x);
    EXPECT_EQ(3.0f, target.GetKey(2).value.y);
    // The key at 1 was added for x, so its y is sampled from the existing curve between 1 and 3
    // and not left at 0.
    EXPECT_GT(target.GetKey(1).value.y, 1.0f);
}

TEST(CrossReference, ListsStayMatchedWhileUnlinkingAndSending)
{
    CrossReferenceList users;
    CrossReferenceNode a, b, c;
    CrossReferenceNode::Link(users, a);
    CrossReferenceNode::Link(users, b);
    CrossReferenceNode::Link(users, c);
    // The entry after the removed one takes its place, so c moves from 2 to 1, and its stored
    // index has to follow.
    CrossReferenceNode::Unlink(b);
    ASSERT_EQ(2, users.GetCount());
    EXPECT_EQ(1, c.index);
    EXPECT_EQ(&c, users.entries[1].partner);
    EXPECT_EQ(-1, b.index);

    CrossReferenceList other, third;
    // Linking puts an entry in each list. `other` now holds `users` at 0 and `third` at 1.
    CrossReferenceList::LinkLists(users, other);
    CrossReferenceList::LinkLists(third, other);
    // Clearing one list must also remove its entries from the partners' lists, or they would point
    // to links that are gone.
    CrossReferenceList::Clear(users);
    EXPECT_EQ(0, users.GetCount());
    EXPECT_EQ(nullptr, a.partner);
    ASSERT_EQ(1, other.GetCount());
    EXPECT_EQ(&third, other.entries[0].partner);
    // `third` moved from 1 to 0 in `other`, so the back index stored on its side has to move with
    // it.
    EXPECT_EQ(0, third.entries[0].backIndex);
}
