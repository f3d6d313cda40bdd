/*
 * Builds the blob as a stack of elements. Each push opens a zero-filled element at the blob's
 * aligned end, and writes go to the top element through its own write offset, so a parent resumes
 * where it stopped once its child is popped. An offset pointer is written before its data exist,
 * by working out where the next push will start.
 */
#include "core/serialize/BlobWriteTransfer.h"

#include <algorithm>

namespace
{
constexpr int kBlobAlignment = 16;
}

BlobWriteTransfer::BlobWriteTransfer(dynamic_array<uint8_t>& blob, int32_t targetMarker)
    : m_Blob(blob), m_TargetMarker(targetMarker), m_NewElement(1), m_Elements(kMemTempAlloc)
{
}

void BlobWriteTransfer::PushElement(size_t size, const void* source, size_t alignment)
{
    const uint32_t start = AlignUp((uint32_t)m_Blob.size(), alignment);
    m_Elements.push_back(Element{start, 0, source, (uint32_t)size});
    const size_t end = (size_t)start + size;
    // The blob's size is exactly the end of its last element; its storage grows at least twofold
    // (always 16-byte aligned), so a tree of many elements is not copied once per element.
    if (end > m_Blob.capacity())
        m_Blob.reserve_aligned(std::max(end, m_Blob.capacity() * 2), kBlobAlignment);
    m_Blob.resize_initialized(end, 0);
    m_NewElement = 0;
}

void BlobWriteTransfer::WriteOffset(uint32_t position, int32_t value)
{
    std::memcpy(m_Blob.data() + position, &value, sizeof(value));
}

void BlobWriteTransfer::BeginOffsetPtr(bool nonEmpty, BlobOffsetPtrRecord& record, size_t alignment)
{
    m_NewElement = nonEmpty ? 1 : 0;
    Element& top = m_Elements.back();
    top.writeOffset = AlignUp(top.writeOffset, kBlobOffsetPtrAlignment);
    const uint32_t target = AlignUp((uint32_t)m_Blob.size(), alignment);
    const uint32_t field = top.start + top.writeOffset;
    // The target has to equal the start that the next PushElement computes, so no other element
    // may be pushed in between. With the field at 8, a blob size of 20 and alignment 16, the
    // target is 32 and the stored offset 24.
    WriteOffset(field, nonEmpty ? (int32_t)(target - field) : 0);
    const size_t slotSize = IsExtendedOffsetLayout() ? kBlobOffsetPtrSize - sizeof(int32_t) : 0;
    std::memset(m_Blob.data() + field + sizeof(int32_t), 0, slotSize);
    if (nonEmpty)
        record = BlobOffsetPtrRecord{field, target, (uint32_t)m_Blob.size()};
    else
        record = BlobOffsetPtrRecord{kBlobNoPosition, kBlobNoPosition, kBlobNoPosition};
    top.writeOffset += (uint32_t)(sizeof(int32_t) + slotSize);
}
