#pragma once

#include <cstdint>

#include "animation/MuscleClip.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/Math.h"
#include "animation/kinerva/MotionOutput.h"

// Root motion of a clip and of an avatar: the transform operations it is built from (a transform
// times another's inverse, one transform seen from another's frame, the yaw of a rotation and a
// rotation about +Y from degrees), the per-clip motion of a generic clip's motion curves with the
// clip's orientation, level and loop settings, and the avatar root moved by the frame's motion.
// Only the turn about Y of any rotation takes part: root motion turns the character upright.

namespace kinerva
{
struct AvatarBindings;
struct AvatarConstant;
struct AvatarInput;
struct AvatarOutput;
struct AvatarMemory;
struct AvatarWorkspace;
struct ValueArray;

// What the avatar evaluation hands to every evaluation of one clip of one state. Times are the
// state's normalized times (1 = one pass through the clip); targetIndex is 0 none, 1 the body
// root, 2..5 goals 0..3, clamped by the caller.
struct ClipMuscleInput
{
    float time = 0;
    float previousTime = 0;
    int32_t targetIndex = 0;
    float targetTime = 1;
    bool reverse = false;
    bool mirror = false;
    float cycleOffset = 0;
};

// a times the inverse of b; out must be neither.
void XformMulInverse(xform& out, const xform& a, const xform& b);

// b in a's frame, ignoring a's scale and keeping b's.
inline xform XformInFrame(const xform& a, const xform& b)
{
    const float4 inverse = QuatConj(a.q);
    return MakeXform(QuatRotate(inverse, b.t - a.t), QuatNormalize(QuatMul(inverse, b.q)), b.s);
}

// The part of q that turns about +Y. A rotation that takes +Y onto -Y has no defined yaw and
// gives the identity.
float4 ExtractYRotation(const float4& q);
// A rotation by the angle about +Y; the half angle is clamped just short of a quarter turn, so
// 180 degrees gives (0, 1, 0, 0) to float precision.
float4 YRotationFromDegrees(float degrees);

// The clip's normalized time x mapped to clip time with the clip's and the input's settings; the
// normalized value used is written to `normalized`.
float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float x, float& normalized);
float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float x, float& normalized,
                 float& cycles);

// The clip's root-motion settings on a start transform and the others of one evaluation: every
// rotation reduced to its turn about Y, offset by the orientation offset and, when the original
// orientation is kept, taken relative to the start's; every translation raised by the level and,
// when kept, made relative to the start's height or ground position; then the loop-blend flags
// give the others the start's rotation, height or ground position.
void ApplyMotionSettings(const ClipMuscleConstant& clip, xform& start, xform* const* others, int count);
// The displacement from the previous (xp) to the current (xc) motion transform, through the stop
// (e) and start (s) transforms when a looping clip wrapped; turned about Y only, without the parts
// the loop-blend flags hold still.
xform MotionDisplacement(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float previousNormalized,
                         float normalized, const xform& xp, const xform& xc, const xform& s, const xform& e);

// m_DX (the motion since the previous time), m_MotionX and, when the clip has motion curves, the
// start and stop transforms of one clip of a generic avatar.
void EvaluateGenericRootMotion(const ClipMuscleConstant& clip, const ClipMuscleInput& input, MotionOutput& out,
                               ClipCache& cache);

// Moves a clip's motion onto the root of the avatar's root motion skeleton while the root motion
// bone keeps its place: the start, stop and current motion transforms go into the start values,
// the stop values and the target values of the chain's bound nodes.
void RootMotionBoneToValues(const AvatarBindings& bindings, const MotionOutput& motion, ValueArray& values,
                            AvatarWorkspace& workspace);

// The avatar root moved by the frame's motion (translation scaled by the human's scale).
void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarInput& input, const AvatarOutput& output,
                         AvatarMemory& memory);
}  // namespace kinerva
