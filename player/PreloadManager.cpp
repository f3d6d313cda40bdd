/*
 * Loads levels on a background thread and brings them into the scene on the main thread.
 * AddToQueue hands over an operation, and Step starts the thread when there is work. The thread
 * runs Perform, publishes the operation in m_AwaitingIntegration and sleeps until Step has called
 * IntegrateMainThread. Finished operations go to m_Finished, where the main thread completes and
 * releases them. m_QueueMutex guards the queue, m_Finished and the changes of m_Processing, while
 * reading goes through a replaceable persistence interface.
 */
#include "player/PreloadManager.h"

#include <algorithm>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "core/PreloadData.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "player/LevelSwitching.h"
#include "player/PlayerLoop.h"

namespace
{
constexpr unsigned kPreloadThreadStackSize = 524288;

// The engine's forwarder to the persistent manager; without one nothing is read.
class PersistentManagerForwarder : public LevelLoadPersistence
{
public:
    void Lock() override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->Lock();
    }
    void Unlock() override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->Unlock();
    }
    int32_t GetInstanceIDFromPathAndFileID(const EngineString& path, int32_t localID) override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager != nullptr ? manager->GetInstanceIDFromPathAndFileID(path, localID) : 0;
    }
    // Fills two parallel arrays: classIDs[i] is the class of localIDs[i]. Both are emptied first,
    // so a failed call leaves no old entries behind.
    bool GetFileObjects(const EngineString& path, dynamic_array<int32_t>& localIDs,
                        dynamic_array<int32_t>& classIDs) override
    {
        localIDs.clear();
        classIDs.clear();
        PersistentManager* manager = GetPersistentManager();
        SerializedFile* file = manager != nullptr ? manager->GetSerializedFile(path) : nullptr;
        if (file == nullptr)
            return false;
        file->GetAllFileIDs(localIDs);
        for (size_t i = 0; i < localIDs.size(); ++i)
            classIDs.push_back(file->GetClassIDOfPathID(localIDs[i]));
        return true;
    }
    Object* LoadObjectThreaded(int32_t instanceID) override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager != nullptr ? manager->LoadObjectThreaded(instanceID) : nullptr;
    }
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress) override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->LoadObjectsThreaded(instanceIDs, count, progress);
        else
            progress.Step((float)count);
    }
    bool LoadFileCompletelyThreaded(const EngineString& path, const int32_t* localIDs, int32_t* instanceIDs,
                                    int count, bool freshInstanceIDs, LoadProgress& progress) override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager == nullptr ||
               manager->LoadFileCompletelyThreaded(path, localIDs, instanceIDs, count, freshInstanceIDs, progress);
    }
    void AllowIntegrationAndWait() override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->AllowIntegrationAndWait();
    }
    void ExtractAllThreadedObjects(LoadedObjectQueue& queue) override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->ExtractAllThreadedObjects(queue);
    }
    void IntegrateThreadedObjects(float budgetSeconds) override
    {
        if (PersistentManager* manager = GetPersistentManager())
            manager->IntegrateThreadedObjects(budgetSeconds);
    }
    uint32_t GetDamageCount() override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager != nullptr ? manager->GetDamageCount() : 0;
    }
    void AddMissingFiles(const EngineString& path, std::vector<EngineString>& missing) override
    {
        PersistentManager* manager = GetPersistentManager();
        if (manager == nullptr || path.empty())
            return;
        // An existing file is opened with its references, and the call adds to the list whatever
        // it finds missing. A file that is not there goes into the list itself.
        if (IsFileCreated(manager->ResolvePathAlias(path)))
        {
            manager->OpenFileAndReferences(path, &missing);
            return;
        }
        // Lower case makes two spellings of one path compare equal, so "Level1" and "level1" give
        // one entry.
        const EngineString name = ToLower(path);
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    bool HasThreadedObjectsToIntegrate() override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager != nullptr && manager->HasThreadedObjectsToIntegrate();
    }
    bool IsIntegrationAllowed() override
    {
        PersistentManager* manager = GetPersistentManager();
        return manager == nullptr || manager->IsIntegrationAllowed();
    }
};

