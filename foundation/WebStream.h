#pragma once

#include <atomic>
#include <cstdint>
#include <deque>

#include "foundation/EngineString.h"
#include "foundation/Mutex.h"
#include "foundation/Thread.h"
#include "foundation/WebStreamFile.h"

// The reader of one container download. The owner (a web request) creates it once the first
// bytes show a valid header, feeds it every further piece on the main thread, and asks it for
// errors and progress. A decoding thread of its own parses the header, creates the file stream
// of the right kind and feeds it the payload in 128 KiB chunks; once per frame
// FileStream::UpdateAllStreams counts the levels whose data is
// complete.

constexpr uint32_t kWebStreamChunkSize = 131072;
// Chunk buffers one stream may hold at a time (downloaded, not yet decoded).
constexpr int kWebStreamMaxChunksInFlight = 9;

// What the web stream needs of the persistent manager to load serialized files straight out of
// a stream's blocks; installed by whoever owns the persistent manager. Called with the file
// stream's mutex held, inside lock/unlock.
struct WebStreamFileRegistry
{
    void (*lock)() = nullptr;
    void (*unlock)() = nullptr;
    bool (*isFileOpen)(const EngineString& name) = nullptr;
    void (*addStreamedFile)(const EngineString& name, uint8_t* const* blocks, uint32_t offset, uint32_t end) = nullptr;
};
void SetWebStreamFileRegistry(const WebStreamFileRegistry& registry);

// Makes the disk-cache file stream for a download cached under (url, version); null when no cache
// is installed (the download then stays in memory). Installed by WebStreamDiskCache.cpp's users.
typedef FileStream* (*WebStreamDiskCacheFactory)(bool compressed, const EngineString& url, int version);
void SetWebStreamDiskCacheFactory(WebStreamDiskCacheFactory factory);

// Streams made while this is on decode in steps (fuzz targets): they start no decoding thread; the
// feeding thread runs each pass itself, once after every chunk queued and until nothing is left once
// the data is all there (and a last one when the stream is destroyed); no pass waits on a clock.
// The same feed then decodes the same way and is seen by UpdateAllStreams at the same points, and
// no other thread runs the stream's code, takes its locks or allocates beside the feeding one. Off
// by default.
void SetWebStreamDecodeInSteps(bool steps);

class WebStream
{
public:
    // cacheURL empty: in memory. The thread starts at once (none in steps) and the stream joins
    // the global list; the caller takes the first reference with Retain.
    WebStream(const EngineString& cacheURL, int cacheVersion, uint32_t expectedCRC);

    void Retain();
    // Destroys the stream when the count reaches 0.
    void Release();

    // Queues newly downloaded bytes; may wait while 9 chunks are undecoded. `last` marks the end.
    void FeedData(const uint8_t* bytes, uint32_t length, bool last);
    bool IsDone() const;
    // Waits for the decoding thread to end (in steps there is none: the last feed's passes are
    // over), then updates the progress once.
    void WaitForDecodeThread();
    void UpdateProgress();

    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    EngineString GetError() const;
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    uint32_t GetCompleteFileSize() const { return IsHeaderParsed() ? m_Header.completeFileSize : 0; }
    int GetLevelsComplete() const { return m_LevelsComplete; }
    bool IsLevelsReady() const { return m_LevelsReady; }
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    uint32_t GetProcessedPayload() const { return m_PayloadProcessed; }
    void SetRegisterFiles(bool value) { m_RegisterFiles = value; }
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    // The file stream, once the decoding thread made it (null before). Its directory and blocks
    // stay valid while the web stream lives.
    FileStream* GetFileStream() const { return m_FileStream.load(std::memory_order_acquire); }
    // Cached downloads whose disk cache failed at the first chunk continue in memory.
    bool IsCached() const;

    // Number of web streams in the global list (tests).
    static int LiveCount();

private:
    ~WebStream();
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    struct Chunk
    {
        uint32_t used;
        uint8_t* buffer;
    };

    enum DecodePass
    {
        kDecodeTookChunks,
        kDecodeWaits,
        kDecodeOver
    };
    static int DecodeThread(void* self);
    DecodePass Decode();
    void RunDecodeSteps();
    bool ProcessChunk(const uint8_t* bytes, uint32_t length);
    void FinishStream();
    uint8_t* AcquireChunkBuffer();
    void ReturnChunkBuffer(uint8_t* buffer);
    FileStream* CreateFileStream(bool allowCache);
    void DestroyFileStream();
    void SetError(const EngineString& message);
    void Unlist();

    friend class FileStream;

    WebStream* m_Prev;
    WebStream* m_Next;
    bool m_Listed = false;
    std::atomic<int> m_ChunksInFlight;
    EngineString m_CacheURL;
    int m_CacheVersion;
    int m_LevelsComplete;
    int m_RefCount;
    uint32_t m_PayloadProcessed;
    uint32_t m_ExpectedCRC;
    bool m_RegisterFiles;
    bool m_LevelsReady;
    std::atomic<bool> m_HeaderParsed;
    std::atomic<bool> m_QuitRequested;
    std::atomic<bool> m_AllDataArrived;
    std::atomic<bool> m_Finished;
    std::atomic<bool> m_Error;
    mutable Mutex m_ErrorMutex;
    EngineString m_ErrorMessage;
    WebStreamHeader m_Header;
    Thread m_Thread;
    std::atomic<FileStream*> m_FileStream;
    std::deque<Chunk> m_Queue;
    Mutex m_QueueMutex;
    // Decoding in steps (SetWebStreamDecodeInSteps): the feeding thread runs the passes, until one
    // says the decoding is over.
    bool m_InSteps;
    bool m_DecodeOver = false;
};

