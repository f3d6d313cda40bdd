/*
 * Exercises the animation module's skinning side: mapping bone path hashes to skeleton nodes,
 * computing skin matrices and handing out the global pose. The fixture assembles a small avatar
 * from offset-linked records and gives it to an animator whose hierarchy flag is cleared by
 * patching its serialized bytes. Tests then call the module through the installed interface. Until
 * an animator has been stepped it has no global pose and the matrices come from the default pose;
 * after a step, the pose and the exposed transforms follow the clip.
 */
#include <gtest/gtest.h>

#include "animation/Avatar.h"
#include "animation/KinervaAnimation.h"
#include "animation/tests/AnimatorTestFixture.h"
#include "foundation/tests/ConsoleCapture.h"
#include "player/ModuleInterfaces.h"

using namespace kinerva;

namespace
{
// A chain avatar root → "a" → "a/b", each child one unit up; the module reached through the
// installed interface.
class AnimationModuleTest : public AnimatorFixture
{
protected:
    Avatar* ChainAvatar()
    {
        memory::ChainedAllocator arena(1u << 14);
        // The records refer to each other by relative offsets, so they are kept close together: 16
        // KiB reserved up front holds them in one block.
        arena.Reserve(1u << 14);
        AvatarConstant* c = blob_detail::NewRecord<AvatarConstant>(arena, 16);
        Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(arena, 3, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, 3, 4);
        // Each id is the hash of the full path from the root, not of the node's own name. The
        // root's path is empty, and that hashes to 0.
        const uint32_t pathIDs[3] = {0, HashName("a"), HashName("a/b")};
        for (int i = 0; i < 3; ++i)
        {
            // The parent is the node before, which makes a chain; the root gets -1 for no parent.
            nodes[i].m_ParentId = i - 1;
            ids[i] = pathIDs[i];
        }
        skeleton->m_NodeCount = 3;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        SkeletonPose* pose = blob_detail::NewRecord<SkeletonPose>(arena, 16);
        xform* x = blob_detail::NewArray<xform>(arena, 3, 16);
        // The offsets are relative to the parent and the root keeps none, so in global space node
        // 1 stands at height 1 and node 2 at height 2.
        for (int i = 1; i < 3; ++i)
            x[i].t = float4(0, 1, 0, 0);
        pose->m_X.m_Count = 3;
        pose->m_X.m_Data.Set(x);
        c->m_AvatarSkeleton.Set(skeleton);
        // One pose record serves as both the skeleton pose and the default pose, just as one id
        // array serves both the skeleton and the name table below.
        c->m_AvatarSkeletonPose.Set(pose);
        c->m_DefaultPose.Set(pose);
        c->m_RootMotionBoneIndex = -1;
        c->m_SkeletonNameIDArray.m_Data.Set(ids);
        c->m_SkeletonNameIDArray.m_Count = 3;
        Avatar* avatar = NewAsset<Avatar>(Avatar::kClassID);
        avatar->SetName("Chain");
        avatar->SetAsset(c, {});
        return avatar;
    }

    // An animator with the chain avatar; without a transform hierarchy unless asked.
    Animator& ChainAnimator(bool hierarchy)
    {
        Animator& animator = *static_cast<Animator*>(FindComponentOfClass(*MakeObject(), kAnimatorClassID));
        if (!hierarchy)
        {
            // The flag has no setter: it comes from data, the last of the three flags after the
            // culling mode (apply root motion 1, animate physics 0, hierarchy 1).
            std::vector<uint8_t> bytes = WriteObjectBytes(animator);
            // The test compares i before decrementing it, so the body runs from the last byte down
            // to i = 2 and bytes[i - 2] never reaches below 0. Going backwards finds the last 1,
            // 0, 1 in the data, and its final byte is the flag to clear.
            for (size_t i = bytes.size(); i-- >= 3;)
                if (bytes[i] == 1 && bytes[i - 1] == 0 && bytes[i - 2] == 1)
                {
                    bytes[i] = 0;
                    break;
                }
            ReadObjectBytes(animator, bytes);
            // The search goes by pattern and not by field, so this confirms that the byte changed
            // really was the hierarchy flag.
            EXPECT_FALSE(animator.GetHasTransformHierarchy());
        }
        animator.SetAvatar(ChainAvatar());
        return animator;
    }

    IAnimation& Module()
    {
        // ASSERT macros return without a value and can't be used in a function that returns one,
        // hence EXPECT.
        EXPECT_NE(nullptr, GetIAnimation());
        return *GetIAnimation();
    }
};
}  // namespace

TEST_F(AnimationModuleTest, BoneHashesMapToSkeletonNodesOnlyForOptimizedAnimators)
{
    // The deeper bone comes first, so the expected indices 2 and 1 show that the output follows
    // the order of the request and not that of the skeleton.
    const uint32_t hashes[2] = {HashName("a/b"), HashName("a")};
    uint16_t indices[2] = {};
    EXPECT_FALSE(Module().PathHashesToIndices(ChainAnimator(true), hashes, 2, indices));

    Animator& optimized = ChainAnimator(false);
    EXPECT_TRUE(Module().PathHashesToIndices(optimized, hashes, 2, indices));
    EXPECT_EQ(2, indices[0]);
    EXPECT_EQ(1, indices[1]);
    // An empty request succeeds.
    EXPECT_TRUE(Module().PathHashesToIndices(optimized, hashes, 0, indices));

    // Capturing starts only now, so the message total below counts the failing call alone.
    ConsoleCapture capture;
    const uint32_t missing[2] = {HashName("a"), HashName("c")};
    // The first hash is found and the second is not: a single miss fails the whole call, with one
    // message.
    EXPECT_FALSE(Module().PathHashesToIndices(optimized, missing, 2, indices));
    EXPECT_EQ(1, capture.CountMessage("The input bones do not match the skeleton of the Avatar(Chain).\nPlease check if "
                                      "the Avatar is generated in optimized mode, or if the Avatar is valid for the "
                                      "attached SkinnedMeshRenderer."));
    EXPECT_EQ(1, capture.MessageCount());
}

