// Natives of QuarnEngine.MeshFilter: the filter's mesh reference and the filter's own copy of it.
#include "core/PPtr.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    MeshFilter* filter = ScriptingObjectToObject<MeshFilter>(self);
    if (filter == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(filter->GetInstantiatedMesh());
}

void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    MeshFilter* filter = ScriptingObjectToObject<MeshFilter>(self);
    if (filter == nullptr)
        return;
    Mesh* mesh = ScriptingObjectToObjectLenient<Mesh>(value);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
}

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    MeshFilter* filter = ScriptingObjectToObject<MeshFilter>(self);
    if (filter == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(filter->GetSharedMesh().Dereference());
}

// The handle's instance ID is stored as it is: a mesh that is gone leaves a dangling reference,
// as a loaded one would.
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    MeshFilter* filter = ScriptingObjectToObject<MeshFilter>(self);
    if (filter == nullptr)
        return;
    filter->SetSharedMesh(PPtr<Mesh>(value ? GetScriptingObjectInstanceID(value) : 0));
}
}

void RegisterMeshFilterBindings()
{
    RegisterInternalCall("QuarnEngine.MeshFilter::get_mesh", &MeshFilter_get_mesh);
    RegisterInternalCall("QuarnEngine.MeshFilter::set_mesh", &MeshFilter_set_mesh);
    RegisterInternalCall("QuarnEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh);
    RegisterInternalCall("QuarnEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh);
}
