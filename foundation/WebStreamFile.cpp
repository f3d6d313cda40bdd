/*
 * Parses the container header and unpacks the payload, LZMA data or stored bytes, into memory
 * blocks. ProcessData takes the downloaded bytes in order; the compressed stream decodes them into
 * m_Output and passes each part to StoreDecompressedData, the stored one copies them straight into
 * its blocks. ReadDirectory rebuilds the list of packed files from the start of the payload and
 * may run repeatedly while data arrives. For in-memory streams Finish reads the directory a last
 * time and checks the CRC. m_Mutex guards the directory and the error message, while atomic counts
 * tell other threads how far the payload has come.
 */
#include "foundation/WebStreamFile.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "foundation/Crc32.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StringUtils.h"

uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length)
{
    return UpdateCrc32(crc, bytes, length);
}

// ---------------------------------------------------------------------------------------------
// Header

namespace
{
// Reads big-endian words and zero-terminated texts one after another. A read that finds too few
// bytes returns false and does not move on.
class HeaderReader
{
public:
    HeaderReader(const uint8_t* begin, const uint8_t* end) : m_At(begin), m_End(end) {}
    bool Word(uint32_t& out)
    {
        if (m_End - m_At < 4)
            return false;
        out = (uint32_t)m_At[0] << 24 | (uint32_t)m_At[1] << 16 | (uint32_t)m_At[2] << 8 | m_At[3];
        m_At += 4;
        return true;
    }
    bool Text(EngineString& out)
    {
        const uint8_t* zero = m_At < m_End ? (const uint8_t*)std::memchr(m_At, 0, (size_t)(m_End - m_At)) : nullptr;
        if (zero == nullptr)
            return false;
        out.assign((const char*)m_At, (size_t)(zero - m_At));
        m_At = zero + 1;
        return true;
    }

private:
    const uint8_t* m_At;
    const uint8_t* m_End;
};
}

// Starts from the first byte on every call, so the caller passes all bytes received so far, not
// just new ones. Until the result is kWebStreamHeaderParsed the header may be partly filled.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    HeaderReader in(begin, end);
    EngineString signature;
    if (!in.Text(signature))
    {
        // A signature that already differs from both names will never become one.
        const size_t have = (size_t)(end - begin);
        // Compares as many bytes as there are, at most 8: "Quar" fits both names and waits for
        // more, "<htm" fits neither and is refused without waiting for a zero byte.
        if (have > 0 && std::memcmp(begin, "QuarnWeb", std::min<size_t>(have, 8)) != 0 &&
            std::memcmp(begin, "QuarnRaw", std::min<size_t>(have, 8)) != 0)
            return kWebStreamHeaderInvalid;
        return kWebStreamHeaderNeedMoreData;
    }
    if (signature != "QuarnWeb" && signature != "QuarnRaw")
        return kWebStreamHeaderInvalid;
    header.compressed = signature == "QuarnWeb";

    if (!in.Word(header.version) || !in.Text(header.firstVersionText) || !in.Text(header.secondVersionText) ||
        !in.Word(header.reservedWord) || !in.Word(header.headerSize))
        return kWebStreamHeaderNeedMoreData;
    if (header.headerSize > (uint32_t)(end - begin))
        return kWebStreamHeaderNeedMoreData;

    uint32_t levelCount = 0;
    if (!in.Word(header.levelsBeforeStreaming) || !in.Word(levelCount))
        return kWebStreamHeaderNeedMoreData;
    if (header.levelsBeforeStreaming > levelCount)
        return kWebStreamHeaderInvalid;
    // Every level takes 8 bytes of a header that is already all here.
    if ((uint64_t)levelCount * 8 > (uint64_t)(end - begin))
        return kWebStreamHeaderNeedMoreData;
    // Allocates by a count from the download, which the check above has held to the bytes at hand.
    // That product is 64 bits wide: 0x20000000 levels times 8 would wrap to 0 in 32 bits and pass.
    header.levels.assign(levelCount, std::make_pair(0u, 0u));
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!in.Word(header.levels[i].first) || !in.Word(header.levels[i].second))
            return kWebStreamHeaderNeedMoreData;

    // Below version 2 the header has no complete file size and 0 is stored instead; from version 3
    // on one more word has to be there and is skipped.
    if (header.version < 2)
        header.completeFileSize = 0;
    else
    {
        if (!in.Word(header.completeFileSize))
            return kWebStreamHeaderNeedMoreData;
        uint32_t extra = 0;
        if (header.version >= 3 && !in.Word(extra))
            return kWebStreamHeaderNeedMoreData;
    }
    // An LZMA payload states its own size, a stored one does not: it needs a complete file size,
    // and one that covers at least the header.
    if (!header.compressed && (header.version < 2 || header.completeFileSize < header.headerSize))
        return kWebStreamHeaderInvalid;
    header.parsed = true;
    return kWebStreamHeaderParsed;
}

