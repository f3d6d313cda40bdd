/*
 * Checks the human pose functions on a generated skeleton: body centre and orientation, folding
 * the muscles of absent bones, turning a human pose into a skeleton pose, limb stretch and
 * two-bone IK, twist, goals and look-at. Where a bent pose is needed, Posed supplies one from a
 * seed as a matching local and global pose plus a work pose. The code under test changes the local
 * pose; checks on world positions or rotations after that rebuild the globals through Fresh, so
 * they do not depend on what the call left in `global`. Values needed from before a call are
 * copied first, so the order of those lines matters.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "animation/kinerva/Human.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/tests/HumanFixture.h"

using namespace kinerva;
using kinerva_test::HumanFixture;

namespace
{
::testing::AssertionResult SameRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    // q and -q are the same rotation, hence the absolute value. For unit quaternions the dot
    // product is the cosine of half the angle between them, so the default 1e-5 accepts about
    // 0.009 rad and 1e-4 about 0.028 rad. A NaN compares false and ends in the failure.
    if (std::fabs(Dot4(a, b)) > 1 - tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult Near(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    // Compares x, y and z one by one and leaves w out, since positions and axes carry nothing
    // there. A NaN fails here too.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

float4 RandomRotation(std::mt19937& random, float spread = 0.6f)
{
    // The spread bounds the turn, because w is 1 before normalizing: at 0.6 the vector part is at
    // most 0.6 x sqrt(3) = 1.04 long, an angle of 2 atan(1.04), about 92 degrees. At spread 1 it
    // is 120 degrees.
    std::uniform_real_distribution<float> u(-spread, spread);
    // The fixed w of 1 also keeps the length from being zero, so the normalization is defined.
    return QuatNormalize(float4(u(random), u(random), u(random), 1));
}

// The fixture's local pose with random joint rotations, and its global pose.
struct Posed
{
    // The three poses below are allocated in this fixture's arena and live no longer than it.
    HumanFixture f;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* work;

    explicit Posed(unsigned seed, bool withNeckAndChest = true) : f(withNeckAndChest)
    {
        local = f.NewPose();
        global = f.NewPose();
        work = f.NewPose();
        CopySkeletonPose(*f.defaultPose, *local);
        std::mt19937 random(seed);
        // Starts at 1, so the root keeps its default rotation. Only rotations change; the offsets,
        // and with them the bone lengths, stay those of the default pose. Equal seeds give equal
        // poses, which the look-at tests use to compare separate runs.
        for (uint32_t i = 1; i < f.skeleton->m_NodeCount; ++i)
            (*local)[(int32_t)i].q = RandomRotation(random);
        Update();
    }
    // Must run after the local pose is written directly and before a call that takes both poses,
    // or the two would describe different postures.
    void Update() { SkeletonPoseComputeGlobal(*f.skeleton, *local, *global); }
    // The global pose recomputed from the local one, leaving `global` as it is.
    SkeletonPose& Fresh()
    {
        // The result lives in `work`, which the tests also hand to the functions as scratch space.
        // The next Fresh call or such a function overwrites it, so keep a value from it by
        // copying.
        SkeletonPoseComputeGlobal(*f.skeleton, *local, *work);
        return *work;
    }
    // The bone's axis in its parent's space, taken from the local rotation followed by the node's
    // post rotation. A twist about the bone leaves it unchanged, a swing does not. It reads
    // `local` alone, so no Update is needed first, but the node must have axes.
    float4 AxisOf(int bone)
    {
        const int32_t n = f.Node(bone);
        return BoneAxis(QuatNormalize(QuatMul((*local)[n].q, f.skeleton->AxesOf(n)->m_PostQ)));
    }
};
}  // namespace

TEST(HumanBody, DefaultsMassesOrientationAndCentre)
{
    Human human;
    float sum = 0;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        // The default masses are shares of the whole body, so they must add up to 1.
        sum += human.m_HumanBoneMass[b];
        EXPECT_EQ(human.m_HumanBoneIndex[b], -1);
        EXPECT_EQ(human.m_ColliderIndex[b], -1);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    Hand hand;
    for (int32_t index : hand.m_HandBoneIndex)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(GoalReferenceRotation(0), GoalReferenceRotation(1));

    HumanFixture f;
    SkeletonPose* global = f.NewPose();
    SkeletonPoseComputeGlobal(*f.skeleton, *f.defaultPose, *global);
    EXPECT_TRUE(SameRotation(BodyOrientation(*f.human, *global), QuatIdentity(), 1e-6f));

    // Every present bone at one point: the centre is that point.
    SkeletonPose* together = f.NewPose();
    for (uint32_t i = 0; i < together->m_X.m_Count; ++i)
        (*together)[(int32_t)i].t = float4(0.5f, 2, -1, 0);
    (*together)[f.Node(kRightUpperLeg)].t = float4(0.6f, 2, -1, 0);  // orientation needs a width
    (*together)[f.Node(kRightUpperArm)].t = float4(0.6f, 2.1f, -1, 0);
    (*together)[f.Node(kLeftUpperArm)].t = float4(0.5f, 2.1f, -1, 0);
    // With the whole mass on the head, which still sits at the common point, the three nodes moved
    // aside for the orientation cannot pull the centre off (0.5, 2, -1).
    for (int b = 0; b < kHumanBoneCount; ++b)
        f.human->m_HumanBoneMass[b] = b == kHead ? 1.0f : 0.0f;
    EXPECT_TRUE(Near(BodyCenterX(*f.human, *together).t, float4(0.5f, 2, -1, 0), 1e-5f));

    // The hips and absent bones take no muscles.
    HumanPose pose;
    // Nonzero muscles make an unwanted write show up as a turned node.
    InitHumanPose(pose);
    for (float& d : pose.m_DoFArray)
        d = 0.3f;
    SkeletonPose* local = f.NewPose();
    CopySkeletonPose(*f.defaultPose, *local);
    ApplyBoneDoFToSkeleton(*f.human, pose, *local, kHips);
    // Only the bone's index goes; its node remains in the skeleton, so the loop below still checks
    // that it was not touched.
    f.human->m_HumanBoneIndex[kJaw] = -1;
    ApplyBoneDoFToSkeleton(*f.human, pose, *local, kJaw);
    for (uint32_t i = 0; i < local->m_X.m_Count; ++i)
    {
        EXPECT_EQ((*local)[(int32_t)i].t, (*f.defaultPose)[(int32_t)i].t);
        EXPECT_TRUE(SameRotation((*local)[(int32_t)i].q, (*f.defaultPose)[(int32_t)i].q, 1e-6f));
    }
}

TEST(HumanBody, FoldMissingBones)
{
    HumanPose pose;
    InitHumanPose(pose);
    // A different value per muscle, so that folding from or into the wrong slot gives a wrong sum.
    for (int i = 0; i < HumanPose::kDoFCount; ++i)
        pose.m_DoFArray[i] = 0.01f * (float)(i + 1);
    HumanPose folded = pose;
    // With the whole skeleton present there is nothing to fold, and `folded` comes back unchanged
    // for the second half of the test.
    HumanFixture full;
    FoldMissingBoneDoF(*full.human, folded);
    for (int i = 0; i < HumanPose::kDoFCount; ++i)
        EXPECT_EQ(folded.m_DoFArray[i], pose.m_DoFArray[i]);

    HumanFixture missing(false);
    missing.human->m_HumanBoneIndex[kLeftShoulder] = -1;
    FoldMissingBoneDoF(*missing.human, folded);
    // For i = 0 the head muscle becomes 0.10 + 0.07 = 0.17 and the spine muscle 0.01 + 0.04 =
    // 0.05. The source slots are cleared, so the same bend is not counted twice.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(folded.m_DoFArray[9 + i], pose.m_DoFArray[9 + i] + pose.m_DoFArray[6 + i]);  // neck into head
        EXPECT_FLOAT_EQ(folded.m_DoFArray[0 + i], pose.m_DoFArray[0 + i] + pose.m_DoFArray[3 + i]);  // chest into spine
        EXPECT_EQ(folded.m_DoFArray[6 + i], 0.0f);
        EXPECT_EQ(folded.m_DoFArray[3 + i], 0.0f);
    }
    // The shoulder's two muscles go to the upper arm at reduced factors: 0.37 + 0.15 x 0.35 =
    // 0.4225 here, and 0.38 + 0.28125 x 0.36 = 0.48125 on the next line.
    EXPECT_FLOAT_EQ(folded.m_DoFArray[36], pose.m_DoFArray[36] + 0.15f * pose.m_DoFArray[34]);
    EXPECT_FLOAT_EQ(folded.m_DoFArray[37], pose.m_DoFArray[37] + 0.28125f * pose.m_DoFArray[35]);
    EXPECT_EQ(folded.m_DoFArray[34], 0.0f);
    // Only the left shoulder is missing, so this muscle outside the left arm's fold keeps its
    // value.
    EXPECT_EQ(folded.m_DoFArray[45], pose.m_DoFArray[45]);
}

TEST(HumanPoseToSkeleton, DefaultPoseScaleAndSecondPose)
{
    HumanFixture f;
    SkeletonPose* local = f.NewPose();
    SkeletonPose* scratch = f.NewPose();
    SkeletonPose* global = f.NewPose();
    HumanPose source, output;
    InitHumanPose(source);
    InitHumanPose(output);
    // Set beforehand to show that the conversion writes the goals' transforms but leaves their
    // weights and the look-at weights to the caller.
    output.m_GoalArray[2].m_WeightT = 0.7f;
    output.m_LookAtWeight = float4(1, 2, 3, 4);
    HumanPoseToSkeletonPose(*f.human, source, nullptr, XformIdentity(), output, *local, *scratch);

    EXPECT_TRUE(Near(output.m_RootX.t, float4()));
    EXPECT_TRUE(SameRotation(output.m_RootX.q, QuatIdentity(), 1e-6f));
    // A foot goal at the origin comes out one foot length along -x; hand goals have no such shift.
    EXPECT_TRUE(Near(output.m_GoalArray[0].m_X.t, float4(-HumanFixture::kFootLength, 0, 0, 0)));
    EXPECT_TRUE(Near(output.m_GoalArray[2].m_X.t, float4(0, 0, 0, 0)));  // hands get no offset
    EXPECT_EQ(output.m_GoalArray[2].m_WeightT, 0.7f);
    EXPECT_EQ(output.m_LookAtWeight, float4(1, 2, 3, 4));
    EXPECT_TRUE(SameRotation((*local)[0].q, QuatIdentity(), 1e-6f));
    // Zero muscles: each bone at its zero-DoF rotation; the body centre on the root.
    const int32_t knee = f.Node(kLeftLowerLeg);
    EXPECT_TRUE(SameRotation((*local)[knee].q, DoFToRotation(f.skeleton->AxesOf(knee), float4()), 1e-6f));
    SkeletonPoseComputeGlobal(*f.skeleton, *local, *global);
    EXPECT_TRUE(Near(BodyCenterX(*f.human, *global).t, float4(0, 0, 0, 0), 1e-5f));

    // Scale 2 doubles the root translation; the body centre follows the root.
    f.human->m_Scale = 2;
    source.m_RootX.t = float4(1, 0, 0, 0);
    HumanPoseToSkeletonPose(*f.human, source, nullptr, XformIdentity(), output, *local, *scratch);
    EXPECT_TRUE(Near(output.m_RootX.t, float4(2, 0, 0, 0)));
    SkeletonPoseComputeGlobal(*f.skeleton, *local, *global);
    EXPECT_TRUE(Near(BodyCenterX(*f.human, *global).t, float4(2, 0, 0, 0), 1e-5f));

    // A second pose gives the goals and the limb muscles; the root stays the source's.
    HumanPose second;
    InitHumanPose(second);
    // Goal positions are scaled like the root: 1 up at scale 2 gives 2, with no offset because
    // goal 3 is a hand.
    second.m_GoalArray[3].m_X.t = float4(0, 1, 0, 0);
    second.m_DoFArray[39] = 0.5f;  // left forearm stretch
    HumanPoseToSkeletonPose(*f.human, source, &second, XformIdentity(), output, *local, *scratch);
    EXPECT_TRUE(Near(output.m_GoalArray[3].m_X.t, float4(0, 2, 0, 0)));
    // The second pose's root is still at its initial place, so taking the root from it would give
    // 0 instead of 2.
    EXPECT_TRUE(Near(output.m_RootX.t, float4(2, 0, 0, 0)));
    const int32_t elbow = f.Node(kLeftLowerArm);
    // The forearm's stretch muscle is the z component of its three degrees of freedom.
    EXPECT_TRUE(SameRotation((*local)[elbow].q, DoFToRotation(f.skeleton->AxesOf(elbow), float4(0, 0, 0.5f, 0)), 1e-6f));
}

TEST(Limbs, StretchTable)
{
    struct Case
    {
        float distance, factor;
    };
    // The limb is 2 long and the stretch 0.1. The factors follow 1 + 0.1 u^2 with u = (distance /
    // 2 - 0.9) / 0.2 held to 0..1. At 1.9, u = 0.25 gives 1.00625; at 2.0, u = 0.5 gives 1.025. Up
    // to 1.8 nothing stretches, and from 2.2 on the factor stays 1.1.
    const Case cases[] = {{1.5f, 1}, {1.8f, 1}, {1.9f, 1.00625f}, {2.0f, 1.025f}, {2.2f, 1.1f}, {3.0f, 1.1f}};
    HumanFixture f;
    for (const Case& c : cases)
    {
        // A straight limb of two unit segments along -x from the left upper arm.
        SkeletonPose* local = f.NewPose();
        SkeletonPose* global = f.NewPose();
        CopySkeletonPose(*f.defaultPose, *local);
        const int32_t a = f.Node(kLeftUpperArm), b = f.Node(kLeftLowerArm), e = f.Node(kLeftHand);
        (*local)[b].t = float4(-1, 0, 0, 0);
        (*local)[e].t = float4(-1, 0, 0, 0);
        SkeletonPoseComputeGlobal(*f.skeleton, *local, *global);
        // (-0.6, 0.8) has length 1, so the goal is exactly the case's distance from the upper arm,
        // but off the limb's line: the distance alone decides the factor.
        const float4 goal = (*global)[a].t + float4(-c.distance * 0.6f, c.distance * 0.8f, 0, 0);
        SkeletonLimbStretch(*f.skeleton, a, b, e, goal, float4(0.1f, 0.1f, 0.1f, 0.1f), *local, *global);
        // Both segments were 1 long along -x, so the negated x is the factor itself, and the two
        // must share it.
        EXPECT_NEAR(-(*local)[b].t.x, c.factor, 1e-5f) << c.distance;
        EXPECT_NEAR(-(*local)[e].t.x, c.factor, 1e-5f) << c.distance;
    }
}

TEST(Limbs, TwoBoneReachesEveryGoalOfAGrid)
{
    Posed p(3);
    const int32_t a = p.f.Node(kLeftUpperArm), b = p.f.Node(kLeftLowerArm), c = p.f.Node(kLeftHand);
    // Taken as the lengths of the upper arm and forearm. The filter on reachable goals below is
    // built from them, so they have to agree with the fixture.
    const float l1 = 0.3f, l2 = 0.25f;
    SkeletonPose* entry = p.f.NewPose();
    CopySkeletonPose(*p.local, *entry);
    const float4 A = (*p.global)[a].t;
    int reached = 0, tried = 0;
    float worst = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k)
            {
                // Each coordinate runs from -0.55, the full reach, to 0.44 in steps of 0.11.
                const float4 goal = A + float4(-0.55f + 0.11f * i, -0.55f + 0.11f * j, -0.55f + 0.11f * k, 0);
                const float e = Length4(goal - A);
                // A limb of these lengths reaches distances from 0.05 to 0.55. Goals between 0.10
                // and 0.53 are kept, which stays clear of the fully folded and fully straight arm.
                // The grid point on the shoulder end itself, at distance 0, drops out here.
                if (e < (l1 - l2) + 0.05f || e > l1 + l2 - 0.02f)
                    continue;
                ++tried;
                // Each goal starts from the same entry pose, so a result does not depend on the
                // goals before it.
                CopySkeletonPose(*entry, *p.local);
                p.Update();
                SkeletonTwoBoneIK(*p.f.skeleton, a, b, c, goal, 1, *p.local, *p.global);
                const float miss = Length4(p.Fresh()[c].t - goal);
                worst = std::max(worst, miss);
                reached += miss < 1e-4f;
            }
    // Keeps the equality below from passing on a grid whose goals were nearly all filtered out.
    EXPECT_GT(tried, 300);
    EXPECT_EQ(reached, tried) << "worst miss " << worst;

    // Weight 0 brings both rotations back.
    CopySkeletonPose(*entry, *p.local);
    p.Update();
    SkeletonTwoBoneIK(*p.f.skeleton, a, b, c, A + float4(0.1f, 0.2f, 0.1f, 0), 0, *p.local, *p.global);
    EXPECT_TRUE(SameRotation((*p.local)[a].q, (*entry)[a].q));
    EXPECT_TRUE(SameRotation((*p.local)[b].q, (*entry)[b].q));

    // Degenerate: a straight limb and a goal on the top node stay finite.
    CopySkeletonPose(*p.f.defaultPose, *p.local);
    p.Update();
    SkeletonTwoBoneIK(*p.f.skeleton, a, b, c, (*p.global)[a].t, 1, *p.local, *p.global);
    // The dot product of a quaternion with itself is finite only if its four components are, so
    // one value covers the whole rotation.
    for (int32_t n : {a, b, c})
        EXPECT_TRUE(std::isfinite(Dot4(p.Fresh()[n].q, p.Fresh()[n].q)) && std::isfinite(p.Fresh()[n].t.x)) << n;
    EXPECT_TRUE(SameRotation((*p.local)[a].q, (*p.f.defaultPose)[a].q));
}

TEST(Limbs, TwistAndEndRotationKeepWorldRotationAndBoneAxis)
{
    // Twist: the hands and feet keep their world rotations; the upper arms and legs (parents
    // only) keep their bone axes.
    Posed p(11);
    const int ends[] = {kLeftHand, kRightHand, kLeftFoot, kRightFoot};
    const int tops[] = {kLeftUpperArm, kRightUpperArm, kLeftUpperLeg, kRightUpperLeg};
    float4 before[4], axes[4];
    for (int i = 0; i < 4; ++i)
    {
        // Read before the twist is distributed; the hands and feet are compared with this
        // afterwards.
        before[i] = (*p.global)[p.f.Node(ends[i])].q;
        axes[i] = p.AxisOf(tops[i]);
    }
    HumanDistributeTwist(*p.f.human, *p.local, *p.work);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(SameRotation(p.Fresh()[p.f.Node(ends[i])].q, before[i])) << ends[i];
        EXPECT_TRUE(Near(p.AxisOf(tops[i]), axes[i], 1e-4f)) << tops[i];
    }

    // Factor 1 on a limited-type parent (the upper arm is type 1) changes nothing.
    Posed q(12);
    const float4 upper = (*q.local)[q.f.Node(kLeftUpperArm)].q;
    ScaleBoneTwist(*q.f.human, *q.local, *q.work, kLeftUpperArm, kLeftLowerArm, float4(1, 1, 1, 1));
    EXPECT_TRUE(SameRotation((*q.local)[q.f.Node(kLeftUpperArm)].q, upper, 1e-4f));

    // End rotation: the hand takes the goal rotation; the forearm keeps its axis.
    Posed r(13);
    std::mt19937 random(5);
    for (int goal = 0; goal < 4; ++goal)
    {
        const LimbBones& limb = kLimbBoneTable[goal];
        const float4 target = RandomRotation(random, 1.0f);
        // Taken from the local pose before the call changes it.
        const float4 axis = r.AxisOf(limb.middle);
        ApplyLimbGoalRotation(*r.f.human, target, goal, *r.local, *r.global, *r.work);
        EXPECT_TRUE(SameRotation(r.Fresh()[r.f.Node(limb.end)].q, target)) << goal;
        EXPECT_TRUE(Near(r.AxisOf(limb.middle), axis, 1e-4f)) << goal;
        // The changes add up from goal to goal, so `global` is brought level with `local` before
        // the next limb.
        r.Update();
    }
}

TEST(LookAt, WeightsConeAndMissingEyes)
{
    const float4 target(0.8f, 1.9f, 1.5f, 0);
    const float4 up(0, 1, 0, 0);

    // Head weight 0.8: the neck turns by 0.5 hw = 0.4 of its aiming rotation.
    Posed p(21);
    const int32_t neck = p.f.Node(kNeck), head = p.f.Node(kHead);
    // The eyes' default offsets are relative to the head, so their midpoint is a point in head
    // space. The lines below scale, rotate and move it into the world as the eye point.
    const float4 c = ((*p.f.defaultPose)[p.f.Node(kLeftEye)].t + (*p.f.defaultPose)[p.f.Node(kRightEye)].t) * 0.5f;
    const xform& h = (*p.global)[head];
    const float4 eye = h.t + QuatRotate(h.q, h.s * c);
    const float4 frame = NodeRotationFromAxesSpace(*p.f.human, head, h.q);
    // The whole aiming turn about the neck, at weight 1. It is computed before the call because it
    // needs the posed globals; the expected neck then takes 0.4 of it on top of `neckBefore`.
    const float4 full = LookAtRotation((*p.global)[neck].t, eye, frame, up, target, 1);
    const float4 neckBefore = (*p.global)[neck].q;
    // The angle in radians between the head's look line, -y in axes space, and the direction from
    // the eye point to the target. The min keeps a cosine rounded above 1 out of acos, which would
    // return NaN.
    auto lookError = [&](SkeletonPose& g) {
        const xform& hx = g[head];
        const float4 look = QuatRotate(NodeRotationFromAxesSpace(*p.f.human, head, hx.q), float4(0, -1, 0, 0));
        const float4 to = target - (hx.t + QuatRotate(hx.q, hx.s * c));
        return std::acos(std::min(1.0f, Dot4(look, to) * Rsqrt(Dot4(to, to))));
    };
    const float errorBefore = lookError(*p.global);
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_LookAtPosition = target;
    pose.m_LookAtWeight = float4(0, 0, 0.8f, 0);
    ApplyHumanGoalsAndLookAt(*p.f.human, pose, *p.local, *p.global, *p.work);
    EXPECT_TRUE(SameRotation(p.Fresh()[neck].q, QuatNormalize(QuatMul(QuatWeight(full, 0.4f), neckBefore))));
    const float errorAfter = lookError(p.Fresh());
    EXPECT_LT(errorAfter, errorBefore * 0.5f);
    EXPECT_GT(errorAfter, 1e-3f);  // three steps of 0.64 leave a remainder

    // Clamp weight 0 leaves the target; a cone wide enough to hold it changes nothing either.
    auto headAfter = [&](float clamp, const float4& at) {
        // A new pose from the same seed each time, so two results can differ only through the
        // clamp weight and the target.
        Posed run(21);
        HumanPose look;
        InitHumanPose(look);
        look.m_LookAtPosition = at;
        look.m_LookAtWeight = float4(clamp, 0, 1, 0);
        ApplyHumanGoalsAndLookAt(*run.f.human, look, *run.local, *run.global, *run.work);
        return run.Fresh()[run.f.Node(kHead)].q;
    };
    const float4 free = headAfter(0, target);
    // A larger clamp weight narrows the cone: at 0.05 this target is still inside, at 0.95 it is
    // outside and the head ends up elsewhere.
    EXPECT_TRUE(SameRotation(headAfter(0.05f, target), free, 1e-4f));
    EXPECT_FALSE(SameRotation(headAfter(0.95f, target), free, 1e-4f));

    // Without eyes the eye steps do nothing and the head position is the eye point.
    Posed blind(22);
    // Looked up before the index is set to -1, since Node would return -1 afterwards.
    const int32_t leftEye = blind.f.Node(kLeftEye);
    blind.f.human->m_HumanBoneIndex[kLeftEye] = blind.f.human->m_HumanBoneIndex[kRightEye] = -1;
    const xform eyeBefore = (*blind.local)[leftEye];
    // `head` and `neck` were looked up in the first fixture; both fixtures are built with the same
    // bones, so the node numbers hold here too.
    const xform& bh = (*blind.global)[head];
    const float4 blindFull = LookAtRotation((*blind.global)[neck].t, bh.t,
                                            NodeRotationFromAxesSpace(*blind.f.human, head, bh.q), up, target, 1);
    const float4 blindNeck = (*blind.global)[neck].q;
    // Full eye weight, so the eye's node staying the same is due to the missing eyes and not to a
    // zero weight.
    pose.m_LookAtWeight = float4(0, 0, 0.8f, 1);
    ApplyHumanGoalsAndLookAt(*blind.f.human, pose, *blind.local, *blind.global, *blind.work);
    EXPECT_EQ((*blind.local)[leftEye], eyeBefore);
    EXPECT_TRUE(SameRotation(blind.Fresh()[neck].q, QuatNormalize(QuatMul(QuatWeight(blindFull, 0.4f), blindNeck))));

    // A default pose that ends before the eyes (the pose copies allow one shorter than its
    // skeleton) puts them at the head's origin, as a full pose with the eyes there does, and reads
    // nothing past its end.
    auto headWithEyesAtOrigin = [&](bool cutShort) {
        Posed run(23);
        // The smaller of the two node numbers becomes the shortened pose's count, which leaves
        // both eyes past its end.
        const int32_t left = run.f.Node(kLeftEye), right = run.f.Node(kRightEye);
        if (cutShort)
            run.f.defaultPose->m_X.m_Count = (uint32_t)std::min(left, right);
        else
            (*run.f.defaultPose)[left].t = (*run.f.defaultPose)[right].t = float4();
        HumanPose look;
        InitHumanPose(look);
        look.m_LookAtPosition = target;
        look.m_LookAtWeight = float4(0, 0, 0.8f, 1);
        ApplyHumanGoalsAndLookAt(*run.f.human, look, *run.local, *run.global, *run.work);
        return run.Fresh()[run.f.Node(kHead)].q;
    };
    EXPECT_EQ(headWithEyesAtOrigin(true), headWithEyesAtOrigin(false));

    // A zero aiming arc (the target on the pivot) leaves the node.
    EXPECT_EQ(LookAtRotation(target, target + up, QuatIdentity(), up, target, 1), QuatIdentity());
}

// The head's three aiming steps by value. Without neck, chest and eyes the head turns about its
// own position, always in the plane of its look line and the target, so each step of weight w
// takes the angle 2 atan(w tan(e / 2)) off the remaining error e (the rotation scaled down by w).
// Head weight 0.8 steps with 0.8 x 0.8 = 0.64, three times.
TEST(LookAt, TheHeadTakesThreeStepsOfTheSquaredWeight)
{
    const float4 target(0.8f, 1.9f, 1.5f, 0);
    Posed p(23, false);
    const int32_t head = p.f.Node(kHead);
    // The prediction below holds only if the head alone does the turning, so the test stops if
    // there is a neck.
    ASSERT_EQ(-1, p.f.Node(kNeck));
    p.f.human->m_HumanBoneIndex[kLeftEye] = p.f.human->m_HumanBoneIndex[kRightEye] = -1;
    auto lookError = [&](SkeletonPose& g) {
        const float4 look = QuatRotate(NodeRotationFromAxesSpace(*p.f.human, head, g[head].q), float4(0, -1, 0, 0));
        // Without eyes the eye point is the head's own position, so no offset is added.
        const float4 to = target - g[head].t;
        return std::acos(std::max(-1.0f, std::min(1.0f, Dot4(look, to) * Rsqrt(Dot4(to, to) * Dot4(look, look)))));
    };
    const double before = lookError(*p.global);
    // A small starting error would bring the predictions for different step counts and weights too
    // close together to tell apart.
    ASSERT_GT(before, 0.5);
    // For example, from an error of 1 rad at weight 0.64, the first step leaves about 0.327, the
    // second 0.117 and the third 0.042.
    auto remaining = [&](int steps, double weight) {
        double e = before;
        for (int i = 0; i < steps; ++i)
            e -= 2 * std::atan(weight * std::tan(e / 2));
        return e;
    };
    HumanPose pose;
    InitHumanPose(pose);
    pose.m_LookAtPosition = target;
    pose.m_LookAtWeight = float4(0, 0, 0.8f, 0);
    ApplyHumanGoalsAndLookAt(*p.f.human, pose, *p.local, *p.global, *p.work);
    const double after = lookError(p.Fresh());
    EXPECT_NEAR(remaining(3, 0.64), after, 2e-4) << before;
    // What a wrong count or weight would leave is far from it.
    for (const std::pair<int, double>& wrong : {std::pair<int, double>{2, 0.64}, {4, 0.64}, {3, 0.8}, {3, 0.4}})
        EXPECT_GT(std::fabs(remaining(wrong.first, wrong.second) - remaining(3, 0.64)), 5e-3) << wrong.first;
}

TEST(LookAt, PositionAndRotationGoals)
{
    Posed p(31, false);
    HumanPose pose;
    InitHumanPose(pose);
    const float4 hand = (*p.global)[p.f.Node(kLeftHand)].t;
    // The hand goal is set relative to the posed hand, about 0.12 away from it.
    pose.m_GoalArray[2].m_X.t = hand + float4(0.05f, 0.1f, 0.05f, 0);
    pose.m_GoalArray[2].m_WeightT = 2;  // acts as 1
    const float4 turn = QuatNormalize(float4(0.2f, 0.5f, -0.1f, 1));
    // Goal 1 is the right foot. It is given a rotation weight while the left hand, goal 2, is
    // given a position weight, so the two kinds of goal are checked on separate limbs.
    pose.m_GoalArray[1].m_X.q = turn;
    pose.m_GoalArray[1].m_WeightR = 1;
    ApplyHumanGoalsAndLookAt(*p.f.human, pose, *p.local, *p.global, *p.work);
    EXPECT_LT(Length4(p.Fresh()[p.f.Node(kLeftHand)].t - pose.m_GoalArray[2].m_X.t), 1e-4f);
    const int32_t foot = p.f.Node(kRightFoot);
    // A goal's rotation is expressed in axes space, so the node's world rotation is converted
    // before the comparison.
    EXPECT_TRUE(SameRotation(NodeRotationFromAxesSpace(*p.f.human, foot, p.Fresh()[foot].q), turn, 1e-4f));
}
