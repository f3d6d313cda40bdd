/*
 * Samples a clip's motion transform at the previous and the current time, turns the pair into the
 * frame's displacement and composes that onto the avatar root. EvaluateGenericRootMotion drives
 * the clip side: it samples, adjusts start, stop, previous and current in one ApplyMotionSettings
 * call so that they stay comparable, then passes them to MotionDisplacement.
 * RootMotionBoneToValues rewrites the bound values of the chain's nodes from a MotionOutput, with
 * two workspace poses as scratch space. IntegrateRootMotion accumulates m_DX in m_AvatarX, which
 * carries over from call to call.
 */
#include "animation/kinerva/RootMotion.h"

#include <cmath>

#include "animation/kinerva/AnimationSet.h"
#include "animation/kinerva/AvatarEvaluation.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/Skeleton.h"

namespace kinerva
{
void XformMulInverse(xform& out, const xform& a, const xform& b)
{
    const float4 q = QuatConj(b.q);
    const float4 s = SafeReciprocal(b.s);
    // A transform scales, rotates, then translates, so its inverse rotates back before dividing by
    // the scale. With b at (2, 0, 0), scale 2 and no rotation, t is (-1, 0, 0) and s is 0.5; an a
    // equal to b then gives 2 + 2 * -1 = 0.
    const float4 t = QuatRotate(q, -b.t) * s;
    out.t = a.t + QuatRotate(a.q, a.s * t);
    out.q = QuatNormalize(QuatMul(a.q, q));
    out.s = a.s * s;
}

float4 ExtractYRotation(const float4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The direction q gives to +Y: the second column of its rotation matrix.
    const float4 u(2 * (x * y - z * w), 2 * (y * y + w * w) - 1, 2 * (y * z + x * w), 0);
    const float uu = Dot4(u, u);
    const float length = uu > 0 ? std::sqrt(uu) : 0.0f;
    // The shortest arc from +Y to u, not normalized; zero when u points down.
    const float4 swing(u.z, 0, -u.x, u.y + length);
    // Taking the swing off q leaves a turn that keeps +Y in place, so x and z hold only rounding
    // and are dropped. A quarter turn about X has u = (0, 0, 1) and swing (1, 0, 0, 1); the twist
    // (0, 0, 0, 1.414) normalizes to the identity.
    const float4 twist = QuatMul(QuatConj(swing), q);
    const float4 yaw(0, twist.y, 0, twist.w);
    const float yy = Dot4(yaw, yaw);
    if (!(yy > 0) || !std::isfinite(yy))
        return QuatIdentity();
    return QuatNormalize(yaw);
}

float4 YRotationFromDegrees(float degrees)
{
    const float a = degrees * 0.017453292f;
    const float sign = a > 0 ? 1.0f : (a < 0 ? -1.0f : 0.0f);
    // Rounded through the sum so the half angle has the precision of a quarter turn.
    const float sum = std::fabs(a) * 0.5f + 1.5707964f;
    float h = sign * (sum - 1.5707964f);
    const float kLimit = 1.5707954f;
    // The float nearest a quarter turn lies just past the pole of tan, where the tangent is hugely
    // negative; the clamp keeps the turn's sign. Angles outside -180 to 180 degrees stop at the
    // half turn instead of wrapping.
    h = h < -kLimit ? -kLimit : (h > kLimit ? kLimit : h);
    const float tau = std::tan(h);
    // Normalizes (0, tau, 0, 1): 90 degrees gives tau = 1, r = 0.707 and the result (0, 0.707, 0,
    // 0.707).
    const float r = 1.0f / std::sqrt(1.0f + tau * tau);
    return float4(0, tau * r, 0, r);
}

float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float x, float& normalized,
                 float& cycles)
{
    return MapClipTime(x, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + input.cycleOffset, clip.m_LoopTime,
                       input.reverse, normalized, cycles);
}