PersistentManagerForwarder s_Forwarder;
// Not owned: whoever sets a replacement keeps it alive until null is set, which brings the
// forwarder back.
LevelLoadPersistence* s_Persistence = nullptr;
PreloadManagerHooks s_PreloadHooks;
PreloadManager* s_PreloadManager = nullptr;
}

LevelLoadPersistence& GetLevelLoadPersistence()
{
    return s_Persistence != nullptr ? *s_Persistence : s_Forwarder;
}

void SetLevelLoadPersistence(LevelLoadPersistence* persistence)
{
    s_Persistence = persistence;
}

PreloadManagerHooks& GetPreloadManagerHooks()
{
    return s_PreloadHooks;
}

// The result is in seconds per step: normal priority gives 0.01, that is 10 ms. A priority not
// listed gets the below-normal budget.
float IntegrationBudgetForPriority(int priority)
{
    switch (priority)
    {
    case kLowPriority: return 2.0f / 1000.0f;
    case kBelowNormalPriority: return 4.0f / 1000.0f;
    case kNormalPriority: return 10.0f / 1000.0f;
    case kHighPriority: return 50.0f / 1000.0f;
    default: return 4.0f / 1000.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// The level operation

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const EngineString& levelPath,
                                                        const EngineString& preloadDataPath, int levelIndex,
                                                        int loadKind, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation =
        new PreloadLevelOperation(levelPath, preloadDataPath, levelIndex, loadKind, mustCompleteNextFrame);
    // The operation joins the queue fully built, since the preload thread may pick it up as soon
    // as it is added.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation::PreloadLevelOperation(const EngineString& levelPath, const EngineString& preloadDataPath,
                                             int levelIndex, int loadKind, bool mustCompleteNextFrame)
    : m_PreloadAssets(kMemDynamicArray),
      m_LevelIndex(levelIndex),
      m_LevelPath(levelPath),
      m_PreloadDataPath(preloadDataPath),
      m_LoadKind(loadKind),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    m_LoadedObjects.Init(kMemDynamicArray);
}

// Called last on every path, because a waiter that sees the flag takes the operation's results as
// complete.
void PreloadLevelOperation::SetDone()
{
    // The release store orders the progress before the flag a waiter reads.
    m_Progress.store(1.0f, std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_release);
}

