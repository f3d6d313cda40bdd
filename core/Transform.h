#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/CachedObjectRef.h"
#include "core/Component.h"
#include "core/LiveObject.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

namespace Quarn
{
class GameObject;
}

// Scale classification bits.
enum TransformScaleKind
{
    kNoScaleTransformKind = 0,
    kUniformScaleTransformKind = 1,
    kNonUniformScaleTransformKind = 2,
    kMirrorTransformKind = 4,
    kMirroredNonUniformScaleTransformKind = 6,
};

// The flags passed with every "OnTransformChanged".
enum TransformChangeFlags
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kAnimatePhysics = 0x10,
    kParentingChanged = 0x20,
};

// A game object's place in the scene: local position, rotation and scale relative to a parent
// transform, the parent and the ordered children. World values are computed by walking up the
// parent chain from the local values; only the local-to-world matrix is cached, per transform,
// valid until this transform or an ancestor changes. Every notified change clears the caches of the
// subtree and, when some component of the game object listens, sends "OnTransformChanged" with the
// change flags (children receive them with 0x01 added).
//
// References to the parent and the children are one word each, resolved on first use. Loaded data
// may break the hierarchy's invariants; CheckConsistency repairs child lists and detaches a
// transform whose parent chain loops back to it (a logged error), and the parent walks of the
// position and root queries and of change notification are bounded so that such data never hangs
// them. Main thread only; no lock.
class Transform : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(Transform, Quarn::Component)

    // SetParent options.
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kAllowParentingFromPrefab = 4,
        kDisableTransformMessage = 8,
    };

    // Parent walks longer than this are taken for a parent cycle in broken data.
    static constexpr int kMaxHierarchyDepth = 10000;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    uint32_t GetSupportedMessageMask() override;
    // m_LocalRotation, m_LocalPosition, m_LocalScale, then (left out of copies between live
    // objects) m_Children and m_Father.
    QUARN_DECLARE_SERIALIZE(Transform)
    void SetSupportedMessageMask(uint32_t mask) override;

    // Hierarchy.
    Transform* GetParent() { return m_Father.Resolve(); }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    // No bounds test: callers stay below GetChildrenCount.
    Transform* GetChild(int index) { return m_Children[index].Resolve(); }
    // False (nothing changed) while either game object is being destroyed, during activation (an
    // error), for a cycle, or for a prefab without option 4 (an error).
    bool SetParent(Transform* parent, int options = kWorldPositionStays);
    void RemoveFromParent();
    Transform* GetRoot();
    bool IsChildOf(Transform* other);
    int GetDepth();
    Transform* Find(const char* path, size_t length);
    Transform* Find(const char* path);
    void SendMessageToHierarchy(const EngineMessage& message, MessageData& data);
    // Calls `visit(Transform&)` for each child the transform has now. A call may destroy this
    // transform, a child, or change the children: each child is found again by its ID before its
    // call (one that is gone is passed over), and the walk ends once this transform is gone.
    template <class Visit>
    void ForEachChildAcrossCalls(Visit visit);

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;

    // World queries (no state changes, no cache).
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    int GetWorldPose(Vector3f& position, Quaternionf& rotation);
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformDirection(const Vector3f& direction);
    Matrix3x3f GetWorldRotationAndScale();
    Matrix3x3f GetWorldScaleMatrix();
    Vector3f GetLossyScale();
    Vector3f ComputePositionForLocalPoint(const Vector3f& localPoint, const Vector3f& worldTarget);

    // World setters.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationRaw(const Quaternionf& rotation);
    // The name other subsystems call SetRotationRaw by.
    void SetRotationUnnormalized(const Quaternionf& rotation) { SetRotationRaw(rotation); }
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSilent(const Vector3f& position, const Quaternionf& rotation);
    // SetPositionAndRotation for a writer that knows some receivers on this transform's own game
    // object need no word of the move: the change message passes over the classes `passedOver`
    // names (see GameObject::SendMessagePassingOver); every other receiver, and the children, hear
    // it as always.
    void SetPositionAndRotationPassingOver(const Vector3f& position, const Quaternionf& rotation,
                                           const Quarn::PassedOverReceivers& passedOver);
    void SetPositionSilent(const Vector3f& position);
    void SetRotationSilent(const Quaternionf& rotation);
    void SetLocalScaleFromWorldMatrix(const Matrix3x3f& worldRotationAndScale);
    void MoveLocalPointTo(const Vector3f& localPoint, const Vector3f& worldTarget);
    void RotateAroundLocalAxis(const Vector3f& axis, float angle);
    void PreRotateLocal(const Vector3f& unitAxis, float angle);
    void RotateAroundWorldAxis(const Vector3f& axis, float angle);

    // Matrices.
    int ComputeLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrix();
    int GetLocalTRSMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    int GetLocalToWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale);
    // The name other subsystems call GetLocalToWorldMatrixSplitScale by.
    int GetWorldMatrixAndScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale)
    {
        return GetLocalToWorldMatrixSplitScale(matrix, scale, uniformScale);
    }
    int GetWorldScaleMatrix4x4(Matrix4x4f& out);
    // The name other subsystems call GetWorldScaleMatrix4x4 by.
    int GetWorldScaleMatrixAndKind(Matrix4x4f& out) { return GetWorldScaleMatrix4x4(out); }

    // Change notification. A transform without listeners or children, not reparented, only marks
    // itself (inline: an animated hierarchy's leaves are most of its transforms).
    void SendTransformChanged(int flags)
    {
        if (!m_ListensForChange && m_Children.empty() && (flags & kParentingChanged) == 0)
        {
            m_CacheValid = 0;
            m_HasChanged = 1;
            return;
        }
        SendTransformChangedBounded(flags, 0);
    }
    void MarkHierarchyDirty();
    // The message-free half of SendTransformChanged, for a worker that has just written the local
    // values of a subtree raw: clears the cache and sets has-changed on this transform and every
    // descendant. Safe on a worker while the main thread waits for it and no job changes the
    // hierarchy; the two flags are stored atomically, so jobs marking overlapping subtrees do not
    // race. False when a message would be due that the walk cannot send, so the caller must still
    // notify on the main thread: a descendant (or this transform, unless `selfMayListen`) listens for
    // changes, a child reference is not resolved yet, or the subtree is deeper than
    // kMaxHierarchyDepth. Marking again after a false is harmless (the flags only repeat).
    bool MarkSubtreeChangedConcurrently(bool selfMayListen);
    // The rest of SendTransformChanged once MarkSubtreeChangedConcurrently has marked the subtree and
    // no descendant listens: this transform's own flags and message, no walk. Main thread.
    void SendTransformChangedToSelf(int flags);

    // State bytes.
    bool IsCacheValid() const { return m_CacheValid != 0; }
    bool GetHasChanged() const { return m_HasChanged != 0; }
    void SetHasChanged(bool changed) { m_HasChanged = changed ? 1 : 0; }
    int GetLocalScaleKind() const { return m_LocalScaleKind; }
    int GetCachedWorldScaleKind() const { return m_CachedWorldScaleKind; }
    void RecomputeScaleType();
    int CombineScaleKind(int accumulated);

    // Raw access for readers and the repair paths (no notification, no invariant upkeep).
    dynamic_array<CachedObjectRef<Transform>>& GetChildrenInternal() { return m_Children; }
    CachedObjectRef<Transform>& GetFatherInternal() { return m_Father; }
    void SetLocalValuesInternal(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);