// ---------------------------------------------------------------------------------------------
// FileStream

FileStream::FileStream() : m_ExpectedCRC(0) {}
FileStream::~FileStream() {}

EngineString FileStream::GetErrorMessage() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ErrorMessage;
}

bool FileStream::HasError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_ErrorMessage.empty();
}

// Replaces an earlier message, and an empty one would clear the error, since HasError tests the
// text alone. Takes m_Mutex; ReadDirectory and CheckCRC, which hold it already, write
// m_ErrorMessage themselves.
void FileStream::SetErrorMessage(const EngineString& message)
{
    Mutex::AutoLock lock(m_Mutex);
    m_ErrorMessage = message;
}

// Returns a copy, so the caller can walk it while the decoding thread rebuilds the list. The
// blocks pointers in it still refer to the stream's own block table.
std::vector<DirectoryEntry> FileStream::GetDirectory() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Directory;
}

namespace
{
// An entry name becomes a file name below the cache's temporary folder, so it has to be a single
// path component: separators, control characters, "." and ".." are refused.
bool IsSafeEntryName(const EngineString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}
}

// Rebuilds m_Directory from scratch under m_Mutex. Entries are collected first and added only when
// all of them have passed, so a false return leaves the list empty. reportError covers just a
// directory that cannot be read; a file past the payload's end sets the error either way.
bool FileStream::ReadDirectory(const uint8_t* begin, uint32_t length, bool reportError)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Directory.clear();

    struct Parsed
    {
        EngineString name;
        uint32_t offset, size;
    };
    std::vector<Parsed> parsed;
    const uint8_t* at = begin;
    const uint8_t* end = begin + length;
    auto word = [&](uint32_t& out) {
        if (end - at < 4)
            return false;
        out = (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
        at += 4;
        return true;
    };
    bool ok = true;
    uint32_t count = 0;
    if (!word(count))
        ok = false;
    std::set<EngineString> seen;
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        const uint8_t* zero = at < end ? (const uint8_t*)std::memchr(at, 0, (size_t)(end - at)) : nullptr;
        if (zero == nullptr)
        {
            ok = false;
            break;
        }
        Parsed entry;
        entry.name.assign((const char*)at, (size_t)(zero - at));
        at = zero + 1;
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and is
        // refused, where 32 bits would wrap to 0x10. The plain sums below rely on this. A name may
        // appear once, as files are told apart by name.
        if (!word(entry.offset) || !word(entry.size) || (uint64_t)entry.offset + entry.size > 0xFFFFFFFFu ||
            !IsSafeEntryName(entry.name) || !seen.insert(entry.name).second)
        {
            ok = false;
            break;
        }
        parsed.push_back(std::move(entry));
    }
    if (!ok)
    {
        if (reportError)
            m_ErrorMessage = "Invalid Quarn Web File (Can't read Directory).";
        return false;
    }
    // A file past the payload's end never arrives: the stream is damaged, not incomplete.
    const uint32_t payloadSize = GetTotalSize();
    if (payloadSize != 0)
        for (const Parsed& entry : parsed)
            if (entry.offset + entry.size > payloadSize)
            {
                m_ErrorMessage = FormatString(
                    "Invalid Quarn Web File (the file '%s' ends at byte %u, past the %u bytes of the payload).",
                    entry.name.c_str(), (unsigned)(entry.offset + entry.size), (unsigned)payloadSize);
                return false;
            }
    // Virtual, and called with m_Mutex held: in-memory streams keep only entries whose bytes have
    // all come, the disk-cache ones keep all.
    for (const Parsed& entry : parsed)
        AddDirectoryEntry(entry.name, entry.offset, entry.offset + entry.size);
    return true;
}