// Runs on the preload thread. It collects the level's preload list, selects the objects of the
// level file, reads both, and leaves the level's objects in m_LoadedObjects for
// IntegrateMainThread. With an empty level path it reads the preload assets alone.
void PreloadLevelOperation::Perform()
{
    PreloadManagerHooks& hooks = GetPreloadManagerHooks();
    LevelLoadPersistence& persistence = GetLevelLoadPersistence();
    if (hooks.beginProceduralLoad != nullptr)
        hooks.beginProceduralLoad();
    // Damage is judged by comparing counts, so this must be taken before anything is read. With 3
    // before and 5 after, the load counts as damaged; an unchanged 3 does not.
    const uint32_t damageBefore = persistence.GetDamageCount();

    // The level's preload list: the PreloadData with local ID 1 of the shared-assets file.
    if (!m_PreloadDataPath.empty())
    {
        const int32_t preloadID = persistence.GetInstanceIDFromPathAndFileID(m_PreloadDataPath, 1);
        // An object already in the map is used as it is. Reading it is the fallback, tried when
        // the file gave a usable ID.
        Object* object = FindObjectInIDMapLocked(preloadID);
        if (object == nullptr && preloadID != 0)
            object = persistence.LoadObjectThreaded(preloadID);
        // The class is checked before the cast, since local ID 1 could belong to an object of
        // another class.
        if (object != nullptr && IsDerivedFrom(object->GetClassID(), PreloadData::kClassID))
        {
            PreloadData& preload = *static_cast<PreloadData*>(object);
            for (const PPtr<Object>& asset : preload.m_Assets)
                m_PreloadAssets.push_back(asset.GetInstanceID());
        }
    }

    // The level file's objects, less the global managers (read at start-up) and, in additive
    // loads, the level managers other than the lightmap settings.
    dynamic_array<int32_t> selected(kMemTempAlloc);
    if (!m_LevelPath.empty())
    {
        dynamic_array<int32_t> localIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        // The lock is held while the file's object list is copied; the copy is then filtered.
        persistence.Lock();
        if (persistence.GetFileObjects(m_LevelPath, localIDs, classIDs))
        {
            for (size_t i = 0; i < localIDs.size(); ++i)
            {
                const int classID = classIDs[i];
                // Global managers already exist, so reading them again with a level would bring in
                // second copies.
                if (IsDerivedFrom(classID, kGlobalGameManagerClassID))
                    continue;
                if (IsDerivedFrom(classID, kLevelGameManagerClassID) && m_LoadKind == kLoadLevelAdditive &&
                    classID != kLightmapSettingsClassID)
                    continue;
                selected.push_back(localIDs[i]);
            }
        }
        persistence.Unlock();
    }

    LoadProgress progress;
    float progressValue = 0.0f;
    progress.output = &progressValue;
    // Reading accounts for progress up to 0.9, and the step to 1 is left to SetDone. With 20
    // preload assets and 80 level objects the total is 100.
    progress.weight = 0.9f;
    progress.total = (float)(m_PreloadAssets.size() + selected.size());
    // The loading calls write to a plain local float on this thread; copying it into the atomic
    // after each stage is what makes it visible to the main thread.
    auto publish = [&] { m_Progress.store(progressValue); };

    persistence.LoadObjectsThreaded(m_PreloadAssets.data(), (int)m_PreloadAssets.size(), progress);
    publish();

    if (!m_LevelPath.empty())
    {
        if (!m_PreloadDataPath.empty())
            persistence.LoadFileCompletelyThreaded(m_PreloadDataPath, nullptr, nullptr, -1, false, progress);
        publish();
        // Stands before the lock is taken and before the level's own objects are read. The main
        // thread goes on calling IntegrateThreadedObjects from Step in the meantime, so it must
        // not be blocked on this operation.
        persistence.AllowIntegrationAndWait();

        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        // One slot per selected object, set to 0, because the call below takes this array and the
        // selected IDs with one shared count.
        instanceIDs.resize_initialized(selected.size(), 0);
        // One lock covers both the read and the extraction, so no other holder of it can come
        // between reading the level's objects and moving them into m_LoadedObjects.
        persistence.Lock();
        persistence.LoadFileCompletelyThreaded(m_LevelPath, selected.data(), instanceIDs.data(), (int)selected.size(),
                                               true, progress);
        persistence.ExtractAllThreadedObjects(m_LoadedObjects);
        persistence.Unlock();
        publish();
        if (persistence.GetDamageCount() != damageBefore)
        {
            // A file the level needs that is not there makes its objects read as damaged (a
            // script behaviour without its script, a reference into nothing): that file is named.
            persistence.Lock();
            persistence.AddMissingFiles(m_PreloadDataPath, m_MissingFiles);
            persistence.AddMissingFiles(m_LevelPath, m_MissingFiles);
            persistence.Unlock();
            // Stored after m_MissingFiles is filled, so the main thread finds the list complete
            // once it sees the flag.
            m_FoundDamage.store(true);
        }

        if (hooks.waitForProceduralLoad != nullptr)
            hooks.waitForProceduralLoad(progress);
        // The operation is not marked done here: its objects are read but not yet in the scene.
        // IntegrateMainThread sets it done.
        m_Progress.store(0.9f);
    }
    else
    {
        persistence.AllowIntegrationAndWait();
        if (hooks.waitForProceduralLoad != nullptr)
            hooks.waitForProceduralLoad(progress);
        // No level has to be brought into the scene, so the operation is marked done on the
        // preload thread.
        SetDone();
    }
}

