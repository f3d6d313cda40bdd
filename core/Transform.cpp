/*
 * Implements a scene hierarchy node whose local position, rotation and scale are the stored truth,
 * while world values are derived from them by climbing the parent links. The world matrix and its
 * scale kind are cached per transform behind m_CacheValid, so a change to local values or links
 * has to clear that flag on the transform and its descendants; the notification walk and
 * MarkHierarchyDirty do this, and the Silent setters leave it to their caller. The father link and
 * the father's child list record the same relation twice and must change together;
 * CheckConsistency reconciles them after loading. Parent walks that could meet a cycle in damaged
 * data are mostly bounded by kMaxHierarchyDepth, and several cut the cycle and start again. Path
 * lookup walks the child lists by game object name, or the global object lists for absolute paths.
 */
#include "core/Transform.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/MessageHandler.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "foundation/Log.h"
#include "foundation/math/VertexKernels.h"

QUARN_IMPLEMENT_ENGINE_CLASS(Transform, nullptr, nullptr, nullptr);

namespace
{
// Axes closer than this count as equal, and a uniform scale this close to 1 counts as no scale, so
// 1.00005 on all three axes is left out of the matrices altogether.
constexpr float kScaleKindEpsilon = 1e-4f;
constexpr float kNormalizeEpsilon = 1e-5f;
// A scale at or below this magnitude has no usable inverse; InverseOrZero answers 0 for it.
constexpr float kInverseScaleEpsilon = 1e-5f;
constexpr float kDegToRad = 0.017453294f;
constexpr float kRadToDeg = 57.295776f;
const char* const kParentCycleError = "Transform hierarchy has a parent cycle; detached the transform from its parent";

// A repair of a hierarchy that disagrees: the line names the file and the object when the check
// runs on data just read (ConsistencyRepairs.h), and the repair is counted.
void LogRepair(const char* text, int instanceID)
{
    const std::string line = std::string(text) + RepairSourceText();
    LogMessage(line.c_str(), 0, "", __LINE__, kLogModeError, instanceID, 0);
    NoteConsistencyRepair();
}

// Applies the rotation matrix of q, written out term by term. The formula assumes a quaternion of
// unit length; an all-zero one, as the constructor leaves it, makes each product vanish and
// returns v unchanged.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // The negated comparison also catches NaN, which fails every ordered comparison, so a broken
    // quaternion becomes the identity instead of spreading through the division.
    if (!(length >= kNormalizeEpsilon))
        return Quaternionf::identity();
    return q / length;
}

// Merges the scale kinds of two levels of a hierarchy. Ordinary bits accumulate by OR, while the
// mirror bit uses XOR because two mirrored levels cancel: mirrored with mirrored gives not
// mirrored, mirrored with plain gives mirrored.
int CombineKinds(int a, int b)
{
    return ((a | b) & ~kMirrorTransformKind) | ((a ^ b) & kMirrorTransformKind);
}

// Non-uniform wins over uniform: once one level stretches its axes differently, the whole chain
// can no longer be described by a single factor, so the uniform bit is dropped.
int ApplyNonUniformRule(int kind)
{
    return (kind & kNonUniformScaleTransformKind) ? (kind & ~kUniformScaleTransformKind) : kind;
}

// An axis flattened to zero cannot be undone. Returning 0 keeps infinities out of the inverse
// transforms, at the price of mapping that axis to 0.
float InverseOrZero(float s)
{
    return std::fabs(s) > kInverseScaleEpsilon ? 1.0f / s : 0.0f;
}

// Infinity and NaN are the two float classes whose exponent bits are all ones. The test reads the
// bits through memcpy, which avoids aliasing trouble and does no float arithmetic.
bool IsFinite(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// Removes the first entry naming the transform; the others keep their order.
void RemoveChildEntry(dynamic_array<CachedObjectRef<Transform>>& children, Transform* child)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i].Resolve() == child)
        {
            children.erase(children.begin() + i);
            return;
        }
    }
}

// Nesting count of Transform::Find calls, shared by all transforms and raised through
// FindDepthScope. It also covers recursion that leaves Find and returns through
// FindGameObjectByPath. It is a plain int, so lookups on several threads at once would race on it.
int g_FindDepth = 0;
}

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaFlagSimpleEditor);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaFlagSimpleEditor);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaFlagSimpleEditor);
    // The scale kind is derived and not stored in the data, so it has to be rebuilt once
    // m_LocalScale has been read; the matrix code picks its path by this kind.
    if constexpr (TransferFunction::kIsReading)
        RecomputeScaleType();
    // An object copy carries the local values alone. Copying the links as well would leave the
    // copy naming the original's children and father, which do not name it back.
    if ((transfer.GetOptions() & kTransferObjectCopy) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", kMetaFlagHideInEditor | kMetaFlagStrongPPtr | kMetaFlagHierarchyLink);
        transfer.Transfer(m_Father, "m_Father", kMetaFlagHideInEditor | kMetaFlagHierarchyLink);
    }
}

