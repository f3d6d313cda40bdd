/*
 * Manages an operation's lifetime by an atomic reference count and holds one coroutine callback.
 * The callback is consumed either by InvokeCoroutine or by CleanupCoroutine, and whichever comes
 * first leaves nothing for the other.
 */
#include "player/AsyncOperation.h"

#include "core/Object.h"
#include "core/ObjectReferences.h"

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference is gone.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* target, void* userData,
                                          CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    // Keeps the ID rather than the pointer, so the target is looked up afresh when the callback is
    // due.
    m_CoroutineTarget = target != nullptr ? target->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Copied and cleared before the call, so the callback may install a new one without it being
    // wiped afterwards.
    CoroutineCallback callback = m_CoroutineCallback;
    CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const int32_t targetID = m_CoroutineTarget;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineTarget = 0;

    if (Object* target = InstanceIDToObjectOrLoad(targetID))
        callback(target, userData);
    // Runs even when the target was not found, so userData is still cleaned up.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineTarget = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}
