// Natives of QuarnEngine.Transform over the engine's transform component. `this` (or the first
// argument of the INTERNAL_CALL_ members) is found by the strict lookup: a null or dead handle
// raises NullReferenceException and the native returns at once. Value types arrive by address;
// getters write through theirs.
#include <cstdint>

#include "core/Transform.h"
#include "foundation/math/Matrix3x3.h"
#include "foundation/math/Quaternion.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The shortest direction LookAt still turns towards, in world units. It guards the division that
// normalises the direction.
constexpr float kLookLengthEpsilon = 0.00001f;

// Every native below gets its transform here, so the rule for null and dead handles lives in one
// place. A null result means the exception is already raised: the caller only has to return, with
// any filler value.
Transform* SelfTransform(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<Transform>(self);
}

// ---- Positions, rotations, scale ----------------------------------------------------------------

void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    // On a failed lookup the caller's vector is left unwritten. The other getters that write
    // through an address follow the same pattern.
    if (Transform* t = SelfTransform(self))
        *value = t->GetPosition();
}

// Works in world space, whereas the localPosition pair works relative to the parent. For a
// transform without a parent the two describe the same place.
void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetPosition(*value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLocalPosition();
}

// Sets the offset from the parent; the world position that results depends on the parents' poses.
void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetLocalPosition(*value);
}

// Degrees, each in 0..360.
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLocalEulerAngles();
}

// Takes degrees, like the getter. A script need not read back the numbers it wrote: the getter
// reports each angle in 0..360, so -90 would come back as the equal turn 270.
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetLocalEulerAngles(*value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetRotation();
}

// Sets the world rotation from the quaternion as given; nothing is normalised at this level.
void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLocalRotation();
}

// The rotation is relative to the parent, so later turns of the parent carry this transform along.
void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetLocalRotation(*value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLocalScale();
}

// Sets the transform's own scale only; the scale seen in the world also depends on its parents and
// is read through lossyScale.
void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        t->SetLocalScale(*value);
}

// Has no setter beside it: scripts change the scale through localScale and can only read this one.
void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLossyScale();
}

// ---- Hierarchy ----------------------------------------------------------------------------------

ScriptingObjectPtr Transform_Get_Custom_PropParent(ScriptingObjectPtr self)
{
    Transform* t = SelfTransform(self);
    // A root has no parent, so the engine's null pointer is what reaches the wrapper call in that
    // case.
    return t != nullptr ? GetOrCreateScriptingWrapper(t->GetParent()) : nullptr;
}

// A null or dead parent makes the transform a root; the world pose is kept.
void Transform_Set_Custom_PropParent(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return;
    // The lenient lookup is what allows null as a value, meaning no parent. SetParent can refuse a
    // change, as DetachChildren shows; the answer is not passed on here, so a script that needs to
    // know has to read the parent back.
    t->SetParent(ScriptingObjectToObjectLenient<Transform>(value), Transform::kWorldPositionStays);
}

// Follows the same shape as the parent getter, but asks for the top of the hierarchy.
ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    Transform* t = SelfTransform(self);
    return t != nullptr ? GetOrCreateScriptingWrapper(t->GetRoot()) : nullptr;
}

// Counts what GetChild can index, so valid child indices run from 0 to this number minus 1.
int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self)
{
    Transform* t = SelfTransform(self);
    return t != nullptr ? t->GetChildrenCount() : 0;
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int index)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return nullptr;
    // Both ends are checked before the engine is asked. With three children, 0 to 2 pass, while -1
    // and 3 raise and give null.
    if (index < 0 || index >= t->GetChildrenCount())
    {
        RaiseQuarnException("Transform child out of bounds");
        return nullptr;
    }
    return GetOrCreateScriptingWrapper(t->GetChild(index));
}

// Every child becomes a root at its former world pose; a refused change ends the loop (the child
// would stay first for ever).
void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return;
    // The count is read again on each pass because each successful detach shortens the list, and
    // the loop ends when it reaches 0.
    while (t->GetChildrenCount() > 0)
    {
        // Takes the first child every time. With children A, B and C, detaching A moves B to index
        // 0; an index that counted up would go on to 1 and skip B.
        Transform* child = t->GetChild(0);
        if (child == nullptr || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            break;
    }
}

