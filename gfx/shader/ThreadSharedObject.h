#pragma once

#include <atomic>

// Base of reference-counted objects shared between holders (property sheets, program sets). The
// count starts at 1 for the creator; every holder that keeps the object calls AddRef and later
// Release. The count changes atomically with full barriers; the object itself is not guarded.
class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    ThreadSharedObject(const ThreadSharedObject&) : m_RefCount(1) {}
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; the last one destroys the object (allocated with new).
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

    virtual ~ThreadSharedObject() = default;

private:
    std::atomic<int> m_RefCount;
};
