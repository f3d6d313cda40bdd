// Natives of QuarnEngine.Rigidbody. A handle that is no live rigid body (destroyed, or none) raises
// NullReferenceException, and outside the module's installation a body reads as still and ignores
// every call.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "physics/PhysicsModule.h"
#include "physics/Rigidbody.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
// The rigid body of the handle; null with NullReferenceException pending.
Rigidbody* RigidbodyOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // Null is tested before the class ID is read, and the class test justifies the cast below.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kRigidbodyClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return static_cast<Rigidbody*>(object);
}

// The body of the handle when it is live and the module installed; null otherwise.
Rigidbody* ActiveBodyOf(ScriptingObjectPtr self)
{
    // The handle is resolved before the module is consulted, so a dead handle raises its exception
    // in either state. Null from here may therefore mean an exception or just a missing module.
    Rigidbody* body = RigidbodyOf(self);
    return body != nullptr && IsPhysicsModuleInstalled() ? body : nullptr;
}

void Rigidbody_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value)
{
    // RigidbodyOf is used instead of ActiveBodyOf because the two null cases differ here: a dead
    // handle leaves the vector untouched, a missing module writes zero.
    Rigidbody* body = RigidbodyOf(self);
    if (body == nullptr)
        return;
    *value = IsPhysicsModuleInstalled() ? body->GetVelocity() : Vector3f(0, 0, 0);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector3f* force, int mode)
{
    // The mode goes to the body as the plain integer the script sent, with no range check at this
    // level.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->AddForce(*force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptingObjectPtr self, Vector3f* torque, int mode)
{
    // Follows the same path as AddForce, including the unchecked mode.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->AddTorque(*torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    // Setting is ignored without the module, and the getter below then reads zero rather than the
    // value that was passed.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->SetCenterOfMass(*value);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    // Split in the same way as the velocity getter, so a live body always yields a written vector.
    Rigidbody* body = RigidbodyOf(self);
    if (body == nullptr)
        return;
    *value = IsPhysicsModuleInstalled() ? body->GetCenterOfMass() : Vector3f(0, 0, 0);
}

bool Rigidbody_Get_Custom_PropIsKinematic(ScriptingObjectPtr self)
{
    Rigidbody* body = RigidbodyOf(self);
    // The flag is read from the body even without the module, unlike velocity and centre of mass.
    // A dead handle reads false with the exception pending.
    return body != nullptr && body->GetIsKinematic();
}

void Rigidbody_Set_Custom_PropIsKinematic(ScriptingObjectPtr self, bool value)
{
    // Without the module the flag keeps its value, and the getter goes on reporting that value.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->SetIsKinematic(value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, Vector3f* position)
{
    // The position is handed on as given; nothing is written to the Transform here.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->MovePosition(*position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    // The quaternion is not normalised at this level, so the body receives exactly what the script
    // passed.
    if (Rigidbody* body = ActiveBodyOf(self))
        body->MoveRotation(*rotation);
}
}  // namespace

void RegisterRigidbodyBindings()
{
    // Velocity has only a getter here, whereas centre of mass and the kinematic flag have both
    // directions.
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_get_velocity", &Rigidbody_CUSTOM_INTERNAL_get_velocity);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_AddForce", &Rigidbody_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_AddTorque", &Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_set_centerOfMass", &Rigidbody_CUSTOM_INTERNAL_set_centerOfMass);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_get_centerOfMass", &Rigidbody_CUSTOM_INTERNAL_get_centerOfMass);
    RegisterInternalCall("QuarnEngine.Rigidbody::get_isKinematic", &Rigidbody_Get_Custom_PropIsKinematic);
    RegisterInternalCall("QuarnEngine.Rigidbody::set_isKinematic", &Rigidbody_Set_Custom_PropIsKinematic);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_MovePosition", &Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition);
    RegisterInternalCall("QuarnEngine.Rigidbody::INTERNAL_CALL_MoveRotation", &Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation);
}
