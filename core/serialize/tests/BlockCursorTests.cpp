/*
 * Checks how read and write cursors move through data kept in 256-byte memory blocks, above all at
 * the block edges. The read tests compare values with the same bytes in one contiguous pattern
 * buffer, while a counting reader shows how many blocks the cursor locks, still holds or bypasses.
 * The write tests look into the writer's blocks after Complete, which settles the file length, and
 * the round trip hands those blocks to a reader. A read cursor goes through Init, then reads, then
 * Finish, which gives back the block it still holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BlockCursor.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
// Many expectations below are literal numbers worked out for 256, such as 252 for the last
// four-byte slot of a block, so a change of the writer's block size means working them out again.
const size_t kBlock = BlockMemoryCacheWriter::kBlockSize;

// Memory blocks of 256 bytes holding a counting pattern.
class PatternBlocks
{
public:
    explicit PatternBlocks(size_t size) : m_Size(size)
    {
        // i * 7 alone repeats every 256 bytes, so the i >> 8 term is what makes neighbouring
        // blocks differ: byte 0 is 0, while byte 256 is 1793, stored as 1. Reading the right
        // offset of the wrong block then gives a wrong value.
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back((uint8_t)(i * 7 + (i >> 8)));
        // The pointers are taken once m_Bytes has its full size, because push_back may move the
        // buffer. The last block may be short: 600 bytes give pointers to offsets 0, 256 and 512.
        for (size_t at = 0; at < size; at += kBlock)
            m_Pointers.push_back(m_Bytes.data() + at);
    }
    uint8_t* const* Blocks() const { return m_Pointers.data(); }
    const uint8_t* Bytes() const { return m_Bytes.data(); }
    size_t Size() const { return m_Size; }
    uint32_t UInt32At(size_t at) const
    {
        // Copied with memcpy because the offsets asked for need not be multiples of four, such as
        // 254.
        uint32_t value;
        std::memcpy(&value, m_Bytes.data() + at, 4);
        return value;
    }

private:
    size_t m_Size;
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Pointers;
};

// Counts what a cursor asks of its reader.
class CountingReader : public MemoryCacherReadBlocks
{
public:
    CountingReader(const PatternBlocks& blocks) : MemoryCacherReadBlocks(blocks.Blocks(), blocks.Size(), kBlock) {}
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override
    {
        ++locks;
        ++held;
        MemoryCacherReadBlocks::LockCacheBlock(block, start, end);
    }
    // held is locks minus unlocks, so 0 after Finish means that as many blocks were given back as
    // were locked.
    void UnlockCacheBlock(int block) override { --held; }
    void DirectRead(void* destination, size_t position, size_t size) override
    {
        ++directReads;
        directBytes += size;
        MemoryCacherReadBlocks::DirectRead(destination, position, size);
    }
    int locks = 0;
    int held = 0;
    int directReads = 0;
    size_t directBytes = 0;
};
}

TEST(MemoryCacherReadBlocks, LocksBlocksAndReadsAcrossThem)
{
    PatternBlocks blocks(600);
    MemoryCacherReadBlocks reader(blocks.Blocks(), 600, kBlock);
    EXPECT_EQ("none", reader.GetPathName());
    EXPECT_EQ(600u, reader.GetFileLength());
    EXPECT_EQ(kBlock, reader.GetCacheSize());
    EXPECT_EQ(blocks.Blocks()[0], reader.GetAddressOfMemory());

    uint8_t *start, *end;
    // Block 2 starts at byte 512 and holds the last 600 - 512 = 88 bytes, so its end pointer marks
    // the end of the data, not of a full block.
    reader.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(blocks.Blocks()[2], start);
    EXPECT_EQ(88, end - start);
    reader.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(256, end - start);

    // The pairs cover a run inside one block, runs starting on a boundary, and 255 + 300, which
    // takes one byte of block 0, all of block 1 and 43 bytes of block 2.
    for (size_t position : {0ul, 10ul, 255ul, 256ul, 300ul})
    {
        for (size_t size : {0ul, 1ul, 200ul, 300ul})
        {
            if (position + size > 600)
                continue;
            // The extra byte is a guard that must stay 0xEE, which catches a read that writes too
            // much. It also keeps the buffer non-empty when size is 0.
            std::vector<uint8_t> out(size + 1, 0xEE);
            reader.DirectRead(out.data(), position, size);
            EXPECT_EQ(0, std::memcmp(out.data(), blocks.Bytes() + position, size)) << position << " " << size;
            EXPECT_EQ(0xEE, out[size]);
        }
    }
}

TEST(BlockReadCursor, AValueEndingAtTheBlockEndIsReadInPlace)
{
    PatternBlocks blocks(1024);
    CountingReader reader(blocks);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 1024);
    // 252 + 4 is exactly 256, so the value still lies wholly in block 0. The cursor then stands at
    // 256 without having locked block 1; the next read does that and lets block 0 go, which keeps
    // held at 1.
    cursor.Seek(252);
    EXPECT_EQ(blocks.UInt32At(252), cursor.ReadUInt32());
    EXPECT_EQ(1, reader.locks);
    EXPECT_EQ(256u, cursor.GetPosition());
    EXPECT_EQ(blocks.UInt32At(256), cursor.ReadUInt32());
    EXPECT_EQ(2, reader.locks);
    EXPECT_EQ(1, reader.held);
    cursor.Finish();
    EXPECT_EQ(0, reader.held);
}

TEST(BlockReadCursor, AValueAcrossTheBlockEndIsAssembledFromBothBlocks)
{
    PatternBlocks blocks(1024);
    CountingReader reader(blocks);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 1024);
    // Bytes 254 and 255 come from block 0, bytes 256 and 257 from block 1. The two-byte read at
    // 511 splits the same way, one byte on each side.
    cursor.Seek(254);
    EXPECT_EQ(blocks.UInt32At(254), cursor.ReadUInt32());
    EXPECT_EQ(258u, cursor.GetPosition());
    EXPECT_EQ(1, reader.held);
    cursor.Seek(511);
    uint16_t expected;
    std::memcpy(&expected, blocks.Bytes() + 511, 2);
    EXPECT_EQ(expected, cursor.ReadUInt16());
    EXPECT_EQ(513u, cursor.Finish());
    EXPECT_EQ(0, reader.held);
}

TEST(BlockReadCursor, LongRunFromABlockBoundaryBypassesTheCache)
{
    PatternBlocks blocks(2048);
    CountingReader reader(blocks);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 2048);
    // Skip moves the position to 256 but locks nothing, so the long read starts on a boundary with
    // the lock count still at 1.
    cursor.Skip(256);
    EXPECT_EQ(1, reader.locks);
    // Of the 778 bytes, the three whole blocks (768) go through a single DirectRead. The last 10
    // start at 1024, which takes the second lock, and the next value is read from 1034.
    std::vector<uint8_t> out(3 * kBlock + 10);
    cursor.Read(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), blocks.Bytes() + 256, out.size()));
    EXPECT_EQ(1, reader.directReads);
    EXPECT_EQ(3 * kBlock, reader.directBytes);
    EXPECT_EQ(2, reader.locks);  // the 10 bytes came through the cache
    EXPECT_EQ(256 + 3 * kBlock + 10, cursor.GetPosition());
    EXPECT_EQ(blocks.UInt32At(256 + 3 * kBlock + 10), cursor.ReadUInt32());
    cursor.Finish();
    EXPECT_EQ(0, reader.held);
}

TEST(BlockReadCursor, RunEndingOnABoundaryLeavesTheCursorUsable)
{
    PatternBlocks blocks(2048);
    CountingReader reader(blocks);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 2048);
    cursor.Seek(100);
    // The first 156 bytes finish block 0 and two whole blocks follow, so the run stops at 768 with
    // no tail to read. Skip and the next read must still find their block from there.
    std::vector<uint8_t> out(156 + 2 * kBlock);
    cursor.Read(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), blocks.Bytes() + 100, out.size()));
    EXPECT_EQ(768u, cursor.GetPosition());
    cursor.Skip(4);
    EXPECT_EQ(blocks.UInt32At(772), cursor.ReadUInt32());
    cursor.Align4();
    EXPECT_EQ(776u, cursor.GetPosition());
    EXPECT_EQ(776u, cursor.Finish());
    EXPECT_EQ(0, reader.held);
}

TEST(BlockReadCursor, SkipAndAlign)
{
    PatternBlocks blocks(1024);
    CountingReader reader(blocks);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 1024);
    cursor.Skip(5);
    cursor.Align4();
    EXPECT_EQ(8u, cursor.GetPosition());
    cursor.Align4();
    EXPECT_EQ(8u, cursor.GetPosition());
    cursor.Skip(500);
    EXPECT_EQ(508u, cursor.GetPosition());
    EXPECT_EQ(blocks.UInt32At(508), cursor.ReadUInt32());
    // Reading the byte at 1022 leaves the position at 1023, and Align4 moves it to 1024. Standing
    // exactly at the end of the range is no error.
    cursor.Seek(1022);
    cursor.ReadByte();
    cursor.Align4();
    EXPECT_EQ(1024u, cursor.GetPosition());
    EXPECT_FALSE(cursor.HasError());
    EXPECT_EQ(1024u, cursor.Finish());
}

// Where Init leaves the cursor: at its position inside whichever block holds it, one block
// locked, nothing reported (a range that reaches past the reader's end is refused by the read
// that gets there, not by Init).
TEST(BlockReadCursor, InitStandsAtItsPositionInItsBlock)
{
    struct Case
    {
        size_t position;
        size_t size;
    };
    const Case cases[] = {
        {0, 16},     // the first block's start
        {300, 40},   // inside the second block
        {512, 512},  // a block's start, to the end
        {1020, 4},   // the last value
        {1000, 100}, // the range reaches past the end
    };
    PatternBlocks blocks(1024);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.position << " + " << c.size);
        // A new reader and log for each case start the counts from zero, so one lock means one
        // lock by this Init.
        CountingReader reader(blocks);
        ConsoleCapture log;
        BlockReadCursor cursor;
        cursor.Init(reader, c.position, c.size);
        EXPECT_EQ(1, reader.locks);
        EXPECT_EQ(c.position, cursor.GetPosition());
        EXPECT_EQ(blocks.UInt32At(c.position), cursor.ReadUInt32());
        EXPECT_FALSE(cursor.HasError());
        EXPECT_EQ(0, log.MessageCount());
        cursor.Finish();
        EXPECT_EQ(0, reader.held);
    }
}

TEST(BlockReadCursor, HugeSkipFailsTheBoundsCheck)
{
    PatternBlocks blocks(1024);
    MemoryCacherReadBlocks reader(blocks.Blocks(), 1024, kBlock);
    ConsoleCapture log;
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 1024);
    // The skip itself must set the error: from there the end of a four-byte read would wrap round
    // to 1 and look in range. The range end and the reader's length are both 1024, so two limits
    // are passed.
    cursor.Skip(SIZE_MAX - 2);
    EXPECT_TRUE(cursor.HasError());
    EXPECT_EQ(2, log.MessageCount());
    EXPECT_EQ(0u, cursor.ReadUInt32());
    cursor.Finish();
}

TEST(BlockWriteCursor, AValueFillingTheBlockMovesToTheNextBlock)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BlockWriteCursor cursor;
    cursor.Init(writer);
    // 63 values take 252 bytes and leave room for one more. Unlike the read cursor, the write
    // cursor gets the next block as soon as that value fills the current one, so the count is 2
    // before byte 256 is written.
    for (int i = 0; i < 63; ++i)
        cursor.WriteSInt32(i);
    EXPECT_EQ(252u, cursor.GetPosition());
    EXPECT_EQ(1u, writer.GetCacheBlockCount());
    cursor.WriteUInt32(0xA1B2C3D4u);
    EXPECT_EQ(256u, cursor.GetPosition());
    EXPECT_EQ(2u, writer.GetCacheBlockCount());
    cursor.WriteByte(0x7F);
    cursor.Complete();

    uint32_t last;
    std::memcpy(&last, writer.GetCacheBlocks()[0] + 252, 4);
    EXPECT_EQ(0xA1B2C3D4u, last);
    EXPECT_EQ(0x7F, writer.GetCacheBlocks()[1][0]);
    EXPECT_EQ(257u, writer.GetFileLength());
}

TEST(BlockWriteCursor, Align4PadsWithZerosUpToTheNextMultipleOfFour)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BlockWriteCursor cursor;
    cursor.Init(writer);
    cursor.Align4();
    EXPECT_EQ(0u, cursor.GetPosition());
    cursor.WriteByte(0xFF);
    cursor.Align4();
    EXPECT_EQ(4u, cursor.GetPosition());
    // From 4, these writes lead to 6 and then 10, so the padding is bytes 10 and 11 and the
    // position becomes 12. The 243 bytes that follow end at 255, which leaves one padding byte in
    // block 0.
    cursor.WriteUInt16(0xFFFF);
    cursor.WriteUInt32(0xFFFFFFFFu);
    cursor.Align4();
    EXPECT_EQ(12u, cursor.GetPosition());
    // Padding that crosses into the next block.
    std::vector<uint8_t> fill(243, 0xFF);
    cursor.Write(fill.data(), fill.size());
    EXPECT_EQ(255u, cursor.GetPosition());
    cursor.Align4();
    EXPECT_EQ(256u, cursor.GetPosition());
    cursor.WriteByte(1);
    cursor.WriteByte(2);
    cursor.WriteByte(3);
    cursor.Align4();
    EXPECT_EQ(260u, cursor.GetPosition());
    cursor.Complete();

    const uint8_t* b0 = writer.GetCacheBlocks()[0];
    const uint8_t* b1 = writer.GetCacheBlocks()[1];
    EXPECT_EQ(0, b0[1] | b0[2] | b0[3]);
    EXPECT_EQ(0, b0[10] | b0[11]);
    EXPECT_EQ(0, b0[255]);
    EXPECT_EQ(0, b1[3]);
}

TEST(BlockWriteCursor, RoundTripThroughTheMemoryBlocks)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BlockWriteCursor out;
    out.Init(writer);
    EngineString text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = (char)('a' + i % 26);
    // A record is 17 bytes plus 0 to 39 bytes of text, padded to a multiple of four. The single
    // byte after the first integer puts the later fields at odd offsets, so they also fall across
    // block ends.
    for (int i = 0; i < 400; ++i)
    {
        out.WriteSInt32(-i);
        out.WriteByte((uint8_t)i);
        out.WriteSInt16((int16_t)(i * 3));
        out.WriteUInt16((uint16_t)(i * 5));
        out.WriteFloat(i * 0.5f);
        size_t length = (size_t)i % 40;
        out.WriteUInt32((uint32_t)length);
        out.Write(text.data() + i, length);
        out.Align4();
    }
    out.Write(text.data(), text.size());
    size_t written = out.GetPosition();
    out.Complete();
    EXPECT_EQ(written, writer.GetFileLength());
    // The records take 15200 bytes and the text 1000, so 16200 / 256 + 1 gives 64 blocks, the last
    // holding 72 bytes. The + 1 also holds for an exact multiple, because a filled block brings an
    // empty one after it.
    EXPECT_EQ(written / kBlock + 1, writer.GetCacheBlockCount());

    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), written, kBlock);
    BlockReadCursor in;
    in.Init(reader, 0, written);
    for (int i = 0; i < 400; ++i)
    {
        // The reads must mirror the writes in type and order, Align4 included, since the stream
        // holds no field markers.
        ASSERT_EQ(-i, in.ReadSInt32());
        ASSERT_EQ((uint8_t)i, in.ReadByte());
        ASSERT_EQ((int16_t)(i * 3), in.ReadSInt16());
        ASSERT_EQ((uint16_t)(i * 5), in.ReadUInt16());
        ASSERT_EQ(i * 0.5f, in.ReadFloat());
        uint32_t length = in.ReadUInt32();
        ASSERT_EQ((uint32_t)i % 40, length);
        EngineString piece(length, '\0');
        in.Read(piece.data(), length);
        ASSERT_EQ(text.substr(i, length), piece);
        in.Align4();
    }
    EngineString tail(text.size(), '\0');
    in.Read(tail.data(), tail.size());
    EXPECT_EQ(text, tail);
    EXPECT_FALSE(in.HasError());
    EXPECT_EQ(written, in.Finish());
}

TEST(BlockMemoryCacheWriter, CompleteWritingKeepsTheBlocksOfTheSize)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    EXPECT_EQ("MemoryStream", writer.GetPathName());
    EXPECT_EQ(kBlock, writer.GetCacheSize());
    EXPECT_EQ(0u, writer.GetFileLength());
    BlockWriteCursor cursor;
    cursor.Init(writer);
    // 128 values fill two blocks exactly, so a third, still empty, is already there. Each value
    // repeats i in its four bytes.
    for (int i = 0; i < 128; ++i)
        cursor.WriteUInt32(0x01010101u * (uint32_t)(i & 0xFF));
    EXPECT_EQ(3u, writer.GetCacheBlockCount());

    uint8_t *start, *end;
    // Locking a block beyond the last one grows the writer to six blocks. Complete later cuts it
    // back to 512 / 256 + 1 = 3, so blocks made only by such a lock do not survive.
    EXPECT_EQ(2, writer.LockCacheBlock(5, &start, &end));
    EXPECT_EQ(256, end - start);
    EXPECT_EQ(0u, (uintptr_t)start % 16);
    writer.UnlockCacheBlock(5);
    EXPECT_EQ(6u, writer.GetCacheBlockCount());

    cursor.Complete();
    EXPECT_EQ(512u, writer.GetFileLength());
    EXPECT_EQ(3u, writer.GetCacheBlockCount());

    MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), 512, kBlock);
    BlockReadCursor in;
    in.Init(reader, 0, 512);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(0x01010101u * (uint32_t)(i & 0xFF), in.ReadUInt32());
    EXPECT_EQ(512u, in.Finish());
    EXPECT_FALSE(in.HasError());
}

TEST(BlockMemoryCacheWriter, HasNoSingleAddress)
{
    ConsoleCapture log;
    BlockMemoryCacheWriter writer(kMemSerialization);
    // The null result comes with a logged message, so a caller that needs one contiguous address
    // has to test for null.
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_TRUE(log.LoggedOnly("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
