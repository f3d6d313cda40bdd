/*
 * Checks a file reader that keeps a small number of 7168-byte blocks in memory, both directly and
 * through a read cursor. Most tests write a known byte pattern to a temporary file, read it back
 * by lock, cursor or direct read, and compare the bytes with the pattern. The others cover the
 * limits: which blocks stay cached, how the read-ahead window moves, and what is logged and
 * returned when a read leaves its range or the file. A console capture holds the messages, so
 * clearing it between steps ties each expectation to the step before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BlockCursor.h"
#include "core/serialize/FileCacherRead.h"
#include "foundation/StringUtils.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
const size_t kBlockSize = 7168;
// Two whole blocks and a partial one of 20000 - 14336 = 5664 bytes, so both the block boundaries
// and a short last block are covered.
const size_t kFileSize = 20000;

// Distinct bytes so that every 4-byte window differs from its neighbours.
EngineString Pattern(size_t size)
{
    EngineString bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)((i * 131) ^ (i >> 8) ^ (i >> 16));
    return bytes;
}

template <typename T>
T At(const EngineString& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Builds the full expected text of a bounds message, so it must match the cursor's wording
// exactly. For a read, end is the position after its last byte.
EngineString OutOfBounds(const EngineString& path, size_t end, const char* op, size_t limit)
{
    return FormatString("The file '%s' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! %zu %s %zu]",
                        path.c_str(), end, op, limit);
}

class FileCacherReadTest : public ::testing::Test
{
protected:
    FileCacherReadTest() : m_Bytes(Pattern(kFileSize)), m_Path(m_Temp.WriteFile("data.bin", m_Bytes)) {}

    // Members are initialised in this order, and m_Path is made by writing m_Bytes into m_Temp, so
    // it has to come last.
    TempDirectory m_Temp;
    EngineString m_Bytes;
    EngineString m_Path;
};
}

TEST_F(FileCacherReadTest, AnswersSizesAndPath)
{
    FileCacherRead reader(m_Path, kBlockSize, 2);
    EXPECT_EQ(kBlockSize, reader.GetCacheSize());
    EXPECT_EQ(kFileSize, reader.GetFileLength());
    EXPECT_EQ(m_Path, reader.GetPathName());
    uint8_t *start, *end;
    reader.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(kFileSize - 2 * kBlockSize, (size_t)(end - start));
    EXPECT_EQ(0, std::memcmp(start, m_Bytes.data() + 2 * kBlockSize, end - start));
    reader.UnlockCacheBlock(2);
}

TEST_F(FileCacherReadTest, RelativePathsAreJoinedToTheBaseDirectory)
{
    // The base directory is cleared before the checks, so they pass only if the constructor has
    // already joined and stored the full path.
    SetBaseDirectory(m_Temp.Path());
    FileCacherRead reader("data.bin", kBlockSize, 2);
    ClearBaseDirectory();
    EXPECT_EQ(m_Path, reader.GetPathName());
    EXPECT_EQ(kFileSize, reader.GetFileLength());
}

TEST_F(FileCacherReadTest, CursorReadsTheRightValueAtEveryOffset)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    BlockReadCursor cursor;
    cursor.Init(reader, 0, kFileSize);
    // Every offset up to 19996 is tried, so the values start at every alignment and also straddle
    // both block boundaries, as at 7166, where two bytes lie on each side.
    for (size_t offset = 0; offset + 4 <= kFileSize; ++offset)
    {
        cursor.Seek(offset);
        ASSERT_EQ(At<uint32_t>(m_Bytes, offset), cursor.ReadUInt32()) << offset;
        ASSERT_EQ(offset + 4, cursor.GetPosition());
        cursor.Seek(offset);
        ASSERT_EQ(At<int32_t>(m_Bytes, offset), cursor.ReadSInt32()) << offset;
        cursor.Seek(offset);
        // The bits are compared, not the floats, because some patterns are NaN and a NaN does not
        // equal itself.
        uint32_t bits = At<uint32_t>(m_Bytes, offset);
        float asFloat = cursor.ReadFloat();
        ASSERT_EQ(0, std::memcmp(&bits, &asFloat, 4)) << offset;
        cursor.Seek(offset);
        // No Seek stands between these reads: the 16-bit values and the byte must follow on from
        // each other at offset, offset + 2 and offset + 4. At 19996 there is no fifth byte, hence
        // the condition below.
        ASSERT_EQ(At<uint16_t>(m_Bytes, offset), cursor.ReadUInt16()) << offset;
        ASSERT_EQ(At<int16_t>(m_Bytes, offset + 2), cursor.ReadSInt16()) << offset;
        if (offset + 5 <= kFileSize)
        {
            ASSERT_EQ(At<uint8_t>(m_Bytes, offset + 4), cursor.ReadByte()) << offset;
        }
    }
    EXPECT_EQ(kFileSize, cursor.Finish());
    EXPECT_EQ(0, log.MessageCount());
    EXPECT_LE(reader.GetCachedBlockCount(), 2u);
}

TEST_F(FileCacherReadTest, SequentialReadsCrossEveryBlockBoundary)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    // 7168 is a multiple of four, so a walk from 0 meets the boundaries exactly, while walks from
    // 1, 2 and 3 have values across them. From 1, the read at 7165 takes three bytes of block 0
    // and one of block 1.
    for (size_t start = 0; start < 4; ++start)
    {
        BlockReadCursor cursor;
        cursor.Init(reader, start, kFileSize - start);
        for (size_t offset = start; offset + 4 <= kFileSize; offset += 4)
            ASSERT_EQ(At<uint32_t>(m_Bytes, offset), cursor.ReadUInt32()) << start << " " << offset;
        cursor.Finish();
    }
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(FileCacherReadTest, BlocksReadFrontToBackBackToFrontOrScatteredHoldTheFileBytes)
{
    // Longer than two read-ahead windows and ending in a partial block.
    const size_t blocks = 2 * FileCacherRead::kReadAheadBlocks + 3;
    const size_t size = blocks * kBlockSize + 100;
    const EngineString bytes = Pattern(size);
    const EngineString path = m_Temp.WriteFile("long.bin", bytes);
    FileCacherRead reader(path, kBlockSize, 2);
    // ASSERT_EQ returns from the lambda only, not from the test, so after a failure the walk goes
    // on with the next block.
    auto check = [&](int block) {
        uint8_t *start, *end;
        reader.LockCacheBlock(block, &start, &end);
        const size_t begin = (size_t)block * kBlockSize;
        const size_t expected = size - begin < kBlockSize ? size - begin : kBlockSize;
        ASSERT_EQ(expected, (size_t)(end - start)) << block;
        EXPECT_EQ(0, std::memcmp(start, bytes.data() + begin, expected)) << block;
        reader.UnlockCacheBlock(block);
    };
    // The bound is inclusive because index blocks is the partial block of 100 bytes.
    for (int block = 0; block <= (int)blocks; ++block)
        check(block);
    for (int block = (int)blocks; block >= 0; --block)
        check(block);
    // Multiplying by 7 and wrapping makes the order jump both ways. With 68 blocks in all it
    // begins 0, 35, 2, 37.
    for (int block = 0; block <= (int)blocks; block += 5)
        check((block * 7) % ((int)blocks + 1));
    // Front to back again after the scattered reads, starting in the middle of a window.
    for (int block = 3; block <= (int)blocks; ++block)
        check(block);
    EXPECT_LE(reader.GetCachedBlockCount(), 2u);
}

TEST_F(FileCacherReadTest, BytesTheFileNoLongerHoldsReadAsZeros)
{
    const size_t size = 3 * FileCacherRead::kReadAheadBlocks * kBlockSize;
    const EngineString bytes = Pattern(size);
    const EngineString path = m_Temp.WriteFile("shrunk.bin", bytes);
    FileCacherRead reader(path, kBlockSize, 2);
    // The file shrinks to one and a half blocks after the reader took its length.
    m_Temp.WriteFile("shrunk.bin", bytes.substr(0, kBlockSize + kBlockSize / 2));
    // Block 0 is intact and block 1 has data only up to byte 10752 of the file. Blocks 2 and 3 lie
    // wholly past the new end, yet each still spans a full block, because its size comes from the
    // length taken at construction.
    for (int block = 0; block < 4; ++block)
    {
        uint8_t *start, *end;
        reader.LockCacheBlock(block, &start, &end);
        ASSERT_EQ(kBlockSize, (size_t)(end - start));
        for (size_t i = 0; i < kBlockSize; ++i)
        {
            const size_t at = (size_t)block * kBlockSize + i;
            const uint8_t want = at < kBlockSize + kBlockSize / 2 ? (uint8_t)bytes[at] : 0;
            ASSERT_EQ(want, start[i]) << block << " " << i;
        }
        reader.UnlockCacheBlock(block);
    }
}

TEST_F(FileCacherReadTest, InitAtEveryOffsetClampsOnlyTheFirstBlock)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    // Each range is exactly as long as the value read. From 7166 it ends at 7170, in the second
    // block, so limiting the first block to the range must not stop the read from going on.
    for (size_t offset = 0; offset + 4 <= kFileSize; offset += 1)
    {
        BlockReadCursor cursor;
        cursor.Init(reader, offset, 4);
        ASSERT_EQ(At<uint32_t>(m_Bytes, offset), cursor.ReadUInt32()) << offset;
        ASSERT_EQ(offset + 4, cursor.Finish());
    }
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(FileCacherReadTest, ReadPastTheRangeLogsOnceThenYieldsZeros)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    BlockReadCursor cursor;
    // An object of 10 bytes in the middle of the first block.
    cursor.Init(reader, 1000, 10);
    EXPECT_EQ(At<uint32_t>(m_Bytes, 1000), cursor.ReadUInt32());
    EXPECT_EQ(At<uint32_t>(m_Bytes, 1004), cursor.ReadUInt32());
    EXPECT_EQ(0, log.MessageCount());

    // Crosses the range end inside the block: the clamped end sends it to the slow path.
    EXPECT_EQ(0u, cursor.ReadUInt32());
    EXPECT_TRUE(cursor.HasError());
    EXPECT_TRUE(log.LoggedOnly(OutOfBounds(m_Path, 1012, ">", 1010)));

    log.clear();
    EXPECT_EQ(0u, cursor.ReadUInt32());
    EXPECT_EQ(0, cursor.ReadSInt16());
    EXPECT_EQ(0, cursor.ReadByte());
    char run[20000];
    // The buffer is filled with another value first, so the zeros found afterwards must have been
    // written by Read. The run is longer than two blocks, so the large-read path is held to the
    // same rule.
    std::memset(run, 0x5A, sizeof(run));
    cursor.Read(run, sizeof(run));
    EXPECT_EQ(EngineString(sizeof(run), '\0'), EngineString(run, sizeof(run)));
    // Seek no longer moves.
    size_t position = cursor.GetPosition();
    cursor.Seek(0);
    EXPECT_EQ(position, cursor.GetPosition());
    cursor.Finish();
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(FileCacherReadTest, BadReadsReportEveryFailingLimit)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    {
        BlockReadCursor cursor;
        // The position is 19998 and the range ends at 19999. A four-byte read would end at 20002,
        // past both the range and the file, and each limit gets its own message.
        cursor.Init(reader, kFileSize - 2, 1);
        EXPECT_EQ(0u, cursor.ReadUInt32());
        EXPECT_EQ(2, log.MessageCount());
        EXPECT_EQ(1, log.CountMessage(OutOfBounds(m_Path, kFileSize + 2, ">", kFileSize)));
        EXPECT_EQ(1, log.CountMessage(OutOfBounds(m_Path, kFileSize + 2, ">", kFileSize - 1)));
        cursor.Finish();
    }
    log.clear();
    {
        BlockReadCursor cursor;
        cursor.Init(reader, 100, 50);
        cursor.Seek(40);
        EXPECT_TRUE(cursor.HasError());
        EXPECT_TRUE(log.LoggedOnly(OutOfBounds(m_Path, 40, "<", 100)));
        cursor.Finish();
    }
    log.clear();
    {
        BlockReadCursor cursor;
        cursor.Init(reader, 19990, 5);
        // The range is 19990 to 19995. The start, 19980, lies before it, and the end, 20080,
        // passes both the range and the file, so three limits fail; all three messages carry the
        // end.
        cursor.CheckBounds(19980, 100);
        EXPECT_EQ(3, log.MessageCount());
        EXPECT_EQ(1, log.CountMessage(OutOfBounds(m_Path, 20080, ">", kFileSize)));
        EXPECT_EQ(1, log.CountMessage(OutOfBounds(m_Path, 20080, ">", 19995)));
        EXPECT_EQ(1, log.CountMessage(OutOfBounds(m_Path, 20080, "<", 19990)));
        // Already in error: nothing more.
        cursor.CheckBounds(0, 1000000);
        EXPECT_EQ(3, log.MessageCount());
        cursor.Finish();
    }
}

TEST_F(FileCacherReadTest, LaterBlocksAreNotClampedToTheRange)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    BlockReadCursor cursor;
    // The range ends 100 bytes into block 1.
    cursor.Init(reader, kBlockSize - 8, 108);
    cursor.Skip(8);
    EXPECT_EQ(kBlockSize, cursor.GetPosition());
    cursor.Seek(kBlockSize + 200);
    // Seek checks only the position, and the unclamped block serves bytes past the range end.
    EXPECT_EQ(1, log.MessageCount());
    log.clear();
    // Init on the same cursor also clears the error left by the Seek, otherwise the reads below
    // would give zeros.
    cursor.Init(reader, kBlockSize - 8, 108);
    cursor.Skip(100);
    EXPECT_EQ(At<uint32_t>(m_Bytes, kBlockSize + 92), cursor.ReadUInt32());
    EXPECT_EQ(At<uint32_t>(m_Bytes, kBlockSize + 96), cursor.ReadUInt32());
    // This value starts where the range ends, at byte 100 of block 1. Only the block that Init
    // locks is cut to the range, so the read succeeds and the overrun is first reported by Finish.
    EXPECT_EQ(At<uint32_t>(m_Bytes, kBlockSize + 100), cursor.ReadUInt32());
    EXPECT_FALSE(cursor.HasError());
    EXPECT_EQ(0, log.MessageCount());
    // Finish reports the position for the caller's size comparison.
    EXPECT_EQ(kBlockSize + 104, cursor.Finish());
    EXPECT_TRUE(log.LoggedOnly(OutOfBounds(m_Path, kBlockSize + 104, ">", kBlockSize + 100)));
}

TEST_F(FileCacherReadTest, LongRunsReadWholeBlocksDirectly)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    // The pairs include runs that end on a boundary (7000 + 168 = 7168), cover exactly one block,
    // go one byte beyond it, or reach the end of the file.
    for (size_t start : {0ul, 1ul, 7000ul, kBlockSize, 12000ul})
    {
        for (size_t size : {1ul, 168ul, kBlockSize, kBlockSize + 1, kFileSize - start})
        {
            if (start + size > kFileSize)
                continue;
            BlockReadCursor cursor;
            cursor.Init(reader, 0, kFileSize);
            cursor.Seek(start);
            EngineString out(size, '\0');
            cursor.Read(out.data(), size);
            ASSERT_EQ(m_Bytes.substr(start, size), out) << start << " " << size;
            ASSERT_EQ(start + size, cursor.GetPosition());
            // A value read after the run proves that the cursor can go on from there; it is left
            // out where fewer than four bytes remain.
            if (start + size + 4 <= kFileSize)
            {
                ASSERT_EQ(At<uint32_t>(m_Bytes, start + size), cursor.ReadUInt32()) << start << " " << size;
            }
            cursor.Finish();
        }
    }
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(FileCacherReadTest, EvictsTheLeastRecentlyLockedUnlockedBlock)
{
    FileCacherRead reader(m_Path, kBlockSize, 2);
    uint8_t *start, *end;
    reader.LockCacheBlock(0, &start, &end);
    reader.LockCacheBlock(1, &start, &end);
    // Unlocking 1 before 0 separates the two possible orders: by time of unlocking block 1 would
    // be evicted, by time of locking it is block 0.
    reader.UnlockCacheBlock(1);
    reader.UnlockCacheBlock(0);
    // Block 0 was locked longer ago than block 1.
    reader.LockCacheBlock(2, &start, &end);
    EXPECT_FALSE(reader.IsBlockCached(0));
    EXPECT_TRUE(reader.IsBlockCached(1));
    EXPECT_TRUE(reader.IsBlockCached(2));
    EXPECT_EQ(0, std::memcmp(start, m_Bytes.data() + 2 * kBlockSize, kFileSize - 2 * kBlockSize));
    reader.UnlockCacheBlock(2);
}

TEST_F(FileCacherReadTest, LockedBlocksAreKeptBeyondTheMaximum)
{
    FileCacherRead reader(m_Path, kBlockSize, 2);
    uint8_t *start0, *end0, *start1, *end1, *start2, *end2;
    reader.LockCacheBlock(0, &start0, &end0);
    reader.LockCacheBlock(1, &start1, &end1);
    reader.LockCacheBlock(2, &start2, &end2);
    // The maximum of 2 gives way while all three blocks are locked, and the earlier pointers stay
    // valid. The surplus goes at the first unlock, which evicts block 1 as the only unlocked one;
    // the later unlocks find two blocks and evict nothing.
    EXPECT_EQ(3u, reader.GetCachedBlockCount());
    EXPECT_EQ(0, std::memcmp(start0, m_Bytes.data(), kBlockSize));
    EXPECT_EQ(0, std::memcmp(start1, m_Bytes.data() + kBlockSize, kBlockSize));

    reader.UnlockCacheBlock(1);
    EXPECT_EQ(2u, reader.GetCachedBlockCount());
    EXPECT_FALSE(reader.IsBlockCached(1));
    reader.UnlockCacheBlock(0);
    reader.UnlockCacheBlock(2);
    EXPECT_EQ(2u, reader.GetCachedBlockCount());
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndLogsAndStillReads)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    EngineString out(100, '\0');
    reader.DirectRead(out.data(), 500, 100);
    EXPECT_EQ(m_Bytes.substr(500, 100), out);
    EXPECT_EQ(0, log.MessageCount());

    EngineString tail(100, '\0');
    // Only 50 of the 100 bytes exist. Unlike the cursor, which returns zeros after an error,
    // DirectRead logs a message and still delivers the bytes that are there.
    reader.DirectRead(tail.data(), kFileSize - 50, 100);
    EXPECT_TRUE(log.LoggedOnly("m_FileSize - position < size"));
    EXPECT_EQ(m_Bytes.substr(kFileSize - 50), tail.substr(0, 50));
}

TEST_F(FileCacherReadTest, MissingFileIsReportedAndReadsFailTheBoundsCheck)
{
    ConsoleCapture log;
    EngineString missing = m_Temp / "missing.bin";
    FileCacherRead reader(missing, kBlockSize, 2);
    EXPECT_TRUE(log.LoggedOnly("Could not open file " + missing + " for read"));
    EXPECT_EQ(0u, reader.GetFileLength());

    log.clear();
    BlockReadCursor cursor;
    cursor.Init(reader, 0, 20);
    // With a length of 0, the first read already ends past the file at 4. It is still inside the
    // requested range of 20 bytes, so one message appears, not two.
    EXPECT_EQ(0u, cursor.ReadUInt32());
    EXPECT_TRUE(log.LoggedOnly(OutOfBounds(missing, 4, ">", 0)));
    cursor.Finish();
}

TEST_F(FileCacherReadTest, ReaderWithoutOneMemoryPieceHasNoAddress)
{
    ConsoleCapture log;
    FileCacherRead reader(m_Path, kBlockSize, 2);
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());
    EXPECT_TRUE(log.LoggedOnly("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}

// Read front to back, whole blocks come straight out of the read-ahead window, one after the other
// in memory; a block still locked when the window moves on keeps its bytes (it gets a copy), and
// one unlocked before reads back right after the window left it.
TEST_F(FileCacherReadTest, BlocksComeFromTheWindowInPlaceAndLockedOnesOutliveIt)
{
    const size_t blocks = 3 * FileCacherRead::kReadAheadBlocks + 2;
    const size_t size = blocks * kBlockSize + 100;
    const EngineString bytes = Pattern(size);
    const EngineString path = m_Temp.WriteFile("walk.bin", bytes);
    FileCacherRead reader(path, kBlockSize, 2);
    // Returns a bool so that the caller asserts and a failure ends the test itself.
    auto holds = [&](int block, const uint8_t* start, const uint8_t* end) {
        const size_t begin = (size_t)block * kBlockSize;
        const size_t expected = size - begin < kBlockSize ? size - begin : kBlockSize;
        return (size_t)(end - start) == expected && std::memcmp(start, bytes.data() + begin, expected) == 0;
    };

    uint8_t *firstStart, *firstEnd;
    reader.LockCacheBlock(0, &firstStart, &firstEnd);
    uint8_t *start = firstStart, *end = firstEnd;
    std::vector<int> jumps;
    for (int block = 1; block <= (int)blocks; ++block)
    {
        // As the cursor crosses a boundary: the next block is locked before the last one goes.
        uint8_t *nextStart, *nextEnd;
        reader.LockCacheBlock(block, &nextStart, &nextEnd);
        // The previous block is checked through its old pointer after the next lock, the moment at
        // which the window may have moved.
        ASSERT_TRUE(holds(block - 1, start, end)) << block - 1;
        ASSERT_TRUE(holds(block, nextStart, nextEnd)) << block;
        // Blocks from the same window lie next to each other in memory, so a start that does not
        // follow the previous one marks a new window or a separate block.
        if (nextStart != start + kBlockSize)
            jumps.push_back(block);
        // Block 0 is left out so that it stays locked for the whole walk.
        if (block > 1)
            reader.UnlockCacheBlock(block - 1);
        start = nextStart;
        end = nextEnd;
    }
    // Block 0 was read alone (no block before it), the window then read from block 1 on, 32
    // blocks at a time; the last, partial block has a block of its own.
    const int window = (int)FileCacherRead::kReadAheadBlocks;
    // With 32 blocks to a window there are 98 whole blocks, and the jumps are 1, 33, 65, 97 and
    // 98.
    EXPECT_EQ((std::vector<int>{1, 1 + window, 1 + 2 * window, 1 + 3 * window, (int)blocks}), jumps);
    // Locked all along, across three moves of the window.
    EXPECT_TRUE(holds(0, firstStart, firstEnd));
    reader.UnlockCacheBlock(0);
    reader.UnlockCacheBlock((int)blocks);
    // Blocks 5 and 40 belong to windows long passed, and 0 and 1 lie before the current one, so
    // going backwards must also give the right bytes.
    for (int block : {5, 40, 0, 1})
    {
        reader.LockCacheBlock(block, &start, &end);
        EXPECT_TRUE(holds(block, start, end)) << block;
        reader.UnlockCacheBlock(block);
    }
    EXPECT_LE(reader.GetCachedBlockCount(), 2u);
}
