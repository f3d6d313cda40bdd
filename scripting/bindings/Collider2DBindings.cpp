// Natives of QuarnEngine.Collider2D that need no physics world of their own: the attached rigid
// body, asked of the physics components through PhysicsComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{

// The engine object of `this` when it is a 2D collider; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* Collider2DOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kCollider2DClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Object* collider = Collider2DOf(self);
    if (collider == nullptr)
        return nullptr;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (access == nullptr || access->collider2DAttachedRigidbody == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(access->collider2DAttachedRigidbody(*collider));
}
}

void RegisterCollider2DBindings()
{
    RegisterInternalCall("QuarnEngine.Collider2D::get_attachedRigidbody", &Collider2D_Get_Custom_PropAttachedRigidbody);
}