// A "/"-separated path of child names below this transform; null when nothing matches.
ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return nullptr;
    // Kept in a local because the pointer and the length must come from the same string, and it
    // must live through the search.
    const EngineString path = ScriptingStringToUTF8(name);
    return GetOrCreateScriptingWrapper(t->Find(path.c_str(), path.size()));
}

// True also for the transform itself.
bool Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return false;
    // The strict lookup is used for the argument too, so a null or dead parent raises. In
    // set_parent null has a meaning of its own; here there would be nothing to compare with.
    Transform* other = ScriptingObjectToObject<Transform>(parent);
    if (other == nullptr)
        return false;
    return t->IsChildOf(other);
}

// Only reads the flag and does not clear it; a script that polls for changes resets it through the
// setter.
bool Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self)
{
    Transform* t = SelfTransform(self);
    return t != nullptr && t->GetHasChanged();
}

// A managed bool arrives as a byte: true when not 0.
void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, uint8_t value)
{
    if (Transform* t = SelfTransform(self))
        t->SetHasChanged(value != 0);
}

// ---- Matrices -----------------------------------------------------------------------------------

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    // The matrix is taken at the call and copied out, so a script's copy does not follow later
    // moves of the transform.
    if (Transform* t = SelfTransform(self))
        *value = t->GetWorldToLocalMatrix();
}

// Maps the opposite way to worldToLocalMatrix and is copied out in the same manner.
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    if (Transform* t = SelfTransform(self))
        *value = t->GetLocalToWorldMatrix();
}

// ---- Turns --------------------------------------------------------------------------------------

// Axis in world space, angle in radians.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    if (Transform* t = SelfTransform(self))
        t->RotateAroundWorldAxis(*axis, angle);
}

// Axis in the transform's own space, angle in radians.
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    if (Transform* t = SelfTransform(self))
        t->RotateAroundLocalAxis(*axis, angle);
}

// Turns the forward axis towards worldPosition. Up parallel to the direction: the shortest turn of
// (0, 0, 1) onto the direction; a direction not longer than 1e-5 changes nothing.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* worldPosition,
                                           const Vector3f* worldUp)
{
    Transform* t = SelfTransform(self);
    if (t == nullptr)
        return;
    // The target and GetPosition are both in world space, so the difference is a world direction,
    // not yet normalised.
    const Vector3f direction = *worldPosition - t->GetPosition();
    Quaternionf rotation;
    // The usual case: direction and up together fix the whole rotation. A false result leads to
    // the fallback below, which has to tell a parallel up vector from a direction that is too
    // short.
    if (LookDirectionToQuaternion(direction, *worldUp, rotation))
    {
        t->SetRotation(rotation);
        return;
    }
    const float length = Magnitude(direction);
    // Written as a negated greater-than so that a length that is not a number also returns, since
    // every comparison with NaN is false. Past this point the division is by more than 1e-5.
    if (!(length > kLookLengthEpsilon))
        return;
    Matrix3x3f m;
    // Example: from (0, 0, 0) towards (0, 5, 0) with up (0, 1, 0), the direction is parallel to up
    // and its length is 5. The unit direction is (0, 1, 0), so the forward axis turns 90 degrees
    // from z onto y. The up vector has no part in this result, so the roll is whatever the
    // shortest turn gives.
    m.SetRotationBetween(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    // The transform stores its rotation as a quaternion, so the matrix is only a step on the way;
    // the variable left unset by the failed attempt is filled here.
    MatrixToQuaternion(m, rotation);
    t->SetRotation(rotation);
}

// ---- Conversions between spaces -----------------------------------------------------------------

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    Transform* t = SelfTransform(self);
    // The result is returned by value, unlike the property getters, which write through an
    // address. The zero vector is a filler for a failed lookup, when an exception is already
    // raised.
    return t != nullptr ? t->TransformDirection(*direction) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Takes a world direction into the transform's own space, the reverse of TransformDirection.
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    Transform* t = SelfTransform(self);
    return t != nullptr ? t->InverseTransformDirection(*direction) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Takes a position in the transform's own space to world space. Points and directions have
// separate natives because a point depends on where the transform stands.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    Transform* t = SelfTransform(self);
    return t != nullptr ? t->TransformPoint(*position) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Takes a world position into the transform's own space, the reverse of TransformPoint.
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* position)
{
    Transform* t = SelfTransform(self);
    return t != nullptr ? t->InverseTransformPoint(*position) : Vector3f(0.0f, 0.0f, 0.0f);
}
}

