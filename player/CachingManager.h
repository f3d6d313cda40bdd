#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

#include "foundation/EngineString.h"
#include "foundation/Mutex.h"
#include "foundation/Thread.h"

// The download cache below the application's Library folder: <Library>/QuarnCache, its "Temp"
// folder where downloads are assembled, and one cache folder ("Shared") of entry folders named
// by the SHA-1 of the download's key. Each entry and the cache keep an "__info" text file; an
// open "__lock" marks a folder in use. Entries unused for 150 days go at the scan; when space is
// short the least recently used go first. The web stream's disk-cache kinds reach it through the
// services this file installs at engine start (InstallWebStreamCacheServices).

struct CacheEntry
{
    EngineString path;
    uint32_t size;
    int time;
    bool operator<(const CacheEntry& other) const { return time < other.time; }
};

class Cache
{
public:
    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Open(const EngineString& folder, bool scan);
    void AddEntry(const EngineString& path, uint32_t size);
    bool FreeSpace(int64_t bytes);
    void WriteInfo(bool update);
    // The cache folder joined with `name`; with create the cache folder is made first (empty on
    // failure).
    EngineString GetEntryPath(const EngineString& name, bool create) const;
    // Waits for the scan to end (tests).
    void WaitForScan();

    int64_t GetUsed();
    int64_t GetMaximum() const { return m_Maximum; }
    int64_t GetFreeBytes() { return m_Maximum - GetUsed(); }
    int GetExpiry() const { return m_Expiry; }
    bool IsReady() const { return m_Ready; }
    size_t GetEntryCount();
    const EngineString& GetFolder() const { return m_Folder; }

    bool m_PerApplication;
    int64_t m_Maximum;
    int64_t m_MaximumCopy;

private:
    static int ScanThread(void* self);

    EngineString m_Folder;
    int m_Expiry;
    int64_t m_Used;
    int m_ExpirationDelay;
    Thread m_Worker;
    Mutex m_Lock;
    std::atomic<bool> m_Ready;  // set by the scan's thread, read by the main thread
    std::multiset<CacheEntry> m_Entries;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    void Init();
    void CreateActiveCache(const EngineString& folder, int64_t maximum, bool perApplication);
    Cache& GetActiveCache() { return *m_Active; }

private:
    Cache* m_Active;
};

CachingManager& GetCachingManager();

EngineString GetCacheRootPath();
EngineString GetCachePath(const EngineString& relative, bool create);
EngineString GetCacheEntryName(const Cache& cache, const EngineString& url, int version);
EngineString GetTempCachePath();
uint32_t WriteEntryInfo(const EngineString& folder, const std::vector<EngineString>& names, int time);
uint32_t WriteEntryInfoNow(const EngineString& folder, const std::vector<EngineString>& names);
// The last-use time of an entry info file; 0 when missing or not an entry info file.
int ReadEntryInfo(const EngineString& folder);
bool RenameCacheFile(const EngineString& from, const EngineString& to);
int64_t GetFolderSize(const EngineString& path);

// Lets cached web-stream downloads write into the active cache.
void InstallWebStreamCacheServices();
