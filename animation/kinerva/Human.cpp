/*
 * Turns muscle values into node rotations and derives the body's mass centre and orientation from
 * the posed skeleton. The table kBones ties the human bones to masses and muscle indices, and the
 * mapping functions read it to find what drives a node. HumanPoseToSkeletonPose joins the pieces:
 * it folds the muscles of absent bones, applies the rest, computes global transforms, measures the
 * body frame and places the hips relative to it. CheckAvatarConstant tests beforehand the node
 * indices that the other functions use without a range check.
 */
#include "animation/kinerva/Human.h"

#include "animation/kinerva/HumanPoseOps.h"

namespace kinerva
{
namespace
{
// The masses are relative weights; InitHuman divides them by their sum. A muscle entry is an index
// into HumanPose::m_DoFArray.
struct BoneInfo
{
    float mass;
    int8_t muscle[3];  // body DoF on lanes x, y, z, -1 for none
};

// Rows follow the order of HumanBone, so inserting or moving an enumerator means changing the same
// row here. The hips have no muscles, and the eyes and jaw have zero mass, so they do not pull on
// the body centre.
const BoneInfo kBones[kHumanBoneCount] = {
    {12, {-1, -1, -1}}, {10, {20, 19, 18}}, {10, {28, 27, 26}}, {4, {22, -1, 21}},   {4, {30, -1, 29}},
    {0.8f, {-1, 24, 23}}, {0.8f, {-1, 32, 31}}, {2.5f, {2, 1, 0}}, {24, {5, 4, 3}}, {1, {8, 7, 6}},
    {4, {11, 10, 9}},   {0.5f, {-1, 35, 34}}, {0.5f, {-1, 44, 43}}, {2, {38, 37, 36}}, {2, {47, 46, 45}},
    {1.5f, {40, -1, 39}}, {1.5f, {49, -1, 48}}, {0.5f, {-1, 42, 41}}, {0.5f, {-1, 51, 50}}, {0.2f, {-1, -1, 25}},
    {0.2f, {-1, -1, 33}}, {0, {-1, 13, 12}},    {0, {-1, 15, 14}},    {0, {-1, 17, 16}},
};

// Accepts -1 for an unmapped entry even when there is no skeleton; without one, no other value
// passes. With 20 nodes, 19 passes while 20 and -2 fail.
bool IsInSkeleton(int32_t index, const Skeleton* skeleton)
{
    return index >= -1 && (index == -1 || (skeleton != nullptr && index < (int32_t)skeleton->m_NodeCount));
}
}  // namespace

Human::Human() { InitHuman(*this); }

// Returns the first fault found as a string literal, so the caller has nothing to free. Absent
// skeletons, human and hands are accepted.
const char* CheckAvatarConstant(const AvatarConstant& c)
{
    // Skeletons are checked before the indices, which are then compared with their node counts.
    const Skeleton* avatar = c.m_AvatarSkeleton.Get();
    // The cast gives both list entries one type, without which the braced list could not be
    // deduced.
    for (const Skeleton* skeleton : {avatar, (const Skeleton*)c.m_RootMotionSkeleton.Get()})
        if (skeleton != nullptr)
            if (const char* fault = CheckSkeleton(*skeleton))
                return fault;
    if (!IsInSkeleton(c.m_RootMotionBoneIndex, avatar))
        return "the root motion bone index is out of range";
    // Entries of both arrays name nodes of the avatar skeleton, whereas the reverse array further
    // down names nodes of the human's own skeleton.
    for (const OffsetArray<int32_t>* array : {&c.m_HumanSkeletonIndexArray, &c.m_RootMotionSkeletonIndexArray})
        for (int32_t index : *array)
            if (!IsInSkeleton(index, avatar))
                return "a skeleton index array entry is out of range";
    const Human* human = c.m_Human.Get();
    if (human == nullptr)
        return nullptr;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    if (skeleton != nullptr)
        if (const char* fault = CheckSkeleton(*skeleton))
            return fault;
    for (int32_t index : c.m_HumanSkeletonReverseIndexArray)
        if (!IsInSkeleton(index, skeleton))
            return "a skeleton index array entry is out of range";
    // A bone left at -1 passes here, so code that needs a particular bone must still account for
    // its absence.
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (!IsInSkeleton(human->m_HumanBoneIndex[b], skeleton))
            return "a human bone index is out of range";
    for (const Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
        if (hand != nullptr)
            for (int32_t index : hand->m_HandBoneIndex)
                if (!IsInSkeleton(index, skeleton))
                    return "a hand bone index is out of range";
    return nullptr;
}

// ---- body mapping ------------------------------------------------------------------------------------

void InitHuman(Human& human)
{
    // Pointers are overwritten without freeing what they referred to, so on a human already in use
    // this drops its skeleton, pose and hands.
    human.m_RootX = XformIdentity();
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    human.m_Handles.m_Count = 0;
    human.m_Handles.m_Data.Set(nullptr);
    human.m_ColliderArray.m_Count = 0;
    human.m_ColliderArray.m_Data.Set(nullptr);
    // Dividing by the sum makes the 24 masses add up to 1. The table sums to 82.5, so the hips get
    // 12 / 82.5, about 0.145.
    float total = 0;
    for (const BoneInfo& bone : kBones)
        total += bone.mass;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        // -1 means unmapped. The mapping functions skip such bones, so a fresh human drives no
        // nodes until indices are filled in.
        human.m_HumanBoneIndex[b] = -1;
        human.m_ColliderIndex[b] = -1;
        human.m_HumanBoneMass[b] = kBones[b].mass / total;
    }
    human.m_Scale = 1;
    human.m_ArmTwist = human.m_ForeArmTwist = human.m_UpperLegTwist = human.m_LegTwist = 0.5f;
    human.m_ArmStretch = human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0;
    human.m_HasLeftHand = human.m_HasRightHand = false;
}

void InitHand(Hand& hand) { hand.InitHandBones(); }

// Neither argument is checked: bone must be 0 to 23 and lane 0 to 2.
int32_t BoneMuscleIndex(int bone, int lane) { return kBones[bone].muscle[lane]; }

void ApplyBoneDoFToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local, int bone)
{
    // Any value other than -1 is used as a node index, which is why CheckAvatarConstant rejects
    // lower ones.
    const int32_t node = human.NodeOf(bone);
    if (node == -1)
        return;
    float lanes[3];
    for (int lane = 0; lane < 3; ++lane)
    {
        const int muscle = kBones[bone].muscle[lane];
        // A lane without a muscle is set to zero. The left lower leg, with muscles 22, none and
        // 21, gives (d[22], 0, d[21]).
        lanes[lane] = muscle < 0 ? 0.0f : pose.m_DoFArray[muscle];
    }
    SkeletonSetDoF(*human.m_Skeleton.Get(), local, float4(lanes[0], lanes[1], lanes[2], 0), node);
}

void ApplyHandDoFToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    for (int f = 0; f < kFingerCount; ++f)
        for (int p = 0; p < 3; ++p)
        {
            // Three consecutive entries belong to one finger, so finger 1, phalanx 2 is entry 5.
            const int32_t node = hand.m_HandBoneIndex[3 * f + p];
            if (node < 0)
                continue;
            // A finger's values are consecutive too. The first phalanx uses two of them, so
            // phalanges 1 and 2 read dof[2] and dof[3], which explains the p + 1 below.
            const float* dof = pose.m_DoFArray + kFingerDofCount * f;
            // Phalanx 0: "1 Stretched" on z, "Spread" on y; 1 and 2: "2/3 Stretched" on z.
            const float4 v = p == 0 ? float4(0, dof[1], dof[0], 0) : float4(0, 0, dof[p + 1], 0);
            SkeletonSetDoF(skeleton, local, v, node);
        }
}

void ApplyHumanDoFToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    // Starts after the hips, which have no muscles. This also lets HumanPoseToSkeletonPose apply a
    // second set of muscles without disturbing hips it has already placed.
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        ApplyBoneDoFToSkeleton(human, pose, local, bone);
    // The flag alone decides, and the pointer is then dereferenced, so the flag may be true only
    // while m_LeftHand is set. The same holds for the right hand.
    if (human.m_HasLeftHand)
        ApplyHandDoFToSkeleton(*human.m_LeftHand.Get(), *human.m_Skeleton.Get(), pose.m_LeftHandPose, local);
    if (human.m_HasRightHand)
        ApplyHandDoFToSkeleton(*human.m_RightHand.Get(), *human.m_Skeleton.Get(), pose.m_RightHandPose, local);
}

