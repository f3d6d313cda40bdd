// Natives of QuarnEngine.Rigidbody2D. Forces act only on a body of the 2D world, which comes with
// its own components: until then no rigid body has one and the calls change nothing (a null or
// destroyed body raises NullReferenceException).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector2.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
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
    Rigidbody2DOf(self);
}

void Rigidbody2D_CUSTOM_AddTorque(ScriptingObjectPtr self, float torque)
{
    Rigidbody2DOf(self);
}
}  // namespace

void RegisterRigidbody2DBindings()
{
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_CALL_AddForce", &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::AddTorque", &Rigidbody2D_CUSTOM_AddTorque);
}
