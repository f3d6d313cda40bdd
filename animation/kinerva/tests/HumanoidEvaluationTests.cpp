#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/kinerva/HumanOutput.h"
#include "animation/kinerva/HumanoidClip.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/Skeleton.h"
#include "animation/kinerva/tests/EvaluatorFixture.h"
#include "animation/kinerva/tests/HumanFixture.h"
#include "animation/kinerva/tests/NearChecks.h"

using namespace kinerva_test;

namespace
{
float4 YawQuat(float degrees)
{
    const float h = degrees * 3.14159265f / 360.0f;
    return float4(0, std::sin(h), 0, std::cos(h));
}

// A clip whose curves are the root slots (RootT, RootQ) and both foot goals (T, Q), dense at 1
// frame per second from the frames (7 + 14 floats each); its one generic binding (a float of the
// animator) reads the first curve, so that a controller's clip set has a value.
TestClip MakeRootClip(memory::ChainedAllocator& arena, const std::vector<std::vector<float>>& frames)
{
    TestClip clip = MakeClip(arena, 21, {}, {FloatValue(1, kAnimatorClassID)});
    Clip* curves = clip.muscle->m_Clip.Get();
    std::vector<float> samples;
    for (const std::vector<float>& frame : frames)
        samples.insert(samples.end(), frame.begin(), frame.end());
    curves->m_DenseClip.m_FrameCount = int32_t(frames.size());
    curves->m_DenseClip.m_SampleRate = 1.0f;
    FillArray(arena, curves->m_DenseClip.m_SampleArray, samples);
    FillArray(arena, clip.muscle->m_ValueArrayDelta, std::vector<ValueDelta>(21));
    for (int i = 0; i < 21; ++i)
        clip.muscle->m_IndexArray[kRootSlot + i] = i;
    clip.muscle->m_StopTime = float(frames.size() - 1);
    clip.muscle->m_KeepOriginalPositionY = false;
    return clip;
}

// Root at (x, y, z) turned by yaw degrees about Y, feet at the root's height minus the drops.
std::vector<float> RootFrame(float x, float y, float z, float yaw, float leftDrop = 0, float rightDrop = 0)
{
    const float4 q = YawQuat(yaw);
    return {x, y, z, q.x, q.y, q.z, q.w, -0.1f, -leftDrop, 0, 0, 0, 0, 1, 0.1f, -rightDrop, 0, 0, 0, 0, 1};
}

struct ClipRun
{
    MotionOutput motion;
    HumanPose pose;
};

ClipRun RunClip(TestClip& clip, memory::Allocator& arena, float previous, float now, bool mirror = false)
{
    ClipCache* cache = CreateClipCache(*clip.muscle->m_Clip.Get(), 21, arena);
    std::vector<float> sampled(21);
    ClipMuscleInput in;
    in.previousTime = previous;
    in.time = now;
    in.mirror = mirror;
    float normalized = 0;
    SampleClip(*clip.muscle->m_Clip.Get(), ClipTimeOf(*clip.muscle, in, now, normalized), *cache, sampled.data());
    ClipRun run;
    InitHumanPose(run.pose);
    MotionOutputReset(run.motion);
    EvaluatePrevRootAndFeet(*clip.muscle, in, run.motion, *cache);
    EvaluateHumanoidClip(*clip.muscle, in, sampled.data(), run.motion, run.pose, *cache);
    return run;
}
// The fixture's human as an avatar with its evaluation records, outside any controller.
struct HumanRecords
{
    HumanFixture f;
    memory::ChainedAllocator arena{1u << 16};
    AvatarConstant* avatar = f.NewAvatarConstant();
    AvatarInput* input = CreateAvatarInput(*avatar, arena);
    AvatarOutput* output = CreateAvatarOutput(*avatar, true, arena);
    AvatarMemory* memory = CreateAvatarMemory(*avatar, arena);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*avatar, arena);
};
}  // namespace