QUARN_IMPLEMENT_SERIALIZE(Transform)

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalRotation(0.0f, 0.0f, 0.0f, 0.0f), m_LocalPosition(), m_LocalScale(0.0f, 0.0f, 0.0f),
      m_CachedWorldScaleKind(0), m_CacheValid(0), m_HasChanged(0), m_LocalScaleKind(0), m_ListensForChange(0),
      m_Children(kMemDynamicArray)
{
    // The identity is only a defined starting value: m_CacheValid begins at 0, so the first matrix
    // query computes the real one.
    m_CachedLocalToWorld.SetIdentity();
}

Transform::~Transform() = default;

// Gives a transform the identity pose in place of the zero rotation and scale left by the
// constructor. The flags are set by hand because the notification, which would also set them, goes
// out only when the transform is attached.
void Transform::ResetDefaults()
{
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecomputeScaleType();
    m_CacheValid = 0;
    m_HasChanged = 1;
    if (IsAttached())
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

// The subtree is marked stale for every load mode, since matrices cached before the load no longer
// fit. With bit 0 of the mode set, the scale kind is not rebuilt here and no change message is
// sent.
void Transform::OnAfterLoad(AwakeFromLoadMode mode)
{
    Component::OnAfterLoad(mode);
    MarkHierarchyDirty();
    if ((mode & 1) == 0)
    {
        RecomputeScaleType();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
}

// Bit 8 stands for kTransformChanged in this mask and is reported only if something on the game
// object handles that message. SetSupportedMessageMask keeps the same bit in m_ListensForChange,
// which lets the change walk skip transforms nobody listens to.
uint32_t Transform::GetSupportedMessageMask()
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged) ? 8u : 0u;
}

void Transform::SetSupportedMessageMask(uint32_t mask)
{
    m_ListensForChange = (uint8_t)(mask & 8u);
}

// Stores the values as given: the rotation is not normalised, the cached matrix is not marked
// stale and no message goes out, so the caller has to see to these.
void Transform::SetLocalValuesInternal(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
    RecomputeScaleType();
}

// Classifies m_LocalScale and must run after each write to it. For example (1,1,1) is no scale,
// (2,2,2) uniform, (1,2,1) non-uniform and (-1,-1,-1) mirrored. Two negative axes cancel:
// (-1,-1,1) has a positive product and is plain non-uniform.
void Transform::RecomputeScaleType()
{
    const Vector3f& s = m_LocalScale;
    int kind;
    if (std::fabs(s.x - s.y) < kScaleKindEpsilon && std::fabs(s.y - s.z) < kScaleKindEpsilon)
    {
        if (std::fabs(s.x - 1.0f) < kScaleKindEpsilon)
            kind = kNoScaleTransformKind;
        else
            kind = s.x < 0.0f ? kMirroredNonUniformScaleTransformKind : kUniformScaleTransformKind;
    }
    else
        kind = s.x * s.y * s.z < 0.0f ? kMirroredNonUniformScaleTransformKind : kNonUniformScaleTransformKind;
    m_LocalScaleKind = (uint8_t)kind;
}

// Turns kinds merged by OR into the final world kind. OR can tell that some level is mirrored but
// not how many, so when the mirror bit is set the parity is counted again by climbing from this
// transform. Without that bit the climb is skipped.
int Transform::CombineScaleKind(int accumulated)
{
    if (accumulated & kMirrorTransformKind)
    {
        int parity = 0;
        int depth = 0;
        for (Transform* t = this; t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
            parity ^= t->m_LocalScaleKind & kMirrorTransformKind;
        accumulated = (accumulated & ~kMirrorTransformKind) | parity;
    }
    return ApplyNonUniformRule(accumulated);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* parent, int options)
{
    Quarn::GameObject* selfObject = GetGameObjectPtr();
    Quarn::GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if ((selfObject != nullptr && selfObject->IsDestroying()) || (parentObject != nullptr && parentObject->IsDestroying()))
        return false;

    Transform* oldParent = GetParent();
    Quarn::GameObject* oldParentObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentObject != nullptr && oldParentObject->IsActivating()) ||
        (parentObject != nullptr && parentObject->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, "", __LINE__,
                   kLogModeError, GetInstanceID(), 0);
        return false;
    }

    // Climbs from the new parent; meeting this transform on the way means the new parent is this
    // transform itself or one of its descendants, and linking them would close a cycle.
    int depth = 0;
    for (Transform* t = parent; t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
        if (t == this)
            return false;

    if ((options & kAllowParentingFromPrefab) == 0 && (IsPrefab() || (parent != nullptr && parent->IsPrefab())))
    {
        LogMessage("Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.",
                   0, "", __LINE__, kLogModeError, 0, 0);
        return false;
    }

    // The world pose has to be taken before the links change, because afterwards the same queries
    // would climb through the new parent.
    const Vector3f worldPosition = GetPosition();
    const Quaternionf worldRotation = GetRotation();
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    if (oldParent != nullptr)
        RemoveChildEntry(oldParent->m_Children, this);
    if (parent != nullptr)
        parent->m_Children.push_back(CachedObjectRef<Transform>(this));
    m_Father.Set(parent);

    // With messages disabled the local values are kept as they are, even if kWorldPositionStays is
    // also given.
    if ((options & kDisableTransformMessage) == 0)
    {
        if (options & kWorldPositionStays)
        {
            // Rotation has to be restored before scale, since SetLocalScaleFromWorldMatrix
            // measures the new world rotation with the local rotation already in place. Each of
            // these calls sends its own change message, so only the parenting flag is left to
            // send.
            SetRotation(worldRotation);
            SetPosition(worldPosition);
            SetLocalScaleFromWorldMatrix(worldRotationAndScale);
            SendTransformChanged(kParentingChanged);
        }
        else
            SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
    }
    // Needed for the path without messages, where nothing else has cleared the cached matrices of
    // the subtree.
    MarkHierarchyDirty();
    return true;
}

