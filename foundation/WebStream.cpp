/*
 * Takes a downloaded container in pieces and offers its files level by level while the rest still
 * arrives. FeedData packs bytes into pooled chunks on a queue; Decode takes them off, parses the
 * header from the first and passes the payload to a memory or disk-cache file stream. Decode runs
 * on the stream's own thread or, in steps, inside FeedData. UpdateProgress compares the processed
 * size with the level ends and registers files. The list mutex guards the list, the reference
 * counts and the file stream's creation and removal.
 */
#include "foundation/WebStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

namespace
{
// The global list of live web streams and its mutex; the recursive mutex lets a stream leave the
// list from inside UpdateAllStreams.
Mutex& ListMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}
WebStream* g_ListHead = nullptr;
// Counts linked streams, not existing ones: a stream whose levels are complete leaves the list and
// the count while its owner still holds it.
int g_ListCount = 0;

WebStreamFileRegistry g_Registry;
std::atomic<bool> g_DecodeInSteps{false};
WebStreamDiskCacheFactory g_DiskCacheFactory = nullptr;

// Downloaded chunks are reused through one pool that keeps at most 4 free buffers.
struct ChunkPool
{
    Mutex mutex;
    std::vector<uint8_t*> free;
};
ChunkPool& Pool()
{
    static ChunkPool* pool = new ChunkPool();
    return *pool;
}
constexpr size_t kMaxPooledChunks = 4;

void FreePooledChunks()
{
    ChunkPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    for (uint8_t* buffer : pool.free)
        QUARN_FREE(kMemFile, buffer);
    pool.free.clear();
}
int g_PoolCleanup = RegisterRuntimeCallbacks(0, nullptr, FreePooledChunks, 0);
}

void SetWebStreamFileRegistry(const WebStreamFileRegistry& registry)
{
    g_Registry = registry;
}

void SetWebStreamDiskCacheFactory(WebStreamDiskCacheFactory factory)
{
    g_DiskCacheFactory = factory;
}

void SetWebStreamDecodeInSteps(bool steps)
{
    // Each stream copies this in its constructor, so a change affects only streams made later.
    g_DecodeInSteps.store(steps, std::memory_order_release);
}

WebStream::WebStream(const EngineString& cacheURL, int cacheVersion, uint32_t expectedCRC)
    : m_Prev(nullptr), m_Next(nullptr), m_ChunksInFlight(0), m_CacheURL(cacheURL), m_CacheVersion(cacheVersion),
      m_LevelsComplete(0), m_RefCount(0), m_PayloadProcessed(0), m_ExpectedCRC(expectedCRC), m_RegisterFiles(false),
      m_LevelsReady(false), m_HeaderParsed(false), m_QuitRequested(false), m_AllDataArrived(false),
      m_Finished(false), m_Error(false), m_FileStream(nullptr),
      m_InSteps(g_DecodeInSteps.load(std::memory_order_acquire))
{
    (void)g_PoolCleanup;
    if (!m_InSteps)
    {
        m_Thread.SetName("QuarnWebStream");
        m_Thread.Run(DecodeThread, this);
    }
    Mutex::AutoLock lock(ListMutex());
    m_Next = g_ListHead;
    if (g_ListHead != nullptr)
        g_ListHead->m_Prev = this;
    g_ListHead = this;
    m_Listed = true;
    ++g_ListCount;
}

WebStream::~WebStream()
{
    // The order matters: the quit flag ends the thread's loop, the join makes sure that nobody
    // else decodes, and only then are the file stream and the queue taken apart, the queue without
    // its lock.
    m_QuitRequested.store(true, std::memory_order_release);
    // In steps the last pass (which finishes the file stream) is the destroying thread's own.
    if (m_InSteps && !m_DecodeOver)
    {
        Decode();
        m_DecodeOver = true;
    }
    m_Thread.WaitForExit(false);
    DestroyFileStream();
    for (const Chunk& chunk : m_Queue)
        ReturnChunkBuffer(chunk.buffer);
    m_Queue.clear();
    Unlist();
}

int WebStream::LiveCount()
{
    Mutex::AutoLock lock(ListMutex());
    return g_ListCount;
}

void WebStream::Unlist()
{
    Mutex::AutoLock lock(ListMutex());
    // UpdateProgress may have unlisted the stream already; the destructor's second call must then
    // leave the list and the count alone.
    if (!m_Listed)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        g_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Listed = false;
    --g_ListCount;
}

void WebStream::Retain()
{
    Mutex::AutoLock lock(ListMutex());
    ++m_RefCount;
}

