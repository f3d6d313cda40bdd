/*
 * Checks skeleton poses, node lookups and maps, the walks between local and global transforms, and
 * the conversion between joint rotations and degrees of freedom. The pose tests use the human
 * fixture, whose poses are scrambled so that rotation, scale and translation all matter. The axes
 * tests use a skeleton of two nodes whose single Axes record is edited between calls, so later
 * checks in a test build on the settings left by earlier ones. Most expected values come from a
 * second route to the same result, such as a round trip, another walk or a product of axis
 * rotations.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "animation/kinerva/Skeleton.h"
#include "animation/kinerva/tests/HumanFixture.h"

using namespace kinerva;
using kinerva_test::HumanFixture;

namespace
{
// Rotations agree as rotations (q and -q are the same) to 1e-5.
::testing::AssertionResult SameJointRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    // For unit quaternions this is the cosine of half the angle between the two rotations, and
    // fabs makes q and -q equal. A tolerance of 1e-5 thus allows about 0.009 rad, and 1e-6 about
    // 0.003 rad. A NaN fails the comparison below and is reported as a mismatch.
    const float d = std::fabs(Dot4(a, b));
    if (d > 1 - tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

::testing::AssertionResult PositionsNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    // Compares x, y and z only, so it also serves for scales and degrees of freedom. A difference
    // of NaN is not <= tolerance and fails.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// The axis must have unit length. The normalization repairs rounding, but with a longer or shorter
// axis it would yield a different angle.
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return QuatNormalize(float4(x * s, y * s, z * s, std::cos(angle * 0.5f)));
}

// A pose of the fixture with every node turned and scaled a little, so chains carry real work.
void Scramble(SkeletonPose& pose, uint32_t count, unsigned seed)
{
    // A fixed seed repeats the same pose on every run of a build.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The w of 1.5 keeps the length at 1.5 or more before normalizing, so there is never a
        // division by zero, and it keeps each turn below about 100 degrees.
        pose[(int32_t)i].q = QuatNormalize(float4(u(random), u(random), u(random), 1.5f));
        // Scales stay between 0.8 and 1.2. They never come near zero, so a global transform can be
        // turned back into a local one.
        pose[(int32_t)i].s = float4(1 + 0.2f * u(random), 1 + 0.2f * u(random), 1 + 0.2f * u(random), 1);
        // Adds to the translation already there, so bone offsets from a default pose survive.
        pose[(int32_t)i].t = pose[(int32_t)i].t + float4(0.1f * u(random), 0.1f * u(random), 0, 0);
    }
}

// The smallest skeleton for the axes tests: node 1 is a child of node 0 and uses the only Axes
// record, while node 0 serves as the node without axes. All pointers lead into the arena, so they
// are valid only as long as this object lives.
struct OneAxes
{
    memory::ChainedAllocator arena{4096};
    Skeleton* skeleton;
    SkeletonPose* pose;
    Axes* axes;

    OneAxes()
    {
        skeleton = blob_detail::NewRecord<Skeleton>(arena, 4);
        Node* nodes = blob_detail::NewArray<Node>(arena, 2, 4);
        uint32_t* ids = blob_detail::NewArray<uint32_t>(arena, 2, 4);
        axes = blob_detail::NewArray<Axes>(arena, 1, 16);
        nodes[1].m_ParentId = 0;
        nodes[1].m_AxesId = 0;
        skeleton->m_NodeCount = 2;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        skeleton->m_AxesArray.m_Count = 1;
        skeleton->m_AxesArray.m_Data.Set(axes);
        // Comes last because the pose gets its size from m_NodeCount, which must be set by then.
        pose = CreateSkeletonPose(*skeleton, arena);
    }
};
}  // namespace

TEST(SkeletonPoses, CreateCopyFindAndMaps)
{
    HumanFixture f;
    SkeletonPose* pose = f.NewPose();
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->m_X.m_Count, f.skeleton->m_NodeCount);
    // A new pose starts as identity in its nodes; later checks for untouched t and s rely on this.
    EXPECT_EQ((*pose)[3], XformIdentity());

    // A skeleton without nodes: count 0 and no array.
    Skeleton empty;
    SkeletonPose* none = CreateSkeletonPose(empty, f.arena);
    EXPECT_EQ(none->m_X.m_Count, 0u);
    EXPECT_TRUE(none->m_X.m_Data.IsNull());
    EXPECT_EQ(SkeletonFindNode(empty, 0), -1);
    DestroySkeletonPose(none, f.arena);
    DestroySkeletonPose(nullptr, f.arena);

    // A copy into a shorter pose copies what fits.
    Skeleton six = *f.skeleton;
    // Only the copy's count is lowered, so the pose made from it holds 6 transforms while the
    // fixture keeps its full count.
    six.m_NodeCount = 6;
    SkeletonPose* shorter = CreateSkeletonPose(six, f.arena);
    Scramble(*pose, pose->m_X.m_Count, 1);
    // Index 6 is the first transform that does not fit the shorter pose. It is saved to show that
    // the copy leaves the source alone.
    const xform seventh = (*pose)[6];
    CopySkeletonPose(*pose, *shorter);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*shorter)[i], (*pose)[i]);
    EXPECT_EQ((*pose)[6], seventh);

    // IDs: the first match, -1 for none; maps and their inverse.
    const int32_t head = f.Node(kHead);
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, f.skeleton->m_ID.Get()[head]), head);
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, 0x12345678u), -1);
    // Gives the next node the same ID as the head. The lookup must still return the lower index.
    f.skeleton->m_ID.Get()[head + 1] = f.skeleton->m_ID.Get()[head];
    EXPECT_EQ(SkeletonFindNode(*f.skeleton, f.skeleton->m_ID.Get()[head]), head);

    HumanFixture g(false);
    std::vector<int32_t> map(f.skeleton->m_NodeCount), back(g.skeleton->m_NodeCount);
    // The map is indexed by nodes of f and holds nodes of g, or -1. Matching goes by ID, and the
    // left hand shows that a node present in both skeletons has no match when its path differs.
    BuildNodeIndexMap(map.data(), *f.skeleton, g.skeleton);
    EXPECT_EQ(map[f.Node(kNeck)], -1);
    EXPECT_EQ(map[f.Node(kLeftFoot)], g.Node(kLeftFoot));
    EXPECT_EQ(map[f.Node(kLeftHand)], -1);  // its path runs through the chest
    // The inverse is indexed by nodes of g. A node that no map entry names, like the left hand,
    // must get -1.
    InvertNodeIndexMap(back.data(), map.data(), (uint32_t)map.size(), *g.skeleton);
    EXPECT_EQ(back[g.Node(kLeftFoot)], f.Node(kLeftFoot));
    EXPECT_EQ(back[g.Node(kLeftHand)], -1);
    // The vector starts out as zeros, so finding -1 everywhere proves that even an empty map makes
    // the call fill the whole output.
    std::vector<int32_t> none2(g.skeleton->m_NodeCount);
    InvertNodeIndexMap(none2.data(), map.data(), 0, *g.skeleton);
    for (int32_t v : none2)
        EXPECT_EQ(v, -1);

    // By map: the full skeleton's transforms land on the sub-skeleton's nodes; -1 is skipped.
    SkeletonPose* sub = g.NewPose();
    CopySkeletonPoseByMap(*pose, *sub, (uint32_t)map.size(), map.data());
    EXPECT_EQ((*sub)[g.Node(kLeftFoot)], (*pose)[f.Node(kLeftFoot)]);
}

TEST(SkeletonPoses, LocalGlobalRoundTripsAndChains)
{
    HumanFixture f;
    const uint32_t n = f.skeleton->m_NodeCount;
    SkeletonPose* local = f.NewPose();
    SkeletonPose* global = f.NewPose();
    SkeletonPose* back = f.NewPose();
    // A new pose is identity, so the default pose is copied in first to give the bones real
    // offsets before scrambling.
    CopySkeletonPose(*f.defaultPose, *local);
    Scramble(*local, n, 7);
    SkeletonPoseComputeGlobal(*f.skeleton, *local, *global);

    // Every node's local from the global pose restores the local pose.
    for (uint32_t i = 0; i < n; ++i)
        SkeletonPoseComputeLocalChain(*f.skeleton, *global, *back, (int32_t)i, (int32_t)i);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_TRUE(PositionsNear((*back)[(int32_t)i].t, (*local)[(int32_t)i].t, 1e-5f)) << i;
        EXPECT_TRUE(SameJointRotation((*back)[(int32_t)i].q, (*local)[(int32_t)i].q)) << i;
        EXPECT_TRUE(PositionsNear((*back)[(int32_t)i].s, (*local)[(int32_t)i].s, 1e-5f)) << i;
    }

    // In place equals two records.
    SkeletonPose* inPlace = f.NewPose();
    CopySkeletonPose(*local, *inPlace);
    // Works in place only if a parent is finished before its children read it and each node's
    // local transform is read before it is overwritten.
    SkeletonPoseComputeGlobal(*f.skeleton, *inPlace, *inPlace);
    for (uint32_t i = 0; i < n; ++i)
    {
        EXPECT_TRUE(PositionsNear((*inPlace)[(int32_t)i].t, (*global)[(int32_t)i].t, 1e-6f));
        EXPECT_TRUE(SameJointRotation((*inPlace)[(int32_t)i].q, (*global)[(int32_t)i].q, 1e-6f));
    }

    // The SIMD whole-skeleton walk agrees with the scalar chain walk from the root.
    const int32_t hand = f.Node(kLeftHand);
    SkeletonPose* chain = f.NewPose();
    // The end index -1 takes the walk all the way to the root. Only the nodes on the path from the
    // hand upwards are needed for the result.
    SkeletonPoseComputeGlobalChain(*f.skeleton, *local, *chain, hand, -1);
    EXPECT_TRUE(PositionsNear((*chain)[hand].t, (*global)[hand].t));
    EXPECT_TRUE(SameJointRotation((*chain)[hand].q, (*global)[hand].q));
    // The root has no parent, so its global transform must equal its local one exactly.
    EXPECT_EQ((*chain)[0], (*local)[0]);

    // i = k recomputes node i alone from its parent's current global transform.
    SkeletonPose* partial = f.NewPose();
    CopySkeletonPose(*global, *partial);
    const int32_t lower = f.Node(kLeftLowerArm);
    (*partial)[lower] = XformIdentity();
    (*partial)[hand] = XformIdentity();
    // The lower arm was just reset to identity, which is wrong on purpose. The hand must be built
    // on that value, and the arm itself must not be recomputed.
    SkeletonPoseComputeGlobalChain(*f.skeleton, *local, *partial, hand, hand);
    EXPECT_TRUE(PositionsNear((*partial)[hand].t, XformMul((*partial)[lower], (*local)[hand]).t));
    EXPECT_EQ((*partial)[lower], XformIdentity());

    // The rotation-only chains leave t and s as they were and match the full chains' q.
    SkeletonPose* qOnly = f.NewPose();
    // Starting from the local pose gives t and s known values that a full walk would change.
    CopySkeletonPose(*local, *qOnly);
    const xform before = (*qOnly)[hand];
    SkeletonPoseComputeGlobalQChain(*f.skeleton, *local, *qOnly, hand, -1);
    EXPECT_TRUE(SameJointRotation((*qOnly)[hand].q, (*global)[hand].q));
    EXPECT_EQ((*qOnly)[hand].t, before.t);
    EXPECT_EQ((*qOnly)[hand].s, before.s);
    SkeletonPose* qLocal = f.NewPose();
    SkeletonPoseComputeLocalQChain(*f.skeleton, *global, *qLocal, hand, 0);
    EXPECT_TRUE(SameJointRotation((*qLocal)[hand].q, (*local)[hand].q));
    EXPECT_EQ((*qLocal)[hand].t, XformIdentity().t);
    EXPECT_EQ((*qLocal)[hand].s, XformIdentity().s);
    // At the end of the chain, node 0 has no parent to divide out, so its local rotation is its
    // global one.
    EXPECT_TRUE(SameJointRotation((*qLocal)[0].q, (*global)[0].q));
}

TEST(BoneAxes, LimitedTypesAndEulerTable)
{
    OneAxes one;
    Axes& a = *one.axes;
    a.m_Type = 0;
    // A lane is scaled by the maximum when positive and by the size of the minimum when negative:
    // 0.5 * 0.6 = 0.3 and -0.5 * 1 = -0.5 about x, and 0.5 * 0.9 = 0.45 about y. Unequal limits
    // reveal a mix-up of sides or axes.
    a.m_Limit.m_Min = float4(-1, -0.5f, -0.8f, 0);
    a.m_Limit.m_Max = float4(0.6f, 0.9f, 1.2f, 0);
    struct Case
    {
        float4 dof, axis;
        float angle;
    };
    // HalfTan approximates tan to about 1e-5 over these angles.
    const Case cases[] = {
        {{0.5f, 0, 0, 0}, {1, 0, 0, 0}, 0.3f},
        {{-0.5f, 0, 0, 0}, {1, 0, 0, 0}, -0.5f},
        {{0, 0.5f, 0, 0}, {0, 1, 0, 0}, 0.45f},
    };
    for (const Case& c : cases)
    {
        SkeletonSetDoF(*one.skeleton, *one.pose, c.dof, 1);
        EXPECT_TRUE(SameJointRotation((*one.pose)[1].q, AxisAngle(c.axis.x, c.axis.y, c.axis.z, c.angle), 1e-6f));
    }
    // Setting degrees of freedom changes the rotation only.
    EXPECT_EQ((*one.pose)[1].t, XformIdentity().t);

    // Type 3 takes radians and returns them divided by the limits (here 1).
    a.m_Type = 3;
    a.m_Limit.m_Min = float4(-1, -1, -1, 0);
    a.m_Limit.m_Max = float4(1, 1, 1, 0);
    SkeletonSetDoF(*one.skeleton, *one.pose, float4(0.3f, 0.4f, -0.2f, 0), 1);
    // Builds the expected rotation from single axis turns, multiplied in the order z, y, x.
    // Another order would give a different rotation for these angles.
    const float4 euler = QuatMul(QuatMul(AxisAngle(0, 0, 1, -0.2f), AxisAngle(0, 1, 0, 0.4f)), AxisAngle(1, 0, 0, 0.3f));
    EXPECT_TRUE(SameJointRotation((*one.pose)[1].q, euler, 1e-6f));
    float4 back;
    SkeletonGetDoF(back, *one.skeleton, *one.pose, 1);
    EXPECT_TRUE(PositionsNear(back, float4(0.3f, 0.4f, -0.2f, 0), 1e-5f));
    EXPECT_EQ(back.w, 0.0f);

    // Default axes (type 3, minimum above maximum) pass angles through in both directions.
    a = Axes();
    // The y angle of -0.2 is well inside a quarter turn, where the three angles of a rotation are
    // unique and can be read back.
    SkeletonSetDoF(*one.skeleton, *one.pose, float4(0.7f, -0.2f, 1.1f, 0), 1);
    SkeletonGetDoF(back, *one.skeleton, *one.pose, 1);
    EXPECT_TRUE(PositionsNear(back, float4(0.7f, -0.2f, 1.1f, 0), 1e-5f));

    // Zero DoF gives PreQ conj(PostQ) for every type; a node without axes takes tangents.
    a.m_PreQ = AxisAngle(0, 1, 0, 0.5f);
    a.m_PostQ = AxisAngle(1, 0, 0, 0.25f);
    // With zero input only the two frame rotations remain. Type 7 is included to show that a type
    // outside 0 to 3 follows the same rule.
    for (uint32_t type : {0u, 1u, 2u, 3u, 7u})
    {
        a.m_Type = type;
        SkeletonSetDoF(*one.skeleton, *one.pose, float4(), 1);
        EXPECT_TRUE(SameJointRotation((*one.pose)[1].q, QuatNormalize(QuatMul(a.m_PreQ, QuatConj(a.m_PostQ))), 1e-6f));
    }
    // Without axes a lane is the tangent of half the angle: 1 means 45 degrees, so a turn of 90
    // degrees about z.
    SkeletonSetDoF(*one.skeleton, *one.pose, float4(0, 0, 1, 0), 0);
    EXPECT_TRUE(SameJointRotation((*one.pose)[0].q, AxisAngle(0, 0, 1, 1.5707964f), 1e-6f));
    (*one.pose)[0].q = float4(0, 0, 1, 0);
    // A half turn has w = 0, so its tangent has no finite value. The result must be a large finite
    // number, about 1e6, instead of infinity.
    SkeletonGetDoF(back, *one.skeleton, *one.pose, 0);
    EXPECT_NEAR(back.z, 1e6f, 1.0f);
}

TEST(BoneAxes, GetInvertsSetForLimitedTypes)
{
    OneAxes one;
    Axes& a = *one.axes;
    a.m_PreQ = AxisAngle(0.6f, 0.8f, 0, 0.4f);
    a.m_PostQ = AxisAngle(0, 0.6f, 0.8f, -0.3f);
    // The -2 checks that Get undoes what Set does with the size of this factor as well as its
    // sign.
    a.m_Sgn = float4(1, -2, 1, 1);
    a.m_Limit.m_Min = float4(-1, -0.7f, -1.2f, 0);
    a.m_Limit.m_Max = float4(0.8f, 1, 0.5f, 0);
    std::mt19937 random(42);
    // Inputs stay within 0.9 of the limits on both sides, so the round trip is not tested right at
    // the ends.
    std::uniform_real_distribution<float> u(-0.9f, 0.9f);
    float worst = 0;
    for (uint32_t type : {0u, 1u, 2u})
    {
        a.m_Type = type;
        for (int i = 0; i < 1000; ++i)
        {
            const float4 d(u(random), u(random), u(random), 0);
            SkeletonSetDoF(*one.skeleton, *one.pose, d, 1);
            float4 back;
            SkeletonGetDoF(back, *one.skeleton, *one.pose, 1);
            // Keeps the largest error over all 3000 round trips, so a single check after the loops
            // covers the three types.
            worst = std::max({worst, std::fabs(back.x - d.x), std::fabs(back.y - d.y), std::fabs(back.z - d.z)});
        }
    }
    EXPECT_LT(worst, 1e-4f);

    // One non-zero lane: types 0 and 1 agree; two lanes: they differ.
    a.m_Sgn = float4(1, 1, 1, 1);
    float4 q0, q1;
    for (const float4& d : {float4(0, 0.4f, 0, 0), float4(0.5f, 0.4f, 0, 0)})
    {
        a.m_Type = 0;
        SkeletonSetDoF(*one.skeleton, *one.pose, d, 1);
        q0 = (*one.pose)[1].q;
        a.m_Type = 1;
        SkeletonSetDoF(*one.skeleton, *one.pose, d, 1);
        q1 = (*one.pose)[1].q;
        // The first input has x = 0 and a single turning lane, so both types must agree. The
        // second combines x and y, where the types must give different rotations, so here a
        // mismatch is the expected result.
        EXPECT_EQ(SameJointRotation(q0, q1, 1e-6f), d.x == 0) << d.x;
    }
}

TEST(BoneAxes, AlignKeepsTwistAndHandlesOppositeAxes)
{
    OneAxes one;
    const float4 r = QuatNormalize(float4(0.3f, -0.2f, 0.5f, 0.8f));
    float4 aligned = r;
    // Aligning to identity removes the part of r that tilts the bone axis and keeps the twist
    // about x, which is (r.x, 0, 0, r.w) normalized.
    SkeletonAlignBoneAxis(*one.skeleton, QuatIdentity(), aligned, 1);
    EXPECT_TRUE(SameJointRotation(aligned, QuatNormalize(float4(r.x, 0, 0, r.w)), 1e-5f));
    aligned = r;
    SkeletonAlignBoneAxis(*one.skeleton, r, aligned, 1);
    EXPECT_TRUE(SameJointRotation(aligned, r, 1e-6f));
    aligned = r;
    SkeletonAlignBoneAxis(*one.skeleton, QuatIdentity(), aligned, 0);  // no axes
    // Compared exactly, because a node without axes must leave the rotation untouched.
    EXPECT_EQ(aligned, r);

    // Opposite bone axes: a half turn about a perpendicular axis brings the axis onto ref's.
    const float4 ref = AxisAngle(0, 0, 1, 0.3f);
    // The extra half turn about z makes the two bone axes point in opposite directions. Their
    // cross product is then zero, so it gives no axis to turn about, and normalizing it would
    // produce NaN.
    float4 opposite = QuatMul(AxisAngle(0, 0, 1, 3.14159265f), ref);
    SkeletonAlignBoneAxis(*one.skeleton, ref, opposite, 1);
    EXPECT_TRUE(std::isfinite(opposite.x) && std::isfinite(opposite.w));
    // Only the bone axis is compared. Any perpendicular axis may serve for the half turn, so the
    // full rotation is not fixed.
    EXPECT_TRUE(PositionsNear(BoneAxis(opposite), BoneAxis(ref), 1e-4f));
}
