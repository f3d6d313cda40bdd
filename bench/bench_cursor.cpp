// Block read cursor throughput over 50 MB held in 7168-byte blocks (the serialized-file block
// size), against memcpy of the same bytes: per value (the same 4-byte copies without the cursor)
// and in bulk. The file variant reads the same bytes through FileCacherRead from the page cache.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BlockCursor.h"
#include "core/serialize/FileCacherRead.h"
#include "foundation/File.h"

namespace
{
const size_t kTotal = 50u * 1024 * 1024;
// A multiple of 4, so a 4-byte value at an aligned offset lies whole inside one block. The total
// is not a multiple of it: 52,428,800 = 7314 * 7168 + 2048, which gives 7315 blocks with 2048
// bytes in the last one.
const size_t kBlockSize = 7168;

struct Data
{
    std::vector<uint8_t> bytes;
    // Pointers into bytes, one for the start of each block. They stay valid because bytes gets its
    // full size in the constructor and is not resized later; a copied Data would still point into
    // the buffer of the original.
    std::vector<uint8_t*> blocks;
    size_t stringBytes = 0;   // bytes used by the string records
    size_t stringCount = 0;

    Data() : bytes(kTotal)
    {
        for (size_t i = 0; i < kTotal; ++i)
            bytes[i] = (uint8_t)(i * 13);
        for (size_t at = 0; at < kTotal; at += kBlockSize)
            blocks.push_back(bytes.data() + at);
    }
};

Data& GetData()
{
    // Built on the first call, which the benchmarks make ahead of their timed loops, so filling
    // the 50 MB is not measured. Later calls share the same bytes.
    static Data data;
    return data;
}

// Short strings as the transfer writes them: SInt32 length, the characters, padding to 4.
struct StringData
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    size_t used = 0;
    size_t count = 0;

    StringData() : bytes(kTotal)
    {
        size_t at = 0;
        for (uint32_t i = 0;; ++i)
        {
            // Lengths run from 4 to 24 and repeat every 21 records. A record is the length field
            // plus the characters rounded up to 4, so length 5 takes 4 + 8 = 12 bytes. Records
            // start on multiples of 4, so a length field does not cross a block boundary, but the
            // characters can.
            int32_t length = 4 + (int32_t)(i % 21);
            size_t record = 4 + (((size_t)length + 3) & ~(size_t)3);
            // The first record that does not fit ends the loop. 21 records take 408 bytes, so
            // 2,698,541 records fit and used ends at 52,428,788, 12 bytes short of the total.
            if (at + record > kTotal)
                break;
            std::memcpy(bytes.data() + at, &length, 4);
            std::memset(bytes.data() + at + 4, 'a' + (int)(i % 26), (size_t)length);
            at += record;
            ++count;
        }
        used = at;
        for (size_t b = 0; b < kTotal; b += kBlockSize)
            blocks.push_back(bytes.data() + b);
    }
};

StringData& GetStrings()
{
    static StringData data;
    return data;
}

void BM_CursorReadSInt32(benchmark::State& state)
{
    Data& data = GetData();
    MemoryCacherReadBlocks reader(data.blocks.data(), kTotal, kBlockSize);
    for (auto _ : state)
    {
        BlockReadCursor cursor;
        cursor.Init(reader, 0, kTotal);
        int32_t sum = 0;
        for (size_t i = 0; i < kTotal / 4; ++i)
            sum += cursor.ReadSInt32();
        cursor.Finish();
        // Gives the sum a use, so the optimiser cannot drop the reads that produce it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTotal);
}
BENCHMARK(BM_CursorReadSInt32)->Unit(benchmark::kMillisecond);

void BM_MemcpySInt32Loop(benchmark::State& state)
{
    Data& data = GetData();
    for (auto _ : state)
    {
        const uint8_t* p = data.bytes.data();
        int32_t sum = 0;
        for (size_t i = 0; i < kTotal / 4; ++i)
        {
            int32_t value;
            std::memcpy(&value, p + 4 * i, 4);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTotal);
}
BENCHMARK(BM_MemcpySInt32Loop)->Unit(benchmark::kMillisecond);

void BM_MemcpyBulk(benchmark::State& state)
{
    Data& data = GetData();
    // Allocated and zero filled ahead of the timed loop, so the first touch of its pages does not
    // count as copying time.
    std::vector<uint8_t> out(kTotal);
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.bytes.data(), kTotal);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTotal);
}
BENCHMARK(BM_MemcpyBulk)->Unit(benchmark::kMillisecond);

