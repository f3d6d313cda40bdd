/*
 * Runs behaviours' per-pass operations over circular intrusive lists kept per queue index.
 * AddBehaviour places a node on a queue's to-add list; a pass splices those onto the current
 * lists, then detaches each current list and puts its nodes back one by one as it calls them. The
 * four global managers share this machinery and differ in the operation they run or in who joins
 * them.
 */
#include "core/BehaviourManager.h"

#include <new>

#include "foundation/Memory.h"

namespace Quarn
{
namespace
{
BehaviourManager* g_BehaviourManager;
FixedBehaviourManager* g_FixedBehaviourManager;
LateBehaviourManager* g_LateBehaviourManager;
UpdateManager* g_UpdateManager;

// A head that links to itself is the empty list, so Append and SpliceToEnd never meet a null
// neighbour.
BehaviourListNode* NewListHead()
{
    void* memory = QUARN_MALLOC(kMemManager, sizeof(BehaviourListNode));
    BehaviourListNode* head = new (memory) BehaviourListNode();
    head->prev = head->next = head;
    return head;
}

// Clears the links of every node of the list, then frees the head.
void DeleteListHead(BehaviourListNode* head)
{
    BehaviourListNode* node = head->next;
    while (node != head)
    {
        // Read before the links are cleared, or the walk would lose the rest of the list.
        BehaviourListNode* next = node->next;
        node->prev = node->next = nullptr;
        node = next;
    }
    head->prev = head->next = nullptr;
    head->~BehaviourListNode();
    QUARN_FREE(kMemManager, head);
}

bool IsEmpty(const BehaviourListNode& head)
{
    return head.next == &head;
}

// The node must be in no list, because its old neighbours are not patched here; AddBehaviour and
// CommonPass unlink it first.
void Append(BehaviourListNode& head, BehaviourListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Moves every node of `from`, in order, to the end of `to`; `from` becomes empty.
void SpliceToEnd(BehaviourListNode& to, BehaviourListNode& from)
{
    if (IsEmpty(from))
        return;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.prev;
    // Only the boundary links change, so the cost does not grow with the length. With A B in `to`
    // and C D in `from`, B and C are joined and D becomes the tail: A B C D.
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    from.prev = from.next = &from;
}

int CountNodes(const BehaviourListNode& head)
{
    int count = 0;
    for (const BehaviourListNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        DeleteListHead(entry.second.current);
        DeleteListHead(entry.second.toAdd);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    auto found = m_Lists.find(queueIndex);
    // Both heads are made together on the first use of an index and stay until the manager is
    // destroyed.
    if (found == m_Lists.end())
        found = m_Lists.emplace(queueIndex, Lists{NewListHead(), NewListHead()}).first;
    node.Unlink();
    Append(*found->second.toAdd, node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        SpliceToEnd(*entry.second.current, *entry.second.toAdd);
}

int BaseBehaviourManager::CountCurrent(int queueIndex) const
{
    auto found = m_Lists.find(queueIndex);
    return found == m_Lists.end() ? 0 : CountNodes(*found->second.current);
}

int BaseBehaviourManager::CountToAdd(int queueIndex) const
{
    auto found = m_Lists.find(queueIndex);
    return found == m_Lists.end() ? 0 : CountNodes(*found->second.toAdd);
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::CommonPass()
{
    IntegrateLists();
    // Queues first used during the pass are inserted into the map without invalidating the
    // iterator; their current lists are empty until the next pass integrates them.
    for (auto& entry : m_Lists)
    {
        BehaviourListNode& current = *entry.second.current;
        // Nodes put back into the current list are out of this loop's reach, so the pass ends even
        // though the current list refills while it runs.
        BehaviourListNode detached;
        detached.prev = detached.next = &detached;
        SpliceToEnd(detached, current);
        while (!IsEmpty(detached))
        {
            // The first node is fetched afresh each step, so an operation may remove any waiting
            // behaviour. The node returns to the current list before its operation runs and is not
            // touched afterwards, so a behaviour may also remove itself.
            BehaviourListNode& node = *detached.next;
            node.Unlink();
            Append(current, node);
            (node.owner->*Operation)();
        }
    }
}

BehaviourManager& GetBehaviourManager()
{
    return *g_BehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *g_FixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *g_LateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *g_UpdateManager;
}

namespace
{
template <class T>
void CreateManager(T*& manager)
{
    if (manager == nullptr)
        manager = new (QUARN_MALLOC(kMemManager, sizeof(T))) T();
}

template <class T>
void DestroyManager(T*& manager)
{
    if (manager == nullptr)
        return;
    // The object was built by placement new in QUARN_MALLOC memory, so destruction and freeing are
    // separate steps; the null stored afterwards lets CreateManager build it again.
    manager->~T();
    QUARN_FREE(kMemManager, manager);
    manager = nullptr;
}
}

void CreateBehaviourManagers()
{
    CreateManager(g_BehaviourManager);
    CreateManager(g_FixedBehaviourManager);
    CreateManager(g_LateBehaviourManager);
    CreateManager(g_UpdateManager);
}

void DestroyBehaviourManagers()
{
    DestroyManager(g_BehaviourManager);
    DestroyManager(g_FixedBehaviourManager);
    DestroyManager(g_LateBehaviourManager);
    DestroyManager(g_UpdateManager);
}
}