// Walks across block borders: with blocks of B bytes, offset B - 10 and length 30 copy the last 10
// bytes of block 0 and the first 20 of block 1. Every block touched has to be allocated already.
void CopyFromWebStreamBlocks(uint8_t* const* blocks, uint32_t offset, uint8_t* out, uint32_t length)
{
    while (length > 0)
    {
        const uint32_t inBlock = offset % kWebStreamBlockSize;
        const uint32_t piece = std::min(kWebStreamBlockSize - inBlock, length);
        std::memcpy(out, blocks[offset / kWebStreamBlockSize] + inBlock, piece);
        out += piece;
        offset += piece;
        length -= piece;
    }
}

// Runs over the listed files in directory order, not over the payload as a whole: the directory's
// own bytes and gaps between files do not count. An expected CRC of 0 turns the check off.
void FileStream::CheckCRC()
{
    if (m_ExpectedCRC == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    uint32_t crc = 0xFFFFFFFFu;
    for (const DirectoryEntry& entry : m_Directory)
    {
        if (entry.blocks == nullptr)
            continue;
        uint32_t at = entry.offset;
        while (at < entry.end)
        {
            const uint32_t inBlock = at % kWebStreamBlockSize;
            const uint32_t piece = std::min(kWebStreamBlockSize - inBlock, entry.end - at);
            crc = CRC32Update(crc, entry.blocks[at / kWebStreamBlockSize] + inBlock, piece);
            at += piece;
        }
    }
    crc ^= 0xFFFFFFFFu;
    if (crc != m_ExpectedCRC)
        m_ErrorMessage = FormatString("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle",
                                      (unsigned long)m_ExpectedCRC, (unsigned long)crc);
}

// Callers run it before they allocate a block or write a payload byte. A level end equal to the
// size passes; one byte more is refused.
bool FileStream::AcceptPayloadSize(uint64_t size)
{
    if (size > kWebStreamMaxPayloadSize)
    {
        SetErrorMessage(FormatString(
            "Invalid Quarn Web File (the payload of %llu bytes is larger than the %u bytes a web stream may unpack).",
            (unsigned long long)size, (unsigned)kWebStreamMaxPayloadSize));
        return false;
    }
    // A level counts as complete once the payload reaches its end: one past the payload's end
    // would never be complete, and the download would wait for it without end.
    for (size_t i = 0; i < m_LevelEnds.size(); ++i)
        if (m_LevelEnds[i] > size)
        {
            SetErrorMessage(FormatString(
                "Invalid Quarn Web File (the level %u ends at byte %u, past the %llu bytes of the payload).",
                (unsigned)i, (unsigned)m_LevelEnds[i], (unsigned long long)size));
            return false;
        }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Blocks

bool WebStreamBlocks::Allocate(uint32_t totalSize)
{
    // One entry more than the whole blocks: it holds the remainder, stays spare for an exact
    // multiple, and gives even a size of 0 a Blocks()[0] to test.
    const uint32_t count = totalSize / kWebStreamBlockSize + 1;
    const size_t size = (size_t)count * sizeof(uint8_t*);
    m_Blocks = (uint8_t**)AllocateWithLabel(size, 16, kMemFile, kAllocOptionNoReport, "", __LINE__);
    if (m_Blocks == nullptr)
    {
        PrintConsole("Could not allocate decompress buffer blocks array (size %d)\n", (int)size);
        return false;
    }
    // Null marks a block not made yet; Write allocates each one when its first byte arrives, so a
    // short download does not take the memory of its full size.
    std::memset(m_Blocks, 0, size);
    m_Count = count;
    return true;
}

// Returns false both for bytes past the table's end, with nothing copied, and for a block that
// could not be allocated, when earlier parts may be in already. Callers report either as out of
// memory.
bool WebStreamBlocks::Write(uint32_t at, const uint8_t* bytes, uint32_t length)
{
    if ((uint64_t)at + length > (uint64_t)m_Count * kWebStreamBlockSize)
        return false;
    while (length > 0)
    {
        const uint32_t index = at / kWebStreamBlockSize;
        const uint32_t inBlock = at % kWebStreamBlockSize;
        const uint32_t piece = std::min(kWebStreamBlockSize - inBlock, length);
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = (uint8_t*)AllocateWithLabel(kWebStreamBlockSize, 16, kMemFile, kAllocOptionNoReport,
                                                          "", __LINE__);
            if (m_Blocks[index] == nullptr)
            {
                PrintConsole("Could not allocate small decompress buffer block (size %d)\n", (int)kWebStreamBlockSize);
                return false;
            }
        }
        std::memcpy(m_Blocks[index] + inBlock, bytes, piece);
        bytes += piece;
        at += piece;
        length -= piece;
    }
    return true;
}

// Directory entries point into this table, so their blocks may not be used after this.
void WebStreamBlocks::Release()
{
    if (m_Blocks == nullptr)
        return;
    for (uint32_t i = 0; i < m_Count; ++i)
        QUARN_FREE(kMemFile, m_Blocks[i]);
    QUARN_FREE(kMemFile, m_Blocks);
    m_Blocks = nullptr;
    m_Count = 0;
}

namespace
{
// The directory lies in the first block; a streaming read that fails is no error yet.
bool UpdateDirectoryFromBlocks(FileStream& stream, const WebStreamBlocks& blocks, uint32_t available, int mode)
{
    // Having no bytes yet is not a failure. The read below stops at the end of block 0, because
    // the next block lies elsewhere in memory.
    if (available == 0 || !blocks.IsAllocated() || blocks.Blocks()[0] == nullptr)
        return true;
    return stream.ReadDirectory(blocks.Blocks()[0], std::min(available, kWebStreamBlockSize),
                                mode == kUpdateDirectoryFinal);
}

// In-memory streams list an entry only once its bytes are all there.
void AddCompleteEntry(std::vector<DirectoryEntry>& directory, const EngineString& name, uint32_t offset, uint32_t end,
                      uint32_t available, uint8_t* const* blocks)
{
    // With 5000 bytes in, a file ending at 5000 is listed and one ending at 5001 waits for a later
    // directory read.
    if (available < end)
        return;
    DirectoryEntry entry;
    entry.name = name;
    entry.offset = offset;
    entry.end = end;
    entry.blocks = blocks;
    directory.push_back(entry);
}

EngineString BlockFailureMessage()
{
    return "Invalid Quarn Web File (Out of memory).";
}

// The directory lies in the first block: once that block is all there (or the whole payload,
// when shorter), its files are checked against the payload's end on the decoding thread, so a
// directory that runs past the payload ends the download at once. A directory that cannot be read
// yet is left to the later reads.
void CheckDirectoryOnceTheFirstBlockIsIn(FileStream& stream, const WebStreamBlocks& blocks, uint32_t before,
                                         uint32_t after)
{
    // Passes once, on the write that crosses the mark: if a payload of 1000 bytes fits in one
    // block, going from 800 to 1000 reads the directory, and a later call starts at 1000 and
    // returns.
    const uint32_t firstBlockEnd = std::min(kWebStreamBlockSize, stream.GetTotalSize());
    if (before >= firstBlockEnd || after < firstBlockEnd || !blocks.IsAllocated() || blocks.Blocks()[0] == nullptr)
        return;
    stream.ReadDirectory(blocks.Blocks()[0], firstBlockEnd, false);
}
}

// ---------------------------------------------------------------------------------------------
// The LZMA decoder and its allocator pair

namespace
{
// One dictionary-sized block is kept between streams and lent to one decoder at a time;
// g_DictionaryInUse says whether it is out. Both are guarded by DictionaryMutex, as several
// decoding threads may ask at once.
void* g_DictionaryBlock = nullptr;
bool g_DictionaryInUse = false;

Mutex& DictionaryMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

// Lends the kept block when the size matches exactly and it is free. A second decoder at the same
// time, or a failed allocation of the kept block, falls through to an ordinary allocation.
void* LzmaAlloc(void*, size_t count, size_t size)
{
    const size_t bytes = count * size;
    if (bytes == kWebStreamDictionarySize)
    {
        Mutex::AutoLock lock(DictionaryMutex());
        if (!g_DictionaryInUse)
        {
            if (g_DictionaryBlock == nullptr)
                g_DictionaryBlock =
                    AllocateWithLabel(kWebStreamDictionarySize, 16, kMemFile, kAllocOptionNoReport, "", __LINE__);
            if (g_DictionaryBlock != nullptr)
            {
                g_DictionaryInUse = true;
                return g_DictionaryBlock;
            }
        }
    }
    return AllocateWithLabel(bytes, 16, kMemFile, kAllocOptionNoReport, "", __LINE__);
}

void LzmaFree(void*, void* ptr)
{
    if (ptr == nullptr)
        return;
    {
        Mutex::AutoLock lock(DictionaryMutex());
        if (ptr == g_DictionaryBlock)
        {
            g_DictionaryInUse = false;
            return;
        }
    }
    QUARN_FREE(kMemFile, ptr);
}

void FreeDictionaryBlock()
{
    Mutex::AutoLock lock(DictionaryMutex());
    if (!g_DictionaryInUse)
    {
        QUARN_FREE(kMemFile, g_DictionaryBlock);
        g_DictionaryBlock = nullptr;
    }
}

const lzma_allocator g_LzmaAllocator = {LzmaAlloc, LzmaFree, nullptr};
int g_DictionaryCleanup = RegisterRuntimeCallbacks(0, nullptr, FreeDictionaryBlock, 0);
}

CompressedFileStream::CompressedFileStream()
    : m_DecoderReady(false), m_Decoder(nullptr), m_TotalSize(0), m_ProducedSize(0), m_Output(nullptr)
{
    (void)g_DictionaryCleanup;
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

// Runs from Finish and again from the destructor, so each pointer is cleared once freed. lzma_end
// frees what liblzma allocated, but not the lzma_stream itself, which came from new.
void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder != nullptr)
    {
        lzma_stream* stream = (lzma_stream*)m_Decoder;
        lzma_end(stream);
        delete stream;
        m_Decoder = nullptr;
    }
    QUARN_FREE(kMemFile, m_Output);
    m_Output = nullptr;
    m_DecoderReady = false;
}