// Second half of the operation, called by Step on the main thread while the preload thread sleeps,
// so m_LoadedObjects needs no lock here. It either discards the damaged level or passes the
// objects to the function for the load kind.
void PreloadLevelOperation::IntegrateMainThread()
{
    PreloadManagerHooks& hooks = GetPreloadManagerHooks();
    if (hooks.processTextureUploads != nullptr)
        hooks.processTextureUploads();

    if (m_FoundDamage.load())
    {
        // The damaged data was named as it was read. None of the level's objects entered the map
        // or woke: they go, and the scene that was there stays.
        for (int list = 0; list < LoadedObjectQueue::kGroupCount; ++list)
            for (const LoadedObjectQueue::Entry& entry : m_LoadedObjects.GetList(list))
                DeleteObjectMemoryOnly(entry.object);
        // Damage without a missing file gets the general message; otherwise there is one message
        // for each missing file.
        if (m_MissingFiles.empty())
            ErrorString(FormatString("The level '%s' was not loaded: its data is damaged.", m_LevelPath.c_str()).c_str());
        for (const EngineString& missing : m_MissingFiles)
            ErrorString(
                FormatString("The level '%s' refers to '%s', which is missing.", m_LevelPath.c_str(), missing.c_str())
                    .c_str());
        m_MissingFiles.clear();
        m_PreloadAssets.clear();
        // The entries point to objects deleted above, so the queue is emptied before anyone can
        // use them.
        m_LoadedObjects.Clear();
        // A failed load is marked done too; otherwise code waiting for this operation would wait
        // for ever.
        SetDone();
        return;
    }

    switch (m_LoadKind)
    {
    case kLoadLevelReplacing: LoadLevelReplacing(m_LevelIndex, m_LevelPath, m_LoadedObjects); break;
    case kLoadLevelAdditive:
    case kLoadLevelAdditiveAsync: LoadLevelAdditive(m_LevelPath, m_LoadedObjects); break;
    case kLoadMainData: LoadMainData(m_LoadedObjects); break;
    default: break;
    }

    // The temporary lists are dropped before the operation is marked done, while the level is
    // already in place.
    m_PreloadAssets.clear();
    m_LoadedObjects.Clear();
    SetDone();
}

// ---------------------------------------------------------------------------------------------
// The manager

PreloadManager::PreloadManager()
    : m_Processing(nullptr), m_AwaitingIntegration(nullptr), m_ScriptingDomain(nullptr)
{
    // Gives the thread its name; Step starts it once there is work.
    m_Thread.SetName("QuarnPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Takes the queue's own reference before the operation becomes visible to the thread.
        // FinishOperations or Stop gives it back, so the caller may drop its own reference while
        // loading goes on.
        operation->Retain();
        m_Queue.push_back(operation);
    }
    // Wakes a sleeping thread. If none is running yet, the next Step that may start one does so.
    m_ThreadWake.Set();
}

int PreloadManager::ThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->RunThread();
    return 0;
}

