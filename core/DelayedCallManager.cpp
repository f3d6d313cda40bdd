#include "core/DelayedCallManager.h"

#include <new>

#include "core/EngineClasses.h"
#include "core/PlayerTime.h"
#include "core/detail/IDMapRemovals.h"
#include "foundation/DynamicArray.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

QUARN_IMPLEMENT_ENGINE_CLASS(DelayedCallManager, nullptr, nullptr, nullptr);
QUARN_IMPLEMENT_SERIALIZE(DelayedCallManager)

namespace
{
// The pool of call nodes. The global pool list owns it and frees it at engine stop, so the pointer
// is forgotten then.
FixedBlockPool* g_CallPool;

void ForgetCallPool()
{
    g_CallPool = nullptr;
}
const int s_CallPoolCallbacks = RegisterRuntimeCallbacks(0, nullptr, &ForgetCallPool, 0);

constexpr int kCallPoolBubbleSize = 32768;
}

void* DelayedCallManager::AllocateNode(size_t size)
{
    if (g_CallPool == nullptr)
    {
        void* memory = QUARN_MALLOC(kMemPoolAlloc, sizeof(FixedBlockPool));
        if (memory == nullptr)
            throw std::bad_alloc();
        g_CallPool = new (memory) FixedBlockPool(true, "mempoolalloc", (int)size, kCallPoolBubbleSize, kMemPoolAlloc);
        FixedBlockPool::RegisterGlobal(g_CallPool);
    }
    void* ptr = size <= (size_t)g_CallPool->GetBlockSize() ? g_CallPool->Allocate() : QUARN_MALLOC(kMemManager, size);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void DelayedCallManager::FreeNode(void* ptr)
{
    // The same test as the allocation: the pool is created with the node size on first use.
    if (g_CallPool != nullptr && sizeof(Node) <= (size_t)g_CallPool->GetBlockSize())
        g_CallPool->Deallocate(ptr);
    else
        QUARN_FREE(kMemManager, ptr);
}

namespace
{
// The heap priority of a tree node: a mix of its address, so that priorities are independent of
// the due times and a pass that re-arms nodes in place never has to rotate.
inline uint64_t NodePriority(const void* node)
{
    uint64_t x = (uint64_t)(uintptr_t)node;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
}

DelayedCallManager::DelayedCallManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_First(nullptr), m_Last(nullptr), m_Root(nullptr), m_Count(0),
      m_NextNode(nullptr), m_PassStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::RotateUp(Node* node)
{
    // One rotation that makes the node its parent's parent; the in-order sequence is unchanged.
    Node* parent = node->parent;
    Node* grand = parent->parent;
    if (parent->left == node)
    {
        parent->left = node->right;
        if (node->right != nullptr)
            node->right->parent = parent;
        node->right = parent;
    }
    else
    {
        parent->right = node->left;
        if (node->left != nullptr)
            node->left->parent = parent;
        node->left = parent;
    }
    parent->parent = node;
    ReplaceChild(grand, parent, node);
}

void DelayedCallManager::ReplaceChild(Node* parent, Node* child, Node* replacement)
{
    if (replacement != nullptr)
        replacement->parent = parent;
    if (parent == nullptr)
        m_Root = replacement;
    else if (parent->left == child)
        parent->left = replacement;
    else
        parent->right = replacement;
}

void DelayedCallManager::LinkNode(Node* node)
{
    node->left = node->right = nullptr;
    const float time = node->call.time;
    // Most calls are due after every call already set (a delay from now, or a re-arm by a positive
    // rate): then the node goes at the end of the list without a descent.
    Node* before = nullptr;  // the last node due no later than this one
    Node* after = nullptr;   // the first node due later
    if (m_Last == nullptr || !(time < m_Last->call.time))
    {
        before = m_Last;
        // The new last node is the rightmost: it hangs right of the old rightmost node.
        node->parent = m_Last;
        if (m_Last != nullptr)
            m_Last->right = node;
        else
            m_Root = node;
    }
    else
    {
        // The descent picks a side without a branch (the due times are often in no useful order
        // for the predictor); the new leaf's neighbours in the list follow from its side.
        Node* parent = nullptr;
        Node** link = &m_Root;
        while (*link != nullptr)
        {
            parent = *link;
            link = time < parent->call.time ? &parent->left : &parent->right;
        }
        node->parent = parent;
        *link = node;
        if (link == &parent->left)
        {
            after = parent;
            before = parent->previous;
        }
        else
        {
            before = parent;
            after = parent->next;
        }
    }
    node->previous = before;
    node->next = after;
    if (before != nullptr)
        before->next = node;
    else
        m_First = node;
    if (after != nullptr)
        after->previous = node;
    else
        m_Last = node;
    const uint64_t priority = NodePriority(node);
    while (node->parent != nullptr && NodePriority(node->parent) > priority)
        RotateUp(node);
    ++m_Count;
}

void DelayedCallManager::UnlinkNode(Node* node)
{
    // Rotate the node down (its child of the smaller priority up) until it has at most one child,
    // then splice it out.
    while (node->left != nullptr && node->right != nullptr)
        RotateUp(NodePriority(node->left) < NodePriority(node->right) ? node->left : node->right);
    ReplaceChild(node->parent, node, node->left != nullptr ? node->left : node->right);

    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        m_First = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        m_Last = node->previous;
    --m_Count;
}

void DelayedCallManager::ScheduleCall(DelayedCall* callback, PPtr<Object> object, float delay, void* userData,
                                      float repeatRate, CleanupUserData* cleanup, int mode)
{
    Node* node = static_cast<Node*>(AllocateNode(sizeof(Node)));
    Callback& call = node->call;
    call.time = (float)((delay == 0.0f ? -1.0 : (double)delay) + GetPlayerCurTime());
    call.frame = (mode & kWaitForNextFrame) != 0 ? GetPlayerFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.object = object.GetInstanceID();
    call.mode = mode;
    call.timeStamp = m_PassStamp;
    // After the calls with an equal due time.
    LinkNode(node);
}

// Inlined into the pass: a call for each re-armed call cost about a tenth of the pass.
__attribute__((always_inline)) inline void DelayedCallManager::Rearm(Node* node, float time, int32_t frame,
                                                                    int32_t stamp)
{
    // Removing the entry and inserting the copy puts the copy after every call due no later than it.
    // When that is the entry's own place (the call before it is due no later, the one after it
    // later), the record is rewritten where it stands: the order is the same and neither list nor
    // tree changes. The call before the entry is due no later than its old time, so it needs a
    // look only when the due time moved earlier. Otherwise the node itself moves to its new place
    // (the same order as a copy inserted and the old node removed).
    Callback& call = node->call;
    bool keepsPlace = node->next == nullptr || time < node->next->call.time;
    if (keepsPlace && time < call.time && node->previous != nullptr)
        keepsPlace = !(time < node->previous->call.time);
    call.frame = frame;
    call.timeStamp = stamp;
    if (keepsPlace)
    {
        call.time = time;
        return;
    }
    UnlinkNode(node);
    call.time = time;
    LinkNode(node);
}

void DelayedCallManager::Update(int mask)
{
    const float now = (float)GetPlayerCurTime();
    const int frame = GetPlayerFrameCount();
    const int32_t stamp = ++m_PassStamp;

    // Calls often come in runs of one object's. The last object found is answered again while no
    // entry has left the ID map since, which is exactly when the map would give the same answer.
    int32_t foundID = 0;
    Object* found = nullptr;
    uint32_t foundRemovals = 0;

    Node* node = m_First;
    while (node != nullptr)
    {
        Callback& call = node->call;
        if (call.time > now)
            break;
        Node* const following = node->next;
        m_NextNode = following;
        if ((call.mode & mask) == 0 || call.timeStamp == stamp || call.frame > frame)
        {
            node = following;
            continue;
        }
        const uint32_t removals = idmap_detail::RemovalCount();
        Object* object;
        if (found != nullptr && call.object == foundID && removals == foundRemovals)
        {
            object = found;
        }
        else
        {
            object = FindObjectInIDMap(call.object);
            foundID = call.object;
            found = object;
            foundRemovals = removals;
        }
        if (object == nullptr)
        {
            EraseCall(node);
            node = m_NextNode;
            continue;
        }
        DelayedCall* const callback = call.callback;
        void* const userData = call.userData;
        if (call.repeat)
        {
            // The re-armed call waits for the next pass: a rate too small to move the due time on
            // (or any catch-up) must not run it again and again within this one.
            const float time = call.time + call.repeatRate;
            const int32_t dueFrame = (call.mode & kWaitForNextFrame) != 0 ? frame + 1 : call.frame;
            Rearm(node, time, dueFrame, stamp);
            callback(object, userData);
        }
        else
        {
            CleanupUserData* const cleanup = call.cleanup;
            UnlinkNode(node);
            FreeNode(node);
            callback(object, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        // Callbacks may have moved the next entry by removing calls.
        node = m_NextNode;
    }
    m_NextNode = nullptr;
}

void DelayedCallManager::EraseCall(Node* node)
{
    if (node == m_NextNode)
        m_NextNode = node->next;
    const Callback call = node->call;
    UnlinkNode(node);
    FreeNode(node);
    if (call.cleanup != nullptr && call.userData != nullptr)
        call.cleanup(call.userData);
}

template <class Predicate>
void DelayedCallManager::RemoveCallsWhere(Predicate predicate)
{
    // Every matching call leaves the set first; the cleanups run afterwards, in due-time order, so a
    // cleanup that schedules or cancels calls never meets a node of this walk.
    dynamic_array<Callback> removed(kMemTempAlloc);
    Node* node = m_First;
    while (node != nullptr)
    {
        Node* current = node;
        node = node->next;
        if (!predicate(current->call))
            continue;
        if (current == m_NextNode)
            m_NextNode = current->next;
        removed.push_back(current->call);
        UnlinkNode(current);
        FreeNode(current);
    }
    for (const Callback& call : removed)
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
}

void DelayedCallManager::CancelCalls(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* match,
                                     void* matchData)
{
    const int32_t instanceID = object.GetInstanceID();
    RemoveCallsWhere([&](const Callback& call) {
        return call.object == instanceID && call.callback == callback &&
               (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::CancelCallsOfObject(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB)
{
    const int32_t instanceID = object.GetInstanceID();
    RemoveCallsWhere([&](const Callback& call) {
        return call.object == instanceID && (call.callback == callbackA || call.callback == callbackB);
    });
}

void DelayedCallManager::ClearAll()
{
    // The calls leave the set before their cleanups run, so a cleanup that schedules or cancels
    // calls finds a consistent set; the nodes go back to the pool after the cleanups.
    Node* node = m_First;
    m_First = m_Last = m_Root = nullptr;
    m_Count = 0;
    m_NextNode = nullptr;
    for (Node* at = node; at != nullptr; at = at->next)
        if (at->call.cleanup != nullptr && at->call.userData != nullptr)
            at->call.cleanup(at->call.userData);
    while (node != nullptr)
    {
        Node* next = node->next;
        FreeNode(node);
        node = next;
    }
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> object, DelayedCall* callback) const
{
    for (const Node* node = m_First; node != nullptr; node = node->next)
        if (node->call.object == object.GetInstanceID() && node->call.callback == callback)
            return true;
    return false;
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrAt(kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}
