/*
 * Connects the paths an animation set animates to the transforms and component properties of a
 * live hierarchy, and carries values both ways. The hierarchy is first flattened into a list of
 * path hashes, from which the skeleton, exposed-transform and scene-value records are built; scene
 * values are then read as defaults, and evaluated poses and values are written back. Transform
 * values are stored by kind (position, rotation, scale), and a running counter per kind turns a
 * binding's place in the list into an index into its array, so the code that fills the arrays and
 * the code that reads them must count alike. The records register themselves with the objects they
 * point to, so a destroyed object is cleared from them, and a record must be unregistered before
 * it is freed. Writing transforms sends no change notice by itself: the caller follows the writes
 * with one of the notify functions.
 */
#include "animation/AnimatorSceneBindings.h"

#include <xmmintrin.h>

#include <cmath>

#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "animation/kinerva/AnimationSet.h"
#include "animation/kinerva/AvatarRuntime.h"
#include "animation/kinerva/ControllerConstant.h"
#include "core/GameObject.h"
#include "core/Transform.h"

using namespace kinerva;
using blob_detail::NewArray;
using blob_detail::NewRecord;

namespace
{
constexpr int kObjectDestroyedEvent = 2;
constexpr int32_t kPositionRotationFlags = 3;
// Contains both bits of the position and rotation flags (3) plus bit 8, so a scale change also
// covers those.
constexpr int32_t kScaleFlags = 11;

const Skeleton* AvatarSkeletonOf(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// The node of a path: by node ID in the hierarchy layout, by the skeleton name IDs otherwise.
int32_t NodeOfPath(const AvatarConstant* avatar, uint32_t path, SceneBindingLayout layout)
{
    // -1 stands for no node throughout; callers test for it before indexing.
    if (avatar == nullptr)
        return -1;
    if (layout == kSceneLayoutHierarchy)
    {
        const Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        return skeleton != nullptr ? SkeletonFindNode(*skeleton, path) : -1;
    }
    // Here the position in the name ID array is itself the node index.
    const OffsetArray<uint32_t>& names = avatar->m_SkeletonNameIDArray;
    for (uint32_t i = 0; i < names.m_Count; ++i)
        if (names[i] == path)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns the first match. The list is in depth-first order, so among siblings of the same name,
// which hash alike, the earlier one wins.
const CollectedTransform* FindByPath(const std::vector<CollectedTransform>& collected, uint32_t path)
{
    for (const CollectedTransform& c : collected)
        if (c.path == path)
            return &c;
    return nullptr;
}

// Callers must not pass -1: transforms unknown to the avatar are stored with that node and would
// match.
const CollectedTransform* FindByNode(const std::vector<CollectedTransform>& collected, int32_t node)
{
    for (const CollectedTransform& c : collected)
        if (c.node == node)
            return &c;
    return nullptr;
}

// One (callback, record) entry per object.
void Listen(Object* object, ObjectEventCallback callback, void* record)
{
    // A transform usually appears in several entries, one per animated attribute, and a component
    // may have several bound properties. The test keeps the registration single, which is enough
    // because the callbacks clear all entries of the object.
    if (object != nullptr && !object->HasEvent(callback, record))
        object->AddEvent(callback, record);
}

// Null is accepted because the callbacks leave null behind for objects that were destroyed while
// bound.
void StopListening(Object* object, ObjectEventCallback callback, void* record)
{
    if (object != nullptr)
        object->RemoveEvent(callback, record);
}

// Clears a destroyed transform from the skeleton record. The slot stays in place as null, since
// the index is the node number. There is no early exit: the same callback serves both the node
// table and the exposed list.
void OnSkeletonBoundObjectEvent(void* userData, Object* object, int kind)
{
    if (kind != kObjectDestroyedEvent)
        return;
    AvatarSkeletonBinding& binding = *static_cast<AvatarSkeletonBinding*>(userData);
    for (uint32_t i = 0; i < binding.nodeCount; ++i)
        if (binding.transforms[i] == object)
            binding.transforms[i] = nullptr;
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
        if (binding.exposed[i].transform == object)
            binding.exposed[i].transform = nullptr;
}

// Scene-value counterpart of the skeleton callback. Float and reference targets are emptied in
// place and not removed, because entry i corresponds to value i of its array.
void OnSceneBoundObjectEvent(void* userData, Object* object, int kind)
{
    if (kind != kObjectDestroyedEvent)
        return;
    SceneValueBindings& bindings = *static_cast<SceneValueBindings*>(userData);
    for (uint32_t i = 0; i < bindings.writtenTransformCount; ++i)
        if (bindings.transforms[i].transform == object)
            bindings.transforms[i].transform = nullptr;  // the attribute stays: later entries keep their indices
    for (uint32_t i = 0; i < bindings.floatTargetCount; ++i)
        if (bindings.floatTargets[i].targetObject == object)
            bindings.floatTargets[i] = BoundTarget{};
    for (uint32_t i = 0; i < bindings.referenceTargetCount; ++i)
        if (bindings.referenceTargets[i].targetObject == object)
            bindings.referenceTargets[i] = BoundTarget{};
}

// Maps attributes 1, 2 and 3 to kinds 0, 1 and 2 (position, rotation, scale). Other attributes
// give -1 and take no part in the per-kind counting.
int AttributeKind(uint32_t attribute) { return attribute >= 1 && attribute <= 3 ? int(attribute - 1) : -1; }

// Number of floats the attribute takes in the packed constant values: four for a rotation, three
// otherwise.
uint32_t AttributeWidth(uint32_t attribute) { return attribute == 2 ? 4 : 3; }

// The scene's value of a transform binding: the transform's local value or the node's pose value.
void SceneValueOf(uint32_t attribute, const Transform* transform, const xform* pose, float out[4])
{
    // The transform takes precedence when both sources are given; `pose` is read only without one
    // and must then be non-null. From a transform, out[3] is written for rotations alone, so
    // callers clear the array beforehand.
    if (transform != nullptr)
    {
        if (attribute == 1)
        {
            const Vector3f& p = transform->GetLocalPosition();
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
        }
        else if (attribute == 2)
        {
            const Quaternionf& q = transform->GetLocalRotation();
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        }
        else
        {
            const Vector3f& s = transform->GetLocalScale();
            out[0] = s.x, out[1] = s.y, out[2] = s.z;
        }
        return;
    }
    const float4& v = attribute == 1 ? pose->t : attribute == 2 ? pose->q : pose->s;
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}
}  // namespace

// Appends the transform and its descendants in depth-first order, parents before children.
// `parentState` is the running hash of the path down to this transform.
void CollectTransforms(Transform& transform, uint32_t parentState, std::vector<CollectedTransform>& output,
                       const AvatarConstant* avatar, SceneBindingLayout layout)
{
    // The finished hash is the complement of the running state. Children have to continue from the
    // uncomplemented state, which is why both forms are kept.
    const uint32_t path = ~parentState;
    output.push_back(CollectedTransform{path, &transform, NodeOfPath(avatar, path, layout)});
    const int children = transform.GetChildrenCount();
    for (int i = 0; i < children; ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        const uint32_t state = AppendPathComponent(parentState, child->GetGameObject().GetName());
        CollectTransforms(*child, state, output, avatar, layout);
    }
}

// Maps skeleton nodes to scene transforms, limited to the nodes the human pose needs; the other
// slots stay null and are skipped on writing. Null is returned only when the record itself cannot
// be allocated. An avatar without a skeleton, or a failed table, gives a record with no nodes.
AvatarSkeletonBinding* BindAvatarSkeleton(Transform& root, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarSkeletonBinding* binding = NewRecord<AvatarSkeletonBinding>(allocator, 4);
    if (binding == nullptr)
        return nullptr;
    std::vector<CollectedTransform> collected;
    CollectTransforms(root, kNameHashInitialState, collected, &avatar, kSceneLayoutHierarchy);
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_NodeCount : 0;
    binding->transforms = NewArray<Transform*>(allocator, nodeCount, 4);
    binding->nodeCount = binding->transforms != nullptr ? nodeCount : 0;
    if (binding->nodeCount == 0)
        return binding;

    // The required nodes: the first human bone and its ancestors, then every human bone.
    std::vector<uint8_t> required(nodeCount, 0);
    const OffsetArray<int32_t>& humanNodes = avatar.m_HumanSkeletonIndexArray;
    if (humanNodes.m_Count > 0)
    {
        int32_t node = humanNodes[0];
        // Climbs from the first human bone to the skeleton root. The guard limits the walk to
        // nodeCount + 1 steps, so parent links that form a loop cannot hang it.
        for (int guard = 0; node >= 0 && static_cast<uint32_t>(node) < nodeCount && guard <= int(nodeCount); ++guard)
        {
            required[node] = 1;
            node = skeleton->ParentOf(node);
        }
    }
    // Ancestors are marked for the first bone alone; the remaining bones are marked by themselves.
    // Negative entries are bones the avatar does not have.
    for (uint32_t i = 0; i < humanNodes.m_Count; ++i)
        if (humanNodes[i] >= 0 && static_cast<uint32_t>(humanNodes[i]) < nodeCount)
            required[humanNodes[i]] = 1;

    // The first transform collected for a node keeps the slot. The null test depends on the table
    // starting out cleared.
    for (const CollectedTransform& c : collected)
        if (c.node >= 0 && static_cast<uint32_t>(c.node) < nodeCount && required[c.node] &&
            binding->transforms[c.node] == nullptr)
            binding->transforms[c.node] = c.transform;
    for (uint32_t i = 0; i < nodeCount; ++i)
        if (binding->transforms[i] != nullptr)
        {
            // The flags are set only once a transform is really bound, so a binding without
            // transforms causes no notifications.
            binding->changeFlags = kPositionRotationFlags;
            Listen(binding->transforms[i], OnSkeletonBoundObjectEvent, binding);
        }
    return binding;
}

// For the optimized layout, where most of the skeleton has no transforms: picks those direct
// children of the root that the avatar knows by name. Deeper descendants are collected too but
// dropped by the parent test.
AvatarSkeletonBinding* BindExposedTransforms(Transform& root, const AvatarConstant& avatar, memory::Allocator& allocator)
{
    AvatarSkeletonBinding* binding = NewRecord<AvatarSkeletonBinding>(allocator, 4);
    if (binding == nullptr)
        return nullptr;
    std::vector<CollectedTransform> collected;
    CollectTransforms(root, kNameHashInitialState, collected, &avatar, kSceneLayoutOptimized);
    std::vector<ExposedTransform> kept;
    for (const CollectedTransform& c : collected)
        if (c.transform->GetParent() == &root && c.node != -1)
            kept.push_back(ExposedTransform{c.transform, c.node, c.node});
    binding->exposed = NewArray<ExposedTransform>(allocator, uint32_t(kept.size()), 4);
    if (binding->exposed == nullptr)
        return binding;
    // The count is set after the allocation succeeded, so on failure the record reads as empty.
    binding->exposedCount = uint32_t(kept.size());
    for (uint32_t i = 0; i < binding->exposedCount; ++i)
    {
        binding->exposed[i] = kept[i];
        Listen(kept[i].transform, OnSkeletonBoundObjectEvent, binding);
    }
    return binding;
}

// Unregisters before freeing, because the record is the user data of the callbacks and a later
// destroy event would otherwise write into freed memory. The allocator must be the one the record
// was made with.
void ReleaseAvatarSkeletonBinding(AvatarSkeletonBinding* binding, memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    for (uint32_t i = 0; i < binding->nodeCount; ++i)
        StopListening(binding->transforms[i], OnSkeletonBoundObjectEvent, binding);
    for (uint32_t i = 0; i < binding->exposedCount; ++i)
        StopListening(binding->exposed[i].transform, OnSkeletonBoundObjectEvent, binding);
    memory::FreeBlock(binding->transforms, allocator);
    memory::FreeBlock(binding->exposed, allocator);
    memory::FreeBlock(binding, allocator);
}

// Returns how many leading transform bindings have to be written. The animated ones come first and
// always count; the constant ones after them matter only up to the last whose constant differs
// from the scene. With 4 animated and 3 constant bindings where only binding 5 differs, the result
// is 6: binding 4 is written although it matches, and binding 6 is left out.
uint32_t CountWrittenTransforms(const ClipSetBindings& bindings, const Transform* const* matched, const int32_t* nodes,
                                const AvatarConstant* avatar, SceneBindingLayout layout)
{
    const uint32_t animated = static_cast<uint32_t>(bindings.animatedTransformCount);
    uint32_t count = animated;
    const SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    uint32_t offset = 0;
    for (uint32_t i = animated; i < bindings.transformBindingCount; ++i)
    {
        const uint32_t attribute = bindings.transformBindings[i].attribute;
        const uint32_t width = AttributeWidth(attribute);
        // The offset moves on before any skip below, since the constants are packed without gaps.
        // A position, a rotation and a scale start at 0, 3 and 7; a skipped binding that did not
        // advance it would shift all later ones.
        const uint32_t first = offset;
        offset += width;
        const Transform* transform = layout == kSceneLayoutHierarchy ? matched[i] : nullptr;
        const xform* node = nullptr;
        if (layout == kSceneLayoutOptimized && pose != nullptr && nodes[i] >= 0 &&
            static_cast<uint32_t>(nodes[i]) < pose->m_X.m_Count)
            node = &(*pose)[nodes[i]];
        // A binding without a scene counterpart, with another attribute, or whose constants would
        // run past the buffer cannot be compared and does not extend the count.
        if ((transform == nullptr && node == nullptr) || AttributeKind(attribute) < 0 ||
            first + width > bindings.constantValueCount)
            continue;
        float scene[4] = {};
        SceneValueOf(attribute, transform, node, scene);
        // The comparison is per component, so a rotation stored as q in the scene and -q in the
        // clip counts as different and gets written.
        for (uint32_t k = 0; k < width; ++k)
            if (std::fabs(scene[k] - bindings.constantValues[first + k]) >= kConstantTransformTolerance)
            {
                count = i + 1;
                break;
            }
    }
    return count;
}

// Builds the record that ties the clip set's value layout to the scene. Returns null only if the
// record cannot be allocated; a failed array leaves its count at 0 and the remaining steps go on.
// The avatar, controller and animation set are kept as pointers, so they must outlive the record's
// use.
SceneValueBindings* BindSceneValues(const ClipSetBindings& bindings, Transform& root, const AvatarConstant* avatar,
                                    const ControllerConstant& controller, memory::Allocator& allocator,
                                    SceneBindingLayout layout)
{
    SceneValueBindings* result = NewRecord<SceneValueBindings>(allocator, 4);
    if (result == nullptr)
        return nullptr;
    const AnimationSet* set = bindings.animationSet;
    const ValueArrayConstant* valueLayout = set != nullptr ? set->m_DynamicValueConstant : nullptr;
    SceneValueData& data = result->data;
    data.avatar = avatar;
    data.controller = &controller;
    data.animationSet = set;

    // 1.-2.
    std::vector<CollectedTransform> collected;
    CollectTransforms(root, kNameHashInitialState, collected, avatar, layout);
    const uint32_t transformCount = bindings.transformBindingCount;
    // Both arrays run parallel to the transform bindings. In the optimized layout `matched` stays
    // null throughout, and a binding is known by its node alone.
    std::vector<const Transform*> matched(transformCount, nullptr);
    std::vector<int32_t> nodes(transformCount, -1);
    for (uint32_t i = 0; i < transformCount; ++i)
    {
        const uint32_t path = bindings.transformBindings[i].path;
        if (layout == kSceneLayoutHierarchy)
        {
            const CollectedTransform* c = FindByPath(collected, path);
            matched[i] = c != nullptr ? c->transform : nullptr;
            nodes[i] = c != nullptr ? c->node : -1;
        }
        else
            nodes[i] = NodeOfPath(avatar, path, layout);
    }

    // 3.-4.
    const uint32_t written = CountWrittenTransforms(bindings, matched.data(), nodes.data(), avatar, layout);
    result->transforms = NewArray<SceneTransformEntry>(allocator, written, 4);
    // The count follows the allocation, not the request, so the loops over the entries are bounded
    // by what exists.
    result->writtenTransformCount = result->transforms != nullptr ? written : 0;
    for (uint32_t i = 0; i < result->writtenTransformCount; ++i)
    {
        const uint32_t attribute = bindings.transformBindings[i].attribute;
        Transform* transform = const_cast<Transform*>(matched[i]);
        result->transforms[i] = SceneTransformEntry{int32_t(attribute), transform};
        // Unmatched bindings add no flags. In the optimized layout no entry has a transform, so
        // the flags stay 0 and notifying with this record alone sends nothing.
        if (transform != nullptr)
            result->changeFlags |= attribute == 3 ? kScaleFlags : kPositionRotationFlags;
    }
    result->onlyAnimated = written == static_cast<uint32_t>(bindings.animatedTransformCount);

    // 5.
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    // Finds the transform that float and reference bindings start from. In the optimized layout a
    // path is first turned into a node and then into the collected transform of that node, so a
    // path unknown to the avatar gives null.
    auto transformAt = [&](uint32_t path) -> Transform* {
        if (layout == kSceneLayoutHierarchy)
        {
            const CollectedTransform* c = FindByPath(collected, path);
            return c != nullptr ? c->transform : nullptr;
        }
        const int32_t node = NodeOfPath(avatar, path, layout);
        const CollectedTransform* c = node >= 0 ? FindByNode(collected, node) : nullptr;
        return c != nullptr ? c->transform : nullptr;
    };
    result->floatTargets = NewArray<BoundTarget>(allocator, bindings.floatBindingCount, 4);
    result->floatTargetCount = result->floatTargets != nullptr ? bindings.floatBindingCount : 0;
    // The index of the target equals the index in the float value array, so an unresolved binding
    // keeps an empty place. A failed bind is put back to an empty target in case it was partly
    // filled.
    for (uint32_t i = 0; i < result->floatTargetCount && cache != nullptr; ++i)
        if (Transform* transform = transformAt(bindings.floatBindings[i].path))
            if (cache->BindGeneric(bindings.floatBindings[i], *transform, result->floatTargets[i]) < 0)
                result->floatTargets[i] = BoundTarget{};
    result->referenceTargets = NewArray<BoundTarget>(allocator, bindings.referenceBindingCount, 4);
    result->referenceTargetCount = result->referenceTargets != nullptr ? bindings.referenceBindingCount : 0;
    for (uint32_t i = 0; i < result->referenceTargetCount && cache != nullptr; ++i)
    {
        const GenericBinding& binding = bindings.referenceBindings[i];
        // References are bound through the custom binders alone; a binding without a custom type
        // keeps its empty place.
        if (binding.customType == 0)
            continue;
        if (Transform* transform = transformAt(binding.path))
            if (cache->BindCustom(binding, *transform, result->referenceTargets[i]) < 0)
                result->referenceTargets[i] = BoundTarget{};
    }

    // 6. The value data: the layout cut after the last written transform, and the node table.
    if (valueLayout != nullptr)
    {
        // Constant transform bindings that match the scene need no value. With 10 values in the
        // layout, 7 transform bindings and 6 of them written, 9 values are kept.
        const uint32_t cut = valueLayout->m_ValueArray.m_Count - (transformCount - result->writtenTransformCount);
        data.constant = CloneValueArrayConstant(*valueLayout, cut, allocator);
        data.values = data.constant != nullptr ? CreateValueArray(*data.constant, allocator) : nullptr;
    }
    const Skeleton* skeleton = AvatarSkeletonOf(avatar);
    if (skeleton != nullptr && skeleton->m_NodeCount > 0)
    {
        // Three slots per node, one for each kind. Each holds an index into that kind's value
        // array, or -1 when the node's attribute is not animated.
        data.nodeTable = NewArray<int32_t>(allocator, 3 * skeleton->m_NodeCount, 4);
        if (data.nodeTable != nullptr)
        {
            data.nodeCount = skeleton->m_NodeCount;
            for (uint32_t i = 0; i < 3 * data.nodeCount; ++i)
                data.nodeTable[i] = -1;
            int32_t counters[3] = {};
            for (uint32_t i = 0; i < result->writtenTransformCount; ++i)
            {
                const int kind = AttributeKind(bindings.transformBindings[i].attribute);
                if (kind < 0)
                    continue;
                // The counter advances even when the binding has no node, because the value array
                // still has an entry for it. If the third rotation binding belongs to node 5, slot
                // 3 * 5 + 1 = 16 receives 2.
                const int32_t index = counters[kind]++;
                if (nodes[i] >= 0 && static_cast<uint32_t>(nodes[i]) < data.nodeCount)
                    data.nodeTable[3 * nodes[i] + kind] = index;
            }
        }
    }
    const uint32_t layerCount = controller.m_LayerArray.m_Count;
    data.layerHasRootMotionNode = NewArray<uint8_t>(allocator, layerCount, 4);
    if (data.layerHasRootMotionNode != nullptr)
    {
        data.layerCount = layerCount;
        uint32_t rootNodeID = 0;
        if (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 && skeleton != nullptr &&
            static_cast<uint32_t>(avatar->m_RootMotionBoneIndex) < skeleton->m_NodeCount)
            rootNodeID = skeleton->m_ID.Get()[avatar->m_RootMotionBoneIndex];
        // A layer gets 1 when its skeleton mask lists the root motion node with a weight above 0.
        // A layer without a mask gets 0.
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            const LayerConstant* layer = controller.m_LayerArray[l].Get();
            const SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
            bool holds = false;
            for (uint32_t e = 0; mask != nullptr && e < mask->m_Data.m_Count && !holds; ++e)
                holds = mask->m_Data[e].m_PathHash == rootNodeID && mask->m_Data[e].m_Weight > 0;
            data.layerHasRootMotionNode[l] = holds ? 1 : 0;
        }
    }

    // 7.
    for (uint32_t i = 0; i < result->writtenTransformCount; ++i)
        Listen(result->transforms[i].transform, OnSceneBoundObjectEvent, result);
    // Registration waits until the arrays and counts are final, since the callback walks all three
    // lists of the record, whichever list the object came from.
    for (uint32_t i = 0; i < result->floatTargetCount; ++i)
        Listen(result->floatTargets[i].targetObject, OnSceneBoundObjectEvent, result);
    for (uint32_t i = 0; i < result->referenceTargetCount; ++i)
        Listen(result->referenceTargets[i].targetObject, OnSceneBoundObjectEvent, result);

    // 8. Defaults.
    ValueArray* values = data.values;
    // Without value storage there is nothing to give defaults to; the bindings themselves are
    // still usable.
    if (values == nullptr)
        return result;
    // Defaults are the current scene values, so a property a clip does not drive keeps its look.
    // The hierarchy layout reads the transforms; the optimized layout has none to read and takes
    // the avatar's skeleton pose, placed through the node table.
    if (layout == kSceneLayoutHierarchy)
    {
        uint32_t counters[3] = {};
        for (uint32_t i = 0; i < result->writtenTransformCount; ++i)
        {
            const SceneTransformEntry& entry = result->transforms[i];
            const int kind = AttributeKind(uint32_t(entry.attribute));
            if (kind < 0)
                continue;
            // Taken before the null test: an unmatched binding owns a value entry too, and
            // skipping it would give later transforms their neighbour's index.
            const uint32_t index = counters[kind]++;
            if (entry.transform == nullptr)
                continue;
            float v[4] = {};
            SceneValueOf(uint32_t(entry.attribute), entry.transform, nullptr, v);
            OffsetArray<float4>& array = kind == 0 ? values->m_Position : kind == 1 ? values->m_Quaternion : values->m_Scale;
            if (index < array.m_Count)
                array[index] = float4(v[0], v[1], v[2], kind == 1 ? v[3] : 0.0f);
        }
    }
    else if (data.nodeTable != nullptr && avatar->m_AvatarSkeletonPose.Get() != nullptr)
        WriteSkeletonPoseToValues(*skeleton, *avatar->m_AvatarSkeletonPose.Get(), data.nodeTable, *values);
    // Unbound targets are left at the value the array was created with.
    for (uint32_t i = 0; i < result->floatTargetCount && i < values->m_Float.m_Count; ++i)
        if (result->floatTargets[i].kind != kBoundUnbound)
            values->m_Float[i] = GetBoundFloat(result->floatTargets[i]);
    for (uint32_t i = 0; i < result->referenceTargetCount && i < values->m_Int.m_Count; ++i)
        if (result->referenceTargets[i].kind != kBoundUnbound)
            values->m_Int[i] = GetBoundReference(result->referenceTargets[i]);
    // Runs last on purpose: where a controller parameter shares a float entry with a scene
    // property, the parameter's default replaces the scene value read above.
    if (set != nullptr)
        CopyDefaultParameterValues(controller, *set, *values);
    return result;
}

// Takes the record apart in a fixed order: listeners first, while the lists naming the objects
// still exist, then the values before the layout they were created from, and the record itself at
// the end. A null record is accepted.
void ReleaseSceneValueBindings(SceneValueBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    NoteSceneBindingsReleased();
    for (uint32_t i = 0; i < bindings->writtenTransformCount; ++i)
        StopListening(bindings->transforms[i].transform, OnSceneBoundObjectEvent, bindings);
    for (uint32_t i = 0; i < bindings->floatTargetCount; ++i)
        StopListening(bindings->floatTargets[i].targetObject, OnSceneBoundObjectEvent, bindings);
    for (uint32_t i = 0; i < bindings->referenceTargetCount; ++i)
        StopListening(bindings->referenceTargets[i].targetObject, OnSceneBoundObjectEvent, bindings);
    SceneValueData& data = bindings->data;
    DestroyValueArray(data.values, allocator);
    DestroyValueArrayConstant(data.constant, allocator);
    memory::FreeBlock(data.nodeTable, allocator);
    memory::FreeBlock(data.layerHasRootMotionNode, allocator);
    memory::FreeBlock(bindings->transforms, allocator);
    memory::FreeBlock(bindings->floatTargets, allocator);
    memory::FreeBlock(bindings->referenceTargets, allocator);
    memory::FreeBlock(bindings, allocator);
}

// Normalizes with the SSE reciprocal square root estimate, which has only about 12 bits of
// precision, and two Newton-Raphson steps to refine it. For d = 4 the exact factor is 0.5; a start
// of 0.49 becomes 0.49 * (1.5 - 2 * 0.2401), about 0.4997, after one step.
float4 NormalizeQuaternionFast(const float4& q)
{
    const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    r = r * (1.5f - 0.5f * d * r * r);
    r = r * (1.5f - 0.5f * d * r * r);
    return float4(q.x * r, q.y * r, q.z * r, q.w * r);
}

// Writes a pose in parent space to the bound transforms. It starts at node 1, so the root node's
// transform is not touched here, and each transform keeps its own scale. The caller has to notify
// afterwards.
void WriteSkeletonPoseLocal(const AvatarSkeletonBinding& binding, const SkeletonPose& local)
{
    // The smaller count applies, so a pose shorter than the binding leaves the remaining
    // transforms as they are.
    const uint32_t count = binding.nodeCount < local.m_X.m_Count ? binding.nodeCount : local.m_X.m_Count;
    for (uint32_t i = 1; i < count; ++i)
    {
        Transform* transform = binding.transforms[i];
        if (transform == nullptr)
            continue;
        const xform& x = local[int32_t(i)];
        const float4 q = NormalizeQuaternionFast(x.q);
        transform->SetLocalValuesInternal(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w),
                                          transform->GetLocalScale());
    }
}

