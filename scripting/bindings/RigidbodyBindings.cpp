// Natives of QuarnEngine.Rigidbody. They reach the rigid body through PhysicsComponentAccess; a
// handle that is no live rigid body (destroyed, or none) raises NullReferenceException, and without
// the physics module a body reads as still and ignores every call.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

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
    Object* body = RigidbodyOf(self);
    if (body == nullptr)
        return;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    *value = access != nullptr && access->rigidbodyVelocity != nullptr ? access->rigidbodyVelocity(*body) : Vector3f(0, 0, 0);
}

// Calls the answer when the body is live and the module gives one.
template <class Member, class... Args>
void CallOnBody(ScriptingObjectPtr self, Member member, const Args&... args)
{
    Object* body = RigidbodyOf(self);
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (body != nullptr && access != nullptr && access->*member != nullptr)
        (access->*member)(*body, args...);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector3f* force, int mode)
{
    CallOnBody(self, &PhysicsComponentAccess::rigidbodyAddForce, *force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(ScriptingObjectPtr self, Vector3f* torque, int mode)
{
    CallOnBody(self, &PhysicsComponentAccess::rigidbodyAddTorque, *torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    CallOnBody(self, &PhysicsComponentAccess::setRigidbodyCenterOfMass, *value);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(ScriptingObjectPtr self, Vector3f* position)
{
    CallOnBody(self, &PhysicsComponentAccess::rigidbodyMovePosition, *position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    CallOnBody(self, &PhysicsComponentAccess::rigidbodyMoveRotation, *rotation);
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
