// Natives of QuarnEngine.CharacterController. A handle that is no live character controller raises
// NullReferenceException, and outside the module's installation a move touches nothing (flags 0).
#include <cstdint>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector3.h"
#include "physics/PhysicsModule.h"
#include "physics/character/CharacterController.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"

namespace
{
int CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptingObjectPtr self, Vector3f* motion)
{
    Object* controller = ScriptingObjectToObjectLenient<Object>(self);
    if (controller == nullptr || !IsDerivedFrom(controller->GetClassID(), kCharacterControllerClassID))
    {
        RaiseNullExceptionObject(self);
        return 0;
    }
    if (!IsPhysicsModuleInstalled())
        return 0;
    return (int)static_cast<CharacterController*>(controller)->Move(*motion);
}
}  // namespace

void RegisterCharacterControllerBindings()
{
    RegisterInternalCall("QuarnEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_CUSTOM_INTERNAL_CALL_Move);
}
