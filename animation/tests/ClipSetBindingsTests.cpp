#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animation/ClipSetBindings.h"
#include "animation/tests/ClipSetTestSupport.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/tests/ControllerTestSupport.h"
#include "core/ClassIDs.h"

using namespace kinerva_test;

TEST(ClipSetBindingsTest, EqualConstantPositionsStayConstantAndUnequalOnesGetASlot)
{
    memory::ChainedAllocator arena;
    memory::KinervaAllocator heap;
    // Path 10 is held at (1, 2, 3) by both clips; path 20 at (1, 2, 3) and (1, 2, 4).
    TestClip a = MakeClip(arena, 0, {1, 2, 3, 1, 2, 3}, {TransformValue(10, 1), TransformValue(20, 1)});
    TestClip b = MakeClip(arena, 0, {1, 2, 3, 1, 2, 4}, {TransformValue(10, 1), TransformValue(20, 1)});
    ClipSetBindings* set = Build(MakeController(arena, 2), {&a, &b}, heap);
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(2u, set->transformBindingCount);
    EXPECT_EQ(1, set->animatedTransformCount);
    EXPECT_EQ(20u, set->transformBindings[0].path);
    EXPECT_EQ(10u, set->transformBindings[1].path);
    ASSERT_EQ(3u, set->constantValueCount);
    EXPECT_EQ(3.0f, set->constantValues[2]);
    const AnimationSet& animation = *set->animationSet;
    EXPECT_EQ(4, animation.m_ObjectTableStride);
    ASSERT_EQ(2u, animation.m_ClipCount[0]);
    // Path 20 is the animated slot 0; each clip reads it from its second binding (curve 3).
    EXPECT_EQ(3, animation.m_ClipSlots[0][0].m_Bindings[kClipBindPosition][0]);
    EXPECT_EQ(3, animation.m_ClipSlots[0][1].m_Bindings[kClipBindPosition][0]);
    EXPECT_EQ(1, animation.m_ClipSlots[0][1].m_ClipIndex);
    ReleaseClipSetBindings(set, heap);
}

TEST(ClipSetBindingsTest, ParametersMasksAndClipsWithoutMuscleClips)
{
    memory::ChainedAllocator arena;
    memory::KinervaAllocator heap;
    const uint32_t gravity = PlugId(kGravityWeightPlug);
    TestClip b = MakeClip(arena, 4, {}, {TransformValue(30, 1), FloatValue(HashName("Turn"), kAnimatorClassID)});
    TestClip c = MakeClip(arena, 5, {}, {TransformValue(40, 2), FloatValue(gravity, kAnimatorClassID)});
    // The first entry has no muscle clip: it keeps its place, the others keep their indices.
    ClipSetBindings* set = Build(MakeController(arena, 3, {{30, 1.0f}, {40, 0.0f}}), {nullptr, &b, &c}, heap);
    ASSERT_NE(nullptr, set);
    const AnimationSet& animation = *set->animationSet;
    EXPECT_EQ(nullptr, animation.m_ClipSlots[0][0].m_Bindings[kClipBindPosition]);
    EXPECT_EQ(2, animation.m_ClipSlots[0][2].m_ClipIndex);
    ASSERT_EQ(2u, set->floatBindingCount);
    // "Turn" (parameter 1) is driven by its float; "Speed" by none.
    const int32_t turn = HashName("Turn") == set->floatBindings[0].attribute ? 0 : 1;
    EXPECT_EQ(-1, animation.m_ParameterValueIndex[0]);
    EXPECT_EQ(turn, animation.m_ParameterValueIndex[1]);
    EXPECT_EQ(1 - turn, animation.m_GravityWeightIndex);
    // Clip b never animates the rotation of path 40.
    EXPECT_EQ(-1, animation.m_ClipSlots[0][1].m_Bindings[kClipBindRotation][0]);
    EXPECT_EQ(0, animation.m_ClipSlots[0][2].m_Bindings[kClipBindRotation][0]);
    // The weight-0 path is hidden; floats never are.
    const ValueArrayMask& mask = *animation.m_LayerMasks[0];
    EXPECT_EQ(1, mask.m_Position[0]);
    EXPECT_EQ(0, mask.m_Quaternion[0]);
    EXPECT_EQ(1, mask.m_Float[0]);
    EXPECT_EQ(1, mask.m_Float[1]);
    ReleaseClipSetBindings(set, heap);
    EXPECT_EQ(nullptr, BuildClipSetBindings(nullptr, nullptr, 0, heap));
    ReleaseClipSetBindings(nullptr, heap);
}