TEST(HumanoidClipTest, PoseFromClipValuesTakesDefaultsAndNormalizesRotations)
{
    ClipMuscleConstant c;
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_DoFArray[3] = 5;
    pose.m_LookAtWeight = float4(1, 1, 1, 1);
    HumanPoseFromClipValues(c, nullptr, pose);
    ExpectNearXform(xform(), pose.m_RootX);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(float4(0, 0, 0, 0), goal.m_X.t);
        ExpectNear4(float4(0, 0, 0, 1), goal.m_X.q);
    }
    EXPECT_EQ(0.0f, pose.m_DoFArray[3]);
    // Look-at is the caller's.
    EXPECT_EQ(1.0f, pose.m_LookAtWeight.x);

    // A root rotation of (0, 0, 0, 2) is normalized; hand muscles come from their slots.
    const float values[] = {0, 0, 0, 2, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i)
        c.m_IndexArray[kRootSlot + 3 + i] = i;
    c.m_IndexArray[kLeftFingerSlot + 2] = 4;
    c.m_IndexArray[kRightFingerSlot] = 5;
    HumanPoseFromClipValues(c, values, pose);
    ExpectNear4(float4(0, 0, 0, 1), pose.m_RootX.q);
    EXPECT_EQ(0.25f, pose.m_LeftHandPose.m_DoFArray[2]);
    EXPECT_EQ(0.75f, pose.m_RightHandPose.m_DoFArray[0]);

    const ValueDelta deltas[] = {{0, 9}, {0, 9}, {0, 9}, {4, 9}, {0.5f, 9}, {0, 9}};
    HumanPoseFromClipStartValues(c, deltas, pose);
    ExpectNear4(float4(0, 0, 0, 1), pose.m_RootX.q);
    EXPECT_EQ(0.5f, pose.m_LeftHandPose.m_DoFArray[2]);
}

TEST(HumanoidClipTest, MotionFrameTakesTheRootsPositionAndYawAndTheLevel)
{
    memory::ChainedAllocator arena(1u << 16);
    // The root walks +1 z, turning 40 degrees about Y and tilted 20 degrees about x.
    TestClip clip = MakeRootClip(arena, {RootFrame(0, 1, 0, 0), RootFrame(0, 1, 1, 40)});
    const float4 tilt(std::sin(10 * 3.14159265f / 180), 0, 0, std::cos(10 * 3.14159265f / 180));
    Clip* curves = clip.muscle->m_Clip.Get();
    for (int f = 0; f < 2; ++f)
    {
        const float4 q = QuatMul(YawQuat(f * 40.0f), tilt);
        float* frame = curves->m_DenseClip.m_SampleArray.begin() + 21 * f;
        frame[3] = q.x, frame[4] = q.y, frame[5] = q.z, frame[6] = q.w;
    }
    ClipRun run = RunClip(clip, arena, 0.0f, 0.5f);
    const MotionOutput& o = run.motion;
    // M: the root's position and its turn about Y only; the pose root keeps the tilt.
    EXPECT_NEAR(0.5f, o.m_MotionX.t.z, 1e-5f);
    EXPECT_NEAR(1.0f, o.m_MotionX.t.y, 1e-5f);
    EXPECT_NEAR(0.0f, o.m_MotionX.q.x, 1e-6f);
    EXPECT_NEAR(0.0f, Length4(run.pose.m_RootX.t), 1e-5f);
    EXPECT_NEAR(std::fabs(tilt.x), std::fabs(run.pose.m_RootX.q.x), 1e-4f);
    // The displacement from the previous frame, turned about Y only.
    EXPECT_NEAR(0.5f, o.m_DX.t.z, 1e-4f);
    EXPECT_NEAR(0.0f, o.m_DX.q.x, 1e-6f);
    EXPECT_GT(o.m_DX.q.y, 0.0f);

    // A level of 0.3 leaves the pose root 0.3 below the motion frame, whatever the root.
    clip.muscle->m_Level = 0.3f;
    run = RunClip(clip, arena, 0.0f, 0.5f);
    EXPECT_NEAR(0.0f, run.pose.m_RootX.t.x, 1e-5f);
    EXPECT_NEAR(-0.3f, run.pose.m_RootX.t.y, 1e-5f);
    EXPECT_NEAR(0.0f, run.pose.m_RootX.t.z, 1e-5f);
}

