#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"

// Runs callbacks on behalf of engine objects at a later time or frame, at fixed points of the
// player loop (manager slot 8, class ID 98, no serialized data). A call belongs to an object by
// instance ID and is dropped, with its cleanup, when a pass reaches it after the object is gone.
//
// Calls are kept ordered by due time (seconds on the player's clock, PlayerTime.h); calls with the
// same due time keep the order they were scheduled in. A pass (Update with a mask) runs, in that
// order, every call that is due, whose mode shares a bit with the mask, that was not scheduled or
// re-armed during this pass and whose due frame has come. A call runs at most once per pass.
// Callbacks may schedule calls (they wait for a later pass), cancel calls (also the one due next)
// and delete objects. Main thread only.

typedef void DelayedCall(Object* object, void* userData);
// Releases the user data of a call that is removed.
typedef void CleanupUserData(void* userData);
// True when the call with this user data is to be cancelled.
typedef bool ShouldCancelCall(void* callUserData, void* matchData);

class DelayedCallManager : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(DelayedCallManager, GlobalGameManager)

    // Mode bits: the passes a call may run in, and its frame rule.
    enum
    {
        kRunFixedFrameRate = 1,    // the pass after each fixed step
        kRunDynamicFrameRate = 2,  // the passes after the Update and the LateUpdate passes
        kRunStartupFrame = 4,      // the pass at the start of the frame
        kWaitForNextFrame = 8,     // not before the next frame (also after each re-arming)
        kEndOfFrame = 32,          // the pass after rendering
    };

    DelayedCallManager(MemoryLabel label, ObjectCreationMode mode);
    // Clears every call with its cleanup.
    ~DelayedCallManager() override;

    // No fields of its own.
    QUARN_DECLARE_SERIALIZE(DelayedCallManager)

    // Schedules callback(object, userData). Due time = (delay, or -1 when the delay is 0) + the
    // current time, so a delay of 0 is due at once and a negative delay earlier still. Mode bit 8
    // sets the due frame to the next frame. A non-zero repeat rate makes the call repeat: after each
    // run its due time moves on by the rate (a negative rate goes with mode bit 8: once per frame).
    // The cleanup (may be null) receives the user data when the call is removed: cancelled, dropped,
    // or after a one-shot call ran.
    void ScheduleCall(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
                      CleanupUserData* cleanup, int mode);
    // One pass over the due calls with the mask.
    virtual void Update(int mask);
    // Removes, in due-time order and with cleanup, every call of the object with the callback that
    // the match function accepts (all of them without one). Nothing when there is none.
    void CancelCalls(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* match = nullptr,
                     void* matchData = nullptr);
    // Removes, with cleanup, every call of the object whose callback is either of the two.
    void CancelCallsOfObject(PPtr<Object> object, DelayedCall* callbackA, DelayedCall* callbackB);
    // Runs every cleanup (where cleanup and user data are both set) and removes every call.
    void ClearAll();

    // For tests and tools.
    size_t GetCallCount() const { return m_Count; }
    // True when the object has a pending call with this callback.
    bool HasDelayedCall(PPtr<Object> object, DelayedCall* callback) const;

    struct Callback
    {
        float time;          // due time
        int32_t frame;       // -1, or the first frame count it may run in
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* callback;
        CleanupUserData* cleanup;
        int32_t object;      // instance ID of the owner
        int32_t mode;
        int32_t timeStamp;   // the pass stamp when scheduled (or re-armed)

        bool operator<(const Callback& other) const { return time < other.time; }
    };

private:
    // The call set: one node per call, from the fixed-block pool "mempoolalloc" (created on first
    // use, owned by the global pool list). The nodes form a doubly linked list in due-time order,
    // which the pass walks (the next call is one load away), and a balanced search tree over the
    // same nodes (a treap: heap-ordered by a hash of the node's address), which finds the place of
    // a new call in logarithmic time. Rotations keep the in-order sequence, so the list and the
    // tree always agree.
    struct Node
    {
        Callback call;
        Node* next;  // beside the record: the pass reads the two together
        Node* previous;
        Node* parent;
        Node* left;
        Node* right;
    };

    static void* AllocateNode(size_t size);
    static void FreeNode(void* ptr);

    // Links a node after every call due no later than its own due time.
    void LinkNode(Node* node);
    // Takes a node out of the list and the tree; the node itself stays allocated.
    void UnlinkNode(Node* node);
    void RotateUp(Node* node);
    // Puts `replacement` (may be null) where `child` hangs below `parent` (null: the root).
    void ReplaceChild(Node* parent, Node* child, Node* replacement);
    // Moves a repeating call to its new due time, frame and stamp, as erasing it and inserting the
    // changed copy would.
    void Rearm(Node* node, float time, int32_t frame, int32_t stamp);
    // Advances the next entry when it is this one, removes the node, then runs the cleanup.
    void EraseCall(Node* node);
    template <class Predicate>
    void RemoveCallsWhere(Predicate predicate);

    Node* m_First;  // the call due first, or null
    Node* m_Last;
    Node* m_Root;
    size_t m_Count;
    Node* m_NextNode;  // null, or the entry the running pass visits next
    int32_t m_PassStamp;
};

template <class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The manager in slot 8, or null before it exists.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();
