/*
 * Builds avatar constants with different parts (none, a skeleton, a human, a root motion skeleton)
 * and checks which records the runtime makes for them, with what defaults. The input, memory,
 * output and workspace are made from a constant, so each constant is destroyed after the records
 * that came from it. Blocks come from a CountingAllocator over the fixture's arena, and a test
 * ends by checking that its live count is back to 0. The last test instead copies a skeleton pose
 * into a value array through a table of bindings.
 */
#include <gtest/gtest.h>

#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/tests/CountingAllocator.h"
#include "animation/kinerva/tests/HumanFixture.h"

using namespace kinerva;
using namespace kinerva_test;

TEST(AvatarRuntimeTest, RecordsOfAnAvatarWithoutHumanOrRootMotion)
{
    HumanFixture fixture;
    // Counted, from the fixture's arena: a constant reaches the fixture's skeleton through a 32-bit
    // offset, and the engine's heap may lie farther than that from the arena (it did after the
    // animator tests had run in the same process).
    CountingAllocator heap(fixture.arena);
    // The no-avatar constant: nothing but the identity root transform.
    AvatarConstant* empty = CreateAvatarConstantRuntime(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), heap);
    // Stops the test on null, because the next lines dereference the constant.
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(-1, empty->m_RootMotionBoneIndex);
    EXPECT_EQ(0u, empty->m_HumanSkeletonIndexArray.m_Count);
    EXPECT_FALSE(AvatarHasHuman(*empty));

    AvatarInput* input = CreateAvatarInput(*empty, heap);
    // The defaults -1, 1 and 1 can't come from zero-filled memory, so these checks show that
    // creation sets them.
    EXPECT_EQ(-1, input->m_TargetIndex);
    EXPECT_EQ(1.0f, input->m_TargetTime);
    EXPECT_EQ(1.0f, input->m_FeetPivotActive);
    EXPECT_EQ(0.0f, input->m_DeltaTime);
    EXPECT_FALSE(input->m_StabilizeFeet);

    AvatarMemory* memory = CreateAvatarMemory(*empty, heap);
    EXPECT_EQ(0.5f, memory->m_PivotWeight);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(xform(), memory->m_AvatarX);
    EXPECT_EQ(xform(), memory->m_LeftFootX);
    // The memory starts without controller memory. Whoever binds a controller sets it afterwards,
    // as Evaluator::Bind does.
    EXPECT_TRUE(memory->m_ControllerMemory.IsNull());

    // A skeleton without human: an optimised animator gets a pose, one with a hierarchy none.
    AvatarConstant* generic =
        CreateAvatarConstantRuntime(fixture.skeleton, fixture.defaultPose, fixture.defaultPose, nullptr, nullptr, -1,
                                    xform(), heap);
    // The flag says whether the animator has a hierarchy; the constant is the same for both
    // outputs, so the flag alone makes the difference in the skeleton pose.
    AvatarOutput* optimised = CreateAvatarOutput(*generic, false, heap);
    AvatarOutput* hierarchy = CreateAvatarOutput(*generic, true, heap);
    EXPECT_NE(nullptr, optimised->m_SkeletonPoseOutput);
    EXPECT_EQ(nullptr, hierarchy->m_SkeletonPoseOutput);
    for (AvatarOutput* output : {optimised, hierarchy})
    {
        // These three depend on the human and root motion, not on the hierarchy flag, so they are
        // null in both outputs.
        EXPECT_EQ(nullptr, output->m_MotionOutput);
        EXPECT_EQ(nullptr, output->m_HumanPoseOutput);
        EXPECT_EQ(nullptr, output->m_HumanPoseBaseOutput);
    }
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*generic, heap);
    EXPECT_EQ(nullptr, workspace->m_BodySkeletonPose);
    EXPECT_EQ(nullptr, workspace->m_RootMotionSkeletonPoseA);
    EXPECT_EQ(nullptr, workspace->m_HumanPose);
    EXPECT_EQ(xform(), workspace->m_AvatarXAfterMotion);

    DestroyAvatarWorkspace(workspace, heap);
    DestroyAvatarOutput(optimised, heap);
    DestroyAvatarOutput(hierarchy, heap);
    // The memory goes back as a single block: its controller memory is null, so there is nothing
    // nested to free first.
    memory::FreeBlock(memory, heap);
    DestroyAvatarInput(input, heap);
    DestroyAvatarConstantRuntime(generic, heap);
    DestroyAvatarConstantRuntime(empty, heap);
    // The destroy functions must accept null and leave the live count as it is, which the last
    // check would show.
    DestroyAvatarOutput(nullptr, heap);
    DestroyAvatarWorkspace(nullptr, heap);
    DestroyAvatarInput(nullptr, heap);
    EXPECT_EQ(0, heap.live);
}

