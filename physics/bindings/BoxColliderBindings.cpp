// Natives of QuarnEngine.BoxCollider: its centre and size.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "physics/PhysicsModule.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
// The box collider of the handle; null (NullReferenceException pending for a null, dead or foreign
// handle) when it is none or the module is not installed.
BoxCollider* BoxOf(ScriptingObjectPtr self)
{
    // The result is only a plain Object, so its class must be proved before the cast at the end.
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // The null test comes first because the class ID is read through the pointer. The class test
    // is what makes the unchecked static_cast below valid.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kBoxColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    // A null from here has no exception pending, so callers treat null simply as a reason to do
    // nothing.
    return IsPhysicsModuleInstalled() ? static_cast<BoxCollider*>(object) : nullptr;
}

void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value)
{
    // When BoxOf gives null the caller's vector is left as it was passed in.
    if (BoxCollider* box = BoxOf(self))
        *value = box->GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* value)
{
    BoxCollider* box = BoxOf(self);
    // Assigning the centre the box already has stops here, so SetCenter runs only for a real
    // change.
    if (box != nullptr && !(box->GetCenter() == *value))
        box->SetCenter(*value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    if (BoxCollider* box = BoxOf(self))
        *value = box->GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, Vector3f* value)
{
    BoxCollider* box = BoxOf(self);
    // As with the centre, an unchanged size does not reach SetSize.
    if (box != nullptr && !(box->GetSize() == *value))
        box->SetSize(*value);
}
}  // namespace

void RegisterBoxColliderBindings()
{
    // Each name pairs the managed type and method with its native, and vectors travel by pointer
    // in both directions.
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_get_center", &BoxCollider_CUSTOM_INTERNAL_get_center);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_set_center", &BoxCollider_CUSTOM_INTERNAL_set_center);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_CUSTOM_INTERNAL_get_size);
    RegisterInternalCall("QuarnEngine.BoxCollider::INTERNAL_set_size", &BoxCollider_CUSTOM_INTERNAL_set_size);
}
