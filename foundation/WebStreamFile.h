#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/EngineString.h"
#include "foundation/Mutex.h"

// Web-stream containers: one download that packs several files behind a big-endian header, its
// payload either LZMA-compressed ("QuarnWeb") or stored ("QuarnRaw"). This file holds the header
// parser and the file streams that turn the payload into packed files in memory (the disk-cache
// kinds are in WebStreamDiskCache.h). The WebStream (WebStream.h) feeds them from its decoding
// thread.

// Payload bytes live in fixed blocks of this size, so no large buffer is ever grown or copied.
constexpr uint32_t kWebStreamBlockSize = 102400;
// Output of one LZMA decoding step.
constexpr uint32_t kWebStreamDecodeBufferSize = 262144;
// The dictionary size of these containers; the decoder keeps one such block for the program's life.
constexpr size_t kWebStreamDictionarySize = 8388608;
// The largest payload a stream unpacks (256 MiB, after decompression): ten times the game's whole
// data and twice the largest response a request receives. A header that claims more is refused
// before anything is allocated or decoded (player/README.md lists it with the requests' bounds).
constexpr uint32_t kWebStreamMaxPayloadSize = 256u * 1024u * 1024u;

// Standard CRC-32 over the engine's table: start from 0xFFFFFFFF and complement the result.
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);

struct WebStreamHeader
{
    uint32_t version = 0;
    EngineString firstVersionText;
    EngineString secondVersionText;
    uint32_t reservedWord = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0;      // 0 for version 1
    uint32_t levelsBeforeStreaming = 0;
    std::vector<std::pair<uint32_t, uint32_t>> levels; // (first value, level end in payload bytes)
    bool parsed = false;
    bool compressed = false;            // "QuarnWeb"
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedMoreData = 1,
    kWebStreamHeaderInvalid = 2,
};

// Parses the header at [begin, end); may be called again on a growing buffer. A stored container
// must say how big it is: version 1 (no complete file size) or a complete size below the header
// size is refused, so the stored payload has a known bound.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

struct DirectoryEntry
{
    EngineString name;
    uint32_t end = 0;                   // offset + size
    uint8_t* const* blocks = nullptr;   // the stream's block array; null when kept on disk
    uint32_t offset = 0;
};

enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamUncompressedMemory = 2,
    kFileStreamUncompressedDiskCache = 3,
};

// The payload reader of one container download. All operations run on the owning web stream's
// decoding thread, except UpdateDirectory and the directory and error queries, which the main
// thread calls while the download runs; the mutex guards the directory and the error message.
class FileStream
{
public:
    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    virtual void AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end) = 0;
    virtual void Finish() = 0;
    virtual void ProcessData(const uint8_t* bytes, uint32_t length) = 0;
    virtual int GetStreamKind() const = 0;
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;

    // Reads the directory at the start of the payload and replaces the current one. Names become
    // file names in the disk cache, so each must be unique, not empty, not "." or "..", and free
    // of "/", "\" and control bytes. With reportError a failure sets the error message. Once the
    // payload's size is known (GetTotalSize not 0), a file that ends past it is an error whatever
    // reportError says: its bytes never come, so the download would never complete.
    bool ReadDirectory(const uint8_t* begin, uint32_t length, bool reportError = true);
    // Sets the error message when the expected CRC differs from the CRC over the entries' bytes.
    void CheckCRC();

    EngineString GetErrorMessage() const;
    bool HasError() const;
    void SetErrorMessage(const EngineString& message);
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    // False, with the error message set, when a payload of `size` bytes is more than a stream may
    // unpack (kWebStreamMaxPayloadSize), or when a level of the container ends past it (its data
    // would never be complete).
    bool AcceptPayloadSize(uint64_t size);
    // The payload ends of the container's levels, in table order, for AcceptPayloadSize.
    void SetLevelEnds(std::vector<uint32_t> ends) { m_LevelEnds = std::move(ends); }
    uint32_t GetExpectedCRC() const { return m_ExpectedCRC; }

    // The per-frame step of the player loop: the progress of every live web stream (WebStream.cpp).
    static void UpdateAllStreams();

    // A copy of the current directory.
    std::vector<DirectoryEntry> GetDirectory() const;
    Mutex& GetMutex() { return m_Mutex; }
    // The entries themselves: hold the mutex while using them.
    const std::vector<DirectoryEntry>& DirectoryLocked() const { return m_Directory; }

protected:
    std::vector<DirectoryEntry> m_Directory;
    mutable Mutex m_Mutex;
    EngineString m_ErrorMessage;
    uint32_t m_ExpectedCRC;
    std::vector<uint32_t> m_LevelEnds;
};

// Payload bytes in kWebStreamBlockSize blocks. The array of block pointers is made for the whole
// expected size at once, each block only when data reaches it, so a header that announces a huge
// size costs nothing until the bytes come.
class WebStreamBlocks
{
public:
    ~WebStreamBlocks() { Release(); }
    // False (and a console line) when the array cannot be allocated.
    bool Allocate(uint32_t totalSize);
    bool IsAllocated() const { return m_Blocks != nullptr; }
    // Copies the bytes to payload position `at`; false (console line) when a block cannot be made.
    bool Write(uint32_t at, const uint8_t* bytes, uint32_t length);
    uint8_t* const* Blocks() const { return m_Blocks; }
    uint32_t BlockCount() const { return m_Count; }
    void Release();

private:
    uint8_t** m_Blocks = nullptr;
    uint32_t m_Count = 0;
};

// In-memory update of the directory while the download runs (streaming) or at its end (final).
// Mode 1 (streaming) keeps a failed read from becoming an error: the directory may not have
// fully arrived yet.
enum { kUpdateDirectoryFinal = 0, kUpdateDirectoryStreaming = 1 };

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;

    void Finish() override;
    void ProcessData(const uint8_t* bytes, uint32_t length) override;
    uint32_t GetTotalSize() const override { return m_TotalSize; }
    uint32_t GetProcessedSize() const override { return m_ProducedSize.load(std::memory_order_acquire); }
    // Called after each decoding step with the number of new bytes in the output buffer.
    virtual void StoreDecompressedData(uint32_t length) = 0;

protected:
    void ReleaseDecoder();
    const uint8_t* OutputBuffer() const { return m_Output; }

    bool m_DecoderReady;
    void* m_Decoder;                    // lzma_stream
    uint32_t m_TotalSize;
    std::atomic<uint32_t> m_ProducedSize;
    uint8_t* m_Output;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    int GetStreamKind() const override { return kFileStreamCompressedMemory; }
    void StoreDecompressedData(uint32_t length) override;
    bool UpdateDirectory(int mode);

private:
    WebStreamBlocks m_Blocks;
};

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream() : m_ExpectedSize(0), m_ReceivedSize(0) {}
    void AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void ProcessData(const uint8_t* bytes, uint32_t length) override;
    int GetStreamKind() const override { return kFileStreamUncompressedMemory; }
    uint32_t GetTotalSize() const override { return m_ExpectedSize; }
    uint32_t GetProcessedSize() const override { return m_ReceivedSize.load(std::memory_order_acquire); }
    void SetExpectedSize(uint32_t size) { m_ExpectedSize = size; }
    bool UpdateDirectory(int mode);

protected:
    uint32_t m_ExpectedSize;
    std::atomic<uint32_t> m_ReceivedSize;

private:
    WebStreamBlocks m_Blocks;
};

// Copies `length` payload bytes starting at `offset` out of a block array.
void CopyFromWebStreamBlocks(uint8_t* const* blocks, uint32_t offset, uint8_t* out, uint32_t length);
