// Stand-ins for the 2D physics components, whose code the test host does not link yet, and the
// test natives that reach the physics module the host links (see TestSupport.h).
#include "core/ClassIDs.h"
#include "core/Behaviour.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/Physics2DComponentAccess.h"
#include "scripting/bindings/PhysicsComponentAccess.h"
#include "scripting/testhost/TestSupport.h"
#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"
#include "player/TimeManager.h"

namespace
{
// A 2D box collider, a 2D edge collider and a 2D rigid body with no state. They exist so that the
// 2D collider bindings can be crossed with live objects (and the tile map gives its chunks edge
// colliders); the host drops them when it links the 2D world.
class StandInRigidbody2D : public Quarn::Component
{
public:
    static constexpr int kClassID = kRigidbody2DClassID;
    StandInRigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

class StandInBoxCollider2D : public Quarn::Behaviour
{
public:
    static constexpr int kClassID = kBoxCollider2DClassID;
    StandInBoxCollider2D(MemoryLabel label, ObjectCreationMode mode) : Quarn::Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class StandInEdgeCollider2D : public Quarn::Behaviour
{
public:
    static constexpr int kClassID = kEdgeCollider2DClassID;
    StandInEdgeCollider2D(MemoryLabel label, ObjectCreationMode mode) : Quarn::Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

QUARN_IMPLEMENT_ENGINE_CLASS(StandInRigidbody2D, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(StandInEdgeCollider2D, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(StandInBoxCollider2D, nullptr, nullptr, nullptr);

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

// The 2D stand-in's answer: a 2D collider is held by the 2D rigid body of its own game object.
Object* SiblingRigidbody2D(Object& collider)
{
    GameObject* gameObject = static_cast<Quarn::Component&>(collider).GetGameObjectPtr();
    return gameObject != nullptr ? Quarn::FindComponentOfClass(*gameObject, StandInRigidbody2D::kClassID) : nullptr;
}

// The 2D answers while the stand-in is installed (the host links no 2D world of its own).
Physics2DComponentAccess g_StandIn2D;
const Physics2DComponentAccess* g_Previous2D = nullptr;

// Installs (true) or removes (false) the 2D stand-in's answer.
void Native_SetPhysicsStandIn(bool installed)
{
    if (installed)
    {
        g_Previous2D = GetPhysics2DComponentAccess();
        g_StandIn2D = g_Previous2D != nullptr ? *g_Previous2D : Physics2DComponentAccess{};
        g_StandIn2D.colliderAttachedRigidbody = &SiblingRigidbody2D;
        SetPhysics2DComponentAccess(&g_StandIn2D);
    }
    else if (GetPhysics2DComponentAccess() == &g_StandIn2D)
        SetPhysics2DComponentAccess(g_Previous2D);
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

// Runs the physics fixed step the given number of times, with the fixed delta time 0.02.
void Native_PhysicsSteps(int count)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFixedDeltaTime(0.02f);
    for (int i = 0; i < count; ++i)
        PhysicsManager::FixedUpdate();
}

// Makes the rigid body kinematic or dynamic (the engine API has no such member yet).
void Native_SetKinematic(ScriptingObjectPtr body, bool kinematic)
{
    if (Rigidbody* found = ScriptingObjectToObject<Rigidbody>(body))
        found->SetIsKinematic(kinematic);
}

}

void RegisterPhysicsStandInBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::AddComponent", &Native_AddComponent);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetPhysicsStandIn", &Native_SetPhysicsStandIn);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetRaycastsHitTriggers", &Native_SetRaycastsHitTriggers);
    RegisterInternalCall("QuarnEngine.Tests.Native::PhysicsSteps", &Native_PhysicsSteps);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetKinematic", &Native_SetKinematic);
}
