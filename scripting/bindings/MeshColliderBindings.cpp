// Natives of QuarnEngine.MeshCollider's mesh, convexity and smoothing, through
// PhysicsComponentAccess.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/ObjectReferences.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{
// A script's call on a collider handle goes through MeshColliderOf, which checks the engine class
// at run time, and then through a table of function pointers, so the collider is handled here as a
// plain Object. A handle without an object, or with one of another class, raises the
// null-reference exception. A missing table or an empty entry is quiet instead: the getter gives
// null and the setters change nothing.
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

// The collider's mesh resolved (loaded when need be); its managed handle, or null.
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    Object* collider = MeshColliderOf(self);
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    // The collider was looked up before this test, so a bad handle raises even when no table is
    // installed. Each entry is tested by itself because a table may leave some of them null.
    if (collider == nullptr || access == nullptr || access->meshColliderMesh == nullptr)
        return nullptr;
    const int instanceID = access->meshColliderMesh(*collider);
    // ID 0 stands for no mesh and skips the lookup, so nothing is loaded for a collider without
    // one.
    return instanceID != 0 ? GetOrCreateScriptingWrapper(InstanceIDToObjectOrLoad(instanceID)) : nullptr;
}

// The handle's instance ID, taken without resolving it (0 for null).
void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Object* collider = MeshColliderOf(self);
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    // A null value is passed on as ID 0, which the getter above turns back into null.
    if (collider != nullptr && access != nullptr && access->setMeshColliderMesh != nullptr)
        access->setMeshColliderMesh(*collider, value != nullptr ? GetScriptingObjectInstanceID(value) : 0);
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
    RegisterInternalCall("QuarnEngine.MeshCollider::get_sharedMesh", &MeshCollider_Get_Custom_PropSharedMesh);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_sharedMesh", &MeshCollider_Set_Custom_PropSharedMesh);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_convex", &MeshCollider_Set_Custom_PropConvex);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_smoothSphereCollisions",
                         &MeshCollider_Set_Custom_PropSmoothSphereCollisions);
}
