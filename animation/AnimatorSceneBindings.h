#pragma once

#include <cstdint>
#include <vector>

#include "animation/ClipSetBindings.h"
#include "animation/GenericAnimationBindingCache.h"
#include "animation/KinervaMemory.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/ValueArray.h"

// How an animator's runtime data meets the scene: the transforms under the animator found by path
// hash, the avatar skeleton's nodes tied to them (or, for an animator without a transform
// hierarchy, to its exposed direct children), every value of the controller's clip set resolved to
// a transform or a bound target, the scene's values read as defaults, and the write-back after
// each evaluation. Everything is looked up at bind time; bound objects that are destroyed clear
// their slots through object events.

namespace kinerva
{
struct ControllerConstant;
struct AnimationSet;
}  // namespace kinerva

// The two layouts: with a transform hierarchy transforms match skeleton nodes by node ID; without
// one (an optimised animator) they match by the avatar's skeleton name IDs and only exposed direct
// children are written.
enum SceneBindingLayout
{
    kSceneLayoutHierarchy = 0,
    kSceneLayoutOptimized = 1,
};

struct CollectedTransform
{
    uint32_t path;  // CRC-32 of the '/'-joined path below the animator; 0 for the animator itself
    Transform* transform;
    int32_t node;  // skeleton node, -1 when the path is no node
};

// Depth first, children in order; the root starts from kNameHashInitialState.
void CollectTransforms(Transform& transform, uint32_t parentState, std::vector<CollectedTransform>& output,
                       const kinerva::AvatarConstant* avatar, SceneBindingLayout layout);

struct ExposedTransform
{
    Transform* transform;
    int32_t node;      // the transform's own node
    int32_t poseNode;  // the node whose pose it takes
};

struct AvatarSkeletonBinding
{
    // Hierarchy layout: one transform per avatar skeleton node (null = unbound).
    uint32_t nodeCount;
    Transform** transforms;
    int32_t changeFlags;  // 3 when anything is bound
    // Optimised layout.
    uint32_t exposedCount;
    ExposedTransform* exposed;
};

AvatarSkeletonBinding* BindAvatarSkeleton(Transform& root, const kinerva::AvatarConstant& avatar,
                                          kinerva::memory::Allocator& allocator);
AvatarSkeletonBinding* BindExposedTransforms(Transform& root, const kinerva::AvatarConstant& avatar,
                                             kinerva::memory::Allocator& allocator);
// Null is accepted.
void ReleaseAvatarSkeletonBinding(AvatarSkeletonBinding* binding, kinerva::memory::Allocator& allocator);

// A transform value written every frame: 1 position, 2 rotation, 3 scale; null = unbound.
struct SceneTransformEntry
{
    int32_t attribute;
    Transform* transform;
};

// The evaluation's view of the bindings (the cut value layout, the scene's defaults, the node table
// and the per-layer root motion flags).
using SceneValueData = kinerva::AvatarBindings;

struct SceneValueBindings
{
    uint32_t writtenTransformCount;
    SceneTransformEntry* transforms;
    uint32_t floatTargetCount;
    BoundTarget* floatTargets;
    uint32_t referenceTargetCount;
    BoundTarget* referenceTargets;
    int32_t changeFlags;  // 3 for a position or rotation, 11 for a scale, over bound entries
    SceneValueData data;
    bool onlyAnimated;  // no constant transform is written
};

// Constant transform values that differ from the scene by less than this are not written.
constexpr float kConstantTransformTolerance = 0.00001f;

// The number of transform bindings to write: the animated ones, then the constant ones up to the
// last whose value differs from the scene's. matched holds each transform binding's transform
// (hierarchy) or null; nodes each binding's node (optimised) or -1.
uint32_t CountWrittenTransforms(const ClipSetBindings& bindings, const Transform* const* matched, const int32_t* nodes,
                                const kinerva::AvatarConstant* avatar, SceneBindingLayout layout);

SceneValueBindings* BindSceneValues(const ClipSetBindings& bindings, Transform& root,
                                    const kinerva::AvatarConstant* avatar, const kinerva::ControllerConstant& controller,
                                    kinerva::memory::Allocator& allocator, SceneBindingLayout layout);
// Null is accepted.
void ReleaseSceneValueBindings(SceneValueBindings* bindings, kinerva::memory::Allocator& allocator);

// Raw writes (no notification), for the evaluation job.
void WriteSkeletonPoseLocal(const AvatarSkeletonBinding& binding, const kinerva::SkeletonPose& local);
void WriteTransformValues(const SceneValueBindings& bindings, const kinerva::ValueArray& values, const Transform* skip);
// Main thread.
void WriteExposedTransformsWorld(const AvatarSkeletonBinding& binding, const kinerva::SkeletonPose& global);
void NotifyTransformsChanged(Transform& root, const SceneValueBindings* values, const AvatarSkeletonBinding* skeleton,
                             bool perChild);
// NotifyTransformsChanged in two halves, for a write-out job followed by the main thread. The job
// half marks every transform the notification reaches changed, without messages, and tells whether
// that is all the walk below the notified transforms has to do: false when a transform there
// listens for changes (the notified root itself may, without per-child), a reference is unresolved
// or the hierarchy is too deep; the main thread must then call NotifyTransformsChanged.
bool MarkTransformsChanged(Transform& root, const SceneValueBindings* values, const AvatarSkeletonBinding* skeleton,
                           bool perChild);
// The main-thread half after a true MarkTransformsChanged with the same arguments (nothing changed
// in between): the notified root's own messages; nothing per child.
void NotifyMarkedTransformsChanged(Transform& root, const SceneValueBindings* values,
                                   const AvatarSkeletonBinding* skeleton, bool perChild);

// The controller's default parameter values into the float values that drive those parameters.
void CopyDefaultParameterValues(const kinerva::ControllerConstant& controller, const kinerva::AnimationSet& set,
                                kinerva::ValueArray& values);

// The quaternion scaled to unit length by a refined reciprocal square root estimate.
float4 NormalizeQuaternionFast(const float4& q);