// ApplyBoneDoFToSkeleton skips unmapped bones, so without this step their share of the motion
// would be lost. The sources are zeroed after being added, so a second call on the same pose adds
// nothing more.
void FoldMissingBoneDoF(const Human& human, HumanPose& pose)
{
    float* d = pose.m_DoFArray;
    auto fold = [d](int into, int from, float k) {
        d[into] += k * d[from];
    };
    if (human.NodeOf(kNeck) < 0)
    {
        // The neck's muscles 6 to 8 go to the head's 9 to 11, lane for lane. The comma operator
        // makes sure each value is added before it is cleared.
        for (int i = 0; i < 3; ++i)
            d[9 + i] += d[6 + i], d[6 + i] = 0;
    }
    if (human.NodeOf(kChest) < 0)
    {
        // The chest's muscles 3 to 5 go to the spine's 0 to 2.
        for (int i = 0; i < 3; ++i)
            d[0 + i] += d[3 + i], d[3 + i] = 0;
    }
    if (human.NodeOf(kLeftShoulder) < 0)
    {
        // The shoulder's z and y muscles go to the same lanes of the upper arm, scaled down. A
        // value of 0.8 in d[35] adds 0.225 to d[37].
        fold(36, 34, 0.15f);
        fold(37, 35, 0.28125f);
        d[34] = d[35] = 0;
    }
    if (human.NodeOf(kRightShoulder) < 0)
    {
        // The right side's indices are the left side's plus 9, with the same factors.
        fold(45, 43, 0.15f);
        fold(46, 44, 0.28125f);
        d[43] = d[44] = 0;
    }
}

