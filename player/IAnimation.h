#pragma once

#include <cstdint>

#include "foundation/math/Matrix4x4.h"

class Animator;
namespace kinerva
{
struct SkeletonPose;
}

// The animation module's interface for skinned renderers: mapping a renderer's bones onto an
// animator's avatar skeleton and computing skin matrices from the animator's pose, directly or as
// jobs. This is what draws animators without a transform hierarchy, whose bones exist only in the
// animator's skeleton pose. The animation module installs it (SetIAnimation); null while absent.
// Main thread, apart from the job function.

// One skinned renderer's skin-matrix job, filled by the renderer.
struct SkinMatricesJob
{
    const kinerva::SkeletonPose* globalPose;  // the animator's output pose (global space)
    const uint16_t* boneIndices;              // skeleton node per bone
    Matrix4x4f baseMatrix;                    // premultiplied into every bone matrix
    int32_t boneCount;
    const Matrix4x4f* bindPoses;  // one per bone
    Matrix4x4f* output;           // one per bone
};

// Runs one SkinMatricesJob (the job argument); returns 0. Worker threads, after the animators'
// output phase of the frame.
typedef int (*SkinMatricesJobFunction)(void* job);

class IAnimation
{
public:
    virtual ~IAnimation() {}
    // The output skeleton pose in global space once the animator wrote it this frame, else null.
    virtual const kinerva::SkeletonPose* GetGlobalSpaceSkeletonPose(Animator& animator) = 0;
    // output[i] = the TRS matrix of skeleton node indices[i] (the avatar's default pose placed at
    // the animator's transform before the first write-out). False without an avatar constant.
    virtual bool CalculateSkinMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* output, int count) = 0;
    virtual SkinMatricesJobFunction GetCalculateSkinMatricesTask() = 0;
    // out[i] = the skeleton node whose ID is hashes[i]. False (with an error naming the avatar
    // when a bone is missing) for an animator with a transform hierarchy, without an avatar
    // skeleton, or when a hash is not found; out is then unusable.
    virtual bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* out) = 0;
};
