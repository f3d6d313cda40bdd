// Natives of QuarnEngine.BoxCollider: its centre and size, through PhysicsComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{
// The box collider of the handle and the module's answers; null (NullReferenceException pending
// for a null, dead or foreign handle) when either is missing.
Object* BoxOf(ScriptingObjectPtr self, const PhysicsComponentAccess*& access)
{
    // The class ID is tested before the pointer is handed out, so a live handle of some other
    // class never reaches the box functions of the module.
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kBoxColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    // The access record is written only after the handle has passed; on failure it keeps the null
    // the callers start with. A missing module gives null too, but without an exception.
    access = GetPhysicsComponentAccess();
    return access != nullptr ? object : nullptr;
}

// When BoxOf gives null the output is not written, so the caller's vector keeps whatever it held.
void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value)
{
    const PhysicsComponentAccess* access = nullptr;
    if (Object* box = BoxOf(self, access))
        *value = access->boxCenter(*box);
}

// The current centre is compared first, so assigning the value the box already has does not reach
// setBoxCenter: with a centre of (0, 1, 0), assigning (0, 1, 0) again ends here.
void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* value)
{
    const PhysicsComponentAccess* access = nullptr;
    Object* box = BoxOf(self, access);
    if (box != nullptr && !(access->boxCenter(*box) == *value))
        access->setBoxCenter(*box, *value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    const PhysicsComponentAccess* access = nullptr;
    if (Object* box = BoxOf(self, access))
        *value = access->boxSize(*box);
}

// Same rule as for the centre: an unchanged size is dropped before the module's setter.
void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, Vector3f* value)
{
    const PhysicsComponentAccess* access = nullptr;
    Object* box = BoxOf(self, access);
    if (box != nullptr && !(access->boxSize(*box) == *value))
        access->setBoxSize(*box, *value);
}
}  // namespace

void RegisterBoxColliderBindings()
{
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_get_center", &BoxCollider_CUSTOM_INTERNAL_get_center);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_set_center", &BoxCollider_CUSTOM_INTERNAL_set_center);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_CUSTOM_INTERNAL_get_size);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_set_size", &BoxCollider_CUSTOM_INTERNAL_set_size);
}
