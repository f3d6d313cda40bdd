#pragma once

#include <map>

#include "core/Behaviour.h"
#include "foundation/StlAllocator.h"

namespace Quarn
{
// One per-frame update list: queues by index (ascending), each with a current list and a to-add
// list. Behaviours join a queue's to-add list and move to the end of its current list at the start
// of the next pass, so a behaviour added during a pass runs from the next pass on. A pass calls
// every behaviour that was registered when it started at most once, in the order they were added;
// one removed before its turn is not called. Adding, removing and each step of a pass are constant
// time and do not allocate (the queue's list heads are allocated when the index is first used).
// Main thread only.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Frees the list heads and the map. Nodes still linked are left unlinked (their links cleared),
    // so behaviours that outlive the manager never point at freed heads.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The pass of this manager.
    virtual void Update() = 0;

    // Appends the node (unlinked first when it is in a list) to the queue's to-add list.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Unlinks the node from whatever list holds it (current, to-add or a running pass's detached
    // list); a node in no list is ignored.
    static void RemoveBehaviour(BehaviourListNode& node) { node.Unlink(); }
    // Moves each queue's to-add list, in order, to the end of its current list.
    void IntegrateLists();

    // For tests and tools: the number of nodes in the queue's current and to-add lists (0 for an
    // unused index).
    int CountCurrent(int queueIndex) const;
    int CountToAdd(int queueIndex) const;

protected:
    // The pass: IntegrateLists, then per queue in ascending index every node of the current list,
    // moved to a detached list first, goes back to the current list and its behaviour's operation
    // runs.
    void UpdatePass() { CommonPass<&Behaviour::Update>(); }
    void FixedUpdatePass() { CommonPass<&Behaviour::FixedUpdate>(); }
    void LateUpdatePass() { CommonPass<&Behaviour::LateUpdate>(); }

private:
    struct Lists
    {
        BehaviourListNode* current;
        BehaviourListNode* toAdd;
    };
    typedef std::map<int, Lists, std::less<int>, StlAllocator<std::pair<const int, Lists>, kMemManager>> QueueMap;

    template <void (Behaviour::*Operation)()>
    void CommonPass();

    QueueMap m_Lists;
};

// The Update list.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdatePass(); }
};

// The FixedUpdate list, run once per fixed step.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { FixedUpdatePass(); }
};

// The LateUpdate list.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { LateUpdatePass(); }
};

// A list no class joins in this player; its pass (Behaviour::Update) still runs every frame.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { UpdatePass(); }
};

// The four managers exist from Behaviour's class initialize callback to its cleanup callback; the
// getters must not be called outside that time.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
// Behaviour's class callbacks: create the four managers (when missing), delete them.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
}

using Quarn::BaseBehaviourManager;
using Quarn::BehaviourManager;
using Quarn::FixedBehaviourManager;
using Quarn::LateBehaviourManager;
using Quarn::UpdateManager;
using Quarn::GetBehaviourManager;
using Quarn::GetFixedBehaviourManager;
using Quarn::GetLateBehaviourManager;
using Quarn::GetUpdateManager;
