// Animator::Sample: one clip posed through a throw-away single-state controller in the animator's
// sampling arena, and SampleAnimation, the game-object entry that falls back to the clip's own
// curves.
#include <cmath>
#include <vector>

#include "animation/Animation.h"
#include "animation/AnimationState.h"
#include "animation/Animator.h"
#include "animation/ClipSetBindings.h"
#include "animation/SampleAnimation.h"
#include "animation/kinerva/ControllerConstant.h"
#include "animation/kinerva/Human.h"
#include "animation/kinerva/HumanOutput.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/HumanoidClip.h"
#include "core/GameObject.h"
#include "core/Transform.h"

using namespace kinerva;

// Drops what the last Sample call built. The bindings and the clip set have memory in the arena,
// so both are released before the arena is reset, and the clip set pointer is cleared so that no
// later call follows it into recycled memory.
void Animator::ReleaseSamplingArena()
{
    ReleaseBindings(m_SamplingBindings, m_SamplingArena);
    ReleaseClipSetBindings(m_SamplingClipSet, m_SamplingArena);
    m_SamplingClipSet = nullptr;
    m_SamplingArena.Reset();
}

// Turns a humanoid clip's sampled values into a skeleton pose and writes it to the bound
// transforms. The avatar constant is dereferenced without a test, so the caller must have
// established that the avatar has a human, as Sample does. If one of the records checked first is
// absent, nothing is written.
void Animator::PoseHumanoid(Transform& root, const ControllerConstant* controller, const ClipMuscleConstant* clip,
                            const float* sampled)
{
    AnimatorBindings& b = m_SamplingBindings;
    if (b.output == nullptr || b.workspace == nullptr || b.memory == nullptr || b.input == nullptr ||
        b.output->m_HumanPoseOutput == nullptr || b.output->m_HumanPoseBaseOutput == nullptr ||
        b.output->m_SkeletonPoseOutput == nullptr || b.workspace->m_BodySkeletonPose == nullptr ||
        b.workspace->m_BodySkeletonPoseA == nullptr)
        return;
    // The clip's root and muscles (without a clip the default pose on an identity root), placed
    // at the animator's transform.
    HumanPose& pose = *b.output->m_HumanPoseBaseOutput;
    // The default pose is set first, so it is what remains when there are no clip values to
    // overwrite it.
    InitHumanPose(pose);
    if (clip != nullptr && sampled != nullptr)
        HumanPoseFromClipValues(*clip, sampled, pose);
    CopyHumanPose(*b.output->m_HumanPoseOutput, pose, false);
    const AvatarConstant& avatar = *b.avatarConstant;
    HumanPoseToSkeletonPose(*avatar.m_Human.Get(), pose, nullptr, b.memory->m_AvatarX, *b.output->m_HumanPoseOutput,
                            *b.workspace->m_BodySkeletonPose, *b.workspace->m_BodySkeletonPoseA);
    // The closing pass (the pose's goals carry no weight here); before a controller is bound
    // only its first step, the body root, is needed.
    if (controller != nullptr)
        EvaluateHumanOutput(avatar, *b.input, *b.output, *b.memory, *b.workspace, controller);
    else if (b.workspace->m_BodySkeletonPose->m_X.m_Count > 0)
        (*b.workspace->m_BodySkeletonPose)[0] = b.output->m_HumanPoseOutput->m_RootX;
    EvaluateSkeletonOutput(avatar, *b.input, *b.output, *b.memory, *b.workspace);
    if (m_HasTransformHierarchy && b.transformBindings != nullptr)
    {
        // The write leaves node 0 alone, and the scale of the other transforms is kept. The
        // notification gets no value bindings, so it carries the skeleton binding's flags alone.
        WriteSkeletonPoseLocal(*b.transformBindings, *b.output->m_SkeletonPoseOutput);
        NotifyTransformsChanged(root, nullptr, b.transformBindings, false);
    }
}

