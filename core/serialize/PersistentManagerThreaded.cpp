// Reading objects on the loading thread and activating them on the main thread.
#include <algorithm>
#include <cstdint>

#include "core/serialize/ConsistencyRepairs.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "foundation/Time.h"

void LoadProgress::Step(float count)
{
    done = std::min(done + count, total);
    if (output != nullptr)
        *output = total == 0.0f ? 1.0f : done * weight / total;
}

void PersistentManager::SetIntegrationClock(ClockFunction clock)
{
    m_IntegrationClock = clock != nullptr ? clock : &GetMonotonicSeconds;
}

PersistentManager::ActivationQueue::iterator PersistentManager::CreateThreadActivationEntry(int32_t instanceID,
                                                                                          bool markLoading,
                                                                                          int32_t fileIndex,
                                                                                          int32_t pathID)
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    ActivationQueue::iterator entry = m_ActivationQueue.insert(
        m_ActivationQueue.end(), ThreadActivationEntry{instanceID, nullptr, 0, fileIndex, pathID});
    m_ActivationIndex[instanceID] = entry;
    m_ActivationCount.store(m_ActivationIndex.size(), std::memory_order_release);
    if (markLoading)
        m_LoadingSet.insert(instanceID);
    return entry;
}

Object* PersistentManager::ReadObjectThreaded(SerializedFile& file, int32_t fileIndex, int32_t pathID,
                                              int32_t instanceID, bool persistent, bool markLoading)
{
    ActivationQueue::iterator entry = CreateThreadActivationEntry(instanceID, markLoading, fileIndex, pathID);
    Object* object = nullptr;
    if (!ReadFromFile(file, fileIndex, pathID, instanceID, kCreateObjectFromNonMainThread, persistent, object))
    {
        // Damaged bytes make no object (it is not in the map yet): the entry waits without one.
        DeleteObjectMemoryOnly(object);
        object = nullptr;
    }
    {
        // The object is published before its threaded step, so a reference to it met during that
        // step finds it instead of reading it twice.
        Mutex::AutoLock integrationLock(m_IntegrationLock);
        entry->object = object;
    }
    if (object != nullptr)
        object->OnAfterLoadThreaded();
    // Written under the lock, so the main thread sees the object whole before it sees it completed.
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    entry->completed = 1;
    return object;
}

void PersistentManager::ClearWaitingOrLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    {
        Mutex::AutoLock integrationLock(m_IntegrationLock);
        for (int i = 0; i < count; ++i)
            if (m_ActivationIndex.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    ObjectMapLock mapLock;
    ClearLoadedInstanceIDs(instanceIDs, count);
}

void PersistentManager::ClearLoadingSet()
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    m_LoadingSet.clear();
}

Object* PersistentManager::TakeOverThreadLoadedObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // After an activation error the main thread read the object itself: that one is in the map and
    // has woken. The loading thread's twin would be refused by the map, awake the other in its
    // place and leak; it is dropped instead.
    if (FindObjectInIDMapLocked(object->GetInstanceID()) != nullptr)
    {
        DeleteObjectMemoryOnly(object);
        return nullptr;
    }
    return object;
}

Object* PersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainLock);
    {
        Mutex::AutoLock integrationLock(m_IntegrationLock);
        ActivationIndex::iterator waiting = m_ActivationIndex.find(instanceID);
        // An entry without object is a read that failed (or is still running on this thread): a
        // second entry for the ID would leave the index naming only one of them.
        if (waiting != m_ActivationIndex.end())
            return waiting->second->object;
    }
    // A read of an object already activated would make a twin the ID map refuses.
    if (Object* loaded = FindObjectInIDMapLocked(instanceID))
        return loaded;

    SerializedObjectIdentifier identifier;
    SerializedFile* file = FindFileOfInstanceID(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    return ReadObjectThreaded(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                              !m_Remapper->IsInPreallocatedRange(instanceID), true);
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_MainLock);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    ClearWaitingOrLoadedInstanceIDs(ids.data(), count);

    for (int i = 0; i < count; ++i)
    {
        const int32_t instanceID = ids[i];
        bool skip = instanceID == 0;
        if (!skip)
        {
            Mutex::AutoLock integrationLock(m_IntegrationLock);
            skip = m_LoadingSet.count(instanceID) != 0;
        }
        SerializedObjectIdentifier identifier;
        SerializedFile* file = skip ? nullptr : FindFileOfInstanceID(instanceID, identifier);
        if (file == nullptr)
        {
            progress.Step(1);
            continue;
        }
        ReadObjectThreaded(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true);
        progress.Step(1);
    }
    ClearLoadingSet();
}