void BM_CursorReadShortStrings(benchmark::State& state)
{
    StringData& data = GetStrings();
    MemoryCacherReadBlocks reader(data.blocks.data(), kTotal, kBlockSize);
    // Holds the longest string, 24 characters. No terminator is written, and none is needed
    // because the length is known.
    char text[64];
    for (auto _ : state)
    {
        BlockReadCursor cursor;
        cursor.Init(reader, 0, kTotal);
        size_t characters = 0;
        for (size_t i = 0; i < data.count; ++i)
        {
            int32_t length = cursor.ReadSInt32();
            cursor.Read(text, (size_t)length);
            // Moves over the padding to the next length field: after a 5-character string the
            // position is 9 bytes into the record and goes to 12.
            cursor.Align4();
            // Adding the first character makes the result depend on the copied text and not just
            // on the lengths.
            characters += (size_t)length + (unsigned char)text[0];
        }
        cursor.Finish();
        benchmark::DoNotOptimize(characters);
    }
    // Counts the bytes of the records, not kTotal, because the tail behind the last record is not
    // read.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.used);
    state.counters["strings"] = (double)data.count;
}
BENCHMARK(BM_CursorReadShortStrings)->Unit(benchmark::kMillisecond);

void BM_MemcpyShortStrings(benchmark::State& state)
{
    StringData& data = GetStrings();
    char text[64];
    for (auto _ : state)
    {
        const uint8_t* p = data.bytes.data();
        size_t characters = 0;
        for (size_t i = 0; i < data.count; ++i)
        {
            int32_t length;
            std::memcpy(&length, p, 4);
            std::memcpy(text, p + 4, (size_t)length);
            // The same rounding as in the StringData constructor. The two have to agree, or the
            // next length would be read from the middle of a record.
            p += 4 + (((size_t)length + 3) & ~(size_t)3);
            characters += (size_t)length + (unsigned char)text[0];
        }
        benchmark::DoNotOptimize(characters);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.used);
}
BENCHMARK(BM_MemcpyShortStrings)->Unit(benchmark::kMillisecond);

void BM_FileCacherReadSInt32(benchmark::State& state)
{
    Data& data = GetData();
    char path[] = "/tmp/quarn-bench-cursor-XXXXXX";
    int fd = mkstemp(path);
    // mkstemp replaces the X characters in path with the name it opened, which the reader and
    // unlink use below. A single write has to take all the bytes; a short count is treated like an
    // error.
    if (fd < 0 || write(fd, data.bytes.data(), kTotal) != (ssize_t)kTotal)
    {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    close(fd);
    {
        // Constructed once outside the timed loop, while the cursor is set up anew in each
        // iteration. The inner scope destroys the reader before the file is unlinked.
        FileCacherRead reader(path, kBlockSize, 2);
        for (auto _ : state)
        {
            BlockReadCursor cursor;
            cursor.Init(reader, 0, kTotal);
            int32_t sum = 0;
            for (size_t i = 0; i < kTotal / 4; ++i)
                sum += cursor.ReadSInt32();
            cursor.Finish();
            benchmark::DoNotOptimize(sum);
        }
    }
    unlink(path);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTotal);
}
BENCHMARK(BM_FileCacherReadSInt32)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