// Approximates a bone's centre from joint positions, mostly the midpoint to the next joint. The
// neighbours it reads must be mapped, since at() indexes with NodeOf directly; a missing chest,
// neck or shoulder is handled in the spine and chest cases.
float4 BoneMassCenter(const Human& human, const SkeletonPose& global, int bone)
{
    auto at = [&](int b) { return global[human.NodeOf(b)].t; };
    auto present = [&](int b) { return human.NodeOf(b) >= 0; };
    switch (bone)
    {
        case kHips: return (at(kLeftUpperLeg) + at(kRightUpperLeg) + at(kSpine)) * 0.33333334f;
        case kLeftUpperLeg: return (at(kLeftUpperLeg) + at(kLeftLowerLeg)) * 0.5f;
        case kRightUpperLeg: return (at(kRightUpperLeg) + at(kRightLowerLeg)) * 0.5f;
        case kLeftLowerLeg: return (at(kLeftLowerLeg) + at(kLeftFoot)) * 0.5f;
        case kRightLowerLeg: return (at(kRightLowerLeg) + at(kRightFoot)) * 0.5f;
        case kSpine:
            // Without a chest the upper arms stand in for the top of the trunk. The weights 0.1
            // and twice 0.45 still add up to 1, so the result remains an average of positions.
            return present(kChest) ? (at(kSpine) + at(kChest)) * 0.5f
                                   : at(kSpine) * 0.1f + (at(kLeftUpperArm) + at(kRightUpperArm)) * 0.45f;
        case kChest:
            // One missing bone among the three is enough to switch to the upper arms, which keeps
            // the average balanced between left and right.
            return present(kNeck) && present(kLeftShoulder) && present(kRightShoulder)
                       ? (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * 0.25f
                       : (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * 0.33333334f;
        case kNeck: return (at(kNeck) + at(kHead)) * 0.5f;
        case kLeftShoulder: return (at(kLeftShoulder) + at(kLeftUpperArm)) * 0.5f;
        case kRightShoulder: return (at(kRightShoulder) + at(kRightUpperArm)) * 0.5f;
        case kLeftUpperArm: return (at(kLeftUpperArm) + at(kLeftLowerArm)) * 0.5f;
        case kRightUpperArm: return (at(kRightUpperArm) + at(kRightLowerArm)) * 0.5f;
        // The left forearm's centre is taken from the upper arm to the hand.
        case kLeftLowerArm: return (at(kLeftUpperArm) + at(kLeftHand)) * 0.5f;
        case kRightLowerArm: return (at(kRightLowerArm) + at(kRightHand)) * 0.5f;
        // Feet, head, hands, toes, eyes and jaw use their own joint position.
        default: return at(bone);
    }
}

// Builds a body frame from four joints, so both upper legs and both upper arms must be mapped. x
// runs from left to right, averaged over hips and shoulders, and y runs from the hips up to the
// shoulders.
float4 BodyOrientation(const Human& human, const SkeletonPose& global)
{
    auto at = [&](int b) { return global[human.NodeOf(b)].t; };
    const float4 lul = at(kLeftUpperLeg), rul = at(kRightUpperLeg), lua = at(kLeftUpperArm), rua = at(kRightUpperArm);
    const float4 hips = (lul + rul) * 0.5f, shoulders = (lua + rua) * 0.5f;
    float4 x = (rul - lul) + (rua - lua);
    x = x * Rsqrt(Dot4(x, x));
    float4 y = shoulders - hips;
    y = y * Rsqrt(Dot4(y, y));
    const float4 z = Cross3(x, y);
    // The measured x need not be perpendicular to y. Rebuilding it from y and z keeps the spine
    // direction exact and moves any error into x.
    x = Cross3(y, z);
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // Converts the axes to a quaternion, choosing the branch whose own component sums to at least
    // 1, so normalizing never divides by something close to zero. Unturned axes give (0, 0, 0, 4);
    // a half turn about y takes the third branch and gives (0, 4, 0, 0).
    if (m00 >= 0 && m11 + m22 >= 0)
        q = {m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22};
    else if (m00 >= 0)
        q = {1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    else if (m11 - m22 >= 0)
        q = {m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20};
    else
        q = {m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01};
    q = QuatNormalize(q);
    // Takes out the human's reference rotation, so a body oriented like m_RootX yields the
    // identity.
    return QuatNormalize(QuatMul(q, QuatConj(human.m_RootX.q)));
}

xform BodyCenterX(const Human& human, const SkeletonPose& global)
{
    float weight = 0;
    float4 position;
    for (int b = 0; b < kHumanBoneCount; ++b)
        if (human.NodeOf(b) >= 0)
        {
            weight += human.m_HumanBoneMass[b];
            position = position + BoneMassCenter(human, global, b) * human.m_HumanBoneMass[b];
        }
    // Unmapped bones add neither mass nor position, so the sum is divided by the mass actually
    // found. Without a neck that is 81.5 / 82.5, and leaving out the division would pull the
    // centre toward the origin.
    const float rw = SafeReciprocal(weight);
    return MakeXform(position * float4(rw, rw, rw, rw), BodyOrientation(human, global), float4(1, 1, 1, 1));
}

// Appends the node's post-rotation; NodeRotationToAxesSpace appends its conjugate, so for unit
// quaternions the two undo each other. A node without axes keeps its rotation unchanged in both.
float4 NodeRotationFromAxesSpace(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = human.m_Skeleton->AxesOf(node);
    return axes == nullptr ? q : QuatNormalize(QuatMul(q, axes->m_PostQ));
}

float4 NodeRotationToAxesSpace(const Human& human, int32_t node, const float4& q)
{
    const Axes* axes = human.m_Skeleton->AxesOf(node);
    return axes == nullptr ? q : QuatNormalize(QuatMul(q, QuatConj(axes->m_PostQ)));
}

// Goals 0 and 1 are the feet and share a rotation, 2 is the left hand, and any other value is
// treated as the right hand.
float4 GoalReferenceRotation(int goal)
{
    const float a = 0.7071070075f;
    switch (goal)
    {
        case 0:
        case 1: return {0.5f, -0.5f, 0.5f, 0.5f};
        case 2: return {a, 0, a, 0};
        default: return {0, a, 0, a};
    }
}

// ---- human pose to skeleton pose -----------------------------------------------------------------------

void HumanPoseToSkeletonPose(const Human& human, const HumanPose& source, const HumanPose* second,
                             const xform& world, HumanPose& output, SkeletonPose& local, SkeletonPose& scratch)
{
    const HumanPose& goals = second != nullptr ? *second : source;
    const float k = human.m_Scale;
    const Skeleton& skeleton = *human.m_Skeleton.Get();
    // The human's scale applies to the position alone, before the world transform. With scale 2,
    // an unscaled and unrotated world at (1, 0, 0) and a position of (0, 1, 0), the result is (1,
    // 2, 0).
    auto toWorld = [&](const xform& x) {
        return MakeXform(world.t + QuatRotate(world.q, world.s * (x.t * k)), QuatNormalize(QuatMul(world.q, x.q)),
                         world.s * x.s);
    };

    output.m_RootX = toWorld(source.m_RootX);
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
    {
        xform x = toWorld(goals.m_GoalArray[g].m_X);
        // The first two goals are the feet. An unmapped foot or one without axes gives length 0,
        // which leaves the goal where it is.
        if (g < 2)
        {
            const int32_t footNode = human.NodeOf(g == 0 ? kLeftFoot : kRightFoot);
            const Axes* foot = footNode >= 0 ? skeleton.AxesOf(footNode) : nullptr;
            const float length = foot != nullptr ? foot->m_Length : 0.0f;
            x.t = x.t + QuatRotate(x.q, float4(-length * x.s.x, 0, 0, 0));
        }
        output.m_GoalArray[g].m_X = x;
    }
    for (int i = 0; i < HumanPose::kDoFCount; ++i)
        output.m_DoFArray[i] = source.m_DoFArray[i];
    CopyHandPoseDoF(source.m_LeftHandPose, output.m_LeftHandPose);
    CopyHandPoseDoF(source.m_RightHandPose, output.m_RightHandPose);

    // Starting from the stored pose gives nodes that no muscle drives a defined transform.
    CopySkeletonPose(*human.m_SkeletonPose.Get(), local);
    // Folding works on the copy in output, since source is const, and must come before the muscles
    // are applied.
    FoldMissingBoneDoF(human, output);
    ApplyHumanDoFToSkeleton(human, output, local);
    SkeletonPoseComputeGlobal(skeleton, local, scratch);
    // The body frame can be measured only after the muscles are applied and the globals computed,
    // as it depends on where the limbs ended up.
    const xform body = BodyCenterX(human, scratch);
    const int32_t hips = human.NodeOf(kHips);
    if (hips >= 0)
    {
        // Expresses the hips relative to the body frame, so that giving node 0 the root transform
        // puts the body centre there. Without rotation, hips at height 1 and a centre at 1.1 give
        // a local offset of -0.1.
        const float4 inverse = QuatConj(body.q);
        local[hips].t = QuatRotate(inverse, scratch[hips].t - body.t);
        local[hips].q = QuatNormalize(QuatMul(inverse, scratch[hips].q));
        local[hips].s = scratch[hips].s;
    }

    // Replaces the muscles without measuring the body again, so the hips stay where source put
    // them. Folding is repeated because the copy brings back the muscles of absent bones.
    if (second != nullptr)
    {
        for (int i = 0; i < HumanPose::kDoFCount; ++i)
            output.m_DoFArray[i] = second->m_DoFArray[i];
        CopyHandPoseDoF(second->m_LeftHandPose, output.m_LeftHandPose);
        CopyHandPoseDoF(second->m_RightHandPose, output.m_RightHandPose);
        FoldMissingBoneDoF(human, output);
        ApplyHumanDoFToSkeleton(human, output, local);
    }
    // Written last so that no earlier step can overwrite node 0, which carries the world-space
    // root.
    local[0] = output.m_RootX;
}
}  // namespace kinerva
