/*
 * Takes blocks from the C library heap and records each address in the shard that the address
 * itself selects, so later calls find the same table and lock again. Each shard lock covers only
 * the table access, never the heap call.
 */
#include "foundation/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The system heap's blocks, at least 16-byte aligned whatever the C library's own minimum is.
void* SystemAllocate(size_t size, int alignment)
{
    void* ptr = nullptr;
    size_t align = alignment < 16 ? 16 : (size_t)alignment;
    // A request for zero bytes becomes one byte, so success still yields a distinct pointer that
    // can be recorded.
    if (posix_memalign(&ptr, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return ptr;
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator()
{
    for (Shard& shard : m_Shards)
    {
        Mutex::AutoLock lock(shard.mutex);
        shard.table.Clear();
    }
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* ptr = SystemAllocate(size, alignment);
    if (ptr == nullptr)
        return nullptr;
    Shard& shard = m_Shards[ShardIndex(ptr)];
    Mutex::AutoLock lock(shard.mutex);
    // A block that cannot be recorded goes back to the heap and the call fails, because Contains
    // would otherwise deny owning it.
    if (!shard.table.Insert(ptr))
    {
        free(ptr);
        return nullptr;
    }
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    // A fresh block and a copy: the C library's realloc does not keep alignments above its own.
    void* moved = Allocate(size, alignment);
    // On failure the old block stays recorded and intact, still the caller's to free.
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = GetSystemBlockSize(ptr);
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    {
        Shard& shard = m_Shards[ShardIndex(ptr)];
        Mutex::AutoLock lock(shard.mutex);
        // The entry goes before the memory does: once freed, the address may be handed to another
        // thread, whose new entry a late erase would remove.
        shard.table.Erase(ptr);
    }
    free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return false;
    {
        Shard& shard = m_Shards[ShardIndex(ptr)];
        Mutex::AutoLock lock(shard.mutex);
        // Lookup and removal happen under one lock, so of two racing calls for one block only one
        // gets to free it.
        if (!shard.table.Erase(ptr))
            return false;
    }
    free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    Shard& shard = m_Shards[ShardIndex(ptr)];
    Mutex::AutoLock lock(shard.mutex);
    return shard.table.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr) const
{
    return GetSystemBlockSize(ptr);
}

size_t IphoneNewLabelAllocator::GetSystemBlockSize(const void* ptr) const
{
    return ptr ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