float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float x, float& normalized)
{
    float cycles = 0;
    return ClipTimeOf(clip, input, x, normalized, cycles);
}

void ApplyMotionSettings(const ClipMuscleConstant& c, xform& start, xform* const* others, int count)
{
    // Orientation: only the turn about Y, offset and optionally relative to the start.
    const float4 offset = YRotationFromDegrees(c.m_OrientationOffsetY);
    // Read before start is adjusted below, as move is. With start at yaw 30, another transform at
    // yaw 50 and an offset of 10 degrees, turn is -20 degrees and they end at 10 and 30.
    const float4 reference = c.m_KeepOriginalOrientation ? QuatConj(ExtractYRotation(start.q)) : QuatIdentity();
    const float4 turn = QuatMul(offset, reference);
    // Position: raised by the level, optionally relative to the start's height or ground position.
    float4 move(0, c.m_Level, 0, 0);
    if (c.m_KeepOriginalPositionY)
        move.y = c.m_Level - start.t.y;
    if (c.m_KeepOriginalPositionXZ)
    {
        move.x = -start.t.x;
        move.z = -start.t.z;
    }
    auto adjust = [&](xform& x) {
        x.q = QuatMul(turn, ExtractYRotation(x.q));
        x.t = x.t + move;
    };
    // Start goes first because the loop blend copies its adjusted parts into the others.
    adjust(start);
    for (int i = 0; i < count; ++i)
    {
        xform& x = *others[i];
        adjust(x);
        // Loop blend: the others take the start's parts.
        if (c.m_LoopBlendOrientation)
            x.q = start.q;
        if (c.m_LoopBlendPositionY)
            x.t.y = start.t.y;
        if (c.m_LoopBlendPositionXZ)
        {
            x.t.x = start.t.x;
            x.t.z = start.t.z;
        }
    }
}

xform MotionDisplacement(const ClipMuscleConstant& c, const ClipMuscleInput& in, float np, float nc, const xform& xp,
                         const xform& xc, const xform& s, const xform& e)
{
    xform dx = XformIdentity();
    bool computed = false;
    if (c.m_LoopTime)
    {
        const float d = nc - np;
        // A change of more than half a cycle counts as a wrap, so a step must stay within half a
        // cycle for its direction to be read right: 0.9 to 0.1 goes forward through the end, 0.1
        // to 0.9 backward through the beginning.
        if (std::fabs(d) <= 0.5f)
        {
            if (nc != np)
            {
                dx = XformInFrame(xp, xc);
                computed = true;
            }
        }
        else if (nc < np)
        {
            // Wrapped forward past the end: to the stop transform, then from the start.
            dx = XformMul(XformInFrame(xp, e), XformInFrame(s, xc));
            computed = true;
        }
        else if (nc > np)
        {
            // Wrapped backward past the beginning: to the start transform, then from the stop.
            dx = XformMul(XformInFrame(xp, s), XformInFrame(e, xc));
            computed = true;
        }
    }
    else if (in.time != in.previousTime)
    {
        dx = XformInFrame(xp, xc);
        computed = true;
    }
    // XformInFrame keeps the second transform's scale; left in, it would multiply into the avatar
    // root's scale frame after frame.
    if (computed)
        dx.s = float4(1, 1, 1, 1);

    // The displacement turns about Y only, with w >= 0.
    const float w = dx.q.w != 0.0f ? dx.q.w : 0.000001f;
    // Dividing by w settles the sign, since q and -q are the same rotation: y = -0.5, w = -0.866
    // becomes 0.577 and 1, then 0.5 and 0.866.
    dx.q = QuatNormalize(float4(0, dx.q.y / w, 0, 1));
    // After ApplyMotionSettings with the same flags these parts are already equal in the
    // transforms; clearing them keeps rounding from adding up in the avatar root.
    if (c.m_LoopBlendPositionY)
        dx.t.y = 0;
    if (c.m_LoopBlendPositionXZ)
    {
        dx.t.x = 0;
        dx.t.z = 0;
    }
    if (c.m_LoopBlendOrientation)
        dx.q = QuatIdentity();
    return dx;
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& c, const ClipMuscleInput& in, MotionOutput& o,
                               ClipCache& cache)
{
    // Set first, so a clip without motion curves gives no displacement; the start and stop
    // transforms are left unwritten then.
    o.m_DX = XformIdentity();
    o.m_MotionX = XformIdentity();
    if (c.m_IndexArray[0] == -1 || c.m_Clip.Get() == nullptr)
        return;
    float np = 0, nc = 0;
    const float tp = ClipTimeOf(c, in, in.previousTime, np);
    const float tc = ClipTimeOf(c, in, in.time, nc);
    xform xp, xc;
    SampleClipMotionX(xp, c, cache, tp);
    SampleClipMotionX(xc, c, cache, tc);
    xform s = c.m_MotionStartX, e = c.m_MotionStopX;
    xform* const others[] = {&xc, &xp, &e};
    ApplyMotionSettings(c, s, others, 3);
    o.m_MotionX = xc;
    o.m_MotionStartX = s;
    o.m_MotionStopX = e;
    o.m_DX = MotionDisplacement(c, in, np, nc, xp, xc, s, e);
}