// Loop of the preload thread. It takes one operation at a time through reading, main-thread
// integration and hand-over, until a quit is signalled. An operation already taken is carried to
// its end, because the signal is checked between operations.
void PreloadManager::RunThread()
{
    PlayerServices& scripting = GetPlayerServices();
    // Remembered for the end of the thread, so that it detaches only if it attached.
    const bool attached = m_ScriptingDomain != nullptr && scripting.attachThread != nullptr;
    if (attached)
        scripting.attachThread(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;

    while (!m_Thread.IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            m_QueueMutex.Unlock();
            // Waits outside the lock so that AddToQueue can get in. The limit of 0.1 seconds means
            // the quit request is looked at again even without a wake.
            m_ThreadWake.WaitFor(0.1);
            continue;
        }
        // The highest priority wins; the first queued among equals.
        size_t chosen = 0;
        // The strict comparison keeps the earlier entry on a tie: priorities 0, 2, 2 choose index
        // 1.
        for (size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[chosen]->GetPriority())
                chosen = i;
        PreloadManagerOperation* operation = m_Queue[chosen];
        m_Queue.erase(m_Queue.begin() + (std::ptrdiff_t)chosen);
        // Set under the same lock that removes it from the queue, so IsLoading cannot find the
        // operation in neither place.
        m_Processing = operation;
        m_QueueMutex.Unlock();

        m_ProcessingMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_AwaitingIntegration.store(operation, std::memory_order_seq_cst);
            // The processing mutex is free while the main thread integrates, but m_Processing
            // stays set, so the manager still counts as loading.
            m_ProcessingMutex.Unlock();
            m_MainThreadWake.Set();
            // Blocks until Step has integrated the operation. Whoever waits for this thread to end
            // must therefore keep calling Step.
            m_IntegrationSignal.WaitForSignal();
            m_ProcessingMutex.Lock();
        }
        m_QueueMutex.Lock();
        // Moving to m_Finished and clearing m_Processing happen under one lock, so IsIdle cannot
        // see the operation as gone before it is handed over.
        m_Finished.push_back(operation);
        m_Processing = nullptr;
        m_QueueMutex.Unlock();
        m_ProcessingMutex.Unlock();
        m_MainThreadWake.Set();
    }

    if (attached && scripting.detachThread != nullptr)
        scripting.detachThread();
    // Wakes a main thread waiting in Stop, so it need not sleep out its full interval.
    m_MainThreadWake.Set();
}

// Called on the main thread. One operation that must complete by the next frame, queued or in
// progress, makes this call block until all operations have been loaded; otherwise it does a
// single step.
void PreloadManager::UpdateMainThread()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete |= operation->MustCompleteNextFrame();
        if (m_Processing != nullptr)
            mustComplete |= m_Processing->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllOperations();
    else
        UpdateStep(false);
}

void PreloadManager::UpdateStep(bool force)
{
    Step(force, force, true);
}

// One round of main-thread work. `force` is passed on to the integration of procedural outputs,
// `forceActivation` integrates a level even if its operation withholds activation, and
// `mayStartThread` permits a new thread.
void PreloadManager::Step(bool force, bool forceActivation, bool mayStartThread)
{
    PreloadManagerHooks& hooks = GetPreloadManagerHooks();
    if (mayStartThread && !m_Thread.IsRunning())
    {
        bool hasWork;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            hasWork = !m_Queue.empty();
        }
        if (hasWork)
        {
            // A thread that ended on its own (after a stop) is joined before it runs again.
            m_Thread.WaitForExit(false);
            // The domain is fetched here on the main thread and left in the member before the
            // thread starts, which reads it once and clears it.
            void* (*getDomain)() = GetPlayerServices().getDomain;
            m_ScriptingDomain = getDomain != nullptr ? getDomain() : nullptr;
            m_Thread.Run(&PreloadManager::ThreadEntry, this, kPreloadThreadStackSize);
        }
    }

    if (hooks.processTextureUploads != nullptr)
        hooks.processTextureUploads();
    // FinishOperations sets the flag at the end of a step, so the memory goes in a later step,
    // once nothing is queued, processed or waiting. Several loads in a row thus share one release.
    if (m_ReleaseAfterLoad && IsIdle() && m_AwaitingIntegration.load(std::memory_order_seq_cst) == nullptr)
    {
        m_ReleaseAfterLoad = false;
        if (hooks.releaseFreedMemory != nullptr)
            hooks.releaseFreedMemory();
    }
    if (hooks.hasPendingProceduralOutputs != nullptr && hooks.hasPendingProceduralOutputs() &&
        hooks.integrateProceduralOutputs != nullptr)
        hooks.integrateProceduralOutputs(force);

    GetLevelLoadPersistence().IntegrateThreadedObjects(IntegrationBudgetForPriority(m_Thread.GetPriority()));

    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_seq_cst);
    if (awaiting != nullptr && (awaiting->GetAllowSceneActivation() || forceActivation))
    {
        // Cleared before integration, so a Step entered from within IntegrateMainThread does not
        // integrate the same operation twice.
        m_AwaitingIntegration.store(nullptr, std::memory_order_seq_cst);
        awaiting->IntegrateMainThread();
        // The semaphore's post orders the integration before the loading thread's wake.
        m_IntegrationSignal.Signal();
    }

    FinishOperations();
}