// Slot m_IndexOffset + j of a state holds the clip its leaf j names: a clip named twice fills two
// slots (each with a binding table of its own), and a list entry no leaf names is not bound.
TEST(ClipSetBindingsTest, SlotsHoldTheClipsTheLeavesNameInTheListsOrder)
{
    memory::ChainedAllocator arena;
    memory::KinervaAllocator heap;
    TestClip a = MakeClip(arena, 3, {}, {TransformValue(10, 1)});
    TestClip unnamed = MakeClip(arena, 3, {}, {TransformValue(20, 1)});
    TestClip c = MakeClip(arena, 6, {}, {TransformValue(10, 1), TransformValue(30, 1)});
    // Layer 0: state 0 plays c; state 1 blends a and c. Layer 1: one state playing a.
    LayerSource first, second;
    first.states = {{Leaf(2)}, {Blend("Speed", {1, 2}, {0, 1}), Leaf(0), Leaf(2)}};
    second.states = {{Leaf(0)}};
    ClipSetBindings* set = Build(MakeTreeController(arena, {first, second}), {&a, &unnamed, &c}, heap);
    ASSERT_NE(nullptr, set);
    const AnimationSet& animation = *set->animationSet;
    ASSERT_EQ(3u, animation.m_ClipCount[0]);
    ASSERT_EQ(1u, animation.m_ClipCount[1]);
    const ClipSlot* slots[] = {&animation.m_ClipSlots[0][0], &animation.m_ClipSlots[0][1], &animation.m_ClipSlots[0][2],
                               &animation.m_ClipSlots[1][0]};
    const TestClip* named[] = {&c, &a, &c, &a};
    const int32_t index[] = {2, 0, 2, 0};
    for (int s = 0; s < 4; ++s)
    {
        SCOPED_TRACE(s);
        EXPECT_EQ(named[s]->muscle, slots[s]->m_Clip);
        EXPECT_EQ(index[s], slots[s]->m_ClipIndex);
        EXPECT_EQ(named[s] == &c ? 6u : 3u, slots[s]->m_BoundCurveCount);
    }
    // Paths 10 and 30 only; c reads path 30 (position slot 1) from its curve 3, a has none.
    ASSERT_EQ(2u, set->transformBindingCount);
    EXPECT_EQ(10u, set->transformBindings[0].path);
    EXPECT_EQ(30u, set->transformBindings[1].path);
    EXPECT_NE(slots[0]->m_Bindings[kClipBindPosition], slots[2]->m_Bindings[kClipBindPosition]);
    for (const ClipSlot* slot : slots)
        EXPECT_EQ(slot->m_Clip == c.muscle ? 3 : -1, slot->m_Bindings[kClipBindPosition][1]);
    ReleaseClipSetBindings(set, heap);
}

TEST(AnimationSetTest, SlotsPerLayerAndSamplingCachesSizedByTheBoundCurves)
{
    memory::ChainedAllocator arena;
    memory::KinervaAllocator heap;
    TestClip a = MakeClip(arena, 4, {}, {TransformValue(30, 2)});
    TestClip b = MakeClip(arena, 0, {5}, {FloatValue(HashName("x"), kLightClassID)});
    ClipSetBindings* set = Build(MakeController(arena, 3), {&a, nullptr, &b}, heap);
    const AnimationSet& animation = *set->animationSet;
    EXPECT_EQ(1u, animation.m_LayerCount);
    EXPECT_EQ(3u, animation.m_ClipCount[0]);
    EXPECT_EQ(2u, animation.m_MaxBlendedClipCount);  // two states blend in a transition
    EXPECT_EQ(2u, animation.m_ParameterCount);
    EXPECT_EQ(4u, animation.m_ClipSlots[0][0].m_BoundCurveCount);
    EXPECT_EQ(0u, animation.m_ClipSlots[0][1].m_BoundCurveCount);
    AnimationSetMemory* memory = CreateAnimationSetMemory(animation, true, heap);
    ASSERT_NE(nullptr, memory);
    EXPECT_NE(nullptr, memory->m_ClipCaches[0][0]);
    EXPECT_EQ(nullptr, memory->m_ClipCaches[0][1]);
    EXPECT_NE(nullptr, memory->m_ClipCaches[0][2]);
    ASSERT_NE(nullptr, memory->m_ClipValues);
    DestroyAnimationSetMemory(memory, heap);
    DestroyAnimationSetMemory(nullptr, heap);
    ReleaseClipSetBindings(set, heap);
}
