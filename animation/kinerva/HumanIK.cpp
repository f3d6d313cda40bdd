/*
 * Bends an already posed body skeleton towards look-at and limb goals, and splits limb twist
 * between neighbouring bones. ApplyHumanGoalsAndLookAt edits the local pose L and the global pose
 * G together: each turn is made in global space and written back to local, and chains of G are
 * then rebuilt from L. Look-at comes first because turning the spine moves the arms, then limb
 * positions, then limb end rotations. The twist helpers use a scratch pose to keep the outer
 * bone's orientation while the inner bone changes.
 */
#include <cmath>

#include "animation/kinerva/Human.h"

namespace kinerva
{
// Indexed by goal number, feet at 0 and 1 and hands at 2 and 3. The choice between leg and arm
// stretch relies on this order.
const LimbBones kLimbBoneTable[4] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

namespace
{
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// The local rotation the node's axes give for zero muscle values.
float4 ZeroDoFRotation(const Skeleton& skeleton, int32_t node) { return DoFToRotation(skeleton.AxesOf(node), float4()); }
}  // namespace

// ---- twist --------------------------------------------------------------------------------------------

void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch, int parentBone, int childBone,
                    const float4& factor)
{
    // Scales the twist (the x degree of freedom) of the parent bone and hands the difference to
    // the child, whose orientation seen from above the pair stays the same. With a factor of 0.5,
    // an x of 0.8 becomes 0.4 and the rest ends up in the child's local rotation.
    const Skeleton& k = *human.m_Skeleton.Get();
    const int32_t a = human.NodeOf(parentBone), b = human.NodeOf(childBone);
    const float4 ref = local[a].q;
    const int32_t above = k.ParentOf(a);
    // Identity above the pair makes the chain rotations relative to that node, so nothing higher
    // up has to be computed.
    if (above >= 0)
        scratch[above].q = QuatIdentity();
    SkeletonPoseComputeGlobalQChain(k, local, scratch, b, a);
    const float4 child = scratch[b].q;

    float4 dof;
    SkeletonGetDoF(dof, k, local, a);
    dof.x = dof.x * factor.x;
    SkeletonSetDoF(k, local, dof, a);
    SkeletonAlignBoneAxis(k, ref, local[a].q, a);

    SkeletonPoseComputeGlobalQChain(k, local, scratch, b, a);
    scratch[b].q = child;
    SkeletonPoseComputeLocalQChain(k, scratch, local, b, b);
}

void HumanDistributeTwist(const Human& human, SkeletonPose& local, SkeletonPose& scratch)
{
    struct Pair
    {
        int parent, child;
        float Human::*factor;
    };
    // The outer pair of each limb comes before the inner one. The other way round, twist passed
    // from the upper arm to the lower arm would be scaled again and partly pushed on to the hand.
    static const Pair kPairs[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},     {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},   {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},         {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},       {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Pair& pair : kPairs)
    {
        const float f = human.*pair.factor;
        ScaleBoneTwist(human, local, scratch, pair.parent, pair.child, float4(f, f, f, f));
    }
}

// ---- limb end rotation ----------------------------------------------------------------------------------

void RedistributeLimbEndRotation(const Human& human, SkeletonPose& local, SkeletonPose& work, int middleBone,
                                 int endBone)
{
    // Shares the limb end's rotation between the middle and end bones without changing the end's
    // orientation relative to the node above the middle bone.
    const Skeleton& k = *human.m_Skeleton.Get();
    const int32_t m = human.NodeOf(middleBone), e = human.NodeOf(endBone);
    const float4 ref = local[m].q;
    const int32_t above = k.ParentOf(m);
    if (above >= 0)
        work[above].q = QuatIdentity();
    SkeletonPoseComputeGlobalQChain(k, local, work, e, m);
    const float4 end = work[e].q;

    local[m].q = ZeroDoFRotation(k, m);
    local[e].q = ZeroDoFRotation(k, e);
    SkeletonPoseComputeGlobalQChain(k, local, work, e, m);
    const float4 zero = work[e].q;

    // With both bones at zero muscles the end sits at zero, so end * conj(zero) is the turn still
    // wanted. Applied to the middle bone, it would bring the end exactly to its target; the
    // alignment against ref then adjusts the middle bone, and the last step gives the end whatever
    // is left.
    local[m].q = QuatNormalize(QuatMul(QuatMul(end, QuatConj(zero)), local[m].q));
    SkeletonAlignBoneAxis(k, ref, local[m].q, m);

    SkeletonPoseComputeGlobalQChain(k, local, work, e, m);
    work[e].q = end;
    SkeletonPoseComputeLocalQChain(k, work, local, e, e);
}

void ApplyLimbGoalRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& local,
                           const SkeletonPose& global, SkeletonPose& work)
{
    const LimbBones& limb = kLimbBoneTable[goal];
    const int32_t e = human.NodeOf(limb.goal);
    const int32_t p = human.m_Skeleton->ParentOf(e);
    // The goal rotation is global, so the parent's rotation is taken off first; global[p] must be
    // current.
    local[e].q = QuatNormalize(QuatMul(QuatConj(global[p].q), rotation));
    RedistributeLimbEndRotation(human, local, work, limb.middle, limb.end);
}

// ---- look-at and goals ----------------------------------------------------------------------------------

float4 LookAtRotation(const float4& pivot, const float4& eye, const float4& frame, const float4& axis,
                      const float4& target, float weight)
{
    const float d = Length4(target - eye);
    // The look point lies d from the eye, against axis in the node's frame, and the arc turns it
    // about the pivot towards the target. With pivot and eye at the origin, an identity frame,
    // axis (-1, 0, 0) and target (0, 0, 2), u is (2, 0, 0) and the arc turns +x to +z.
    const float4 u = eye - QuatRotate(frame, axis * d) - pivot;
    const float4 z = target - pivot;
    const float4 arc = ArcBetween(u, z);
    // A pivot on the target or on the look point leaves the node where it is.
    if (IsDegenerateArc(arc, SafeSqrt(Dot4(u, u) * Dot4(z, z))))
        return QuatIdentity();
    return QuatWeight(QuatNormalize(arc), weight);
}