// Poses the clip once at `time`. True means the values were applied through the sampling bindings;
// false tells SampleAnimation to evaluate the clip's own curves instead. What is built here stays
// in the arena until the next release, which the next call performs before it builds anything.
bool Animator::Sample(AnimationClip& clip, float time)
{
    if (!clip.IsAnimatorMotion())
        return false;
    ReleaseSamplingArena();
    AnimatorBindings& b = m_SamplingBindings;
    memory::ChainedAllocator& arena = m_SamplingArena;
    const Avatar* avatar = m_Avatar.Dereference();
    Transform* root = BindAvatar(avatar != nullptr ? avatar->GetAsset() : nullptr, b, arena);
    const ClipMuscleConstant* muscle = clip.GetMuscleClip();
    if (root == nullptr)
        return false;
    const bool human = b.avatarConstant != nullptr && AvatarHasHuman(*b.avatarConstant);
    if (muscle == nullptr)
    {
        // A humanoid without the clip's muscles stands in its default pose; the caller then
        // evaluates the clip's own curves.
        if (human)
            PoseHumanoid(*root, nullptr, nullptr, nullptr);
        // False even after the default pose was written: the curves then go on top of that pose.
        return false;
    }

    // One state playing clip 0 of a one-clip list, on one layer with the full body mask.
    const ControllerConstant* controller = CreateSingleClipController(0, clip.GetName(), arena);
    if (controller == nullptr)
        return false;
    // The order matters from here: the clip set is built from the controller, and BindController
    // needs both of them as well as the avatar bindings made above.
    m_SamplingClipSet = BuildClipSetBindings(controller, std::vector<PPtr<AnimationClip>>{PPtr<AnimationClip>(&clip)}, arena);
    if (m_SamplingClipSet == nullptr || m_SamplingClipSet->animationSet == nullptr)
        return false;
    BindController(*controller, *m_SamplingClipSet, root, b, arena);
    const AnimationSet& set = *m_SamplingClipSet->animationSet;
    // Covers the pointers and counts that the code below uses without further tests. The layer
    // counts are tested before the clip count of layer 0 is read, so index 0 is not used on an
    // empty table.
    if (b.genericBindings == nullptr || b.setMemory == nullptr || b.setMemory->m_ClipValues == nullptr ||
        b.output == nullptr || b.output->m_DynamicValuesOutput == nullptr || b.workspace == nullptr ||
        b.workspace->m_ControllerWorkspace == nullptr || b.workspace->m_ControllerWorkspace->m_ClipMask == nullptr ||
        set.m_LayerCount == 0 || set.m_ClipCount[0] == 0 || b.setMemory->m_LayerCount == 0 ||
        b.setMemory->m_ClipCount[0] == 0)
        return false;
    // Layer 0, clip 0 in both tables: the slot describes the clip and the cache holds its sampling
    // state, so the indices have to agree.
    const ClipSlot& slot = set.m_ClipSlots[0][0];
    ClipCache* cache = b.setMemory->m_ClipCaches[0][0];
    if (slot.m_Clip == nullptr || slot.m_Clip->m_Clip.Get() == nullptr || cache == nullptr)
        return false;

    // Evaluate once at the time: the clip's curves into the value buffer, then into the animated
    // values (the scene's defaults where the clip has no curve), which are in the bindings' order.
    ValueArrayMask& mask = *b.workspace->m_ControllerWorkspace->m_ClipMask;
    ValueArray& values = *b.output->m_DynamicValuesOutput;
    // This raw buffer is read twice: by WriteClipValues for the generic values and by PoseHumanoid
    // for the root and muscles. It must be filled before either runs.
    float* sampled = b.setMemory->m_ClipValues->values;
    SampleClip(*slot.m_Clip->m_Clip.Get(), time, *cache, sampled);
    // The mask is reset before WriteClipValues receives it, so no mark from earlier use is carried
    // into this sample.
    SetValueArrayMask(mask, 0);
    WriteClipValues(*b.genericBindings->data.values, slot, sampled, set.m_ObjectTableStride, values, mask);

    SceneValueBindings& generic = *b.genericBindings;
    // The human pose goes first. Where the clip also has a generic curve for a transform the
    // skeleton drives, the write below comes later and its value stands.
    if (human)
        PoseHumanoid(*root, controller, slot.m_Clip, sampled);
    if (m_HasTransformHierarchy)
    {
        WriteTransformValues(generic, values, nullptr);
        NotifyTransformsChanged(*root, &generic, b.transformBindings, false);
    }
    // When the float pass returns false the reference targets are left untouched, yet the sample
    // still counts as done, so the curve fallback does not run.
    if (!ApplyFloatValues(generic.floatTargets, int(generic.floatTargetCount), values.m_Float.begin()))
        return true;
    ApplyReferenceValues(generic.referenceTargets, int(generic.referenceTargetCount), values.m_Int.begin());
    return true;
}

