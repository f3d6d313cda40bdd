#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "animation/KinervaMemory.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/TypeTree.h"

// Field-walk helpers for records laid out with OffsetPtr and OffsetArray: the serialized form
// of a blob vector or a fixed array is an SInt32 count followed by the elements; an OffsetPtr is
// written as its target in place. Readers allocate from the walk's allocator, and every walk that
// meets a null OffsetPtr creates its target (zero-filled) first, so a walk over a partly empty
// record leaves it complete.

namespace blob_detail
{
// The SInt32 count of an array read: refused (0, with the cursor's bounds message and error
// state) when it is negative or cannot fit in what is left of the range.
inline int32_t ReadCheckedCount(BinaryReadTransfer& transfer, size_t minElementBytes)
{
    BlockReadCursor& cursor = transfer.GetCursor();
    const int32_t count = cursor.ReadSInt32();
    if (count == 0)
        return 0;
    const size_t position = cursor.GetPosition();
    const size_t end = cursor.GetRangeEnd();
    const size_t remaining = end > position ? end - position : 0;
    const uint64_t needed = (uint64_t)(uint32_t)count * minElementBytes;
    if (count < 0 || needed > remaining)
    {
        cursor.CheckBounds(position, (size_t)needed);
        return 0;
    }
    return count;
}

// A zero-filled record of T from the allocator, default-constructed; null on failure.
// The alignment asked for, raised to the type's own: records holding an OffsetPtr carry its
// pointer-sized cache slot, so on a 64-bit machine they need 8 where 32-bit layouts need 4.
template <class T>
constexpr uint32_t RecordAlignment(uint32_t align)
{
    return align > alignof(T) ? align : (uint32_t)alignof(T);
}

template <class T>
T* NewRecord(kinerva::memory::Allocator& allocator, uint32_t align)
{
    align = RecordAlignment<T>(align);
    void* memory = allocator.Allocate((uint32_t)sizeof(T), align);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(T));
    return new (memory) T();
}

// Zero-filled storage of n elements of T (default-constructed); null for 0 or on failure.
template <class T>
T* NewArray(kinerva::memory::Allocator& allocator, uint32_t count, uint32_t align)
{
    if (count == 0)
        return nullptr;
    const uint64_t bytes = (uint64_t)count * sizeof(T);
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    void* memory = allocator.Allocate((uint32_t)bytes, RecordAlignment<T>(align));
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, (size_t)bytes);
    T* elements = static_cast<T*>(memory);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}
}  // namespace blob_detail

// A type-tree node "vector" or "staticvector" with its "Array" ("size", "data" of the element).
template <class TransferFunction, class ElementWalk>
void DescribeArrayNode(TransferFunction& transfer, const char* name, const char* typeName, const void* address,
                       ElementWalk&& element)
{
    transfer.BeginNode(name, typeName, address, kNoTransferFlags);
    transfer.BeginArrayNode("Array", "Array", address, kNoTransferFlags);
    element();
    transfer.EndArrayNode();
    transfer.EndNode();
}