bool PersistentManager::LoadFileCompletelyThreaded(const EngineString& path, const int32_t* pathIDs,
                                                   int32_t* instanceIDs, int count, bool preallocate,
                                                   LoadProgress& progress)
{
    Mutex::AutoLock lock(m_MainLock);
    const int32_t fileIndex = InsertPathNameInternal(path, true);
    if (fileIndex == -1)
        return true;
    SerializedFile* file = GetSerializedFileInternal(fileIndex);
    if (file == nullptr)
        return true;

    dynamic_array<int32_t> allPathIDs(kMemTempAlloc);
    dynamic_array<int32_t> allInstanceIDs(kMemTempAlloc);
    if (count == -1)
    {
        file->GetAllFileIDs(allPathIDs);
        count = (int)allPathIDs.size();
        progress.total += (float)count;
        allInstanceIDs.resize_initialized((size_t)count, 0);
        pathIDs = allPathIDs.data();
        instanceIDs = allInstanceIDs.data();
    }
    if (count <= 0)
        return false;

    // The range first + 2 × path ID must hold every path ID: path IDs below 1 would fall under it
    // onto IDs handed out before, and a range past the 32-bit limit would wrap into negative
    // (run-time) IDs. Such a file gets its IDs from the Remapper instead.
    bool useRange = preallocate;
    int64_t firstID = 0;
    int64_t lastID = 0;
    if (useRange)
    {
        int32_t largest = 0;
        for (int i = 0; i < count; ++i)
        {
            if (pathIDs[i] < 1)
                useRange = false;
            largest = std::max(largest, pathIDs[i]);
        }
        firstID = (int64_t)m_Remapper->GetHighestInstanceID() + 2;
        lastID = firstID + 2 * (int64_t)largest;
        if (lastID > INT32_MAX - 1)
            useRange = false;
    }
    if (useRange)
    {
        m_Remapper->SetHighestInstanceID((int32_t)lastID);
        m_Remapper->SetPreallocatedRange(fileIndex, (int32_t)firstID, (int32_t)lastID);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = (int32_t)(firstID + 2 * (int64_t)pathIDs[i]);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper->GetOrCreateInstanceID(fileIndex, pathIDs[i]);
        ClearWaitingOrLoadedInstanceIDs(instanceIDs, count);
    }

    for (int i = 0; i < count; ++i)
    {
        const int32_t instanceID = instanceIDs[i];
        bool skip = instanceID == 0;
        if (!skip)
        {
            Mutex::AutoLock integrationLock(m_IntegrationLock);
            skip = m_LoadingSet.count(instanceID) != 0;
        }
        if (!skip)
            ReadObjectThreaded(*file, fileIndex, pathIDs[i], instanceID, !useRange);
        progress.Step(1);
    }

    ClearLoadingSet();
    if (useRange)
        m_Remapper->ClearPreallocatedRange();
    return false;
}

void PersistentManager::AllowIntegrationAndWait()
{
    {
        Mutex::AutoLock integrationLock(m_IntegrationLock);
        m_IntegrationAllowed = 1;
    }
    // The integrating thread raises m_IntegrationProgress as it takes objects off the queue; the
    // tenth of a second bounds the wait should a wake be missed by a path that does not raise it.
    for (;;)
    {
        {
            Mutex::AutoLock integrationLock(m_IntegrationLock);
            if (m_ActivationQueue.empty())
                break;
        }
        m_IntegrationProgress.WaitFor(0.1);
    }
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    m_IntegrationAllowed = 0;
}

bool PersistentManager::IsThreadLoading(int32_t instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    return m_ActivationIndex.count(instanceID) != 0 || m_LoadingSet.count(instanceID) != 0;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    return !m_ActivationQueue.empty();
}

bool PersistentManager::IsIntegrationAllowed()
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    return m_IntegrationAllowed != 0;
}

