/*
 * Keeps downloaded data in folders on disk and offers them to the web stream code through a table
 * of function pointers. The first GetCachingManager call builds the manager, opens the Shared
 * cache and clears abandoned download folders. Opening it starts a worker thread that measures
 * each entry folder and adds it to a set ordered by last-use time; FreeSpace deletes from the old
 * end of that set. m_Lock guards the set and the used size, while m_Ready tells that the scan is
 * over and also stops it early.
 */
#include "player/CachingManager.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "foundation/File.h"
#include "foundation/GUID.h"
#include "foundation/PathUtils.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/StringUtils.h"
#include "foundation/WebStreamDiskCache.h"
#include "platform/host/HostFolders.h"

namespace
{
constexpr int kExpirationDelay = 12960000; // 150 days
constexpr int64_t kNoLimit = 9223372036854775807LL;

int Now()
{
    return (int)time(nullptr);
}

bool WriteTextFile(const EngineString& path, const EngineString& text)
{
    File file;
    if (!file.Open(path, kWritePermission, kFileFlagSilentReturnOnOpenFail | kFileFlagRetryOnOpenFail))
        return false;
    const bool ok = file.Write(0, text.data(), text.size());
    file.Close();
    return ok;
}

// Splits at newlines and drops them. A final newline adds no empty line, and a missing or
// unreadable file gives no lines.
std::vector<EngineString> ReadLines(const EngineString& path)
{
    std::vector<EngineString> lines;
    EngineString text;
    if (!IsFileCreated(path) || !ReadFileToString(text, path))
        return lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == EngineString::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
}

EngineString GetCacheRootPath()
{
    const std::string caches = GetHostFolder(HostFolder::kCaches);
    if (caches.empty())
        return "";
    return JoinPath(GetParentPath(EngineString(caches.c_str())), "QuarnCache");
}

EngineString GetCachePath(const EngineString& relative, bool create)
{
    const EngineString path = relative.empty() ? GetCacheRootPath() : JoinPath(GetCacheRootPath(), relative);
    if (create && !CreateDirectoryRecursive(path))
        return "";
    return path;
}

// The key is the last path segment without its query, plus the version unless that is 0:
// data/level.bin?x=1 with version 3 hashes level.bin@3.
EngineString GetCacheEntryName(const Cache& cache, const EngineString& url, int version)
{
    const size_t slash = url.rfind('/');
    EngineString key = slash == EngineString::npos ? url : url.substr(slash + 1);
    const size_t query = key.find('?');
    if (query != EngineString::npos)
        key.resize(query);
    // The per-application text of the player settings is empty: nothing here sets it.
    (void)cache.m_PerApplication;
    if (version != 0)
        key += FormatString("@%d", version);
    return SHA1Hex(key.data(), key.size());
}

EngineString GetTempCachePath()
{
    GUID guid;
    CreateGUID(guid);
    return GetCachePath(JoinPath("Temp", GUIDToString(guid)), true);
}

uint32_t WriteEntryInfo(const EngineString& folder, const std::vector<EngineString>& names, int time)
{
    // The lines are the marker -1, the last-use time, the number of names and the names. Time 500
    // with names a and b gives 13 bytes, which is the return value; 0 means the write failed.
    EngineString text = FormatString("-1\n%d\n%d\n", time, (int)names.size());
    for (const EngineString& name : names)
        text += name + "\n";
    return WriteTextFile(JoinPath(folder, "__info"), text) ? (uint32_t)text.size() : 0;
}

uint32_t WriteEntryInfoNow(const EngineString& folder, const std::vector<EngineString>& names)
{
    return WriteEntryInfo(folder, names, Now());
}

int ReadEntryInfo(const EngineString& folder)
{
    const std::vector<EngineString> lines = ReadLines(JoinPath(folder, "__info"));
    // The negative first line tells an entry's info from the cache's own, which starts with its
    // expiry time.
    if (lines.size() < 2 || atoi(lines[0].c_str()) >= 0)
        return 0;
    return atoi(lines[1].c_str());
}

bool RenameCacheFile(const EngineString& from, const EngineString& to)
{
    return MoveFileOrDirectory(from, to);
}

int64_t GetFolderSize(const EngineString& path)
{
    if (!IsDirectoryCreated(path))
        return 0;
    std::set<EngineString> entries;
    GetDirectoryEntries(path, entries);
    int64_t size = 0;
    for (const EngineString& entry : entries)
    {
        struct stat info;
        // lstat does not follow symbolic links, so a link adds nothing to the size and cannot lead
        // the recursion in a circle.
        if (lstat(entry.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            size += GetFolderSize(entry);
        else if (S_ISREG(info.st_mode))
            size += info.st_size;
    }
    return size;
}

// ---------------------------------------------------------------------------------------------

Cache::Cache()
    : m_PerApplication(true), m_Maximum(0), m_MaximumCopy(0), m_Expiry(2147483647), m_Used(0),
      m_ExpirationDelay(kExpirationDelay), m_Ready(false)
{
}

Cache::~Cache()
{
    // Makes ScanThread leave its loop before the next folder. The wait must finish before the
    // members are destroyed, because the thread uses them.
    m_Ready = true;
    m_Worker.WaitForExit(true);
}

EngineString Cache::GetEntryPath(const EngineString& name, bool create) const
{
    const EngineString folder = GetCachePath(m_Folder, create);
    if (folder.empty())
        return "";
    return name.empty() ? folder : JoinPath(folder, name);
}

void Cache::Open(const EngineString& folder, bool scan)
{
    m_Folder = folder;
    m_Expiry = Now() + m_ExpirationDelay;
    const std::vector<EngineString> lines = ReadLines(JoinPath(GetCachePath(m_Folder, false), "__info"));
    if (!lines.empty())
        m_Expiry = (int)strtoll(lines[0].c_str(), nullptr, 10);
    if (!scan)
    {
        m_Ready = true;
        return;
    }
    {
        Mutex::AutoLock lock(m_Lock);
        m_Used = 0;
        m_Entries.clear();
    }
    // Must be cleared before the thread starts: ScanThread takes true as the signal to stop, and
    // an earlier Open without a scan leaves it true.
    m_Ready = false;
    m_Worker.SetName("QuarnCacheScan");
    m_Worker.Run(ScanThread, this);
}

int Cache::ScanThread(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::set<EngineString> items;
    GetDirectoryEntries(GetCachePath(cache.m_Folder, false), items);
    for (const EngineString& item : items)
    {
        if (cache.m_Ready || cache.m_Worker.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(item))
            cache.AddEntry(item, (uint32_t)GetFolderSize(item));
    }
    // WriteInfo locks m_Lock again on this thread, so the mutex has to be recursive.
    Mutex::AutoLock lock(cache.m_Lock);
    cache.WriteInfo(false);
    cache.m_Ready = true;
    return 0;
}

void Cache::WaitForScan()
{
    m_Worker.WaitForExit(false);
}

void Cache::AddEntry(const EngineString& path, uint32_t size)
{
    const int time = ReadEntryInfo(path);
    // An entry with the unknown time 0 does not expire; it is kept and sorts as the oldest. With
    // the clock at 20000000 the limit is 7040000, so an entry last used at 7000000 is deleted.
    if (time > 0 && time < Now() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path);
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_Used += size;
    m_Entries.insert(m_Entries.upper_bound(CacheEntry{"", 0, time}), CacheEntry{path, size, time});
}

// Goes from the oldest entry on until enough is free. With a maximum of 100, 90 used and 30
// wanted, deleting a 25-byte entry leaves 35 free and ends the loop. Entries that are in use or
// cannot be deleted are passed over, so the result can be false.
bool Cache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Entries.begin(); it != m_Entries.end() && m_Maximum - m_Used < bytes;)
    {
        const bool gone = !IsDirectoryCreated(it->path);
        if (gone || (!IsFileInUse(it->path) && DeleteFileOrDirectory(it->path)))
        {
            m_Used -= it->size;
            it = m_Entries.erase(it);
        }
        else
            ++it;
    }
    return m_Maximum - m_Used >= bytes;
}

// Writes the expiry, the number 1 and the oldest entry's time, but does not create a cache folder
// that does not exist. With update the expiry moves to a full delay from now; the scan passes
// false to keep the one that Open read.
void Cache::WriteInfo(bool update)
{
    const EngineString folder = GetCachePath(m_Folder, false);
    if (!IsDirectoryCreated(folder))
        return;
    if (update)
        m_Expiry = Now() + m_ExpirationDelay;
    Mutex::AutoLock lock(m_Lock);
    const int oldest = m_Entries.empty() ? 0 : m_Entries.begin()->time;
    WriteTextFile(JoinPath(folder, "__info"),
                  FormatString("%llu\n%d\n%llu\n", (unsigned long long)(int64_t)m_Expiry, 1,
                               (unsigned long long)(int64_t)oldest));
}

int64_t Cache::GetUsed()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Used;
}

