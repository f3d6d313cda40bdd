#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"

// Test components registered under class IDs no engine class uses, and a fixture that starts the
// message table and the game-object class the way engine start does, and deletes every game
// object and component a test made.

// One record per call the test components saw: (instance ID, what, value).
struct SceneEvent
{
    int instanceID;
    std::string what;
    int value;
    bool operator==(const SceneEvent& o) const { return instanceID == o.instanceID && what == o.what && value == o.value; }
};
std::vector<SceneEvent>& SceneEvents();
// Run by TestScriptLike's handler after it recorded a message, with the receiver (as a script
// would run its code there); empty by default, emptied by the fixture.
std::function<void(Object* receiver)>& ScriptLikeAction();
// The recorded events other than "changed" (activation tests leave the transform traffic out).
std::vector<SceneEvent> ActivationEvents();
inline void PrintTo(const SceneEvent& e, std::ostream* os)
{
    *os << "{" << e.instanceID << ", " << e.what << ", " << e.value << "}";
}

// Handles "OnTransformChanged" (int) and "OnLayersChanged"; records Deactivate and awake calls.
class TestListener : public Quarn::Component
{
public:
    static constexpr int kClassID = 210;
    TestListener(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override
    {
        Component::OnAfterLoad(mode);
        if (mode == kActivateAwakeFromLoad)
            SceneEvents().push_back({GetInstanceID(), "awake", (int)mode});
    }
    void Deactivate(int operation) override { SceneEvents().push_back({GetInstanceID(), "deactivate", operation}); }
    // The class's own check (as a camera's or a light's clamps its stored ranges): counted.
    void CheckConsistency() override
    {
        Component::CheckConsistency();
        ++ownChecks;
    }
    int ownChecks = 0;
};

// Registers no handler of its own: inherits TestListener's.
class DerivedTestListener : public TestListener
{
public:
    static constexpr int kClassID = 211;
    DerivedTestListener(MemoryLabel label, ObjectCreationMode mode) : TestListener(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

// Answers every message through one all-messages handler, like a script component; the predicate
// says it answers only "OnApplicationQuit".
class TestScriptLike : public Quarn::Component
{
public:
    static constexpr int kClassID = 212;
    TestScriptLike(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

// Registers "OnTransformChanged" with a collider argument: the table refuses it.
class TestWrongKind : public Quarn::Component
{
public:
    static constexpr int kClassID = 213;
    TestWrongKind(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
};

class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a Transform, then components of the given classes; active unless asked.
    static GameObject* Make(const char* name, std::initializer_list<int> classIDs = {}, bool active = true);
    static Transform* MakeTransform(const char* name, Transform* parent = nullptr);
};
