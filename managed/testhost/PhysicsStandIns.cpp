// The test natives that reach the physics modules the host links (see TestSupport.h): the 3D and
// 2D worlds are the player's own.
#include "core/ClassIDs.h"
#include "core/Behaviour.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "managed/testhost/TestSupport.h"
#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "physics/PhysicsManager.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
// Adds a new component of the class to the game object of the component; its managed object (null
// when the class cannot be produced here).
ScriptingObjectPtr Native_AddComponent(ScriptingObjectPtr owner, int classID)
{
    Quarn::Component* found = ScriptingObjectToObject<Quarn::Component>(owner);
    if (found == nullptr || found->GetGameObjectPtr() == nullptr)
        return nullptr;
    return GetOrCreateScriptingWrapper(
        Quarn::AddComponentByClassID(*found->GetGameObjectPtr(), classID, nullptr, nullptr, 0));
}

// Whether scene ray casts hit triggers: the physics manager's setting (one is made for the host
// when none was loaded).
void Native_SetRaycastsHitTriggers(bool value)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
    {
        manager = static_cast<PhysicsManager*>(
            CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        manager->ResetDefaults();
        SetManagerAt(kPhysicsManager, manager);
        manager->OnAfterLoad(kDefaultAwakeFromLoad);
    }
    manager->SetRaycastsHitTriggers(value);
}

// Runs the physics fixed step the given number of times, with the fixed delta time 0.02: the 3D
// world's step, then the 2D world's, each delivering its messages, as the player's fixed steps do.
void Native_PhysicsSteps(int count)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFixedDeltaTime(0.02f);
    for (int i = 0; i < count; ++i)
    {
        RunPlayerLoopSlot(PlayerLoopSlot::PhysicsFixedStep);
        RunPlayerLoopSlot(PlayerLoopSlot::Physics2DFixedStep);
    }
}
}

void RegisterPhysicsStandInBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::AddComponent", &Native_AddComponent);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetRaycastsHitTriggers", &Native_SetRaycastsHitTriggers);
    RegisterInternalCall("QuarnEngine.Tests.Native::PhysicsSteps", &Native_PhysicsSteps);
}