size_t Cache::GetEntryCount()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Entries.size();
}

// ---------------------------------------------------------------------------------------------

CachingManager::CachingManager() : m_Active(nullptr) {}

CachingManager::~CachingManager()
{
    delete m_Active;
}

void CachingManager::Init()
{
    delete m_Active;
    m_Active = nullptr;
    CreateActiveCache("Shared", kNoLimit, false);
    // Downloads of an earlier run that are not in use any more.
    std::set<EngineString> temps;
    GetDirectoryEntries(GetCachePath("Temp", false), temps);
    // Both conditions must hold for a folder to stay: a leftover __lock file alone does not
    // protect it.
    for (const EngineString& temp : temps)
        if (!(IsFileCreated(JoinPath(temp, "__lock")) && IsFileInUse(temp)))
            DeleteFileOrDirectory(temp);
}

void CachingManager::CreateActiveCache(const EngineString& folder, int64_t maximum, bool perApplication)
{
    delete m_Active;
    m_Active = new Cache();
    Cache& cache = *m_Active;
    // This Open sets the folder and reads the old expiry without a scan. WriteInfo then stores a
    // renewed one, which the second Open reads back before it starts the thread.
    cache.Open(folder, false);
    if (IsDirectoryCreated(GetCachePath(folder, false)))
        cache.WriteInfo(true);
    cache.m_Maximum = cache.m_MaximumCopy = maximum;
    cache.m_PerApplication = perApplication;
    cache.Open(folder, true);
}