// Takes this transform out of its parent's child list and leaves m_Father untouched. Trying the
// last entry first makes removing children from the back cheap, since the list is then neither
// searched nor shifted.
void Transform::RemoveFromParent()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    dynamic_array<CachedObjectRef<Transform>>& children = parent->m_Children;
    if (children.empty())
        return;
    if (children.back().Resolve() == this)
    {
        children.pop_back();
        return;
    }
    RemoveChildEntry(children, this);
}

// Returns some transform on a cycle above this one, or null when the chain ends at a root. The
// result need not be this transform: with this below A, A's father B and B's father A, the cursors
// stand at A and B after one round and meet at B in the second.
Transform* Transform::FindOnParentCycle()
{
    // Floyd's walk: the two cursors meet only inside a cycle.
    Transform* slow = this;
    Transform* fast = this;
    for (;;)
    {
        slow = slow->GetParent();
        fast = fast->GetParent();
        if (fast != nullptr)
            fast = fast->GetParent();
        if (slow == nullptr || fast == nullptr)
            return nullptr;
        if (slow == fast)
            return slow;
    }
}

// To be called on a member of the cycle, which then becomes a root. The child entry is removed
// first because the father is still needed to find it.
void Transform::DetachFromParentCycle()
{
    if (Transform* father = GetParent())
        RemoveChildEntry(father->m_Children, this);
    m_Father.Set(nullptr);
    LogRepair(kParentCycleError, GetInstanceID());
}

// Returns true when a cycle was cut, telling the caller to repeat its walk. One cut is enough for
// a chain: with a single father per transform, a climb can run into at most one cycle.
bool Transform::BreakParentCycle()
{
    Transform* member = FindOnParentCycle();
    if (member == nullptr)
        return false;
    member->DetachFromParentCycle();
    member->MarkHierarchyDirty();
    return true;
}

Transform* Transform::GetRoot()
{
    // A climb past the depth limit leads to a cycle check. If one was cut, the climb starts over,
    // as the transform reached inside the cycle means nothing as a root.
    for (;;)
    {
        Transform* t = this;
        int depth = 0;
        for (Transform* parent = t->GetParent(); parent != nullptr; parent = t->GetParent())
        {
            t = parent;
            if (++depth > kMaxHierarchyDepth)
                break;
        }
        if (depth <= kMaxHierarchyDepth || !BreakParentCycle())
            return t;
    }
}

// A transform counts as a child of itself, because the climb starts here and not at the parent. A
// null argument gives false.
bool Transform::IsChildOf(Transform* other)
{
    int depth = 0;
    for (Transform* t = this; t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
        if (t == other)
            return true;
    return false;
}

int Transform::GetDepth()
{
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent())
        ++depth;
    return depth;
}

// Parents receive the message before their children, depth first. The liveness check after the
// send is needed because the child walk reads members of this transform.
void Transform::SendMessageToHierarchy(const EngineMessage& message, MessageData& data)
{
    // A handler may destroy this transform (its game object), any child, or change the children.
    const LiveObject self(*this);
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
    {
        gameObject->SendMessage(message, data);
        if (!self.IsAlive())
            return;
    }
    ForEachChildAcrossCalls([&](Transform& child) { child.SendMessageToHierarchy(message, data); });
}

// ---------------------------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

// Normalising here keeps the stored rotation at unit length, which the conjugate-as-inverse steps
// of the world queries depend on. A zero or NaN quaternion is stored as the identity.
void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeOrIdentity(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecomputeScaleType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegToRad));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeOrIdentity(m_LocalRotation)) * kRadToDeg;
}

// ---------------------------------------------------------------------------------------------
// World queries

