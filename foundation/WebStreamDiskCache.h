#pragma once

#include <cstdint>
#include <vector>

#include "foundation/File.h"
#include "foundation/WebStreamFile.h"

// The file streams of cached container downloads: every packed file of the payload is written as
// a file of its own into a fresh temporary folder of the download cache, and at the end the
// folder moves into the cache under a name made from the URL and version. The cache itself lives
// above the foundation; it is reached through the services below, which its owner installs.

struct WebStreamCacheServices
{
    // A fresh, created temporary folder; empty when none could be made.
    EngineString (*getTemporaryFolder)() = nullptr;
    // Maximum minus used bytes of the active cache (read without its lock).
    int64_t (*getFreeBytes)() = nullptr;
    // Evicts until `bytes` fit; true when they fit.
    bool (*freeSpace)(int64_t bytes) = nullptr;
    // The active cache's folder, created when asked; empty on failure.
    EngineString (*getCacheFolder)(bool create) = nullptr;
    // The entry folder name for (url, version).
    EngineString (*getEntryName)(const EngineString& url, int version) = nullptr;
    // Writes the entry info file into `folder`; the bytes written, 0 on failure.
    uint32_t (*writeEntryInfo)(const EngineString& folder, const std::vector<EngineString>& names) = nullptr;
    // Registers a new entry folder and its size with the active cache.
    void (*addEntry)(const EngineString& folder, uint32_t size) = nullptr;
};

// Installs the services and with them the disk-cache kinds for cached downloads; null removes
// both (cached downloads then stay in memory).
void SetWebStreamCacheServices(const WebStreamCacheServices* services);

// What both disk-cache kinds share: the temporary folder with its "__lock", the one open packed
// file, and the move into the cache.
class WebStreamCacheWriter
{
public:
    WebStreamCacheWriter(const EngineString& url, int version);
    ~WebStreamCacheWriter();

    const EngineString& GetTemporaryFolder() const { return m_TempFolder; }
    // The space check before the first bytes; sets the error on the stream when it fails.
    bool CheckSpace(FileStream& stream, int64_t bytes);
    // Writes the piece of payload [at, at + length) into the files of the directory.
    void WritePiece(FileStream& stream, const std::vector<DirectoryEntry>& directory, uint32_t at,
                    const uint8_t* bytes, uint32_t length);
    // Checks the CRC over the written files, then moves the folder into the cache.
    void MoveIntoCache(FileStream& stream, const std::vector<DirectoryEntry>& directory);

private:
    File m_DataFile;
    File m_LockFile;
    EngineString m_CurrentFile;
    EngineString m_TempFolder;
    EngineString m_URL;
    int m_Version;
    uint32_t m_BytesWritten;
};

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const EngineString& url, int version);
    void AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    int GetStreamKind() const override { return kFileStreamCompressedDiskCache; }
    void StoreDecompressedData(uint32_t length) override;
    const EngineString& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

private:
    WebStreamCacheWriter m_Writer;
};

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const EngineString& url, int version);
    void AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end) override;
    void Finish() override;
    void ProcessData(const uint8_t* bytes, uint32_t length) override;
    int GetStreamKind() const override { return kFileStreamUncompressedDiskCache; }
    const EngineString& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

private:
    WebStreamCacheWriter m_Writer;
    bool m_DirectoryRead;
};
