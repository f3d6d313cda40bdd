#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/NameHash.h"
#include "animation/kinerva/RootMotion.h"
#include "animation/kinerva/Skeleton.h"
#include "animation/kinerva/tests/EvaluatorFixture.h"
#include "animation/kinerva/tests/NearChecks.h"

using namespace kinerva_test;

namespace
{
constexpr float kPi = 3.14159265f;

float4 AxisAngleDegrees(float x, float y, float z, float degrees)
{
    const float h = degrees * kPi / 360.0f;
    return float4(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h));
}

void ExpectQuat(const float4& expected, const float4& actual, float tolerance, const char* what)
{
    // q and -q are one rotation.
    const float sign = Dot4(expected, actual) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance) << what;
}

// One motion frame: translation and rotation about Y.
struct MotionFrame
{
    float x, y, z, yawDegrees;
};

// A 1 s clip at 1 frame per second whose first three curves move "Hips" and the next seven are
// the motion curves (MotionT, MotionQ); start and stop motion transforms are the first and last frame.
TestClip MakeMotionClip(memory::ChainedAllocator& arena, const std::vector<float4>& hips,
                        const std::vector<MotionFrame>& motion, bool loop)
{
    TestClip clip = MakeClip(arena, 10, {}, {TransformValue(HashName("Hips"), 1)});
    Clip* curves = clip.muscle->m_Clip.Get();
    std::vector<float> samples;
    std::vector<xform> transforms;
    for (size_t f = 0; f < motion.size(); ++f)
    {
        const float4 q = AxisAngleDegrees(0, 1, 0, motion[f].yawDegrees);
        for (float v : {hips[f].x, hips[f].y, hips[f].z, motion[f].x, motion[f].y, motion[f].z, q.x, q.y, q.z, q.w})
            samples.push_back(v);
        transforms.push_back(MakeXform(float4(motion[f].x, motion[f].y, motion[f].z, 0), q, float4(1, 1, 1, 1)));
    }
    curves->m_DenseClip.m_FrameCount = int32_t(motion.size());
    curves->m_DenseClip.m_SampleRate = 1.0f;
    FillArray(arena, curves->m_DenseClip.m_SampleArray, samples);
    FillArray(arena, clip.muscle->m_ValueArrayDelta, std::vector<ValueDelta>(10));
    for (int i = 0; i < 7; ++i)
        clip.muscle->m_IndexArray[i] = 3 + i;
    clip.muscle->m_StartTime = 0;
    clip.muscle->m_StopTime = float(motion.size() - 1);
    clip.muscle->m_LoopTime = loop;
    clip.muscle->m_MotionStartX = transforms.front();
    clip.muscle->m_MotionStopX = transforms.back();
    return clip;
}

// A chain of nodes, each the child of the one before, with the IDs.
Skeleton* MakeChain(memory::Allocator& arena, const std::vector<uint32_t>& ids)
{
    Skeleton* skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
    Node* nodes = blob_detail::NewArray<Node>(arena, uint32_t(ids.size()), 4);
    uint32_t* idArray = blob_detail::NewArray<uint32_t>(arena, uint32_t(ids.size()), 4);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        nodes[i].m_ParentId = int32_t(i) - 1;
        nodes[i].m_AxesId = -1;
        idArray[i] = ids[i];
    }
    skeleton->m_NodeCount = uint32_t(ids.size());
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(idArray);
    return skeleton;
}

// A generic avatar: root and "Hips", the hips its root motion bone.
AvatarConstant* MakeRootMotionAvatar(memory::ChainedAllocator& arena)
{
    Skeleton* skeleton = MakeChain(arena, {0, HashName("Hips")});
    Skeleton* chain = MakeChain(arena, {0, HashName("Hips")});
    return CreateAvatarConstantRuntime(skeleton, CreateSkeletonPose(*skeleton, arena), CreateSkeletonPose(*skeleton, arena),
                                       nullptr, chain, 1, xform(), arena);
}

// An evaluator of one looping state playing the clip, on the root motion avatar; the hips
// position (value 0 of the layout) is bound to avatar node 1.
struct RootMotionEvaluator : Evaluator
{
    int32_t nodeTable[6] = {-1, -1, -1, 0, -1, -1};

    void Bind(TestClip& clip)
    {
        ControllerConstant* c = MakeController(arena, 1);
        AvatarConstant* rooted = MakeRootMotionAvatar(arena);
        rooted->m_RootMotionSkeletonPose.Set(CreateSkeletonPose(*rooted->m_RootMotionSkeleton.Get(), arena));
        Evaluator::Bind(*c, {&clip}, rooted);
        bindings.nodeTable = nodeTable;
        bindings.nodeCount = 2;
    }
    const float4& Hips() const { return output->m_DynamicValuesOutput->m_Position[0]; }
};

}  // namespace