Vector3f Transform::GetPosition()
{
    for (;;)
    {
        Vector3f p = m_LocalPosition;
        int depth = 0;
        Transform* t = GetParent();
        for (; t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
            p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
        // A transform left over after the loop means the depth limit stopped it. If a cycle was
        // cut, the sum so far went round that cycle and is thrown away.
        if (t == nullptr || !BreakParentCycle())
            return p;
    }
}

// Ancestors multiply on the left, so the rotation nearest to this transform applies first. Scale
// is ignored, mirrored scales included.
Quaternionf Transform::GetRotation()
{
    Quaternionf q = m_LocalRotation;
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
        q = t->m_LocalRotation * q;
    return q;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
    {
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
        q = t->m_LocalRotation * q;
    }
    position = p;
    rotation = q;
}

// Gathers position, rotation and scale kind in one climb without reading or filling the matrix
// cache. CombineKinds keeps the mirror parity at each step, so the second climb of
// CombineScaleKind is not needed.
int Transform::GetWorldPose(Vector3f& position, Quaternionf& rotation)
{
    Vector3f p = m_LocalPosition;
    Quaternionf q = m_LocalRotation;
    int kind = m_LocalScaleKind;
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
    {
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
        q = t->m_LocalRotation * q;
        kind = CombineKinds(kind, t->m_LocalScaleKind);
    }
    position = p;
    rotation = q;
    return ApplyNonUniformRule(kind);
}

// Unlike GetPosition, the walk starts at this transform, so its own scale and rotation act on the
// point too.
Vector3f Transform::TransformPoint(const Vector3f& point)
{
    Vector3f p = point;
    int depth = 0;
    for (Transform* t = this; t != nullptr && depth <= kMaxHierarchyDepth; t = t->GetParent(), ++depth)
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
    return p;
}

// Undoes the chain from the root downwards: the parent first brings the point into its space, then
// offset, rotation and scale are removed here, the reverse of TransformPoint. For a root at
// (10,0,0) with scale 2 and no rotation, (12,0,0) gives 2 and then 1 on x. An axis with scale near
// zero gives 0.
Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    Transform* parent = GetParent();
    const Vector3f p = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    Vector3f v = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_LocalScaleKind != kNoScaleTransformKind)
    {
        v.x *= InverseOrZero(m_LocalScale.x);
        v.y *= InverseOrZero(m_LocalScale.y);
        v.z *= InverseOrZero(m_LocalScale.z);
    }
    return v;
}

// Applies rotation alone, so a direction keeps its length under scaled parents;
// InverseTransformDirection is the matching way back.
Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// Builds the product of each level's rotation and scale from the root down, without any offset. A
// rotated child under a non-uniform parent puts skew in the result, which a separate rotation and
// scale could not express.
Matrix3x3f Transform::GetWorldRotationAndScale()
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    Matrix3x3f result;
    if (Transform* parent = GetParent())
    {
        result = parent->GetWorldRotationAndScale();
        result.MultiplyInPlace(rotation);
    }
    else
        result = rotation;
    result.MultiplyInPlace(scale);
    return result;
}

// Removes the world rotation from the combined matrix by multiplying with its inverse on the left,
// leaving the scale and any skew expressed in this transform's own axes.
Matrix3x3f Transform::GetWorldScaleMatrix()
{
    Matrix3x3f result;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), result);
    result.MultiplyInPlace(GetWorldRotationAndScale());
    return result;
}

// Reads only the diagonal, so the answer is exact without skew and an approximation when rotated
// non-uniform parents produce off-diagonal terms.
Vector3f Transform::GetLossyScale()
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// Shifts the current position by the distance the point still has to travel. At x = 5 with the
// point at 7 and the target at 10, the answer is 10 - 7 + 5 = 8. Rotation and scale are assumed to
// stay as they are.
Vector3f Transform::ComputePositionForLocalPoint(const Vector3f& localPoint, const Vector3f& worldTarget)
{
    return worldTarget - TransformPoint(localPoint) + GetPosition();
}

// ---------------------------------------------------------------------------------------------
// World setters

void Transform::SetPosition(const Vector3f& position)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = NormalizeOrIdentity(parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation);
    SendTransformChanged(kRotationChanged);
}