TEST(AvatarRuntimeTest, HumanAndRootMotionRecordsAndTheirNodeMaps)
{
    HumanFixture fixture;
    CountingAllocator heap(fixture.arena);
    // The human's skeleton is a copy with the same IDs: the maps are the identity both ways.
    AvatarConstant* human = CreateAvatarConstantRuntime(fixture.skeleton, fixture.defaultPose, fixture.defaultPose,
                                                        fixture.human, nullptr, -1, xform(), heap);
    const uint32_t nodes = fixture.skeleton->m_NodeCount;
    // Both counts must hold before the loop, which indexes the two arrays up to nodes.
    ASSERT_EQ(nodes, human->m_HumanSkeletonIndexArray.m_Count);
    ASSERT_EQ(nodes, human->m_HumanSkeletonReverseIndexArray.m_Count);
    for (uint32_t i = 0; i < nodes; ++i)
    {
        EXPECT_EQ(int32_t(i), human->m_HumanSkeletonIndexArray[i]);
        EXPECT_EQ(int32_t(i), human->m_HumanSkeletonReverseIndexArray[i]);
    }
    EXPECT_EQ(0u, human->m_RootMotionSkeletonIndexArray.m_Count);
    AvatarOutput* output = CreateAvatarOutput(*human, true, heap);
    // With the same hierarchy flag the generic avatar above got no skeleton pose; a human makes
    // the pose necessary all the same.
    EXPECT_NE(nullptr, output->m_SkeletonPoseOutput);
    EXPECT_NE(nullptr, output->m_MotionOutput);
    EXPECT_NE(nullptr, output->m_HumanPoseOutput);
    EXPECT_NE(nullptr, output->m_HumanPoseBaseOutput);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*human, heap);
    ASSERT_NE(nullptr, workspace->m_BodySkeletonPoseB);
    EXPECT_EQ(nodes, workspace->m_BodySkeletonPoseB->m_X.m_Count);
    EXPECT_NE(nullptr, workspace->m_HumanPose);
    // Body poses come with a human and root motion poses with a root motion skeleton. The rooted
    // avatar below shows the opposite pair.
    EXPECT_EQ(nullptr, workspace->m_RootMotionSkeletonPoseA);

    // Root motion without human: the root motion skeleton (the fixture's) maps into the avatar's.
    AvatarConstant* rooted = CreateAvatarConstantRuntime(fixture.skeleton, fixture.defaultPose, nullptr, nullptr,
                                                         fixture.skeleton, 1, xform(), heap);
    // The same skeleton is passed as the avatar's and as the root motion skeleton, so node 3 must
    // map to 3.
    ASSERT_EQ(nodes, rooted->m_RootMotionSkeletonIndexArray.m_Count);
    EXPECT_EQ(3, rooted->m_RootMotionSkeletonIndexArray[3]);
    AvatarOutput* rootedOutput = CreateAvatarOutput(*rooted, true, heap);
    // Root motion alone is enough for a motion output, while the human pose still needs a human.
    EXPECT_NE(nullptr, rootedOutput->m_MotionOutput);
    EXPECT_EQ(nullptr, rootedOutput->m_HumanPoseOutput);
    AvatarWorkspace* rootedWorkspace = CreateAvatarWorkspace(*rooted, heap);
    EXPECT_NE(nullptr, rootedWorkspace->m_RootMotionSkeletonPoseA);
    EXPECT_NE(nullptr, rootedWorkspace->m_RootMotionSkeletonPoseB);
    EXPECT_EQ(nullptr, rootedWorkspace->m_BodySkeletonPose);

    DestroyAvatarWorkspace(rootedWorkspace, heap);
    DestroyAvatarOutput(rootedOutput, heap);
    DestroyAvatarConstantRuntime(rooted, heap);
    DestroyAvatarWorkspace(workspace, heap);
    DestroyAvatarOutput(output, heap);
    DestroyAvatarConstantRuntime(human, heap);
    EXPECT_EQ(0, heap.live);
}

TEST(AvatarRuntimeTest, SkeletonPoseSeedsTheBoundValues)
{
    HumanFixture fixture;
    CountingAllocator heap(fixture.arena);
    // Indices count within a type, not over the whole layout: this gives positions 0 and 1,
    // quaternion 0 and scale 0.
    const uint32_t types[] = {kPositionType, kPositionType, kQuaternionType, kScaleType};
    ValueArrayConstant* layout = CreateValueArrayConstantFromTypes(types, 4, heap);
    ValueArray* values = CreateValueArray(*layout, heap);
    // The fixture makes this pose without going through heap, so it isn't part of the live count
    // and isn't destroyed here.
    SkeletonPose* pose = fixture.NewPose();
    (*pose)[2].t = float4(1, 2, 3, 0);
    (*pose)[2].q = float4(0, 1, 0, 0);
    (*pose)[3].t = float4(4, 5, 6, 0);
    (*pose)[3].s = float4(2, 2, 2, 1);
    // Node 2 takes position 1 and rotation 0, node 3 position 0 and scale 0; the rest nothing.
    std::vector<int32_t> bindings(3 * fixture.skeleton->m_NodeCount, -1);
    // A node has three entries, at 3 * node plus 0 for position, 1 for rotation and 2 for scale.
    // Node 2 uses 6 and 7, node 3 uses 9 and 11; 8 and 10 stay -1, so node 2's scale and node 3's
    // rotation are written nowhere.
    bindings[6] = 1, bindings[7] = 0, bindings[9] = 0, bindings[11] = 0;
    WriteSkeletonPoseToValues(*fixture.skeleton, *pose, bindings.data(), *values);
    // The positions are bound crosswise, node 3 to slot 0 and node 2 to slot 1, so a writer that
    // ignored the bindings and went in node order would fail here.
    EXPECT_EQ(float4(4, 5, 6, 0), values->m_Position[0]);
    EXPECT_EQ(float4(1, 2, 3, 0), values->m_Position[1]);
    EXPECT_EQ(float4(0, 1, 0, 0), values->m_Quaternion[0]);
    EXPECT_EQ(float4(2, 2, 2, 1), values->m_Scale[0]);
    DestroyValueArray(values, heap);
    DestroyValueArrayConstant(layout, heap);
    EXPECT_EQ(0, heap.live);
}
