#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/BehaviourManager.h"
#include "core/tests/SceneTestFixture.h"

// A behaviour registered under a test class ID: it joins the Update list (and, when asked, the
// FixedUpdate and LateUpdate lists) with its queue index, counts its registrations, records every
// pass call as "<name> update|fixed|late" and runs an optional action during its Update.
class TestBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = 214;

    TestBehaviour(MemoryLabel label, ObjectCreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }
    int GetClassID() const override { return kClassID; }

    void AddToManager() override
    {
        ++adds;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, queue);
        if (joinsFixed)
            GetFixedBehaviourManager().AddBehaviour(m_FixedNode, queue);
        if (joinsLate)
            GetLateBehaviourManager().AddBehaviour(m_LateNode, queue);
    }
    void RemoveFromManager() override
    {
        ++removes;
        BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
        BaseBehaviourManager::RemoveBehaviour(m_FixedNode);
        BaseBehaviourManager::RemoveBehaviour(m_LateNode);
    }
    void Update() override
    {
        Calls().push_back(name + " update");
        if (onUpdate)
            onUpdate(*this);
    }
    void FixedUpdate() override { Calls().push_back(name + " fixed"); }
    void LateUpdate() override { Calls().push_back(name + " late"); }

    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    // Registers the class (once) before a test's SceneTest::SetUp registers the rest.
    static void RegisterClass();

    std::string name;
    int queue = 0;
    bool joinsFixed = false;
    bool joinsLate = false;
    int adds = 0;
    int removes = 0;
    std::function<void(TestBehaviour&)> onUpdate;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// A scene fixture with TestBehaviour registered and the call record cleared.
class BehaviourTest : public SceneTest
{
protected:
    void SetUp() override
    {
        TestBehaviour::RegisterClass();
        SceneTest::SetUp();
        TestBehaviour::Calls().clear();
    }

    // A behaviour on a new game object (active unless asked), with its name and queue.
    static TestBehaviour* MakeBehaviour(const char* name, int queue = 0, bool active = true)
    {
        GameObject* go = Make(name, {}, false);
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(
            Quarn::AddComponentByClassID(*go, TestBehaviour::kClassID, nullptr, nullptr, 0));
        behaviour->name = name;
        behaviour->queue = queue;
        if (active)
            go->Activate();
        return behaviour;
    }
};
