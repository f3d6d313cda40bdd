// Natives of QuarnEngine.Rigidbody. Rigid bodies come with their own component; until then no
// engine object is a rigid body, so every call finds none and raises NullReferenceException, as
// the strict lookup does for a destroyed body.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
// The rigid body of the handle; null with NullReferenceException pending.
Object* RigidbodyOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kRigidbodyClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value)
{
    if (RigidbodyOf(self) != nullptr)
        *value = Vector3f(0, 0, 0);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector3f* force, int mode)
{
    RigidbodyOf(self);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptingObjectPtr self, Vector3f* torque, int mode)
{
    RigidbodyOf(self);
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    RigidbodyOf(self);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, Vector3f* position)
{
    RigidbodyOf(self);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    RigidbodyOf(self);
}
}  // namespace

void RegisterRigidbodyBindings()
{
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_CUSTOM_INTERNAL_get_velocity);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_AddTorque", &Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_set_centerOfMass", &Rigidbody_CUSTOM_INTERNAL_set_centerOfMass);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_MovePosition", &Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_MoveRotation", &Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation);
}
