// Natives of QuarnEngine.PhysicMaterial: a script's new material.
#include "core/ClassRegistry.h"
#include "physics/PhysicMaterial.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// A material with the default surface, bound to the new handle; its library material is made as
// for a loaded one. Nothing is bound where the class is not registered.
void PhysicMaterial_Internal_Create(ScriptingObjectPtr mono)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        CreateObjectOfClass(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->ResetDefaults();
    if (mono != nullptr)
        BindScriptingWrapper(mono, material);
    material->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
}  // namespace

void RegisterPhysicMaterialBindings()
{
    RegisterInternalCall("QuarnEngine.PhysicMaterial::Internal_Create", &PhysicMaterial_Internal_Create);
}