Object* PersistentManager::GetThreadLoadedObject(int32_t instanceID)
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    ActivationIndex::iterator found = m_ActivationIndex.find(instanceID);
    return found != m_ActivationIndex.end() ? found->second->object : nullptr;
}

void PersistentManager::IntegrateThreadedObjects(float timeLimit)
{
    // The flag is read under the lock: taking the lock first keeps the pass from ever waiting.
    if (!m_IntegrationLock.TryLock())
        return;
    if (!m_IntegrationAllowed)
    {
        m_IntegrationLock.Unlock();
        return;
    }
    const double start = m_IntegrationClock();
    while (!m_ActivationQueue.empty())
    {
        ThreadActivationEntry& entry = m_ActivationQueue.front();
        if (!entry.completed)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            break;
        }
        Object* object = TakeOverThreadLoadedObject(entry.object);
        const int32_t fileIndex = entry.fileIndex;
        const int32_t pathID = entry.pathID;
        m_ActivationIndex.erase(entry.instanceID);
        m_ActivationCount.store(m_ActivationIndex.size(), std::memory_order_release);
        m_ActivationQueue.pop_front();
        if (object != nullptr)
            Object::InsertIntoIDMapLocked(object);
        m_IntegrationLock.Unlock();
        if (object != nullptr)
        {
            {
                ConsistencyCheckSource source(fileIndex, pathID);
                CheckConsistencyAfterLoad(*object);
            }
            object->OnAfterLoad(kDidLoadThreaded);
        }

        if (!m_IntegrationLock.TryLock())
        {
            m_IntegrationProgress.Set();
            return;
        }
        if (!m_IntegrationAllowed)
            break;
        // Reaching the limit (not only passing it) ends the pass, so a limit of 0 activates
        // exactly one entry whatever the clock's resolution.
        if (m_IntegrationClock() - start >= (double)timeLimit)
            break;
    }
    m_IntegrationLock.Unlock();
    m_IntegrationProgress.Set();
}

Object* PersistentManager::ExtractThreadLoadedObject(int32_t instanceID)
{
    // Nothing waits (the usual case on the main thread): no lock needed to say so.
    if (m_ActivationCount.load(std::memory_order_acquire) == 0)
        return nullptr;
    m_IntegrationLock.Lock();
    ActivationIndex::iterator found = m_ActivationIndex.find(instanceID);
    if (found == m_ActivationIndex.end())
    {
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    ActivationQueue::iterator entry = found->second;
    if (!entry->completed)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    Object* object = TakeOverThreadLoadedObject(entry->object);
    const int32_t fileIndex = entry->fileIndex;
    const int32_t pathID = entry->pathID;
    m_ActivationIndex.erase(found);
    m_ActivationCount.store(m_ActivationIndex.size(), std::memory_order_release);
    m_ActivationQueue.erase(entry);
    if (object == nullptr)
    {
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    Object::InsertIntoIDMapLocked(object);
    m_IntegrationLock.Unlock();
    m_IntegrationProgress.Set();
    {
        ConsistencyCheckSource source(fileIndex, pathID);
        CheckConsistencyAfterLoad(*object);
    }
    object->OnAfterLoad(kDidLoadThreaded);
    return object;
}

void PersistentManager::ExtractAllThreadedObjects(LoadedObjectQueue& queue)
{
    Mutex::AutoLock integrationLock(m_IntegrationLock);
    queue.Reserve(m_ActivationQueue.size());
    for (const ThreadActivationEntry& entry : m_ActivationQueue)
        if (Object* object = TakeOverThreadLoadedObject(entry.object))
            queue.Add(object, entry.fileIndex, entry.pathID);
    m_ActivationIndex.clear();
    m_ActivationCount.store(0, std::memory_order_release);
    m_ActivationQueue.clear();
}

void PersistentManager::AwakeLoadedObjectQueue(LoadedObjectQueue& queue)
{
    queue.AwakeAll(kDidLoadThreaded);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadedObjectQueue queue;
    queue.Init(kMemSerialization);
    ExtractAllThreadedObjects(queue);
    queue.RegisterAllInIDMap();
    queue.CheckConsistencyAll();
    AwakeLoadedObjectQueue(queue);
    queue.Clear();
}
