#include "foundation/QuarnDefaultAllocator.h"

#include <cstring>

#include "foundation/detail/BlockHeader.h"

namespace bh = blockheader;

template <class LLAlloc>
QuarnDefaultAllocator<LLAlloc>::QuarnDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <class LLAlloc>
QuarnDefaultAllocator<LLAlloc>::~QuarnDefaultAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Table.Clear();
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::Register(void* user, size_t size)
{
    size_t tableBefore = m_Table.GetOverheadBytes();
    if (!m_Table.Insert(user))
        return false;
    AddAllocation(size, bh::kBlockOverhead);
    m_OverheadBytes += m_Table.GetOverheadBytes() - tableBefore;
    m_ReservedBytes += size + bh::kBlockOverhead;
    return true;
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::Unregister(void* user, size_t size)
{
    size_t tableBefore = m_Table.GetOverheadBytes();
    if (!m_Table.Erase(user))
        return false;
    RemoveAllocation(size, bh::kBlockOverhead);
    m_OverheadBytes -= tableBefore - m_Table.GetOverheadBytes();
    m_ReservedBytes -= size + bh::kBlockOverhead;
    return true;
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::Allocate(size_t size, int alignment)
{
    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    if (rawSize == 0)
        return nullptr;
    void* raw = LLAlloc::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    char* user = bh::UserPointerFor(raw, (size_t)alignment);
    bh::Write(user, (char*)raw, size);

    Mutex::AutoLock lock(m_Mutex);
    if (!Register(user, size))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return user;
}

template <class LLAlloc>
void QuarnDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    size_t size = bh::Size(ptr);
    char* raw = bh::Raw(ptr);
    {
        // Forget the block before the system heap can hand its address out again.
        Mutex::AutoLock lock(m_Mutex);
        Unregister(ptr, size);
    }
    LLAlloc::Free(raw);
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = bh::RawRequestSize(size, (size_t)alignment);
    if (rawSize == 0)
        return nullptr;

    size_t oldSize = bh::Size(ptr);
    char* oldRaw = bh::Raw(ptr);
    size_t oldOffset = (size_t)((char*)ptr - oldRaw);
    // A shrinking resize keeps only the raw block's first bytes, and the kept data still lies at
    // the old offset until it is moved: the raw size must cover it.
    size_t kept = oldSize < size ? oldSize : size;
    if (rawSize < oldOffset + kept)
        rawSize = oldOffset + kept;

    // The lock is held across the system resize, so no other request of this allocator can record
    // the old address before it leaves the table. With the spares reserved, recording the new
    // address cannot fail once the system heap has moved the block.
    Mutex::AutoLock lock(m_Mutex);
    size_t tableBefore = m_Table.GetOverheadBytes();
    if (!m_Table.ReserveSpares())
    {
        m_OverheadBytes += m_Table.GetOverheadBytes() - tableBefore;
        return nullptr;
    }
    m_OverheadBytes += m_Table.GetOverheadBytes() - tableBefore;
    char* raw = (char*)LLAlloc::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
        return nullptr;
    char* user = bh::UserPointerFor(raw, (size_t)alignment);
    if ((size_t)(user - raw) != oldOffset)
        std::memmove(user, raw + oldOffset, kept);
    bh::Write(user, raw, size);
    Unregister(ptr, oldSize);
    Register(user, size);
    return user;
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    char* raw;
    {
        // The header is read only once the table has proven the block is ours.
        Mutex::AutoLock lock(m_Mutex);
        size_t tableBefore = m_Table.GetOverheadBytes();
        if (!m_Table.Erase(ptr))
            return false;
        size_t size = bh::Size(ptr);
        raw = bh::Raw(ptr);
        RemoveAllocation(size, bh::kBlockOverhead);
        m_OverheadBytes -= tableBefore - m_Table.GetOverheadBytes();
        m_ReservedBytes -= size + bh::kBlockOverhead;
    }
    LLAlloc::Free(raw);
    return true;
}

template <class LLAlloc>
bool QuarnDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Table.Contains(ptr);
}

template <class LLAlloc>
size_t QuarnDefaultAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    return bh::Size(ptr);
}

template <class LLAlloc>
void* QuarnDefaultAllocator<LLAlloc>::GetBlockStart(const void* ptr) const
{
    return (void*)ptr;
}

template class QuarnDefaultAllocator<LowLevelAllocator>;