TEST_F(AnimationModuleTest, BeforeTheFirstWriteOutSkinMatricesAreTheDefaultPoseAtTheTransform)
{
    Animator& animator = ChainAnimator(false);
    static_cast<Transform*>(FindComponentOfClass(animator.GetGameObject(), kTransformClassID))->SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(nullptr, Module().GetGlobalSpaceSkeletonPose(animator));
    // Matrix k belongs to bone indices[k]. The first is node 2, whose two offsets of 1 add up to
    // height 2 above the transform at x = 5.
    const uint16_t indices[3] = {2, 0, 1};
    Matrix4x4f out[3];
    ASSERT_TRUE(Module().CalculateSkinMatrices(animator, indices, out, 3));
    // The pose's rotations are normalised through the processor's square-root estimate, so the
    // positions may differ from the exact ones in their last bits.
    const Vector3f expected[3] = {Vector3f(5, 2, 0), Vector3f(5, 0, 0), Vector3f(5, 1, 0)};
    for (int i = 0; i < 3; ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(expected[i][axis], out[i].GetPosition()[axis], 1e-6f) << "matrix " << i << " axis " << axis;
}

TEST_F(AnimationModuleTest, TheJobGivesBaseTimesPoseTimesBindPose)
{
    memory::ChainedAllocator arena;
    SkeletonPose* pose = blob_detail::NewRecord<SkeletonPose>(arena, 16);
    xform* x = blob_detail::NewArray<xform>(arena, 2, 16);
    x[1].t = float4(0, 1, 0, 0);
    x[1].q = float4(0, 0, 0.70710678f, 0.70710678f);  // 90 degrees about z
    pose->m_X.m_Count = 2;
    pose->m_X.m_Data.Set(x);
    // Bind poses go by position in this list, not by node number: output 0 combines node 1 with
    // bind[0], output 1 combines node 0 with bind[1].
    const uint16_t indices[2] = {1, 0};
    Matrix4x4f bind[2], out[2];
    bind[0].SetTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    bind[1].SetIdentity();
    SkinMatricesJob job;
    job.globalPose = pose;
    job.boneIndices = indices;
    job.baseMatrix.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    job.boneCount = 2;
    job.bindPoses = bind;
    job.output = out;
    // The task is a plain function taking the job, so it can be run right here without a
    // scheduler.
    Module().GetCalculateSkinMatricesTask()(&job);
    // (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved up one and ten along x.
    const Vector3f p = out[0].MultiplyPoint3(Vector3f(1, 0, 0));
    EXPECT_NEAR(10.0f, p.x, 1e-5f);
    EXPECT_NEAR(3.0f, p.y, 1e-5f);
    EXPECT_NEAR(0.0f, p.z, 1e-5f);
    // Node 0 and its bind pose add nothing, which leaves the base translation.
    EXPECT_EQ(Vector3f(10, 0, 0), out[1].GetPosition());
}

// Without a transform hierarchy the write-out job leaves the pose in the output, in global space
// under the animator's transform, and the main thread moves the exposed children to it.
TEST_F(AnimationModuleTest, AnOptimizedAnimatorPosesItsExposedTransformsFromTheGlobalPose)
{
    Animator& animator = ChainAnimator(false);
    GameObject& root = animator.GetGameObject();
    Transform& rootTransform = *static_cast<Transform*>(FindComponentOfClass(root, kTransformClassID));
    rootTransform.SetPosition(Vector3f(5, 0, 0));
    // Only node "a" gets a transform; "a/b" exists in the pose alone.
    GameObject* a = CreateGameObjectWithComponents("a", {"Transform"});
    Transform& exposed = *static_cast<Transform*>(FindComponentOfClass(*a, kTransformClassID));
    exposed.SetParent(&rootTransform, 0);
    animator.SetController(Controller({MoveClip("Slide", 0, 1, "a")}));
    ASSERT_TRUE(animator.IsReady());
    EXPECT_EQ(nullptr, Module().GetGlobalSpaceSkeletonPose(animator));
    Step(animator, 0.25f);
    const SkeletonPose* pose = Module().GetGlobalSpaceSkeletonPose(animator);
    ASSERT_NE(nullptr, pose);
    // A quarter of the way from 0 to 1 on top of the root's 5 gives 5.25. The clip sets the whole
    // position, so the node's default height of 1 is gone.
    EXPECT_NEAR(5.25f, (*pose)[1].t.x, 1e-5f);
    EXPECT_NEAR(0.0f, (*pose)[1].t.y, 1e-5f);
    // The node below keeps its default offset under the animated one.
    EXPECT_NEAR(5.25f, (*pose)[2].t.x, 1e-5f);
    EXPECT_NEAR(1.0f, (*pose)[2].t.y, 1e-5f);
    EXPECT_NEAR(5.25f, exposed.GetPosition().x, 1e-5f);
    EXPECT_NEAR(0.0f, exposed.GetPosition().y, 1e-5f);
    Step(animator, 0.25f);
    // The position is set anew from the pose on each step: 5 + 0.5, not a further amount added to
    // 5.25.
    EXPECT_NEAR(5.5f, exposed.GetPosition().x, 1e-5f);
}