namespace
{
// The local transform of root motion skeleton node n from the bound values, else the avatar's pose.
xform ChainNodeLocal(const AvatarBindings& bindings, const ValueArray& values, int32_t avatarNode, const xform& fallback)
{
    const AvatarConstant& avatar = *bindings.avatar;
    xform x = fallback;
    const SkeletonPose* pose = avatar.m_AvatarSkeletonPose.Get();
    if (avatarNode >= 0 && pose != nullptr && uint32_t(avatarNode) < pose->m_X.m_Count)
        x = (*pose)[avatarNode];
    if (avatarNode < 0 || bindings.nodeTable == nullptr || uint32_t(avatarNode) >= bindings.nodeCount)
        return x;
    // Three indices per avatar node, for position, rotation and scale, negative where the part is
    // not bound: node 2 reads entries 6, 7 and 8. A bound part overrides the pose, the others keep
    // it.
    const int32_t* triple = bindings.nodeTable + 3 * avatarNode;
    if (triple[0] >= 0 && uint32_t(triple[0]) < values.m_Position.m_Count)
        x.t = values.m_Position[triple[0]];
    if (triple[1] >= 0 && uint32_t(triple[1]) < values.m_Quaternion.m_Count)
        x.q = values.m_Quaternion[triple[1]];
    if (triple[2] >= 0 && uint32_t(triple[2]) < values.m_Scale.m_Count)
        x.s = values.m_Scale[triple[2]];
    return x;
}

void WriteChainNode(const AvatarBindings& bindings, ValueArray& values, int32_t avatarNode, const xform& x)
{
    if (avatarNode < 0 || bindings.nodeTable == nullptr || uint32_t(avatarNode) >= bindings.nodeCount)
        return;
    const int32_t* triple = bindings.nodeTable + 3 * avatarNode;
    if (triple[0] >= 0 && uint32_t(triple[0]) < values.m_Position.m_Count)
        values.m_Position[triple[0]] = x.t;
    if (triple[1] >= 0 && uint32_t(triple[1]) < values.m_Quaternion.m_Count)
        values.m_Quaternion[triple[1]] = x.q;
    if (triple[2] >= 0 && uint32_t(triple[2]) < values.m_Scale.m_Count)
        values.m_Scale[triple[2]] = x.s;
}

// Handles one set of values: measures the bone with the root at identity, puts the motion on the
// root and solves the bone's local transform again. A bone right below the root at (3, 1, 0) with
// a motion of (3, 0, 0) ends at (0, 1, 0) locally.
void MoveMotionToChainRoot(const AvatarBindings& bindings, const xform& motion, ValueArray& values, SkeletonPose& local,
                           SkeletonPose& global)
{
    const AvatarConstant& avatar = *bindings.avatar;
    const Skeleton& chain = *avatar.m_RootMotionSkeleton.Get();
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.begin();
    const SkeletonPose* chainPose = avatar.m_RootMotionSkeletonPose.Get();
    const int32_t nodes = int32_t(chain.m_NodeCount);
    // The chain runs from the avatar root (node 0) down to the root motion bone (its last node).
    const int32_t bone = nodes - 1;
    for (int32_t n = nodes - 1; n > 0; --n)
    {
        const xform fallback =
            chainPose != nullptr && uint32_t(n) < chainPose->m_X.m_Count ? (*chainPose)[n] : XformIdentity();
        local[n] = ChainNodeLocal(bindings, values, map[n], fallback);
    }
    local[0] = XformIdentity();
    SkeletonPoseComputeGlobal(chain, local, global);
    const xform boneGlobal = global[bone];
    local[0] = motion;
    if (avatar.m_RootMotionBoneIndex > 0 && bone > 0)
    {
        // The chain above the bone follows the moved root; the bone keeps its global transform.
        const int32_t parent = chain.ParentOf(bone);
        if (parent >= 0)
        {
            SkeletonPoseComputeGlobalChain(chain, local, global, parent, 0);
            local[bone] = XformInvMul(global[parent], boneGlobal);
        }
    }
    local[0] = XformIdentity();
    // Node 0 is left out, so the motion itself does not enter the values.
    for (int32_t n = 1; n < nodes; ++n)
        WriteChainNode(bindings, values, map[n], local[n]);
}
}  // namespace