// Takes a pose in global space, not the local one the function above expects: the skeleton parents
// of an exposed transform have no transforms of their own here, so a local value would lack their
// contribution.
void WriteExposedTransformsWorld(const AvatarSkeletonBinding& binding, const SkeletonPose& global)
{
    for (uint32_t i = 0; i < binding.exposedCount; ++i)
    {
        const ExposedTransform& e = binding.exposed[i];
        if (e.transform == nullptr || e.poseNode < 0 || static_cast<uint32_t>(e.poseNode) >= global.m_X.m_Count)
            continue;
        const xform& x = global[e.poseNode];
        const float4 q = NormalizeQuaternionFast(x.q);
        e.transform->SetPositionAndRotationRaw(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w));
    }
}

// Writes the animated transform values. `skip` names one transform to leave alone, or null for
// none. Position, rotation and scale are separate entries, so each write passes the other two back
// with their current values, and a transform may be written up to three times.
void WriteTransformValues(const SceneValueBindings& bindings, const ValueArray& values, const Transform* skip)
{
    uint32_t counters[3] = {};
    for (uint32_t i = 0; i < bindings.writtenTransformCount; ++i)
    {
        const SceneTransformEntry& entry = bindings.transforms[i];
        const int kind = AttributeKind(uint32_t(entry.attribute));
        if (kind < 0)
            continue;
        // Counted before the tests for null and `skip`, as in BindSceneValues. If the first
        // position entry lost its transform, the second must still read position 1.
        const uint32_t index = counters[kind]++;
        Transform* transform = entry.transform;
        if (transform == nullptr || transform == skip)
            continue;
        if (kind == 0 && index < values.m_Position.m_Count)
        {
            const float4& p = values.m_Position[index];
            transform->SetLocalValuesInternal(Vector3f(p.x, p.y, p.z), transform->GetLocalRotation(),
                                              transform->GetLocalScale());
        }
        else if (kind == 1 && index < values.m_Quaternion.m_Count)
        {
            const float4 q = NormalizeQuaternionFast(values.m_Quaternion[index]);
            transform->SetLocalValuesInternal(transform->GetLocalPosition(), Quaternionf(q.x, q.y, q.z, q.w),
                                              transform->GetLocalScale());
        }
        else if (kind == 2 && index < values.m_Scale.m_Count)
        {
            const float4& s = values.m_Scale[index];
            // SetLocalValuesInternal reclassifies the scale kind.
            transform->SetLocalValuesInternal(transform->GetLocalPosition(), transform->GetLocalRotation(),
                                              Vector3f(s.x, s.y, s.z));
        }
    }
}

