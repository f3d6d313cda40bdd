// Stand-ins for the physics components, whose code the test host does not link, and the test
// natives that use them (see TestSupport.h).
#include "core/ClassIDs.h"
#include "core/Behaviour.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/PhysicsComponentAccess.h"
#include "scripting/testhost/TestSupport.h"

namespace
{
// A box collider, a 2D box collider and the two rigid bodies, with no state. They exist so that
// the collider bindings can be crossed with live objects; a host that links the physics module
// must drop them.
class StandInBoxCollider : public Quarn::Component
{
public:
    static constexpr int kClassID = kBoxColliderClassID;
    StandInBoxCollider(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

class StandInRigidbody : public Quarn::Component
{
public:
    static constexpr int kClassID = kRigidbodyClassID;
    StandInRigidbody(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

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

QUARN_IMPLEMENT_ENGINE_CLASS(StandInBoxCollider, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(StandInRigidbody, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_ENGINE_CLASS(StandInRigidbody2D, nullptr, nullptr, nullptr);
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

// The physics stand-in's answer: a collider is held by the rigid body of its own game object.
Object* SiblingRigidbody(Object& collider, int rigidbodyClassID)
{
    GameObject* gameObject = static_cast<Quarn::Component&>(collider).GetGameObjectPtr();
    return gameObject != nullptr ? Quarn::FindComponentOfClass(*gameObject, rigidbodyClassID) : nullptr;
}

const PhysicsComponentAccess kStandInPhysics = {
    [](Object& collider) { return SiblingRigidbody(collider, StandInRigidbody::kClassID); },
    [](Object& collider) { return SiblingRigidbody(collider, StandInRigidbody2D::kClassID); },
};

// Installs (true) or removes (false) the physics stand-in's answers.
void Native_SetPhysicsStandIn(bool installed)
{
    SetPhysicsComponentAccess(installed ? &kStandInPhysics : nullptr);
}

}

void RegisterPhysicsStandInBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::AddComponent", &Native_AddComponent);
    RegisterInternalCall("QuarnEngine.Tests.Native::SetPhysicsStandIn", &Native_SetPhysicsStandIn);
}