void RootMotionBoneToValues(const AvatarBindings& bindings, const MotionOutput& motion, ValueArray& values,
                            AvatarWorkspace& workspace)
{
    const AvatarConstant* avatar = bindings.avatar;
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    SkeletonPose* local = workspace.m_RootMotionSkeletonPoseA;
    SkeletonPose* global = workspace.m_RootMotionSkeletonPoseB;
    if (avatar == nullptr || cw == nullptr || local == nullptr || global == nullptr)
        return;
    // MoveMotionToChainRoot indexes the map and both poses by chain node without testing, so their
    // counts are checked here.
    const Skeleton* chain = avatar->m_RootMotionSkeleton.Get();
    if (chain == nullptr || chain->m_NodeCount == 0 || avatar->m_RootMotionBoneIndex < 0 ||
        avatar->m_RootMotionSkeletonIndexArray.m_Count < chain->m_NodeCount || local->m_X.m_Count < chain->m_NodeCount ||
        global->m_X.m_Count < chain->m_NodeCount)
        return;
    // The three passes can share the scratch poses because each refills them for the whole chain.
    if (cw->m_StartValues != nullptr)
        MoveMotionToChainRoot(bindings, motion.m_MotionStartX, *cw->m_StartValues, *local, *global);
    if (cw->m_StopValues != nullptr)
        MoveMotionToChainRoot(bindings, motion.m_MotionStopX, *cw->m_StopValues, *local, *global);
    MoveMotionToChainRoot(bindings, motion.m_MotionX, values, *local, *global);
}

void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput&, const AvatarOutput& output,
                         AvatarMemory& memory)
{
    const bool human = AvatarHasHuman(avatar);
    if (output.m_MotionOutput == nullptr || !(human || AvatarHasRootMotion(avatar)))
        return;
    const xform& dx = output.m_MotionOutput->m_DX;
    const float scale = human ? avatar.m_Human->m_Scale : 1.0f;
    // Multiplied from the right, so the displacement is read in the avatar's current frame: turned
    // 90 degrees about Y, a dx of (0, 0, 1) moves the root along (1, 0, 0). A second call for the
    // same frame would add the motion again.
    memory.m_AvatarX = XformMul(memory.m_AvatarX, MakeXform(dx.t * scale, dx.q, dx.s));
}
}  // namespace kinerva
