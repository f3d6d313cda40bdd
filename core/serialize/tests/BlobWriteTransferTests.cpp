/*
 * Checks the byte layout BlobWriteTransfer produces: where elements start, what fills the gaps,
 * and how offset pointers are stored relative to their own field. The tests drive the writer by
 * hand in the order it expects: push an element, write its fields, begin a pointer, push and pop
 * the target if there is one, then pop the element. Most of them build on WriteRoot, which writes
 * one small record and returns the positions noted for its pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/serialize/BlobWriteTransfer.h"

namespace
{
int32_t OffsetAt(const uint8_t* blob, size_t position)
{
    // Copied out rather than cast, so any position works whatever its alignment.
    int32_t value;
    std::memcpy(&value, blob + position, sizeof(value));
    return value;
}

bool AllZero(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The address an offset-pointer field of a blob points to, wherever the blob lies.
const uint8_t* Resolve(const uint8_t* field)
{
    // The stored offset counts from the field itself, not from the start of the blob, so no base
    // address is needed.
    return field + OffsetAt(field, 0);
}

// The root record of the tests: two scalars, then an offset pointer to an array of uint32.
constexpr size_t kRootSize = (8 + kBlobOffsetPtrSize + 15) & ~(size_t)15;

// Writes {a, b, -> values} following the field protocol; returns the pointer's record.
BlobOffsetPtrRecord WriteRoot(BlobWriteTransfer& writer, uint32_t a, uint32_t b, const std::vector<uint32_t>& values)
{
    EXPECT_TRUE(writer.IsNewElement());
    // The whole record is reserved up front, so the array pushed later lands behind it and not
    // between its fields. With a 4-byte pointer field, 8 + 4 = 12 rounds up to 16.
    writer.PushElement(kRootSize, &a, 16);
    writer.NoOpStep().WriteScalar(a);
    writer.NoOpStep().WriteScalar(b);
    BlobOffsetPtrRecord record;
    writer.BeginOffsetPtr(!values.empty(), record, 4);
    // A target is pushed only after a pointer begun as non-empty; the record stays open meanwhile
    // and is popped last.
    if (!values.empty())
    {
        EXPECT_TRUE(writer.IsNewElement());
        writer.PushElement(values.size() * sizeof(uint32_t), values.data(), 4);
        for (uint32_t value : values)
            writer.WriteScalar(value);
        writer.PopElement();
    }
    writer.PopElement();
    return record;
}
}

TEST(BlobWriteTransfer, ARootRecordAndItsArrayAreLaidOutWithASelfRelativeOffset)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobWriteTransfer writer(blob);
    EXPECT_TRUE(writer.IsExtendedOffsetLayout());
    const BlobOffsetPtrRecord record = WriteRoot(writer, 11, 22, {7, 8, 9});
    EXPECT_EQ(0u, writer.GetElementDepth());

    // Record at 0 .. kRootSize - 1 (16 bytes with 32-bit pointers), the array right after it.
    ASSERT_EQ(kRootSize + 12, blob.size());
    EXPECT_EQ(0u, (uintptr_t)blob.data() % 16);
    EXPECT_EQ(8u, record.fieldPosition);
    EXPECT_EQ(kRootSize, record.targetPosition);
    // blobSize is the size before the array was added, not the final kRootSize + 12.
    EXPECT_EQ(kRootSize, record.blobSize);
    // Target minus field: with a 16-byte record the stored value is 16 - 8 = 8.
    EXPECT_EQ((int32_t)(kRootSize - 8), OffsetAt(blob.data(), 8));
    // Only the first 4 bytes of the pointer field carry the offset; the rest, on both sides of the
    // slot's start, must be zero.
    EXPECT_TRUE(AllZero(blob.data() + 8 + kBlobOffsetPtrSlotOffset, kBlobOffsetPtrSize - kBlobOffsetPtrSlotOffset));
    EXPECT_TRUE(AllZero(blob.data() + 8 + 4, kBlobOffsetPtrSlotOffset - 4));
    EXPECT_EQ(11, OffsetAt(blob.data(), 0));
    EXPECT_EQ(22, OffsetAt(blob.data(), 4));

    // The tree works at any address after one byte copy.
    std::vector<uint8_t> moved(blob.size() + 16);
    // Steps to the next multiple of 16: an address ending in 8 moves by 8, and the outer % 16
    // turns a step of 16 into 0. The 16 spare bytes make room for it.
    uint8_t* copy = moved.data() + (16 - (uintptr_t)moved.data() % 16) % 16;
    std::memcpy(copy, blob.data(), blob.size());
    const uint8_t* array = Resolve(copy + 8);
    EXPECT_EQ(copy + kRootSize, array);
    EXPECT_EQ(7, OffsetAt(array, 0));
    EXPECT_EQ(8, OffsetAt(array, 4));
    EXPECT_EQ(9, OffsetAt(array, 8));
}

TEST(BlobWriteTransfer, AnEmptyOffsetPointerWritesZeroAndOpensNoElement)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobWriteTransfer writer(blob);
    writer.PushElement(kRootSize, nullptr, 16);
    // The casts make each value a 4-byte write, which puts the pointer field at 8.
    writer.WriteScalar((uint32_t)1);
    writer.WriteScalar((uint32_t)2);
    BlobOffsetPtrRecord record;
    writer.BeginOffsetPtr(false, record, 4);
    EXPECT_FALSE(writer.IsNewElement());
    EXPECT_EQ(1u, writer.GetElementDepth());
    EXPECT_EQ(kBlobNoPosition, record.fieldPosition);
    EXPECT_EQ(kBlobNoPosition, record.targetPosition);
    EXPECT_EQ(kBlobNoPosition, record.blobSize);
    // The empty pointer still takes up its place in the record, so a following field would land
    // behind it, while the blob does not grow.
    EXPECT_EQ(8 + kBlobOffsetPtrSize, writer.GetTopElement().writeOffset);
    EXPECT_EQ(kRootSize, blob.size());
    EXPECT_TRUE(AllZero(blob.data() + 8, kBlobOffsetPtrSize));
}

TEST(BlobWriteTransfer, ElementsStartAtTheAlignedEndWithZeroedGaps)
{
    struct Case
    {
        const char* what;
        size_t initialBytes;  // already in the blob (0xAA), kept
        size_t firstSize;
        size_t firstAlignment;
        size_t secondAlignment;
        uint32_t firstStart;
        uint32_t secondStart;
    };
    // In the second case 5 rounds up to 8 for alignment 4; the 3 bytes end at 11, and alignment 16
    // moves the next element to 16.
    const Case cases[] = {
        {"one byte, then an element aligned to 16", 0, 1, 1, 16, 0, 16},
        {"into a blob that holds 5 bytes", 5, 3, 4, 16, 8, 16},
        {"an element that already ends aligned", 0, 16, 16, 16, 0, 16},
        {"4-byte alignment after 6 bytes", 0, 6, 2, 4, 0, 8},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        dynamic_array<uint8_t> blob(kMemTempAlloc);
        blob.resize_initialized(test.initialBytes, 0xAA);
        BlobWriteTransfer writer(blob);
        writer.PushElement(test.firstSize, nullptr, test.firstAlignment);
        EXPECT_EQ(test.firstStart, writer.GetTopElement().start);
        // A non-zero fill makes an overlap visible: if the next element or its gap began too
        // early, the zero check below would meet 0x55.
        std::memset(blob.data() + test.firstStart, 0x55, test.firstSize);
        writer.PopElement();
        writer.PushElement(4, nullptr, test.secondAlignment);
        EXPECT_EQ(test.secondStart, writer.GetTopElement().start);
        ASSERT_EQ(test.secondStart + 4u, blob.size());
        EXPECT_TRUE(AllZero(blob.data() + test.initialBytes, test.firstStart - test.initialBytes));
        const size_t firstEnd = test.firstStart + test.firstSize;
        // Covers the gap and the 4 bytes of the second element, which nothing has written yet:
        // bytes 1 to 19 in the first case.
        EXPECT_TRUE(AllZero(blob.data() + firstEnd, blob.size() - firstEnd));
        for (size_t i = 0; i < test.initialBytes; ++i)
            EXPECT_EQ(0xAA, blob[i]);
        // Starts are aligned as positions in the blob; they are aligned as addresses only if the
        // buffer itself is.
        EXPECT_EQ(0u, (uintptr_t)blob.data() % 16);
    }
}

TEST(BlobWriteTransfer, NestedPointersEachPointAtTheirOwnElement)
{
    // root -> node {count, -> values}; the node's pointer is relative to its own field.
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobWriteTransfer writer(blob);
    writer.PushElement(kBlobOffsetPtrSize, nullptr, 16);
    BlobOffsetPtrRecord toNode;
    writer.BeginOffsetPtr(true, toNode, 16);
    // WriteRoot serves as the nested node here: the pointer just begun makes its first
    // IsNewElement check hold, and it pops its own element, leaving the outer one to the call
    // below.
    const BlobOffsetPtrRecord toValues = WriteRoot(writer, 2, 0, {5, 6});
    writer.PopElement();

    EXPECT_EQ(0u, toNode.fieldPosition);
    EXPECT_EQ(16u, toNode.targetPosition);
    const uint8_t* node = Resolve(blob.data());
    EXPECT_EQ(blob.data() + 16, node);
    EXPECT_EQ(2, OffsetAt(node, 0));
    EXPECT_EQ(16u + 8u, toValues.fieldPosition);
    const uint8_t* values = Resolve(node + 8);
    // With 16-byte records the values start at 32 and their pointer field lies at 24, so it stores
    // 8; an offset from the blob's start would be 32.
    EXPECT_EQ(blob.data() + 16 + kRootSize, values);
    EXPECT_EQ(5, OffsetAt(values, 0));
    EXPECT_EQ(6, OffsetAt(values, 4));
    EXPECT_EQ(16 + kRootSize + 8, blob.size());
}
