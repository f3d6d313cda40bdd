// Natives of QuarnEngine.Collider, asked of the physics components through PhysicsComponentAccess:
// without them a collider is in no simulation (no rigid body, no bounds of a shape, no hits) and
// its settings change nothing.
#include <cmath>
#include <limits>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsRaycastHit.h"

namespace
{

// The engine object of the handle when it is a 3D collider; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* ColliderOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

// Null when no physics record is installed; callers also test the single function they need, since
// a record may leave it null.
const PhysicsComponentAccess* Access()
{
    return GetPhysicsComponentAccess();
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Object* collider = ColliderOf(self);
    if (collider == nullptr)
        return nullptr;
    if (Access() == nullptr || Access()->colliderRigidbody == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(Access()->colliderRigidbody(*collider));
}

bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    Object* collider = ColliderOf(self);
    if (collider == nullptr)
        return false;
    // With no module the collider counts as enabled, whatever was last assigned, because the
    // setter below does nothing then.
    return Access() != nullptr && Access()->colliderEnabled != nullptr ? Access()->colliderEnabled(*collider) : true;
}

void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    Object* collider = ColliderOf(self);
    if (collider != nullptr && Access() != nullptr && Access()->setColliderEnabled != nullptr)
        Access()->setColliderEnabled(*collider, value);
}

void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value)
{
    Object* collider = ColliderOf(self);
    if (collider != nullptr && Access() != nullptr && Access()->setColliderIsTrigger != nullptr)
        Access()->setColliderIsTrigger(*collider, value);
}

void Collider_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Object* collider = ColliderOf(self);
    // The material goes across as an instance ID taken from its handle, not as an object pointer.
    if (collider != nullptr && Access() != nullptr && Access()->setColliderMaterial != nullptr)
        Access()->setColliderMaterial(*collider, GetScriptingObjectInstanceID(material));
}

// A bad handle leaves the output unwritten; otherwise it is always filled, by the module or by the
// fallback at the end.
void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    Object* collider = ColliderOf(self);
    if (collider == nullptr)
        return;
    if (Access() != nullptr && Access()->colliderBounds != nullptr)
    {
        *bounds = Access()->colliderBounds(*collider);
        return;
    }
    // The cast relies on ColliderOf having proved the class, since colliders are components. The
    // fallback box is built from the transform's position and a zero vector; with no game object
    // or no transform, the origin takes the place of the position.
    Quarn::GameObject* gameObject = static_cast<Quarn::Component*>(collider)->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    *bounds = AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, Ray* ray, ManagedRaycastHit* hit, float distance)
{
    // Cleared before the first possible return, so after a bad handle, a missing module or a miss
    // the caller finds no stale collider in the hit. The conversion that fills the rest runs only
    // on a hit.
    StoreScriptingReference(&hit->collider, nullptr);
    Object* collider = ColliderOf(self);
    if (collider == nullptr || Access() == nullptr || Access()->colliderRaycast == nullptr)
        return false;
    // Positive infinity is replaced by the largest finite float, about 3.4e38, so the module gets
    // a finite length for an unlimited ray. Finite distances and negative infinity pass unchanged.
    if (std::isinf(distance) && distance > 0)
        distance = std::numeric_limits<float>::max();
    // The module fills a native record first; it is converted to the managed layout only after a
    // hit.
    PhysicsRaycastHit found;
    if (!Access()->colliderRaycast(*collider, *ray, distance, found))
        return false;
    // The caller's own handle is passed on with the result, as the ray was tried against this
    // collider alone.
    ConvertRaycastHitToManaged(found, *hit, self);
    return true;
}
}  // namespace

void RegisterColliderBindings()
{
    RegisterInternalCall("QuarnEngine.Collider::get_attachedRigidbody", &Collider_Get_Custom_PropAttachedRigidbody);
    RegisterInternalCall("QuarnEngine.Collider::get_enabled", &Collider_Get_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.Collider::set_enabled", &Collider_Set_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.Collider::set_isTrigger", &Collider_Set_Custom_PropIsTrigger);
    RegisterInternalCall("QuarnEngine.Collider::set_sharedMaterial", &Collider_Set_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.Collider::INTERNAL_get_bounds", &Collider_CUSTOM_INTERNAL_get_bounds);
    RegisterInternalCall("QuarnEngine.Collider::INTERNAL_CALL_Internal_Raycast", &Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast);
}
