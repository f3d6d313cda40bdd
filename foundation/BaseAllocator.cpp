/*
 * Supplies the statistics and neutral defaults that concrete allocators inherit. A derived class
 * reports its blocks through AddAllocation and RemoveAllocation, and the getters return the
 * resulting counters as they stand. Thread and frame hooks do nothing, and the integrity checks
 * report success, until overridden.
 */
#include "foundation/BaseAllocator.h"

#include <atomic>

namespace
{
// Identifiers are handed out in construction order; the first allocator (the fallback heap) is 16.
std::atomic<int> g_NextAllocatorIdentifier{16};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name),
      m_Identifier(g_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed)),
      m_AllocatedBytes(0),
      m_ReservedBytes(0),
      m_OverheadBytes(0),
      m_PeakAllocatedBytes(0),
      m_LiveBlockCount(0)
{
}

BaseAllocator::~BaseAllocator() = default;

// Refuses every resize without touching ptr, which leaves the old block valid as the contract
// demands.
void* BaseAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    return nullptr;
}

bool BaseAllocator::IsUsableOnCurrentThread()
{
    return true;
}

bool BaseAllocator::CheckIntegrity()
{
    return true;
}

bool BaseAllocator::Validate()
{
    return true;
}

size_t BaseAllocator::GetAllocatedBytes() const
{
    return m_AllocatedBytes;
}

size_t BaseAllocator::GetAllocatedBytesWithOverhead() const
{
    return m_AllocatedBytes + m_OverheadBytes;
}

size_t BaseAllocator::GetReservedBytes() const
{
    return m_ReservedBytes;
}

size_t BaseAllocator::GetPeakAllocatedBytes() const
{
    return m_PeakAllocatedBytes;
}

size_t BaseAllocator::GetLiveBlockCount() const
{
    return m_LiveBlockCount;
}

void BaseAllocator::GetFreeBlockHistogram(int* counts, int count) {}

void BaseAllocator::GetUsedBlockHistogram(int* counts, int count) {}

size_t BaseAllocator::GetBlockSize(const void* ptr) const
{
    return 0;
}

void* BaseAllocator::GetBlockStart(const void* ptr) const
{
    return nullptr;
}

const char* BaseAllocator::GetName() const
{
    return m_Name;
}

void BaseAllocator::OnThreadStart(StackAllocator* stackAllocator) {}

void BaseAllocator::OnThreadEnd() {}

void BaseAllocator::OnFrameEnd(bool shutdown) {}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    // Ownership is tested first because Deallocate must not receive another allocator's block.
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

void BaseAllocator::AddAllocation(size_t size, size_t overhead)
{
    m_AllocatedBytes += size;
    m_OverheadBytes += overhead;
    // The peak counts requested bytes without overhead, and RemoveAllocation never lowers it.
    if (m_AllocatedBytes > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = m_AllocatedBytes;
    ++m_LiveBlockCount;
}

// Pass the same size and overhead as were added: the counters are unsigned and would wrap below
// zero.
void BaseAllocator::RemoveAllocation(size_t size, size_t overhead)
{
    m_AllocatedBytes -= size;
    m_OverheadBytes -= overhead;
    --m_LiveBlockCount;
}