void CompressedFileStream::Finish()
{
    ReleaseDecoder();
}

void CompressedFileStream::ProcessData(const uint8_t* bytes, uint32_t length)
{
    if (HasError())
        return;
    if (!m_DecoderReady)
    {
        if (m_Decoder != nullptr || m_Output != nullptr)
            return; // decoding ended (all produced or released); later bytes are not a new header
        // Header bytes are not gathered over several calls: the first feed has to bring all 13, 5
        // of properties and 8 of size.
        if (length < 13)
        {
            SetErrorMessage(FormatString("Invalid Quarn Web File (LZMA header to short, got %d, needed %d).",
                                         (int)length, 13));
            return;
        }
        // The size the payload claims, all 64 bits of it: anything above the bound is refused
        // before the decoder or a block exists, and the decoder never produces more than the low
        // half that is kept (the output limit below).
        uint64_t claimed64 = 0;
        // The size is little-endian, so the loop runs from the top byte down: 00 10 followed by
        // six zero bytes gives 0x1000, 4096. A size of all ones, LZMA's mark for unknown, is above
        // the bound and refused too.
        for (int i = 12; i >= 5; --i)
            claimed64 = claimed64 << 8 | bytes[i];
        if (!AcceptPayloadSize(claimed64))
            return;
        const uint32_t claimed = (uint32_t)claimed64;
        lzma_filter filters[2];
        filters[0].id = LZMA_FILTER_LZMA1;
        filters[0].options = nullptr;
        filters[1].id = LZMA_VLI_UNKNOWN;
        filters[1].options = nullptr;
        lzma_ret ret = lzma_properties_decode(&filters[0], &g_LzmaAllocator, bytes, 5);
        lzma_stream* stream = nullptr;
        if (ret == LZMA_OK)
        {
            // The dictionary comes from the download: no stream needs one larger than its own
            // size, and none larger than the containers' 8 MiB is accepted.
            lzma_options_lzma* options = (lzma_options_lzma*)filters[0].options;
            // For a claimed 100 bytes and an 8 MiB dictionary this gives max(100, 4096) = 4096;
            // for 1 MiB claimed, 1 MiB. The floor is liblzma's smallest dictionary size.
            options->dict_size = std::min<uint32_t>(options->dict_size, std::max<uint32_t>(claimed, LZMA_DICT_SIZE_MIN));
            if (options->dict_size > kWebStreamDictionarySize)
            {
                LzmaFree(nullptr, filters[0].options);
                ret = LZMA_MEMLIMIT_ERROR;
            }
        }
        if (ret == LZMA_OK)
        {
            stream = new lzma_stream;
            *stream = LZMA_STREAM_INIT;
            stream->allocator = &g_LzmaAllocator;
            ret = lzma_raw_decoder(stream, filters);
            LzmaFree(nullptr, filters[0].options);
            if (ret != LZMA_OK)
            {
                lzma_end(stream);
                delete stream;
                stream = nullptr;
            }
        }
        if (stream == nullptr)
        {
            SetErrorMessage(FormatString(
                "Invalid Quarn Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", (int)ret,
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
            return;
        }
        m_Decoder = stream;
        m_TotalSize = claimed;
        m_Output = (uint8_t*)AllocateWithLabel(kWebStreamDecodeBufferSize, 16, kMemFile, kAllocOptionNoReport, "",
                                               __LINE__);
        if (m_Output == nullptr)
        {
            SetErrorMessage(BlockFailureMessage());
            return;
        }
        bytes += 13;
        length -= 13;
        m_DecoderReady = true;
    }

    lzma_stream* stream = (lzma_stream*)m_Decoder;
    while (length > 0)
    {
        const uint32_t produced = m_ProducedSize.load(std::memory_order_relaxed);
        const uint32_t left = m_TotalSize - produced;
        if (left == 0)
            return; // bytes past the end of the payload are dropped
        // A raw LZMA1 decoder is not told where the payload ends, so the output room is capped at
        // what is left of the claimed size.
        const uint32_t limit = std::min(left, kWebStreamDecodeBufferSize);
        stream->next_in = bytes;
        stream->avail_in = length;
        stream->next_out = m_Output;
        stream->avail_out = limit;
        const lzma_ret ret = lzma_code(stream, LZMA_RUN);
        const uint32_t consumed = length - (uint32_t)stream->avail_in;
        const uint32_t out = limit - (uint32_t)stream->avail_out;
        if (ret != LZMA_OK && ret != LZMA_STREAM_END)
        {
            SetErrorMessage("Invalid Quarn Web File (Decompression Failure).");
            return;
        }
        if (out > 0)
        {
            // Takes m_ProducedSize as the position to write to, so the count goes up only
            // afterwards. The release store lets a thread that loads it with acquire see the
            // stored bytes as well.
            StoreDecompressedData(out);
            if (HasError())
                return;
            m_ProducedSize.store(produced + out, std::memory_order_release);
        }
        bytes += consumed;
        length -= consumed;
        if (ret == LZMA_STREAM_END || (consumed == 0 && out == 0))
            return; // the decoder takes no more: the rest is dropped, never spun on
    }
}

void CompressedFileStreamMemory::AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end)
{
    AddCompleteEntry(m_Directory, name, offset, end, GetProcessedSize(), m_Blocks.Blocks());
}

void CompressedFileStreamMemory::StoreDecompressedData(uint32_t length)
{
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(m_TotalSize))
    {
        SetErrorMessage(BlockFailureMessage());
        return;
    }
    const uint32_t at = m_ProducedSize.load(std::memory_order_relaxed);
    if (!m_Blocks.Write(at, m_Output, length))
    {
        SetErrorMessage(BlockFailureMessage());
        return;
    }
    CheckDirectoryOnceTheFirstBlockIsIn(*this, m_Blocks, at, at + length);
}