TEST(RootMotionMathTest, YawOfRotationsAndRotationsFromDegrees)
{
    struct
    {
        float degrees;
        float4 expected;
    } fromDegrees[] = {{0, {0, 0, 0, 1}},
                       {90, {0, 0.7071068f, 0, 0.7071068f}},
                       {-90, {0, -0.7071068f, 0, 0.7071068f}},
                       {180, {0, 1, 0, 0}}};
    for (const auto& c : fromDegrees)
        ExpectQuat(c.expected, YRotationFromDegrees(c.degrees), 1e-6f, "from degrees");
    EXPECT_EQ(0.0f, YRotationFromDegrees(0).y);

    const float4 yaw30 = AxisAngleDegrees(0, 1, 0, 30);
    struct
    {
        const char* name;
        float4 q;
        float4 expected;
    } yaws[] = {
        {"identity", QuatIdentity(), QuatIdentity()},
        {"90 about x takes +Y to +Z", AxisAngleDegrees(1, 0, 0, 90), QuatIdentity()},
        {"30 about y", yaw30, yaw30},
        {"30 about y then 40 about the turned x", QuatMul(yaw30, AxisAngleDegrees(1, 0, 0, 40)), yaw30},
        // +Y onto -Y has no yaw: the identity, not a division by zero.
        {"half turn about x", float4(1, 0, 0, 0), QuatIdentity()},
        {"half turn about z", float4(0, 0, 1, 0), QuatIdentity()},
    };
    for (const auto& c : yaws)
    {
        const float4 y = ExtractYRotation(c.q);
        EXPECT_TRUE(std::isfinite(y.x) && std::isfinite(y.y) && std::isfinite(y.z) && std::isfinite(y.w)) << c.name;
        ExpectQuat(c.expected, y, 1e-5f, c.name);
    }

    xform a = MakeXform(float4(1, 2, 3, 0), AxisAngleDegrees(0.6f, 0.8f, 0, 50), float4(2, 2, 2, 1));
    xform out;
    XformMulInverse(out, a, a);
    EXPECT_NEAR(0.0f, Length4(out.t), 1e-5f);
    ExpectQuat(QuatIdentity(), out.q, 1e-6f, "a times its inverse");
    EXPECT_NEAR(1.0f, out.s.x, 1e-6f);
}

TEST(RootMotionTest, ClipMotionWrapsLoopsAndTakesTheClipsSettings)
{
    memory::ChainedAllocator arena(1u << 16);
    TestClip clip = MakeMotionClip(arena, {{}, {}}, {{0, 0, 0, 0}, {0, 0, 1, 0}}, true);
    ClipCache* cache = CreateClipCache(*clip.muscle->m_Clip.Get(), 10, arena);
    ClipMuscleConstant& c = *clip.muscle;
    MotionOutput o;
    ClipMuscleInput in;
    auto evaluate = [&](float previous, float now) {
        MotionOutputReset(o);
        in.previousTime = previous;
        in.time = now;
        EvaluateGenericRootMotion(c, in, o, *cache);
    };

    // Forward wrap 0.9 -> 1.1: to the stop transform, then from the start: 0.1 + 0.1.
    evaluate(0.9f, 1.1f);
    EXPECT_NEAR(0.2f, o.m_DX.t.z, 1e-5f);
    EXPECT_NEAR(0.1f, o.m_MotionX.t.z, 1e-5f);
    // Backward wrap 1.1 -> 0.9; without looping the same normalized times move plainly.
    evaluate(1.1f, 0.9f);
    EXPECT_NEAR(-0.2f, o.m_DX.t.z, 1e-5f);
    c.m_LoopTime = false;
    evaluate(0.9f, 0.1f);
    EXPECT_NEAR(-0.8f, o.m_DX.t.z, 1e-5f);
    c.m_LoopTime = true;
    // |d| of exactly 0.5 is no wrap; equal times move nothing.
    evaluate(0.25f, 0.75f);
    EXPECT_NEAR(0.5f, o.m_DX.t.z, 1e-5f);
    evaluate(0.4f, 0.4f);
    ExpectNearXform(xform(), o.m_DX);

    // A 90 degree orientation offset turns the motion transforms, not their translations; the
    // displacement keeps its rotation and is expressed in the turned frame.
    c.m_OrientationOffsetY = 90;
    evaluate(0.25f, 0.5f);
    ExpectQuat(YRotationFromDegrees(90), o.m_MotionX.q, 1e-6f, "turned motion");
    EXPECT_NEAR(0.5f, o.m_MotionX.t.z, 1e-5f);
    ExpectQuat(QuatIdentity(), o.m_DX.q, 1e-6f, "displacement rotation");
    EXPECT_NEAR(-0.25f, o.m_DX.t.x, 1e-5f);
    c.m_OrientationOffsetY = 0;

    // The level raises every translation; keeping the ground position puts the start at 0.
    c.m_Level = 0.3f;
    c.m_MotionStartX.t = float4(2, 0, 5, 0);
    c.m_KeepOriginalPositionXZ = true;
    evaluate(0.0f, 0.5f);
    EXPECT_NEAR(0.3f, o.m_MotionX.t.y, 1e-6f);
    EXPECT_NEAR(0.0f, o.m_MotionStartX.t.x, 1e-6f);
    EXPECT_NEAR(0.0f, o.m_MotionStartX.t.z, 1e-6f);
    c.m_Level = 0;
    c.m_KeepOriginalPositionXZ = false;
    c.m_MotionStartX.t = float4(0, 0, 0, 0);

    // All three loop-blend flags leave no displacement at all.
    c.m_LoopBlendOrientation = c.m_LoopBlendPositionY = c.m_LoopBlendPositionXZ = true;
    evaluate(0.1f, 0.6f);
    EXPECT_EQ(xform(), o.m_DX);
    c.m_LoopBlendOrientation = c.m_LoopBlendPositionY = c.m_LoopBlendPositionXZ = false;

    // Without motion curves only m_DX and m_MotionX are written (the identity).
    c.m_IndexArray[0] = -1;
    o.m_MotionStartX.t = float4(7, 7, 7, 0);
    in.previousTime = 0.1f;
    in.time = 0.6f;
    EvaluateGenericRootMotion(c, in, o, *cache);
    EXPECT_EQ(xform(), o.m_DX);
    EXPECT_EQ(xform(), o.m_MotionX);
    EXPECT_EQ(7.0f, o.m_MotionStartX.t.x);
}

