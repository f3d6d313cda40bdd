// Natives of QuarnEngine.Collider that need no physics world of their own: the attached rigid body,
// asked of the physics components through PhysicsComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{

// The engine object of `this` when it is a 3D collider; null (with NullReferenceException
// pending) for a null or dead handle or another class.
Object* ColliderOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    Object* collider = ColliderOf(self);
    if (collider == nullptr)
        return nullptr;
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (access == nullptr || access->colliderRigidbody == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(access->colliderRigidbody(*collider));
}
}

void RegisterColliderBindings()
{
    RegisterInternalCall("QuarnEngine.Collider::get_attachedRigidbody", &Collider_Get_Custom_PropAttachedRigidbody);
}
