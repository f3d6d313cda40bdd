// Natives of QuarnEngine.Collider: outside the module's installation a collider is in no
// simulation (no rigid body, no bounds of a shape, no hits) and its settings change nothing.
#include <cmath>
#include <limits>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/PPtr.h"
#include "core/Transform.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Ray.h"
#include "physics/Collider.h"
#include "physics/PhysicsModule.h"
#include "physics/bindings/PhysicsRaycastHit.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{

// The 3D collider of the handle; null (with NullReferenceException pending) for a null or dead
// handle or another class.
Collider* SelfCollider(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // Derived classes pass this test too, so these natives serve box, mesh and other colliders
    // through one base pointer.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    // Module installation is not tested here. Each native decides for itself what it answers
    // without the module.
    return static_cast<Collider*>(object);
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Collider* collider = SelfCollider(self);
    // The handle is checked before the module, so a dead handle raises its exception even when the
    // module is not installed.
    if (collider == nullptr || !IsPhysicsModuleInstalled())
        return nullptr;
    // The body is found by the collider; this native only turns it into its managed object.
    return GetOrCreateScriptingWrapper(collider->GetRigidbodyObject());
}

bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    Collider* collider = SelfCollider(self);
    if (collider == nullptr)
        return false;
    // Without the module a live collider reads as enabled, while a dead handle reads false with
    // the exception pending.
    return IsPhysicsModuleInstalled() ? collider->GetEnabled() : true;
}

void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value)
{
    Collider* collider = SelfCollider(self);
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetEnabled(value);
}

bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self)
{
    Collider* collider = SelfCollider(self);
    // Unlike the enabled getter this reads the collider's own setting whether or not the module is
    // installed; only the setter depends on the module.
    return collider != nullptr && collider->GetIsTrigger();
}

ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Collider* collider = SelfCollider(self);
    // The material reference is resolved to an object here, and this too works without the module.
    return collider != nullptr ? GetOrCreateScriptingWrapper(collider->GetMaterial().Dereference()) : nullptr;
}

void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool value)
{
    Collider* collider = SelfCollider(self);
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetIsTrigger(value);
}

void Collider_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider* collider = SelfCollider(self);
    // The material is stored by instance ID, so assigning it does not resolve the object. The
    // getter does that later.
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetMaterial(PPtr<PhysicMaterial>(GetScriptingObjectInstanceID(material)));
}

void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    Collider* collider = SelfCollider(self);
    // The box is left untouched for a dead handle, whereas the paths below always write it.
    if (collider == nullptr)
        return;
    if (IsPhysicsModuleInstalled())
    {
        *bounds = collider->GetBounds();
        return;
    }
    Quarn::GameObject* gameObject = collider->GetGameObjectPtr();
    // Without the module the bounds shrink to a point: zero extent at the Transform's position, or
    // at the origin when there is no game object or Transform.
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    *bounds = AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, Ray* ray, ManagedRaycastHit* hit, float distance)
{
    // The reference is cleared before any early return, so a miss cannot leave an older collider
    // in the caller's struct. The other fields keep their old values on a miss.
    StoreScriptingReference(&hit->collider, nullptr);
    Collider* collider = SelfCollider(self);
    if (collider == nullptr || !IsPhysicsModuleInstalled())
        return false;
    // Positive infinity is replaced by the largest finite float, so the query gets a finite
    // length. Negative infinity and NaN go through unchanged.
    if (std::isinf(distance) && distance > 0)
        distance = std::numeric_limits<float>::max();
    RaycastHit found;
    if (!collider->Raycast(*ray, distance, found))
        return false;
    // The ray was tested against this collider alone, so the handle itself is the hit's collider
    // and no wrapper has to be looked up.
    ConvertRaycastHitToManaged(found, *hit, self);
    return true;
}
}  // namespace

void RegisterColliderBindings()
{
    // The get_ and set_ names pass plain values or references, while the INTERNAL_ names pass
    // structs by pointer, so a native's signature has to follow the form of its name.
    RegisterInternalCall("QuarnEngine.Collider::get_attachedRigidbody", &Collider_Get_Custom_PropAttachedRigidbody);
    RegisterInternalCall("QuarnEngine.Collider::get_enabled", &Collider_Get_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.Collider::set_enabled", &Collider_Set_Custom_PropEnabled);
    RegisterInternalCall("QuarnEngine.Collider::get_isTrigger", &Collider_Get_Custom_PropIsTrigger);
    RegisterInternalCall("QuarnEngine.Collider::set_isTrigger", &Collider_Set_Custom_PropIsTrigger);
    RegisterInternalCall("QuarnEngine.Collider::get_sharedMaterial", &Collider_Get_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.Collider::set_sharedMaterial", &Collider_Set_Custom_PropSharedMaterial);
    RegisterInternalCall("QuarnEngine.Collider::INTERNAL_get_bounds", &Collider_CUSTOM_INTERNAL_get_bounds);
    RegisterInternalCall("QuarnEngine.Collider::INTERNAL_CALL_Internal_Raycast", &Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast);
}