void ApplyHumanGoalsAndLookAt(const Human& human, const HumanPose& pose, SkeletonPose& L, SkeletonPose& G,
                              SkeletonPose& X)
{
    // G must hold the global pose of L on entry, as the head is read from it before anything is
    // recomputed.
    const Skeleton& k = *human.m_Skeleton.Get();
    // The human's default pose, for the eyes' places in the head; a pose shorter than the skeleton
    // (as the pose copies allow) has no place for the nodes past its end, so they sit at the origin.
    const SkeletonPose* D = human.m_SkeletonPose.Get();
    auto defaultT = [D](int32_t n) { return D != nullptr && n < (int32_t)D->m_X.m_Count ? (*D)[n].t : float4(); };
    // x limits how far the target may be from straight ahead, y drives spine and chest, z neck and
    // head, w the eyes.
    const float cw = Clamp01(pose.m_LookAtWeight.x), bw = Clamp01(pose.m_LookAtWeight.y),
                hw = Clamp01(pose.m_LookAtWeight.z), ew = Clamp01(pose.m_LookAtWeight.w);
    float4 T = pose.m_LookAtPosition;
    const int32_t hips = human.NodeOf(kHips), spine = human.NodeOf(kSpine), chest = human.NodeOf(kChest),
                  neck = human.NodeOf(kNeck), head = human.NodeOf(kHead), leftEye = human.NodeOf(kLeftEye),
                  rightEye = human.NodeOf(kRightEye);
    const bool eyes = leftEye >= 0 && rightEye >= 0;
    const float4 c = eyes ? (defaultT(leftEye) + defaultT(rightEye)) * 0.5f : float4();
    const float4 up(0, 1, 0, 0);

    auto frame = [&](int32_t n) { return NodeRotationFromAxesSpace(human, n, G[n].q); };
    // r is a global turn, so it goes on the left. Only this node changes in G; its descendants
    // keep their old values until their chain is recomputed.
    auto turn = [&](int32_t n, const float4& r) {
        G[n].q = QuatNormalize(QuatMul(r, G[n].q));
        SkeletonPoseComputeLocalQChain(k, G, L, n, n);
    };

    if (cw > 0)
    {
        const float4 hq = frame(head);
        float4 E = eyes ? G[head].t + QuatRotate(G[head].q, c) : G[head].t;
        E.w = 0;
        const float4 delta = T - E;
        const float d = Length4(delta);
        const float4 f = QuatRotate(hq, float4(0, -d, 0, 0));
        const float f3 = f.x * f.x + f.y * f.y + f.z * f.z;
        const float4 cross = Cross3(f, delta);
        const float4 arc(cross.x, cross.y, cross.z,
                         f.x * delta.x + f.y * delta.y + f.z * delta.z + SafeSqrt(f3 * Dot4(delta, delta)));
        // A target on the eye point has no direction: it stays where it is.
        if (!IsDegenerateArc(arc, SafeSqrt(f3 * Dot4(delta, delta))))
        {
            float4 r = QuatNormalize(QuatNormalize(arc));
            if (r.w < 0)
                r = -r;
            // The allowed angle is (1 - cw) * 180 degrees, halved to compare with r.w, the cosine
            // of half the turn. At cw 0.5 the bound m is 0.707: a target 60 degrees off (r.w
            // 0.866) passes unchanged, one at 120 (r.w 0.5) is pulled back to about 75, and one
            // straight behind gets kk 1 and ends up straight ahead.
            const float m = std::cos(((1 - cw) * 180.0f) * 0.017453292f * 0.5f);
            if (m > r.w)
            {
                const float kk = (m - r.w) * SafeReciprocal(m);
                r = float4(r.x * (1 - kk), r.y * (1 - kk), r.z * (1 - kk), m + kk * (1 - m));
            }
            T = E + QuatRotate(r, f);
            T.w = 0;
        }
    }

    if (bw > 0)
    {
        // With a chest, the spine covers half the weight and the chest then works on what remains,
        // from freshly computed globals.
        const float s = chest >= 0 ? 0.5f * bw : bw;
        turn(spine, LookAtRotation(G[spine].t, G[head].t, frame(head), up, T, s));
        if (chest >= 0)
        {
            SkeletonPoseComputeGlobalChain(k, L, G, head, spine);
            turn(chest, LookAtRotation(G[chest].t, G[head].t, frame(head), up, T, bw));
        }
    }

    if (hw > 0)
    {
        SkeletonPoseComputeGlobalChain(k, L, G, head, spine);
        auto eyePoint = [&] { return eyes ? G[head].t + QuatRotate(G[head].q, G[head].s * c) : G[head].t; };
        if (neck >= 0)
            turn(neck, LookAtRotation(G[neck].t, eyePoint(), frame(head), up, T, 0.5f * hw));
        // Turning the head also moves the eye point, so the aim is corrected in three passes. At
        // hw 0.5 each pass takes about a quarter of the remaining angle.
        for (int i = 0; i < 3; ++i)
        {
            turn(head, LookAtRotation(G[head].t, eyePoint(), frame(head), up, T, hw * hw));
            SkeletonPoseComputeGlobalChain(k, L, G, head, head);
        }
    }

    if (ew > 0)
        for (int32_t n : {leftEye, rightEye})
        {
            if (n < 0)
                continue;
            SkeletonPoseComputeGlobalChain(k, L, G, n, n);
            turn(n, LookAtRotation(G[n].t, G[n].t, frame(n), float4(-1, 0, 0, 0), T, ew));
        }

    // All positions are solved before any rotation, because the two-bone solve turns the bones
    // above the limb end.
    for (int g = 0; g < HumanPose::kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightT > 0))
            continue;
        const float w = Clamp01(goal.m_WeightT);
        const LimbBones& limb = kLimbBoneTable[g];
        const int32_t a = human.NodeOf(limb.top), b = human.NodeOf(limb.middle), e = human.NodeOf(limb.end);
        SkeletonPoseComputeGlobalChain(k, L, G, e, hips);
        const float4 p = G[e].t + (goal.m_X.t - G[e].t) * w;
        const float s = w * (g < 2 ? human.m_LegStretch : human.m_ArmStretch);
        SkeletonLimbStretch(k, a, b, e, p, float4(s, s, s, s), L, G);
        SkeletonPoseComputeGlobalChain(k, L, G, e, a);
        SkeletonTwoBoneIK(k, a, b, e, goal.m_X.t, w, L, G);
    }

    for (int g = 0; g < HumanPose::kGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0))
            continue;
        const float w = Clamp01(goal.m_WeightR);
        const LimbBones& limb = kLimbBoneTable[g];
        SkeletonPoseComputeGlobalChain(k, L, G, human.NodeOf(limb.end), hips);
        const int32_t n = human.NodeOf(limb.goal);
        const float4 q = QuatBlend(frame(n), goal.m_X.q, w);
        ApplyLimbGoalRotation(human, NodeRotationToAxesSpace(human, n, q), g, L, G, X);
    }
}
}  // namespace kinerva