private:
    void ComputeLocalToWorldMatrixIterative(Matrix4x4f& out, int& kind);
    void SendTransformChangedBounded(int flags, int depth,
                                     const Quarn::PassedOverReceivers& passedOver = Quarn::PassedOverReceivers());
    bool MarkSubtreeChangedConcurrentlyBounded(int depth, bool selfMayListen);
    // Detaches the first transform found on a parent cycle above (or at) this one, with an error.
    // True when one was detached.
    bool BreakParentCycle();
    // A transform on the parent cycle above (or at) this one; null when the parent chain ends.
    Transform* FindOnParentCycle();
    // Cuts the link to the parent (both sides) and logs the parent-cycle error against this one.
    void DetachFromParentCycle();

    // What an animated transform's frame touches (the local values, the flags a change sets and
    // reads, the child list a change walks) lies together, ahead of the cached matrix: at most
    // two cache lines a change instead of three.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    uint8_t m_CachedWorldScaleKind;
    uint8_t m_CacheValid;
    uint8_t m_HasChanged;
    uint8_t m_LocalScaleKind;
    uint8_t m_ListensForChange;
    dynamic_array<CachedObjectRef<Transform>> m_Children;
    CachedObjectRef<Transform> m_Father;
    Matrix4x4f m_CachedLocalToWorld;
};

// Lookup from the active game objects by a "/"-separated path; a leading "/" restricts it to roots.
Transform* FindGameObjectByPath(const char* path);

template <class Visit>
void Transform::ForEachChildAcrossCalls(Visit visit)
{
    const LiveObject self(*this);
    dynamic_array<int32_t> children(kMemTempAlloc);
    children.reserve(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        children.push_back(m_Children[i].GetInstanceID());
    for (const int32_t childID : children)
    {
        Object* child = ResolveInstanceIDThreadSafe(childID);
        if (child == nullptr || !IsDerivedFrom(child->GetClassID(), Transform::kClassID))
            continue;
        visit(*static_cast<Transform*>(child));
        if (!self.IsAlive())
            return;
    }
}
