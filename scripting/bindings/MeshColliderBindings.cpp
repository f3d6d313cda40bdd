// Natives of QuarnEngine.MeshCollider's convexity and smoothing, through PhysicsComponentAccess.
// (Its mesh property comes with the managed Mesh.)
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{
Object* MeshColliderOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kMeshColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return object;
}

void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value)
{
    Object* collider = MeshColliderOf(self);
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (collider != nullptr && access != nullptr && access->setMeshColliderConvex != nullptr)
        access->setMeshColliderConvex(*collider, value);
}

void MeshCollider_Set_Custom_PropSmoothSphereCollisions(ScriptingObjectPtr self, bool value)
{
    Object* collider = MeshColliderOf(self);
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (collider != nullptr && access != nullptr && access->setMeshColliderSmoothSphereCollisions != nullptr)
        access->setMeshColliderSmoothSphereCollisions(*collider, value);
}
}  // namespace

void RegisterMeshColliderBindings()
{
    RegisterInternalCall("QuarnEngine.MeshCollider::set_convex", &MeshCollider_Set_Custom_PropConvex);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_smoothSphereCollisions",
                         &MeshCollider_Set_Custom_PropSmoothSphereCollisions);
}