void WebStream::Release()
{
    // The count changes under the list mutex; the destruction waits for the decoding thread,
    // which takes that mutex to create its file stream, so it runs after the mutex is released.
    bool destroy;
    {
        Mutex::AutoLock lock(ListMutex());
        // The count starts at 0, so the stream is destroyed by the Release that matches the last
        // Retain, or by one with no Retain before it.
        destroy = --m_RefCount <= 0;
    }
    if (destroy)
        delete this;
}

EngineString WebStream::GetError() const
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return m_ErrorMessage;
}

void WebStream::SetError(const EngineString& message)
{
    {
        Mutex::AutoLock lock(m_ErrorMutex);
        m_ErrorMessage = message;
    }
    // Raised after the message is stored, so a thread that sees the error also finds its text.
    m_Error.store(true, std::memory_order_release);
}

bool WebStream::IsCached() const
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return !m_CacheURL.empty();
}

bool WebStream::IsDone() const
{
    if (HasError())
        return true;
    // With no expected CRC, the levels needed to start are enough. With one, the stream must have
    // finished too, so 2 ready levels out of 5 do not yet count as done.
    if (m_ExpectedCRC == 0 || IsFinished())
        return m_LevelsReady;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Feeding (main thread)

uint8_t* WebStream::AcquireChunkBuffer()
{
    // A slot is reserved first and given back when that exceeds the limit; the caller then sleeps
    // 50 ms and tries again, unless the stream has failed. On success the slot stays taken until
    // ReturnChunkBuffer.
    while (m_ChunksInFlight.fetch_add(1, std::memory_order_acq_rel) + 1 > kWebStreamMaxChunksInFlight)
    {
        m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
        if (HasError())
            return nullptr;
        Thread::Sleep(0.05);
    }
    ChunkPool& pool = Pool();
    {
        Mutex::AutoLock lock(pool.mutex);
        if (!pool.free.empty())
        {
            uint8_t* buffer = pool.free.back();
            pool.free.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = (uint8_t*)AllocateWithLabel(kWebStreamChunkSize, 16, kMemFile, kAllocOptionNoReport, "", __LINE__);
    if (buffer == nullptr)
        m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    return buffer;
}

void WebStream::ReturnChunkBuffer(uint8_t* buffer)
{
    m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    ChunkPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    if (pool.free.size() >= kMaxPooledChunks)
        QUARN_FREE(kMemFile, buffer);
    else
        pool.free.push_back(buffer);
}

void WebStream::FeedData(const uint8_t* bytes, uint32_t length, bool last)
{
    while (length > 0)
    {
        Chunk chunk = {0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            // A part-filled tail leaves the queue while bytes are added, so the decoder cannot
            // take it half written. If the tail has room for 100 bytes and 250 arrive, the first
            // 100 complete it and the rest starts a new chunk.
            if (!m_Queue.empty() && m_Queue.back().used < kWebStreamChunkSize)
            {
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (chunk.buffer == nullptr)
        {
            chunk.buffer = AcquireChunkBuffer();
            if (chunk.buffer == nullptr)
                break;
        }
        const uint32_t piece = std::min(kWebStreamChunkSize - chunk.used, length);
        std::memcpy(chunk.buffer + chunk.used, bytes, piece);
        chunk.used += piece;
        bytes += piece;
        length -= piece;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Queue.push_back(chunk);
        }
        // In steps a full chunk is decoded here at once, which returns its buffer before the next
        // one is requested; waiting for a free slot would otherwise block the very thread that has
        // to free one.
        if (m_InSteps && chunk.used == kWebStreamChunkSize)
            RunDecodeSteps();
    }
    // Raised after the last push: a pass that reads it as true then finds every remaining chunk in
    // the queue.
    if (last)
        m_AllDataArrived.store(true, std::memory_order_release);
    if (m_InSteps && last)
        RunDecodeSteps();
}

void WebStream::RunDecodeSteps()
{
    // A pass that took chunks does not finish the stream. After the last bytes, one pass empties
    // the queue and the next finds it empty, calls FinishStream and ends decoding.
    while (!m_DecodeOver)
    {
        const DecodePass pass = Decode();
        if (pass == kDecodeOver)
            m_DecodeOver = true;
        if (pass != kDecodeTookChunks)
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding thread

int WebStream::DecodeThread(void* self)
{
    WebStream& stream = *static_cast<WebStream*>(self);
    for (;;)
    {
        const DecodePass pass = stream.Decode();
        if (pass == kDecodeOver)
            return 0;
        if (pass == kDecodeWaits)
            Thread::Sleep(0.05);
    }
}

// One pass over the queue: every complete chunk (every chunk once the data is all there) goes to
// the file stream; the stream is finished once the data is all there and decoded.
WebStream::DecodePass WebStream::Decode()
{
    if (m_QuitRequested.load(std::memory_order_acquire))
    {
        if (FileStream* file = GetFileStream())
            file->Finish();
        return kDecodeOver;
    }
    // Read once, before the queue. If it were read after finding the queue empty, a final
    // part-filled chunk pushed in between would be missed and the stream finished without it.
    const bool allArrived = m_AllDataArrived.load(std::memory_order_acquire);
    bool tookAny = false;
    for (;;)
    {
        Chunk chunk = {0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty() && (m_Queue.front().used == kWebStreamChunkSize || allArrived))
            {
                chunk = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (chunk.buffer == nullptr)
            break;
        tookAny = true;
        const bool ok = ProcessChunk(chunk.buffer, chunk.used);
        ReturnChunkBuffer(chunk.buffer);
        if (!ok)
            return kDecodeOver;
    }
    if (tookAny)
        return kDecodeTookChunks;
    if (allArrived)
    {
        FinishStream();
        return kDecodeOver;
    }
    return kDecodeWaits;
}

FileStream* WebStream::CreateFileStream(bool allowCache)
{
    // DestroyFileStream takes the same lock, so UpdateAllStreams does not have a file stream
    // deleted while it reads from it.
    Mutex::AutoLock lock(ListMutex());
    FileStream* stream = nullptr;
    if (allowCache && !m_CacheURL.empty() && g_DiskCacheFactory != nullptr)
        stream = g_DiskCacheFactory(m_Header.compressed, m_CacheURL, m_CacheVersion);
    if (stream == nullptr)
    {
        if (allowCache && !m_CacheURL.empty())
        {
            Mutex::AutoLock errorLock(m_ErrorMutex);
            m_CacheURL.clear();
        }
        if (m_Header.compressed)
            stream = new CompressedFileStreamMemory();
        else
            stream = new UncompressedFileStream();
    }
    const int kind = stream->GetStreamKind();
    if (kind == kFileStreamUncompressedMemory || kind == kFileStreamUncompressedDiskCache)
        static_cast<UncompressedFileStream*>(stream)->SetExpectedSize(m_Header.completeFileSize - m_Header.headerSize);
    stream->SetExpectedCRC(m_ExpectedCRC);
    std::vector<uint32_t> levelEnds;
    levelEnds.reserve(m_Header.levels.size());
    for (const std::pair<uint32_t, uint32_t>& level : m_Header.levels)
        levelEnds.push_back(level.second);
    stream->SetLevelEnds(std::move(levelEnds));
    // Published last, with the CRC and level ends in place, because UpdateProgress may pick the
    // pointer up from another thread at once.
    m_FileStream.store(stream, std::memory_order_release);
    return stream;
}

void WebStream::DestroyFileStream()
{
    Mutex::AutoLock lock(ListMutex());
    delete m_FileStream.exchange(nullptr);
}

bool WebStream::ProcessChunk(const uint8_t* bytes, uint32_t length)
{
    if (!IsHeaderParsed())
    {
        // The header must lie whole within the first chunk: bytes are not gathered across chunks,
        // so an incomplete header is an error as well.
        if (ParseWebStreamHeader(m_Header, bytes, bytes + length) != kWebStreamHeaderParsed)
        {
            SetError("Invalid Quarn Web File (Can't parse header).");
            m_QuitRequested.store(true, std::memory_order_release);
            return false;
        }
        m_HeaderParsed.store(true, std::memory_order_release);
        bytes += m_Header.headerSize;
        length -= m_Header.headerSize;
    }

    FileStream* stream = GetFileStream();
    bool created = false;
    if (stream == nullptr)
    {
        stream = CreateFileStream(true);
        created = true;
    }
    stream->ProcessData(bytes, length);
    const int kind = stream->GetStreamKind();
    // Only the chunk that created the cache stream can be replayed, since earlier buffers have
    // been given back. The same bytes then go to a new memory stream.
    if (stream->HasError() && created &&
        (kind == kFileStreamCompressedDiskCache || kind == kFileStreamUncompressedDiskCache))
    {
        // A cache that fails on the first bytes (no space, for example) is dropped silently.
        stream->Finish();
        DestroyFileStream();
        {
            Mutex::AutoLock errorLock(m_ErrorMutex);
            m_CacheURL.clear();
        }
        stream = CreateFileStream(false);
        stream->ProcessData(bytes, length);
    }
    if (stream->HasError())
    {
        SetError(stream->GetErrorMessage());
        stream->Finish();
        return false;
    }
    m_PayloadProcessed += length;
    return true;
}

void WebStream::FinishStream()
{
    FileStream* stream = GetFileStream();
    if (stream == nullptr)
    {
        SetError("Invalid Quarn Web File (Can't parse header).");
        return;
    }
    if (stream->GetProcessedSize() != stream->GetTotalSize() && !stream->HasError())
    {
        // The file stream carries the error too, so a disk cache does not move a short download
        // into place.
        stream->SetErrorMessage("Bad file length.");
        SetError("Bad file length.");
        m_Finished.store(true, std::memory_order_release);
        stream->Finish();
        return;
    }
    stream->Finish();
    // Finish may itself fail, so its error is copied before the finished flag tells other threads
    // that the result is settled.
    if (stream->HasError())
        SetError(stream->GetErrorMessage());
    m_Finished.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Progress (main thread)

void WebStream::WaitForDecodeThread()
{
    // The thread ends by itself only after an error, a quit request or the last data, so a call
    // before the last FeedData can block for good. In steps there is no thread to join.
    m_Thread.WaitForExit(false);
    UpdateProgress();
}

void WebStream::UpdateProgress()
{
    FileStream* stream = GetFileStream();
    if (HasError() || stream == nullptr)
        return;
    const int levelCount = (int)m_Header.levels.size();
    const int kind = stream->GetStreamKind();
    const bool finished = IsFinished();
    const bool inMemory = kind == kFileStreamCompressedMemory || kind == kFileStreamUncompressedMemory;
    if (m_LevelsComplete >= levelCount)
    {
        // A container without levels is ready once its data is all there.
        if (levelCount == 0 && finished)
        {
            m_LevelsReady = true;
            Unlist();
        }
        return;
    }
    const uint32_t processed = stream->GetProcessedSize();
    int complete = m_LevelsComplete;
    // With level ends 100, 250 and 400 and 300 bytes processed, this stops at 2; several levels
    // can complete in one update.
    while (complete < levelCount && processed >= m_Header.levels[complete].second)
        ++complete;
    if (complete == m_LevelsComplete)
        return;

    if (inMemory)
    {
        const bool read = kind == kFileStreamCompressedMemory
                              ? static_cast<CompressedFileStreamMemory*>(stream)->UpdateDirectory(kUpdateDirectoryStreaming)
                              : static_cast<UncompressedFileStream*>(stream)->UpdateDirectory(kUpdateDirectoryStreaming);
        // The level count is not advanced here, so a directory still cut short is read again at
        // the next update.
        if (!read)
        {
            // A read that found the directory damaged (a file past the payload) ends the stream
            // even when the decoder is done; a cut directory is no error yet.
            if (stream->HasError())
                SetError(stream->GetErrorMessage());
            return;
        }
        if (m_RegisterFiles && g_Registry.addStreamedFile != nullptr)
        {
            // The registry lock is taken before the stream's mutex; code that takes both must keep
            // this order. Each update that completes a level passes the whole directory again,
            // leaving out files reported as open.
            if (g_Registry.lock)
                g_Registry.lock();
            {
                Mutex::AutoLock lock(stream->GetMutex());
                for (const DirectoryEntry& entry : stream->DirectoryLocked())
                    if (g_Registry.isFileOpen == nullptr || !g_Registry.isFileOpen(entry.name))
                        g_Registry.addStreamedFile(entry.name, entry.blocks, entry.offset, entry.end);
            }
            if (g_Registry.unlock)
                g_Registry.unlock();
        }
    }
    else if (!finished)
        return;
    // A disk-cached stream gets here only once finished, so none of its levels counts before then.
    m_LevelsComplete = complete;
    // With 3 levels and levelsBeforeStreaming at 1, the stream is ready after the first and stays
    // listed until the third.
    m_LevelsReady = m_LevelsComplete >= (int)m_Header.levelsBeforeStreaming;
    if (m_LevelsComplete >= levelCount)
        Unlist();
}

void FileStream::UpdateAllStreams()
{
    Mutex::AutoLock lock(ListMutex());
    WebStream* stream = g_ListHead;
    while (stream != nullptr)
    {
        // Read first, because UpdateProgress may unlist the stream and clear its links.
        WebStream* next = stream->m_Next;
        stream->UpdateProgress();
        stream = next;
    }
}
