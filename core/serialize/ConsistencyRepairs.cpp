/*
 * Keeps a chain of check scopes per thread and one record of repairs for the whole process. A
 * scope's constructor makes itself the thread's current source and its destructor puts the
 * previous one back, so nested scopes must end in reverse order. Repair text and repair notes both
 * turn the current source's file index into a path through the persistent manager. The count is
 * atomic, while the file list is guarded by a mutex.
 */
#include "core/serialize/ConsistencyRepairs.h"

#include <algorithm>
#include <atomic>

#include "core/serialize/PersistentManager.h"
#include "foundation/Mutex.h"
#include "foundation/StringUtils.h"

namespace
{
thread_local const ConsistencyCheckSource* t_Source = nullptr;
std::atomic<uint32_t> g_RepairCount{0};

struct RepairedFiles
{
    Mutex mutex;
    // Plain strings: the record outlives the engine's allocators.
    std::vector<std::string> files;
};
// Never deleted, so a repair noted during static destruction still finds the record.
RepairedFiles& Repaired()
{
    static RepairedFiles* repaired = new RepairedFiles();
    return *repaired;
}

// Without a manager the path is empty, which both callers treat as naming no file.
EngineString SourcePath(int32_t fileIndex)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->GetFilePathForReports(fileIndex) : EngineString();
}
}

ConsistencyCheckSource::ConsistencyCheckSource(int32_t fileIndex, int32_t pathID)
    : m_FileIndex(fileIndex), m_PathID(pathID), m_Outer(t_Source)
{
    t_Source = this;
}

ConsistencyCheckSource::~ConsistencyCheckSource()
{
    t_Source = m_Outer;
}

std::string RepairSourceText()
{
    if (t_Source == nullptr || t_Source->m_FileIndex < 0)
        return std::string();
    const EngineString path = SourcePath(t_Source->m_FileIndex);
    if (path.empty())
        return std::string();
    return FormatString(" (path ID %d in '%s')", (int)t_Source->m_PathID, path.c_str()).c_str();
}

void NoteConsistencyRepair()
{
    // Counted before the source is looked at, so a repair outside a source still counts. Relaxed
    // order is enough because the number guards no other data.
    g_RepairCount.fetch_add(1, std::memory_order_relaxed);
    if (t_Source == nullptr || t_Source->m_FileIndex < 0)
        return;
    const EngineString path = SourcePath(t_Source->m_FileIndex);
    if (path.empty())
        return;
    RepairedFiles& repaired = Repaired();
    Mutex::AutoLock lock(repaired.mutex);
    const std::string text(path.c_str());
    if (std::find(repaired.files.begin(), repaired.files.end(), text) == repaired.files.end())
        repaired.files.push_back(text);
}

uint32_t GetConsistencyRepairCount()
{
    return g_RepairCount.load(std::memory_order_relaxed);
}

std::vector<EngineString> GetFilesWithRepairs()
{
    RepairedFiles& repaired = Repaired();
    Mutex::AutoLock lock(repaired.mutex);
    std::vector<EngineString> files;
    for (const std::string& file : repaired.files)
        files.push_back(file.c_str());
    return files;
}

void ClearConsistencyRepairs()
{
    g_RepairCount.store(0, std::memory_order_relaxed);
    RepairedFiles& repaired = Repaired();
    Mutex::AutoLock lock(repaired.mutex);
    repaired.files.clear();
}