bool CompressedFileStreamMemory::UpdateDirectory(int mode)
{
    return UpdateDirectoryFromBlocks(*this, m_Blocks, GetProcessedSize(), mode);
}

void CompressedFileStreamMemory::Finish()
{
    // Lists the files that the last bytes completed, so that the CRC covers them too. The blocks
    // stay; only the decoder and its output buffer are released.
    UpdateDirectory(kUpdateDirectoryFinal);
    CheckCRC();
    CompressedFileStream::Finish();
}

// ---------------------------------------------------------------------------------------------
// Stored payload

void UncompressedFileStream::AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end)
{
    AddCompleteEntry(m_Directory, name, offset, end, GetProcessedSize(), m_Blocks.Blocks());
}

void UncompressedFileStream::ProcessData(const uint8_t* bytes, uint32_t length)
{
    if (HasError())
        return;
    if (!m_Blocks.IsAllocated() && !AcceptPayloadSize(m_ExpectedSize))
        return;
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(m_ExpectedSize))
    {
        SetErrorMessage(BlockFailureMessage());
        return;
    }
    const uint32_t received = m_ReceivedSize.load(std::memory_order_relaxed);
    const uint64_t after = (uint64_t)received + length;
    // The size is checked before anything is counted, so bytes that are not stored never count.
    if (after > m_ExpectedSize)
    {
        LogMessage(FormatString("Processing more than expected, %d < %d", (int)after, (int)m_ExpectedSize).c_str(), 0,
                   "", __LINE__, kLogModeError, 0, 0);
        return;
    }
    if (!m_Blocks.Write(received, bytes, length))
    {
        SetErrorMessage(BlockFailureMessage());
        return;
    }
    CheckDirectoryOnceTheFirstBlockIsIn(*this, m_Blocks, received, (uint32_t)after);
    // Raised after the copy, with release, so a reader that loads the count with acquire finds the
    // bytes in place.
    m_ReceivedSize.store((uint32_t)after, std::memory_order_release);
}

bool UncompressedFileStream::UpdateDirectory(int mode)
{
    return UpdateDirectoryFromBlocks(*this, m_Blocks, GetProcessedSize(), mode);
}

void UncompressedFileStream::Finish()
{
    // The final read reports a directory that still cannot be read, and completes the list that
    // CheckCRC runs over.
    UpdateDirectory(kUpdateDirectoryFinal);
    CheckCRC();
}
