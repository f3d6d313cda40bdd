// Natives of QuarnEngine.CharacterController. They reach the controller through
// PhysicsComponentAccess; a handle that is no live character controller raises
// NullReferenceException, and without the physics module a move touches nothing (flags 0).
#include <cstdint>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/math/Vector3.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/bindings/PhysicsComponentAccess.h"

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
    const PhysicsComponentAccess* access = GetPhysicsComponentAccess();
    if (access == nullptr || access->characterControllerMove == nullptr)
        return 0;
    return (int)access->characterControllerMove(*controller, *motion);
}
}  // namespace

void RegisterCharacterControllerBindings()
{
    RegisterInternalCall("QuarnEngine.CharacterController::INTERNAL_CALL_Move", &CharacterController_CUSTOM_INTERNAL_CALL_Move);
}
