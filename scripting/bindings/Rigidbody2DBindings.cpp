// Natives of QuarnEngine.Rigidbody2D, asked of the 2D physics components through
// Physics2DComponentAccess (a null or destroyed body raises NullReferenceException).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector2.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/Physics2DComponentAccess.h"

namespace
{
// The body of the handle, or null with the exception pending, in which case the caller must do
// nothing more. Classes derived from the 2D rigid body are accepted too.
Object* Rigidbody2DOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kRigidbody2DClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector2f* force)
{
    // Resolved before the physics access is looked at, so a bad handle raises even where no 2D
    // physics is present.
    Object* body = Rigidbody2DOf(self);
    const Physics2DComponentAccess* access = GetPhysics2DComponentAccess();
    // With a good body but no access table, or no entry for this call, the force is dropped
    // silently.
    if (body != nullptr && access != nullptr && access->rigidbodyAddForce != nullptr)
        access->rigidbodyAddForce(*body, *force);
}

// Follows the same steps as AddForce, but the torque is a plain float and arrives by value, not by
// address.
void Rigidbody2D_CUSTOM_AddTorque(ScriptingObjectPtr self, float torque)
{
    Object* body = Rigidbody2DOf(self);
    const Physics2DComponentAccess* access = GetPhysics2DComponentAccess();
    if (body != nullptr && access != nullptr && access->rigidbodyAddTorque != nullptr)
        access->rigidbodyAddTorque(*body, torque);
}
}  // namespace

void RegisterRigidbody2DBindings()
{
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_CALL_AddForce", &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::AddTorque", &Rigidbody2D_CUSTOM_AddTorque);
}
