#include <cmath>

#include "animation/kinerva/Skeleton.h"
#include "foundation/math/Clamp.h"

namespace kinerva
{
namespace
{
// QuatBlend for the weights the solver meets: a full weight copies b.
float4 BlendRotation(const float4& a, const float4& b, float w)
{
    return w >= 1.0f ? b : QuatBlend(a, b, w);
}
}  // namespace

void SkeletonLimbStretch(const Skeleton&, int32_t a, int32_t b, int32_t c, const float4& goal, const float4& stretch,
                         SkeletonPose& local, const SkeletonPose& global)
{
    const float4 A = global[a].t, B = global[b].t, C = global[c].t;
    const float l1 = Length4(B - A), l2 = Length4(C - B), d = Length4(goal - A);
    const float ratio = d * SafeReciprocal(l1 + l2);
    const float s = stretch.x;
    if (!(ratio > 1 - s))
        return;
    const float k = Clamp((ratio - (1 - s)) * SafeReciprocal(2 * s), 0, 1);
    const float f = 1 + s * k * k;
    local[b].t = local[b].t * f;
    local[c].t = local[c].t * f;
}

void SkeletonTwoBoneIK(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float4& goal, float w,
                       SkeletonPose& local, SkeletonPose& global)
{
    const float4 qa0 = local[a].q, qb0 = local[b].q;

    // The middle node keeps its bend, its second DoF cleared and its third scaled by 0.9.
    float4 m;
    SkeletonGetDoF(m, skeleton, local, b);
    SkeletonSetDoF(skeleton, local, m * float4(1, 0, 0.9f, 0), b);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, c, b);

    const float4 A = global[a].t, B = global[b].t, C = global[c].t;
    const float l1 = Length4(B - A), l2 = Length4(C - B), d = Length4(C - A), e = Length4(goal - A);
    const float inv = SafeReciprocal(l1 * l2) * SafeReciprocal(2.0f);
    const float cosCur = Clamp((l1 * l1 + l2 * l2 - d * d) * inv, -1, 1);
    const float cosGoal = Clamp((l1 * l1 + l2 * l2 - e * e) * inv, -1, 1);
    const float h = (std::acos(cosCur) - std::acos(cosGoal)) * 0.5f;
    const float4 normal = Cross3(B - A, C - B);
    const float normalLength2 = Dot4(normal, normal);
    const float reach = l1 * l2;
    // A straight limb has no bend plane: the bend is skipped.
    if (normalLength2 > 1e-12f * reach * reach)
    {
        const float4 n = normal * Rsqrt(normalLength2);
        const float sh = std::sin(h);
        const float4 bend(n.x * sh, n.y * sh, n.z * sh, std::cos(h));
        global[b].q = QuatNormalize(QuatMul(bend, global[b].q));
        SkeletonPoseComputeLocalChain(skeleton, global, local, b, b);
    }
    local[b].q = BlendRotation(qb0, local[b].q, w);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, c, b);

    // Aim the top node; a goal on its position (or an end on it) leaves the aim out.
    const float4 u = global[c].t - A, v = goal - A;
    const float4 aim = ArcBetween(u, v);
    if (!IsDegenerateArc(aim, SafeSqrt(Dot4(u, u) * Dot4(v, v))))
    {
        global[a].q = QuatNormalize(QuatMul(QuatNormalize(aim), global[a].q));
        SkeletonPoseComputeLocalChain(skeleton, global, local, a, a);
    }
    const float back = std::pow(1 - w, 4.0f);
    local[a].q = BlendRotation(local[a].q, qa0, back);
}
}  // namespace kinerva
