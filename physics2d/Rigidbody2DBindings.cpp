// Natives of QuarnEngine.Rigidbody2D over the 2D rigid bodies (a null or destroyed body raises
// NullReferenceException; without the 2D world the forces change nothing).
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector2.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"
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
    Object* body = Rigidbody2DOf(self);
    if (body != nullptr && GetPhysics2DWorld() != nullptr)
        static_cast<Rigidbody2D*>(body)->AddForce(*force);
}

void Rigidbody2D_CUSTOM_AddTorque(ScriptingObjectPtr self, float torque)
{
    Object* body = Rigidbody2DOf(self);
    if (body != nullptr && GetPhysics2DWorld() != nullptr)
        static_cast<Rigidbody2D*>(body)->AddTorque(torque);
}
}  // namespace

void RegisterRigidbody2DBindings()
{
    RegisterInternalCall("QuarnEngine.Rigidbody2D::INTERNAL_CALL_AddForce", &Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce);
    RegisterInternalCall("QuarnEngine.Rigidbody2D::AddTorque", &Rigidbody2D_CUSTOM_AddTorque);
}