CachingManager& GetCachingManager()
{
    // Neither object is ever freed, so both stay usable during exit. Init runs under the lock, so
    // other threads wait until the manager is ready.
    static CachingManager* manager = nullptr;
    static Mutex* mutex = new Mutex();
    Mutex::AutoLock lock(*mutex);
    if (manager == nullptr)
    {
        manager = new CachingManager();
        manager->Init();
    }
    return *manager;
}

// ---------------------------------------------------------------------------------------------

namespace
{
EngineString ServiceTemporaryFolder()
{
    // Called first because Init deletes unused folders in Temp and could take the new one if it
    // ran later.
    GetCachingManager();
    return GetTempCachePath();
}
int64_t ServiceFreeBytes()
{
    return GetCachingManager().GetActiveCache().GetFreeBytes();
}
bool ServiceFreeSpace(int64_t bytes)
{
    return GetCachingManager().GetActiveCache().FreeSpace(bytes);
}
EngineString ServiceCacheFolder(bool create)
{
    return GetCachingManager().GetActiveCache().GetEntryPath("", create);
}
EngineString ServiceEntryName(const EngineString& url, int version)
{
    return GetCacheEntryName(GetCachingManager().GetActiveCache(), url, version);
}
void ServiceAddEntry(const EngineString& folder, uint32_t size)
{
    GetCachingManager().GetActiveCache().AddEntry(folder, size);
}

WebStreamCacheServices MakeServices()
{
    WebStreamCacheServices services;
    services.getTemporaryFolder = ServiceTemporaryFolder;
    services.getFreeBytes = ServiceFreeBytes;
    services.freeSpace = ServiceFreeSpace;
    services.getCacheFolder = ServiceCacheFolder;
    services.getEntryName = ServiceEntryName;
    services.writeEntryInfo = WriteEntryInfoNow;
    services.addEntry = ServiceAddEntry;
    return services;
}
// Has static storage because InstallWebStreamCacheServices hands out its address.
const WebStreamCacheServices g_CacheServices = MakeServices();
int g_Install = RegisterRuntimeCallbacks(0, InstallWebStreamCacheServices, nullptr, 0);
}

void InstallWebStreamCacheServices()
{
    (void)g_Install;
    SetWebStreamCacheServices(&g_CacheServices);
}