namespace
{
// The two flag sets NotifyTransformsChanged sends, the second without the first's bits.
void NotificationFlags(const SceneValueBindings* values, const AvatarSkeletonBinding* skeleton, int32_t& first,
                       int32_t& second)
{
    // Bits already in the first set are removed from the second, so no listener hears of the same
    // change twice. Both records bound gives 3 or 11 and then 0; a skeleton record alone gives 0
    // and then 3.
    first = values != nullptr ? values->changeFlags : 0;
    second = (skeleton != nullptr ? skeleton->changeFlags : 0) & ~first;
}
}  // namespace

// Sends the change notices for values already written. Either record may be null. With `perChild`
// the root is left out and its direct children are notified instead, which suits writes that did
// not move the root itself.
void NotifyTransformsChanged(Transform& root, const SceneValueBindings* values, const AvatarSkeletonBinding* skeleton,
                             bool perChild)
{
    int32_t first, second;
    NotificationFlags(values, skeleton, first, second);
    auto notify = [&](Transform& transform) {
        if (first != 0)
            transform.SendTransformChanged(first);
        if (second != 0)
            transform.SendTransformChanged(second);
    };
    if (!perChild)
    {
        notify(root);
        return;
    }
    const int children = root.GetChildrenCount();
    for (int i = 0; i < children; ++i)
        if (Transform* child = root.GetChild(i))
            notify(*child);
}