namespace
{
// Scales to unit length, with identity for a length below 0.00001, where the division would blow
// up or hit zero. For example (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1).
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 0.00001f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

const std::string kLocalRotation = "m_LocalRotation";
const std::string kLocalPosition = "m_LocalPosition";
const std::string kLocalScale = "m_LocalScale";

// The transform a curve of `path` binds to as `attribute`, or null.
Transform* BindTransformCurve(Transform& root, const std::string& path, const std::string& attribute)
{
    BoundCurve bound;
    if (!BindCurveToTarget(root, path, kTransformClassID, attribute, bound))
        return nullptr;
    // The cast holds because the bind was requested for the Transform class.
    return static_cast<Transform*>(bound.targetObject);
}
}  // namespace

// Applies the clip's curves directly to the hierarchy under `root`, with no controller or avatar.
// Paths are bound afresh on each call, so nothing is cached and a curve whose path finds no target
// is skipped. Curves with fewer than two keys are ignored and leave the scene value as it is.
void SampleClipCurves(Transform& root, AnimationClip& clip, float time)
{
    // The four components are interpolated separately, which does not keep unit length, hence the
    // normalization before the rotation is set.
    for (QuaternionCurve& c : clip.GetRotationCurves())
        if (c.curve.GetKeyCount() >= 2)
            if (Transform* target = BindTransformCurve(root, c.path, kLocalRotation))
                target->SetLocalRotation(NormalizedOrIdentity(c.curve.EvaluateClamp(time)));
    for (Vector3Curve& c : clip.GetPositionCurves())
        if (c.curve.GetKeyCount() >= 2)
            if (Transform* target = BindTransformCurve(root, c.path, kLocalPosition))
                target->SetLocalPosition(c.curve.EvaluateClamp(time));
    for (Vector3Curve& c : clip.GetScaleCurves())
        if (c.curve.GetKeyCount() >= 2)
            if (Transform* target = BindTransformCurve(root, c.path, kLocalScale))
                target->SetLocalScale(c.curve.EvaluateClamp(time));
    // Float curves may address any component, so the class, attribute and script come from the
    // curve itself instead of being fixed as above.
    for (FloatCurve& c : clip.GetFloatCurves())
    {
        BoundCurve bound;
        if (c.curve.GetKeyCount() >= 2 && BindCurveToTarget(root, c.path, c.classID, c.attribute, bound, c.script.m_InstanceID))
            WriteBoundCurveValue(bound, c.curve.Evaluate(time));
    }
}

// The curve fallback runs in two cases: the object has no Animator, or its Sample returned false.
// Without a Transform nothing is applied.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const float sampleTime = WrapTime(time, clip.GetRange(), wrapMode);
    if (Component* animator = FindComponentOfClass(gameObject, kAnimatorClassID))
        if (static_cast<Animator*>(animator)->Sample(clip, time))
            return;
    if (Transform* root = static_cast<Transform*>(FindComponentOfClass(gameObject, kTransformClassID)))
        SampleClipCurves(*root, clip, sampleTime);
}
