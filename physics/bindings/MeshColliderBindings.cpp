// Natives of QuarnEngine.MeshCollider's mesh, convexity and smoothing.
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/ObjectReferences.h"
#include "core/PPtr.h"
#include "physics/PhysicsModule.h"
#include "physics/colliders/MeshCollider.h"
#include "render/mesh/Mesh.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The mesh collider of the handle; null always means NullReferenceException is pending. Unlike
// BoxOf it does not look at the module, so each native tests that itself.
MeshCollider* MeshColliderOf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    // A box or capsule collider handle fails here as well, since the cast below would otherwise
    // treat it as a mesh collider.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kMeshColliderClassID))
    {
        RaiseNullExceptionObject(self);
        return nullptr;
    }
    return static_cast<MeshCollider*>(object);
}

// The collider's mesh resolved (loaded when need be); its managed handle, or null.
ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    MeshCollider* collider = MeshColliderOf(self);
    if (collider == nullptr || !IsPhysicsModuleInstalled())
        return nullptr;
    // The ID is read instead of the object, because the mesh may be assigned but not loaded yet.
    const int instanceID = collider->GetSharedMesh().GetInstanceID();
    // ID 0 means no mesh is assigned, so no load is attempted for it.
    return instanceID != 0 ? GetOrCreateScriptingWrapper(InstanceIDToObjectOrLoad(instanceID)) : nullptr;
}

// The handle's instance ID, taken without resolving it (0 for null).
void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    MeshCollider* collider = MeshColliderOf(self);
    // Assigning null stores ID 0, which clears the mesh; the getter then answers null without a
    // lookup.
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetSharedMesh(PPtr<Mesh>(value != nullptr ? GetScriptingObjectInstanceID(value) : 0));
}

void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, bool value)
{
    MeshCollider* collider = MeshColliderOf(self);
    // The value is not compared with the current one, so repeating an assignment reaches SetConvex
    // again.
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetConvex(value);
}

void MeshCollider_Set_Custom_PropSmoothSphereCollisions(ScriptingObjectPtr self, bool value)
{
    MeshCollider* collider = MeshColliderOf(self);
    // The same guard as for convexity: a dead handle raises, and a live collider without the
    // module keeps its setting.
    if (collider != nullptr && IsPhysicsModuleInstalled())
        collider->SetSmoothSphereCollisions(value);
}
}  // namespace

void RegisterMeshColliderBindings()
{
    // The mesh has both a getter and a setter here, while convexity and smoothing are registered
    // as setters only.
    RegisterInternalCall("QuarnEngine.MeshCollider::get_sharedMesh", &MeshCollider_Get_Custom_PropSharedMesh);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_sharedMesh", &MeshCollider_Set_Custom_PropSharedMesh);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_convex", &MeshCollider_Set_Custom_PropConvex);
    RegisterInternalCall("QuarnEngine.MeshCollider::set_smoothSphereCollisions",
                         &MeshCollider_Set_Custom_PropSmoothSphereCollisions);
}