TEST(RootMotionTest, HalfTurnDisplacementStaysAHalfTurnAboutY)
{
    memory::ChainedAllocator arena(1u << 16);
    TestClip clip = MakeMotionClip(arena, {{}, {}}, {{0, 0, 0, 0}, {0, 0, 0, 180}}, false);
    ClipCache* cache = CreateClipCache(*clip.muscle->m_Clip.Get(), 10, arena);
    MotionOutput o;
    ClipMuscleInput in;
    in.previousTime = 0.0f;
    in.time = 1.0f;
    EvaluateGenericRootMotion(*clip.muscle, in, o, *cache);
    // The displacement's w is (about) 0: rebuilt from y / w it is still a half turn about Y.
    EXPECT_NEAR(1.0f, std::fabs(o.m_DX.q.y), 1e-6f);
    EXPECT_NEAR(0.0f, o.m_DX.q.w, 1e-5f);
    EXPECT_GE(o.m_DX.q.w, 0.0f);
}

TEST(RootMotionTest, LoopingClipMovesTheAvatarRootWhileTheBoneStaysInPlace)
{
    RootMotionEvaluator e;
    // The hips and the motion both go +1 z over each 1 s cycle.
    TestClip clip = MakeMotionClip(e.arena, {{0, 0, 0, 0}, {0, 0, 1, 0}}, {{0, 0, 0, 0}, {0, 0, 1, 0}}, true);
    e.Bind(clip);
    for (int i = 0; i < 25; ++i)
    {
        e.Step(0.1f);
        EXPECT_NEAR(0.0f, e.Hips().z, 1e-5f) << i;
        EXPECT_NEAR(0.1f, e.output->m_MotionOutput->m_DX.t.z, 1e-5f) << i;
    }
    EXPECT_NEAR(2.5f, e.memory->m_AvatarX.t.z, 1e-3f);
    EXPECT_NEAR(0.0f, e.memory->m_AvatarX.t.x, 1e-6f);
}

TEST(RootMotionTest, TheClipsLevelLowersTheRootMotionBone)
{
    RootMotionEvaluator e;
    TestClip clip = MakeMotionClip(e.arena, {{0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 0, 0}, {0, 0, 0, 0}}, true);
    clip.muscle->m_Level = 0.3f;
    e.Bind(clip);
    e.Step(0.5f);
    EXPECT_NEAR(0.0f, e.Hips().x, 1e-6f);
    EXPECT_NEAR(-0.3f, e.Hips().y, 1e-6f);
    EXPECT_NEAR(0.0f, e.Hips().z, 1e-6f);
    EXPECT_NEAR(0.3f, e.output->m_MotionOutput->m_MotionX.t.y, 1e-6f);
    // Standing still at a level moves the avatar root nowhere.
    ExpectNearXform(xform(), e.output->m_MotionOutput->m_DX);
}