TEST(HumanoidClipTest, HeightFromFeetAndMirror)
{
    memory::ChainedAllocator arena(1u << 16);
    TestClip clip = MakeRootClip(arena, {RootFrame(0.2f, 1, 0, 0, 0.2f), RootFrame(0.2f, 1, 0, 0, 0.2f)});
    clip.muscle->m_StartX.t = float4(0.2f, 1, 0, 0);
    // Feet above the root change nothing; a foot 0.2 below lowers the motion frame to it.
    ClipRun level = RunClip(clip, arena, 0.0f, 0.5f);
    EXPECT_NEAR(1.0f, level.motion.m_MotionX.t.y, 1e-5f);
    clip.muscle->m_HeightFromFeet = true;
    ClipRun lowered = RunClip(clip, arena, 0.0f, 0.5f);
    EXPECT_NEAR(0.8f, lowered.motion.m_MotionX.t.y, 1e-5f);

    // Mirrored, the displacement's x flips and the previous feet change sides; mirrored in both
    // the clip and the input is not mirrored.
    clip.muscle->m_HeightFromFeet = false;
    Clip* curves = clip.muscle->m_Clip.Get();
    curves->m_DenseClip.m_SampleArray[21] = 1.2f;
    ClipRun plain = RunClip(clip, arena, 0.0f, 0.5f);
    ClipRun mirrored = RunClip(clip, arena, 0.0f, 0.5f, true);
    EXPECT_NEAR(0.5f, plain.motion.m_DX.t.x, 1e-5f);
    EXPECT_NEAR(-0.5f, mirrored.motion.m_DX.t.x, 1e-5f);
    EXPECT_NEAR(-plain.motion.m_PrevRightFootX.t.x, mirrored.motion.m_PrevLeftFootX.t.x, 1e-5f);
    clip.muscle->m_Mirror = true;
    ClipRun both = RunClip(clip, arena, 0.0f, 0.5f, true);
    EXPECT_EQ(plain.motion.m_DX, both.motion.m_DX);
}

TEST(HumanoidOutputTest, FootIKHoldsFollowsAtItsSpeedOrReachesTheGoal)
{
    HumanRecords r;
    r.f.human->m_FeetSpacing = 0;
    r.input->m_DeltaTime = 0.1f;
    r.input->m_StabilizeFeet = true;
    r.memory->m_FirstEval = false;
    struct
    {
        float speed;
        float expectedX;
    } cases[] = {{0.05f, 0.0f}, {2.0f, 0.4f}, {20.0f, 1.0f}};
    for (const auto& c : cases)
    {
        r.memory->m_LeftFootX = xform();
        HumanGoal& goal = r.output->m_HumanPoseOutput->m_GoalArray[0];
        goal.m_X = xform();
        goal.m_X.t = float4(1, 0, 0, 0);
        r.workspace->m_FeetSpeed[0] = c.speed;
        FootIK(true, *r.avatar, *r.input, *r.memory, *r.workspace, *r.output);
        EXPECT_NEAR(c.expectedX, goal.m_X.t.x, 1e-5f) << c.speed;
        EXPECT_NEAR(c.expectedX, r.memory->m_LeftFootX.t.x, 1e-5f) << c.speed;
        EXPECT_EQ(1.0f, goal.m_WeightT);
        EXPECT_EQ(1.0f, goal.m_WeightR);
    }
    // A planted foot keeps its previous translation exactly.
    r.memory->m_LeftFootX.t = float4(0.3f, 0.05f, -0.2f, 0);
    r.output->m_HumanPoseOutput->m_GoalArray[0].m_X.t = float4(0.5f, 0, 0, 0);
    r.workspace->m_FeetSpeed[0] = 0.05f;
    FootIK(true, *r.avatar, *r.input, *r.memory, *r.workspace, *r.output);
    EXPECT_EQ(float4(0.3f, 0.05f, -0.2f, 0), r.output->m_HumanPoseOutput->m_GoalArray[0].m_X.t);

    // Unstabilized, only the weights and the spacing change: the right foot moves along +z.
    r.input->m_StabilizeFeet = false;
    r.f.human->m_FeetSpacing = 0.1f;
    HumanGoal& right = r.output->m_HumanPoseOutput->m_GoalArray[1];
    right.m_X = xform();
    FootIK(false, *r.avatar, *r.input, *r.memory, *r.workspace, *r.output);
    EXPECT_NEAR(0.1f * r.f.human->m_Scale, right.m_X.t.z, 1e-6f);
    EXPECT_EQ(0.0f, right.m_X.t.y);
}

