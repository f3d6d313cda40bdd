// Natives of QuarnEngine.PhysicsMaterial2D: a script's new material.
#include "core/ClassRegistry.h"
#include "physics2d/PhysicsMaterial2D.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// A material with the default surface (friction 0.4, bounciness 0), bound to the new handle.
// Nothing is bound where the class is not registered.
void PhysicsMaterial2D_Internal_Create(ScriptingObjectPtr mono)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
        CreateObjectOfClass(PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->ResetDefaults();
    if (mono != nullptr)
        BindScriptingWrapper(mono, material);
    material->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}
}  // namespace

void RegisterPhysicsMaterial2DBindings()
{
    RegisterInternalCall("QuarnEngine.PhysicsMaterial2D::Internal_Create", &PhysicsMaterial2D_Internal_Create);
}