// Ties each managed name to its native. The function pointer carries no check against the managed
// signature, so a change to a native's parameters or return type has to be made on both sides
// together.
void RegisterTransformBindings()
{
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_position", &Transform_CUSTOM_INTERNAL_get_position);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_position", &Transform_CUSTOM_INTERNAL_set_position);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_localPosition", &Transform_CUSTOM_INTERNAL_get_localPosition);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_localPosition", &Transform_CUSTOM_INTERNAL_set_localPosition);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_localEulerAngles",
                         &Transform_CUSTOM_INTERNAL_get_localEulerAngles);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_localEulerAngles",
                         &Transform_CUSTOM_INTERNAL_set_localEulerAngles);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_rotation", &Transform_CUSTOM_INTERNAL_get_rotation);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_rotation", &Transform_CUSTOM_INTERNAL_set_rotation);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_localRotation", &Transform_CUSTOM_INTERNAL_get_localRotation);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_localRotation", &Transform_CUSTOM_INTERNAL_set_localRotation);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_localScale", &Transform_CUSTOM_INTERNAL_get_localScale);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_set_localScale", &Transform_CUSTOM_INTERNAL_set_localScale);
    RegisterInternalCall("QuarnEngine.Transform::get_parent", &Transform_Get_Custom_PropParent);
    RegisterInternalCall("QuarnEngine.Transform::set_parent", &Transform_Set_Custom_PropParent);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                         &Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_localToWorldMatrix",
                         &Transform_CUSTOM_INTERNAL_get_localToWorldMatrix);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal);
    // A second managed name for the same native as the line above: both turn about a world axis by
    // an angle in radians.
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_RotateAround",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
                         &Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_LookAt", &Transform_CUSTOM_INTERNAL_CALL_LookAt);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_TransformDirection",
                         &Transform_CUSTOM_INTERNAL_CALL_TransformDirection);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
                         &Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_TransformPoint", &Transform_CUSTOM_INTERNAL_CALL_TransformPoint);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                         &Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint);
    RegisterInternalCall("QuarnEngine.Transform::get_root", &Transform_Get_Custom_PropRoot);
    RegisterInternalCall("QuarnEngine.Transform::get_childCount", &Transform_Get_Custom_PropChildCount);
    // The method form and the property form of the child count share one native, so they cannot
    // disagree.
    RegisterInternalCall("QuarnEngine.Transform::GetChildCount", &Transform_Get_Custom_PropChildCount);
    RegisterInternalCall("QuarnEngine.Transform::GetChild", &Transform_CUSTOM_GetChild);
    RegisterInternalCall("QuarnEngine.Transform::DetachChildren", &Transform_CUSTOM_DetachChildren);
    RegisterInternalCall("QuarnEngine.Transform::Find", &Transform_CUSTOM_Find);
    RegisterInternalCall("QuarnEngine.Transform::INTERNAL_get_lossyScale", &Transform_CUSTOM_INTERNAL_get_lossyScale);
    RegisterInternalCall("QuarnEngine.Transform::IsChildOf", &Transform_CUSTOM_IsChildOf);
    RegisterInternalCall("QuarnEngine.Transform::get_hasChanged", &Transform_Get_Custom_PropHasChanged);
    RegisterInternalCall("QuarnEngine.Transform::set_hasChanged", &Transform_Set_Custom_PropHasChanged);
}