TEST(HumanoidOutputTest, FeetPivotWeightMovesTowardsTheSlowerFoot)
{
    HumanRecords r;
    MoveFeetPivot(*r.avatar, *r.input, *r.output, *r.memory, *r.workspace);
    EXPECT_FLOAT_EQ(0.5f, r.memory->m_PivotWeight);
    r.workspace->m_FeetSpeed[0] = 100;
    MoveFeetPivot(*r.avatar, *r.input, *r.output, *r.memory, *r.workspace);
    EXPECT_GT(r.memory->m_PivotWeight, 0.99f);

    // Both feet at rest, the midpoint drifted 0.2 along x: the displacement takes the drift back.
    r.memory->m_FirstEval = false;
    r.memory->m_PivotWeight = 0.5f;
    r.memory->m_Pivot = float4(0, 0, 0, 0);
    r.workspace->m_FeetSpeed[0] = 0;
    MotionOutput& motion = *r.output->m_MotionOutput;
    motion.m_PrevLeftFootX.t = float4(0.1f, 0.3f, 0, 0);
    motion.m_PrevRightFootX.t = float4(0.3f, 0.3f, 0, 0);
    MoveFeetPivot(*r.avatar, *r.input, *r.output, *r.memory, *r.workspace);
    EXPECT_NEAR(-0.2f, motion.m_DX.t.x, 1e-6f);
    EXPECT_EQ(0.0f, motion.m_DX.t.y);
}

TEST(HumanoidEvaluationTest, AHumanoidClipMovesTheAvatarAndPosesTheBodyWithoutAllocating)
{
    HumanFixture f;
    Evaluator e;
    TestClip clip = MakeRootClip(e.arena, {RootFrame(0, 1, 0, 0), RootFrame(0, 1, 1, 0)});
    ControllerConstant* controller = MakeController(e.arena, 1);
    FullHumanPoseMask(controller->m_LayerArray[0]->m_BodyMask);
    e.Bind(*controller, {&clip}, f.NewAvatarConstant());
    e.Step(0.25f);
    e.Step(0.25f);
    const float scale = f.human->m_Scale;
    EXPECT_NEAR(0.5f * scale, e.memory->m_AvatarX.t.z, 1e-4f);
    EXPECT_NEAR(0.25f, e.output->m_MotionOutput->m_DX.t.z, 1e-4f);
    // The body root sits in the motion frame at the root's height.
    EXPECT_NEAR(0.0f, e.output->m_HumanPoseOutput->m_RootX.t.y, 1e-5f);

    auto outputPasses = [&] {
        EvaluateHumanIK(*e.avatar, *e.input, *e.output, *e.memory, *e.workspace, e.controller);
        EvaluateHumanOutput(*e.avatar, *e.input, *e.output, *e.memory, *e.workspace, e.controller);
        EvaluateSkeletonOutput(*e.avatar, *e.input, *e.output, *e.memory, *e.workspace);
    };
    outputPasses();
    const SkeletonPose& pose = *e.output->m_SkeletonPoseOutput;
    EXPECT_EQ(e.memory->m_AvatarX, pose[0]);
    for (uint32_t i = 0; i < pose.m_X.m_Count; ++i)
    {
        const xform& x = pose[int32_t(i)];
        EXPECT_TRUE(std::isfinite(x.t.x + x.t.y + x.t.z + x.q.x + x.q.y + x.q.z + x.q.w)) << i;
    }
    const int allocations = e.counting.total;
    for (int i = 0; i < 20; ++i)
    {
        e.Step(0.1f);
        outputPasses();
    }
    EXPECT_EQ(allocations, e.counting.total);
}