void PreloadManager::FinishOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The list is swapped out under the lock and worked through without it, so a continued
        // coroutine may queue another load, which needs the same mutex.
        finished.swap(m_Finished);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        // Returns the reference taken in AddToQueue. The operation may be destroyed here, so it is
        // not touched afterwards.
        operation->Release();
        m_ReleaseAfterLoad = true;
    }
}

// Stricter than IsLoading: an operation in m_Finished that the main thread has not completed yet
// is no longer loading, but the manager is not idle.
bool PreloadManager::IsIdle()
{
    if (m_ProcessingMutex.IsLocked())
        return false;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Processing == nullptr && m_Queue.empty() && m_Finished.empty();
}

bool PreloadManager::IsLoading()
{
    if (m_ProcessingMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Processing != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllOperations()
{
    // Between steps the main thread waits for the preload thread's news (an operation awaiting
    // integration or finished) or a millisecond, whichever comes first: objects the thread reads
    // may become ready for integration at any time, and nothing says so. Objects it can integrate
    // it integrates without a pause.
    while (IsLoading())
    {
        // Activation is forced, since an operation that withholds it would otherwise keep this
        // loop running for ever.
        Step(false, true, true);
        LevelLoadPersistence& persistence = GetLevelLoadPersistence();
        if (!persistence.HasThreadedObjectsToIntegrate() || !persistence.IsIntegrationAllowed())
            m_MainThreadWake.WaitFor(0.001);
    }
}

// Has no effect while the thread is not running. On a running thread it also changes how long Step
// may integrate objects, as the budget follows the thread's priority.
void PreloadManager::SetThreadPriority(int priority)
{
    if (m_Thread.IsRunning())
        m_Thread.SetPriority((ThreadPriority)priority);
}

// Ends the thread first and then empties the lists. It can be called again: with no thread running
// and nothing queued it finds nothing to do.
void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_ThreadWake.Set();
    while (m_Thread.IsRunning())
    {
        // The thread is never started again from here: a restart would clear the quit request.
        Step(true, true, false);
        m_MainThreadWake.WaitFor(0.01);
    }
    m_Thread.WaitForExit(true);
    // Operations that ran to their end still get their coroutine continued; those left in the
    // queue get it cleaned up below.
    FinishOperations();

    std::vector<PreloadManagerOperation*> queued;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        queued.swap(m_Queue);
        for (PreloadManagerOperation* operation : m_Finished)
            queued.push_back(operation);
        m_Finished.clear();
    }
    for (PreloadManagerOperation* operation : queued)
    {
        operation->CleanupCoroutine();
        // Gives back the queue's reference for an operation that is being dropped.
        operation->Release();
    }
    m_ScriptingDomain = nullptr;
}

// Creates the manager on first use, without a lock.
PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

// Tests the pointer directly, since GetPreloadManager would create a manager just to stop it.
void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    s_PreloadManager->Stop();
    delete s_PreloadManager;
    // Cleared so that a later GetPreloadManager builds a new manager and does not return the
    // deleted one.
    s_PreloadManager = nullptr;
}