// Marks the changed subtrees without sending messages. True also covers the case where there is
// nothing to report. False means the marking was not completed, though children earlier in the
// loop may already be marked.
bool MarkTransformsChanged(Transform& root, const SceneValueBindings* values, const AvatarSkeletonBinding* skeleton,
                           bool perChild)
{
    int32_t first, second;
    NotificationFlags(values, skeleton, first, second);
    if ((first | second) == 0)
        return true;
    if (!perChild)
        return root.MarkSubtreeChangedConcurrently(true);
    const int children = root.GetChildrenCount();
    dynamic_array<CachedObjectRef<Transform>>& refs = root.GetChildrenInternal();
    for (int i = 0; i < children; ++i)
    {
        // A reference that is not null but has no resolved object ends the attempt; it is not
        // resolved here. A reference that is truly null is passed over.
        Transform* child = refs[size_t(i)].GetResolvedOrNull();
        if ((child == nullptr && !refs[size_t(i)].IsNull()) ||
            (child != nullptr && !child->MarkSubtreeChangedConcurrently(false)))
            return false;
    }
    return true;
}

// Sends what MarkTransformsChanged left for the root itself: the root is told about its own
// change, with the same flag split. With `perChild` the root did not change, so nothing is sent.
void NotifyMarkedTransformsChanged(Transform& root, const SceneValueBindings* values,
                                   const AvatarSkeletonBinding* skeleton, bool perChild)
{
    int32_t first, second;
    NotificationFlags(values, skeleton, first, second);
    if (perChild)
        return;
    if (first != 0)
        root.SendTransformChangedToSelf(first);
    if (second != 0)
        root.SendTransformChangedToSelf(second);
}

// Copies float parameter defaults into the value entries that clips animate. If parameter 2 maps
// to value 7 and has default index 1, values.m_Float[7] receives defaults->m_Float[1]. Parameters
// of other types, and those mapped to a negative index because no value belongs to them, are
// skipped.
void CopyDefaultParameterValues(const ControllerConstant& controller, const AnimationSet& set, ValueArray& values)
{
    const ValueArrayConstant* parameters = controller.m_Values.Get();
    const ValueArray* defaults = controller.m_DefaultValues.Get();
    if (parameters == nullptr || defaults == nullptr)
        return;
    for (uint32_t p = 0; p < set.m_ParameterCount && p < parameters->m_ValueArray.m_Count; ++p)
    {
        const int32_t k = set.m_ParameterValueIndex[p];
        const ValueConstant& parameter = parameters->m_ValueArray[p];
        if (k < 0 || static_cast<uint32_t>(k) >= values.m_Float.m_Count || parameter.m_Type != kFloatType ||
            parameter.m_Index >= defaults->m_Float.m_Count)
            continue;
        values.m_Float[k] = defaults->m_Float[parameter.m_Index];
    }
}