// Same conversion as SetRotation but without normalising, so the stored rotation keeps whatever
// length the product has.
void Transform::SetRotationRaw(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilent(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationPassingOver(const Vector3f& position, const Quaternionf& rotation,
                                                  const Quarn::PassedOverReceivers& passedOver)
{
    SetPositionAndRotationSilent(position, rotation);
    const int flags = kPositionChanged | kRotationChanged;
    // With no listener and no children the walk would do nothing but set these two flags. No
    // parenting flag is involved here, so there is no activation recheck to miss either.
    if (!m_ListensForChange && m_Children.empty())
    {
        m_CacheValid = 0;
        m_HasChanged = 1;
        return;
    }
    SendTransformChangedBounded(flags, 0, passedOver);
}

// Both local values are written before the single message, so a listener never sees the new
// position with the old rotation. The rotation is stored without normalising.
void Transform::SetPositionAndRotationRaw(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(parent->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Converts and stores the pose but neither clears the cached matrix nor tells anyone. A caller has
// to follow up, as SetPositionAndRotation does, or matrix queries go on returning the old pose.
void Transform::SetPositionAndRotationSilent(const Vector3f& position, const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = NormalizeOrIdentity(Conjugate(parent->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeOrIdentity(rotation);
    }
}

void Transform::SetPositionSilent(const Vector3f& position)
{
    Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

// Unlike the setter for both values, this one stores the product without normalising it.
void Transform::SetRotationSilent(const Quaternionf& rotation)
{
    Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
}

// Solves for the local scale that gives the wanted world matrix. With the scale set to 1, the
// current matrix is M = parent * rotation, the target is M * S, so S is inverse(M) * target. Under
// a parent of scale 2, a wanted world scale of 6 gives 3. Only the diagonal is kept, so skew is
// lost, and the local rotation must be final beforehand.
void Transform::SetLocalScaleFromWorldMatrix(const Matrix3x3f& worldRotationAndScale)
{
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse.MultiplyInPlace(worldRotationAndScale);
    m_LocalScale = Vector3f(inverse.Get(0, 0), inverse.Get(1, 1), inverse.Get(2, 2));
    RecomputeScaleType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::MoveLocalPointTo(const Vector3f& localPoint, const Vector3f& worldTarget)
{
    SetPosition(ComputePositionForLocalPoint(localPoint, worldTarget));
}

namespace
{
// The angle is in radians and the axis must have unit length, otherwise the quaternion does not.
Quaternionf AxisAngle(const Vector3f& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f));
}
}

void Transform::RotateAroundLocalAxis(const Vector3f& axis, float angle)
{
    // The threshold applies to the squared length, so axes shorter than about 0.003 are ignored,
    // and a NaN axis is refused too.
    if (!(SqrMagnitude(axis) > kNormalizeEpsilon))
        return;
    PreRotateLocal(Normalize(axis), angle);
}

// Multiplying on the left applies the new turn after the existing rotation, so the axis is read in
// the parent's space.
void Transform::PreRotateLocal(const Vector3f& unitAxis, float angle)
{
    m_LocalRotation = NormalizeOrIdentity(AxisAngle(unitAxis, angle) * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

// The world axis is first expressed in this transform's own space and the turn is then multiplied
// on the right. This gives the same result as turning the world rotation about the world axis,
// without touching the parent.
void Transform::RotateAroundWorldAxis(const Vector3f& axis, float angle)
{
    const Vector3f local = InverseTransformDirection(axis);
    if (!(SqrMagnitude(local) > kNormalizeEpsilon))
        return;
    m_LocalRotation = NormalizeOrIdentity(m_LocalRotation * AxisAngle(Normalize(local), angle));
    SendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------------------------
// Matrices

int Transform::GetLocalTRSMatrix(Matrix4x4f& out) const
{
    if (m_LocalScaleKind == kNoScaleTransformKind)
        out.SetTR(m_LocalPosition, m_LocalRotation);
    else
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m_LocalScaleKind;
}

// Returns the world matrix and scale kind, filling the caches of this transform and its stale
// ancestors on the way. Stale transforms are listed upwards until a valid ancestor or the root is
// met, then computed from the top down so that each finds its parent ready.
int Transform::ComputeLocalToWorldMatrix(Matrix4x4f& out)
{
    if (m_CacheValid)
    {
        out = m_CachedLocalToWorld;
        return m_CachedWorldScaleKind;
    }
    // At most 31 stale transforms are filled top-down in one pass, in a fixed-size list.
    constexpr int kListSize = 31;
    Transform* list[kListSize];
    int count = 0;
    list[count++] = this;
    Transform* base = GetParent();
    while (base != nullptr && !base->m_CacheValid && count < kListSize)
    {
        list[count++] = base;
        base = base->GetParent();
    }
    // The list is full and the next ancestor is stale as well, so that one ancestor is computed by
    // its own climb. With 40 stale levels, 31 are listed, the 32nd is filled here, and the 8 above
    // it stay stale.
    if (base != nullptr && !base->m_CacheValid)
    {
        Matrix4x4f unused;
        int unusedKind;
        base->ComputeLocalToWorldMatrixIterative(unused, unusedKind);
    }

    int accumulated = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        Transform* t = list[i];
        Matrix4x4f local;
        accumulated |= t->GetLocalTRSMatrix(local);
        if (base != nullptr)
        {
            MultiplyMatrices4x4(&base->m_CachedLocalToWorld, &local, &t->m_CachedLocalToWorld);
            accumulated |= base->m_CachedWorldScaleKind;
        }
        else
            t->m_CachedLocalToWorld = local;
        // The merged kinds run on down the list, so each transform sees those of the levels above
        // it; CombineScaleKind then corrects the mirror bit for this level.
        t->m_CachedWorldScaleKind = (uint8_t)t->CombineScaleKind(accumulated);
        t->m_CacheValid = 1;
        base = t;
    }
    out = m_CachedLocalToWorld;
    return m_CachedWorldScaleKind;
}

// Computes one transform's matrix by multiplying upwards and caches the result here alone, leaving
// ancestors stale. A valid cache below a stale ancestor is therefore a normal state.
void Transform::ComputeLocalToWorldMatrixIterative(Matrix4x4f& out, int& kind)
{
    if (!m_CacheValid)
    {
        Matrix4x4f m;
        int accumulated = GetLocalTRSMatrix(m);
        int depth = 0;
        for (Transform* a = GetParent(); a != nullptr && depth <= kMaxHierarchyDepth; a = a->GetParent(), ++depth)
        {
            // A valid ancestor's matrix already contains everything above it, so the climb can end
            // there.
            if (a->m_CacheValid)
            {
                MultiplyMatrices4x4(&a->m_CachedLocalToWorld, &m, &m);
                accumulated |= a->m_CachedWorldScaleKind;
                break;
            }
            Matrix4x4f local;
            accumulated |= a->GetLocalTRSMatrix(local);
            // The output is also the second input; the multiply kernel has to allow this overlap.
            MultiplyMatrices4x4(&local, &m, &m);
        }
        m_CachedLocalToWorld = m;
        m_CachedWorldScaleKind = (uint8_t)CombineScaleKind(accumulated);
        m_CacheValid = 1;
    }
    out = m_CachedLocalToWorld;
    kind = m_CachedWorldScaleKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    ComputeLocalToWorldMatrix(m);
    return m;
}

// Built from exact inverses per level instead of inverting the cached matrix: scale inverse times
// inverse of offset and rotation, then the parent's result on the right. A flattened axis yields
// zeros where a general matrix inversion would fail.
Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    Matrix4x4f m;
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleKind != kNoScaleTransformKind)
    {
        Matrix4x4f s;
        s.SetScale(Vector3f(InverseOrZero(m_LocalScale.x), InverseOrZero(m_LocalScale.y), InverseOrZero(m_LocalScale.z)));
        MultiplyMatrices4x4(&s, &m, &m);
    }
    if (Transform* parent = GetParent())
    {
        const Matrix4x4f parentMatrix = parent->GetWorldToLocalMatrix();
        MultiplyMatrices4x4(&m, &parentMatrix, &m);
    }
    return m;
}

// The rotation and position of the world pose without scale on the axes; ancestor scales still
// count in where the position lies.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTRInverse(p, q);
    return m;
}

// Splits the world transform for callers that want scale apart from the pose. For a non-uniform
// chain, matrix holds the unscaled pose, scale the remainder and uniformScale is 1. Otherwise
// matrix keeps the full transform, scale is the identity and uniformScale is the product of the x
// scales, such as 2 * 3 = 6 for a child of 3 under a parent of 2.
int Transform::GetLocalToWorldMatrixSplitScale(Matrix4x4f& matrix, Matrix4x4f& scale, float& uniformScale)
{
    float f = m_LocalScale.x;
    Matrix4x4f m;
    int kind = GetLocalTRSMatrix(m);
    int depth = 0;
    for (Transform* a = GetParent(); a != nullptr && depth <= kMaxHierarchyDepth; a = a->GetParent(), ++depth)
    {
        Matrix4x4f local;
        kind = CombineKinds(kind, a->GetLocalTRSMatrix(local));
        MultiplyMatrices4x4(&local, &m, &m);
        f *= a->m_LocalScale.x;
    }
    kind = ApplyNonUniformRule(kind);
    if (kind & kNonUniformScaleTransformKind)
    {
        Vector3f p;
        Quaternionf q;
        GetPositionAndRotation(p, q);
        Matrix4x4f inverse;
        inverse.SetTRInverse(p, q);
        MultiplyMatrices4x4(&inverse, &m, &scale);
        // The offset is already carried by matrix, so what is left here is rounding residue and
        // would shift vertices.
        scale[12] = scale[13] = scale[14] = 0.0f;
        matrix.SetTR(p, q);
        uniformScale = 1.0f;
    }
    else
    {
        scale.SetIdentity();
        matrix = m;
        uniformScale = f;
    }
    return kind;
}

int Transform::GetWorldScaleMatrix4x4(Matrix4x4f& out)
{
    Matrix4x4f world;
    const int kind = ComputeLocalToWorldMatrix(world);
    // Without scale in the chain the answer is known, so the pose climb and the multiply are
    // skipped.
    if (kind == kNoScaleTransformKind)
    {
        out.SetIdentity();
        return kind;
    }
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f inverse;
    inverse.SetTRInverse(p, q);
    world[12] = world[13] = world[14] = 0.0f;
    MultiplyMatrices4x4(&inverse, &world, &out);
    return kind;
}

// ---------------------------------------------------------------------------------------------
// Change notification

void Transform::SendTransformChangedBounded(int flags, int depth, const Quarn::PassedOverReceivers& passedOver)
{
    if (depth > kMaxHierarchyDepth)
    {
        // Only a cycle in the child lists reaches this depth: cut it and stop here.
        BreakParentCycle();
        return;
    }
    // The flags are set before any message goes out, so a handler that asks for the matrix gets
    // the new one. The walk must not stop at a transform that is already stale, because a valid
    // cache may sit below it.
    m_CacheValid = 0;
    m_HasChanged = 1;
    const bool reparented = (flags & kParentingChanged) != 0;
    if (m_ListensForChange || reparented)
    {
        if (Quarn::GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_ListensForChange)
            {
                MessageData data;
                data.SetInt(flags);
                gameObject->SendMessagePassingOver(kTransformChanged, data, passedOver);
            }
            // Moving under another parent can change whether an object is active in the hierarchy,
            // so this runs with or without a listener, and for descendants too since the flag is
            // passed down.
            if (reparented)
                gameObject->RecheckActivationAfterReparent();
        }
    }
    // A parent's turn or scale also moves its children, so the position flag is added for them: a
    // rotation-only change reaches children as rotation and position. The size is read anew on
    // each pass because handlers may change the list.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = m_Children[i].Resolve())
            child->SendTransformChangedBounded(flags | kPositionChanged, depth + 1);
}

// Marks the subtree from a worker thread, where messages cannot be sent. False means that a
// listener, an unresolved child or excessive depth was met, and part of the subtree may already be
// marked; the caller then needs the ordinary notification. selfMayListen exempts the top transform
// alone from the listener test.
bool Transform::MarkSubtreeChangedConcurrently(bool selfMayListen)
{
    return MarkSubtreeChangedConcurrentlyBounded(0, selfMayListen);
}

bool Transform::MarkSubtreeChangedConcurrentlyBounded(int depth, bool selfMayListen)
{
    if (depth > kMaxHierarchyDepth || (m_ListensForChange && !selfMayListen))
        return false;
    // Atomic stores make it legal for several workers to mark the same transform. Relaxed order
    // publishes nothing else, so readers of the new pose need their own synchronisation.
    __atomic_store_n(&m_CacheValid, uint8_t(0), __ATOMIC_RELAXED);
    __atomic_store_n(&m_HasChanged, uint8_t(1), __ATOMIC_RELAXED);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        // Resolving writes the reference back, which a worker must not do.
        Transform* child = m_Children[i].GetResolvedOrNull();
        // An empty reference is passed over, but one that names a child not yet resolved ends the
        // attempt, as its subtree cannot be reached from here.
        if ((child == nullptr && !m_Children[i].IsNull()) ||
            (child != nullptr && !child->MarkSubtreeChangedConcurrentlyBounded(depth + 1, false)))
            return false;
    }
    return true;
}

// Touches this transform alone: descendants keep their cached matrices and hear nothing, so the
// caller has to handle them.
void Transform::SendTransformChangedToSelf(int flags)
{
    m_CacheValid = 0;
    m_HasChanged = 1;
    if (!m_ListensForChange)
        return;
    if (Quarn::GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        data.SetInt(flags);
        gameObject->SendMessage(kTransformChanged, data);
    }
}

// Marks this transform and its descendants stale without sending messages. The depth limit ends
// the recursion if the child lists form a loop.
void Transform::MarkHierarchyDirty()
{
    struct Walker
    {
        static void Mark(Transform* t, int depth)
        {
            t->m_CacheValid = 0;
            t->m_HasChanged = 1;
            if (depth > kMaxHierarchyDepth)
                return;
            for (size_t i = 0; i < t->m_Children.size(); ++i)
                if (Transform* child = t->m_Children[i].Resolve())
                    Mark(child, depth + 1);
        }
    };
    Walker::Mark(this, 0);
}

// ---------------------------------------------------------------------------------------------
// Consistency after loading

void Transform::CheckConsistency()
{
    Component::CheckConsistency();

    // Broken components are zeroed one by one so that the good ones survive. A rotation of (NaN,
    // 0, 0, 1) becomes the identity; other remainders are brought back to unit length below.
    for (int i = 0; i < 4; ++i)
        if (!IsFinite(m_LocalRotation[i]))
            m_LocalRotation[i] = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (!IsFinite(m_LocalPosition[i]))
            m_LocalPosition[i] = 0.0f;
        if (!IsFinite(m_LocalScale[i]))
            m_LocalScale[i] = 0.0f;
    }
    // A stored rotation of unit length keeps its bits: normalising it again would move a scene
    // (a swinging chain of bodies) off the pose it was made with.
    if (!(std::fabs(Magnitude(m_LocalRotation) - 1.0f) <= 1e-5f))
        m_LocalRotation = NormalizeOrIdentity(m_LocalRotation);

    // A parent chain that leads back here would make every walk up the hierarchy endless. This
    // transform belongs to the cycle found above it when walking the cycle meets it.
    if (Transform* member = FindOnParentCycle())
    {
        Transform* t = member;
        bool onCycle = false;
        // Goes round the cycle once looking for this transform. If it merely hangs below the
        // cycle, its own father link is sound and stays; cutting it would not open the cycle.
        do
        {
            onCycle = t == this;
            t = t->GetParent();
        } while (t != member && !onCycle);
        if (onCycle)
            DetachFromParentCycle();
    }

    if (Transform* father = GetParent())
    {
        bool listed = false;
        for (size_t i = 0; i < father->m_Children.size() && !listed; ++i)
            listed = father->m_Children[i].Resolve() == this;
        if (!listed)
        {
            LogRepair("CheckConsistency: Transform father does not list this child. Fixing.", GetInstanceID());
            father->m_Children.push_back(CachedObjectRef<Transform>(this));
        }
    }

    // The index moves on only when the entry is kept, since an erase brings the next entry into
    // the same slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Resolve();
        if (child == nullptr)
        {
            LogRepair("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // When the two records disagree, the child's father link wins and the list entry goes.
        if (child->GetParent() != this)
        {
            LogRepair("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        // The first entry is kept, so the child order stays stable: A, B, A, A becomes A, B. The
        // extra links of one child are logged and counted as one repair.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j].Resolve() == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
                ++j;
        }
        if (removed)
            LogRepair("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links "
                      "from parent",
                      child->GetInstanceID());
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// Lookup by path

namespace
{
// Lowers the count on each way out of Find, early returns included.
struct FindDepthScope
{
    FindDepthScope() { ++g_FindDepth; }
    ~FindDepthScope() { --g_FindDepth; }
};

// The path segment is not zero-terminated, so the lengths are compared before the bytes.
bool NameEquals(Transform* t, const char* text, size_t length)
{
    Quarn::GameObject* gameObject = t->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const char* name = gameObject->GetName();
    return std::strlen(name) == length && std::memcmp(name, text, length) == 0;
}

// Tries one game object as the start of a path and hands the remainder to Find. For "Arm/Hand" and
// an object named "Arm", the remainder is "Hand". Both exits with a result demand an object active
// in the hierarchy, a test that Find itself does not make.
Transform* MatchGameObjectPath(const char* path, size_t length, Quarn::GameObject& gameObject, bool rootsOnly)
{
    const char* name = gameObject.GetName();
    const size_t nameLength = std::strlen(name);
    if (nameLength > length || std::memcmp(name, path, nameLength) != 0)
        return nullptr;
    Transform* transform = gameObject.QueryTransform();
    // An absolute path has to start at a root, so an object of the right name further down is
    // refused.
    if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
        return nullptr;
    size_t rest = nameLength;
    if (rest < length && path[rest] == '/')
        ++rest;
    if (rest == length && gameObject.IsActiveInHierarchy())
        return transform;
    Transform* found = transform->Find(path + rest, length - rest);
    if (found != nullptr && found->GetGameObjectPtr() != nullptr && found->GetGameObjectPtr()->IsActiveInHierarchy())
        return found;
    return nullptr;
}
}

Transform* Transform::Find(const char* path)
{
    return Find(path, std::strlen(path));
}

Transform* Transform::Find(const char* path, size_t length)
{
    FindDepthScope scope;
    if (g_FindDepth > 2000)
        return nullptr;
    // Ends the recursion and also makes a trailing slash harmless: "Arm/" reaches the child Arm
    // and then asks it for an empty path.
    if (length == 0)
        return this;
    if (length >= 2 && path[0] == '.' && path[1] == '.')
    {
        if (length == 2)
            return GetParent();
        // Only ".." followed by a slash or the end means the parent; a name such as "..x" falls
        // through to the child search.
        if (path[2] == '/')
        {
            Transform* parent = GetParent();
            return parent != nullptr ? parent->Find(path + 3, length - 3) : nullptr;
        }
    }
    // The path may be a piece of a longer string, and the global search expects a terminator,
    // hence the copy.
    if (path[0] == '/')
        return FindGameObjectByPath(std::string(path, length).c_str());

    size_t segment = 0;
    while (segment < length && path[segment] != '/')
        ++segment;
    // Siblings may share a name, so a match whose remainder leads nowhere does not end the search;
    // the next child of that name is tried.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Resolve();
        if (child == nullptr || !NameEquals(child, path, segment))
            continue;
        if (segment == length)
            return child;
        // Skips the segment and its slash: for "Arm/Hand" the segment is 3 long, so the child gets
        // 4 characters starting at offset 4.
        if (Transform* found = child->Find(path + segment + 1, length - segment - 1))
            return found;
    }
    return nullptr;
}

// A leading slash limits the start of the path to root objects; without it, any listed object may
// be the start. An empty path, or a lone slash, finds nothing.
Transform* FindGameObjectByPath(const char* path)
{
    Quarn::GameObjectLists* lists = Quarn::GetGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    bool rootsOnly = false;
    if (path[0] == '/')
    {
        rootsOnly = true;
        ++path;
    }
    const size_t length = std::strlen(path);
    if (length == 0)
        return nullptr;
    // Tagged objects are searched before untagged ones, so they win when both match. The lists are
    // circular with the head as sentinel, which is why a walk ends on returning to the head.
    Quarn::GameObjectListNode* heads[2] = {&lists->tagged, &lists->untagged};
    for (Quarn::GameObjectListNode* head : heads)
        for (Quarn::GameObjectListNode* node = head->next; node != head; node = node->next)
            if (Transform* found = MatchGameObjectPath(path, length, *node->owner, rootsOnly))
                return found;
    return nullptr;
}
