#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/DynamicArray.h"

// Lays a tree of plain records that point to each other through self-relative offset pointers
// out into one contiguous, 16-byte aligned byte array (a "blob"), so the whole tree can be copied
// or moved with one byte copy and used at any address: no absolute pointer is stored. The
// animation data (controllers, state machines, avatars, recorded states) are written this way by
// per-type field walks that drive the primitives below; readers use the blob in place.
//
// Blob layout (the running machine's own, target marker -2):
// - Elements. Every record or array the tree holds is one element, placed at the blob's end
//   rounded up to the element's alignment; the gap and every byte not written are 0. The blob
//   starts at an address aligned to 16, so positions aligned relative to its start are aligned in
//   memory. The root record is the first element (position 0 in an empty blob).
// - Inside an element, values sit at the offsets the in-memory record gives them: each scalar at
//   its natural alignment (the write offset is rounded up to the value's size), records' members
//   in declaration order. A record's size is its in-memory size (rounded up to its alignment).
// - An offset-pointer field is BlobOffsetPtrField: a signed 32-bit offset in the machine's byte
//   order, from the field's own first byte to the first byte of the element it points to (0 for
//   an empty pointer), then a pointer-sized slot that the blob leaves 0 (the in-memory form keeps
//   its resolved pointer there). Offsets stay 32-bit and self-relative on every machine; only the
//   slot follows the pointer size: with 32-bit pointers the field is 8 bytes (offset at +0, slot
//   at +4, alignment 4), with 64-bit pointers 16 bytes (offset at +0, 4 bytes of padding, slot at
//   +8, alignment 8). A field's alignment is kBlobOffsetPtrAlignment, so a record that holds one
//   must be pushed with at least that alignment.
// - An array element holds its values back to back (its size is count × value size); the record
//   that owns it keeps the count as a scalar and the array as an offset pointer.
//
// Field protocol of the per-type walks:
// 1. On entering a field, if IsNewElement(), PushElement with the field's size in this layout,
//    its address and the alignment its type requires (16 or 4 for records and arrays, by type, and
//    at least kBlobOffsetPtrAlignment for records holding offset pointers; kBlobOffsetPtrAlignment
//    for an offset pointer; the value's size for a scalar).
// 2. A scalar: WriteScalar.
// 3. A record: AlignTo its alignment (records inside arrays start at multiples of their size),
//    then its members in declaration order, into the same element.
// 4. An offset pointer: BeginOffsetPtr with the alignment the pointed data will be pushed with;
//    when not empty, the pointed data are transferred next and, the flag being set, open their
//    own element at the reported target position.
// 5. On leaving a field that pushed an element: PopElement.
// The root call finds the flag set from construction and so opens the first element.
//
// The writer does not own the blob; the blob must outlive it. One thread at a time.

// The in-memory shape of an offset-pointer field (its size, alignment and slot offset are the
// layout's).
struct BlobOffsetPtrField
{
    int32_t offset;
    void* pointer;
};

constexpr size_t kBlobOffsetPtrSize = sizeof(BlobOffsetPtrField);
constexpr size_t kBlobOffsetPtrAlignment = alignof(BlobOffsetPtrField);
constexpr size_t kBlobOffsetPtrSlotOffset = offsetof(BlobOffsetPtrField, pointer);

// Where an offset pointer and its data went; all three are kBlobNoPosition for an empty pointer.
struct BlobOffsetPtrRecord
{
    uint32_t fieldPosition;
    uint32_t targetPosition;
    uint32_t blobSize;  // the blob's size when the field was written
};
constexpr uint32_t kBlobNoPosition = 0xfffff;

// The layout of the running machine.
constexpr int32_t kBlobTargetNative = -2;

class BlobWriteTransfer
{
public:
    struct Element
    {
        uint32_t start;        // position of the element in the blob
        uint32_t writeOffset;  // bytes written into the element so far
        const void* source;    // the in-memory record being written
        uint32_t size;
    };

    // Appends to the blob (it is not cleared): the first element goes to its aligned end.
    explicit BlobWriteTransfer(dynamic_array<uint8_t>& blob, int32_t targetMarker = kBlobTargetNative);

    // Opens an element of size bytes at the blob's end rounded up to the alignment (a power of
    // two); the blob grows to exactly its end, new bytes 0. Clears the new-element flag.
    void PushElement(size_t size, const void* source, size_t alignment);
    // Closes the top element.
    void PopElement() { m_Elements.pop_back(); }
    // Stores a 32-bit value at a blob position (which must lie in the blob).
    void WriteOffset(uint32_t position, int32_t value);
    // Writes the offset-pointer field at the top element's write offset (rounded up to the field's
    // alignment): the distance to where the pointed data will start (the blob's end rounded up to
    // the alignment) when not empty, else 0; the slot stays 0. Sets the new-element flag to
    // nonEmpty and fills the record. Needs an open element.
    void BeginOffsetPtr(bool nonEmpty, BlobOffsetPtrRecord& record, size_t alignment);
    // Copies a value to the top element's write offset, rounded up to the value's size first.
    template <class T>
    void WriteScalar(const T& value)
    {
        Element& top = m_Elements.back();
        top.writeOffset = AlignUp(top.writeOffset, sizeof(T));
        std::memcpy(m_Blob.data() + top.start + top.writeOffset, &value, sizeof(T));
        top.writeOffset += (uint32_t)sizeof(T);
    }

    // Rounds the top element's write offset up to the alignment (a power of two): the padding the
    // in-memory layout has before a record or after a record's last member.
    void AlignTo(size_t alignment)
    {
        Element& top = m_Elements.back();
        top.writeOffset = AlignUp(top.writeOffset, alignment);
    }

    // True when the target marker is -2: offset-pointer fields then carry their pointer slot.
    bool IsExtendedOffsetLayout() const { return m_TargetMarker == kBlobTargetNative; }
    // The step every field walk calls before it writes its field; nothing to do here.
    BlobWriteTransfer& NoOpStep() { return *this; }

    bool IsNewElement() const { return m_NewElement != 0; }
    size_t GetElementDepth() const { return m_Elements.size(); }
    const Element& GetTopElement() const { return m_Elements.back(); }
    dynamic_array<uint8_t>& GetBlob() { return m_Blob; }

    static uint32_t AlignUp(uint32_t value, size_t alignment)
    {
        return value + ((0u - value) & (uint32_t)(alignment - 1));
    }

private:
    dynamic_array<uint8_t>& m_Blob;
    int32_t m_TargetMarker;
    uint8_t m_NewElement;
    dynamic_array<Element> m_Elements;
};
