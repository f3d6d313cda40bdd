#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "foundation/LowLevelAllocator.h"
#include "foundation/Mutex.h"
#include "foundation/Semaphore.h"
#include "foundation/WakeEvent.h"
#include "foundation/Thread.h"
#include "player/AsyncOperation.h"

// Level loading in the background. The preload thread "QuarnPreload" takes operations from a
// priority queue and performs their reading half; an operation that must touch live objects then
// waits, with the preload thread blocked on a semaphore, until the main thread's per-frame step
// has run its integration half. Objects the thread reads are integrated on the main thread within
// a time budget per frame that depends on the thread priority.
//
// Threads: the preload thread runs PreloadManager's thread body and the operations' Perform;
// everything else is main-thread only, except AddToQueue (any thread).

// What the preload thread needs of the persistent manager's threaded loading (progress records are
// the persistent manager's LoadProgress). The engine's instance forwards to the persistent manager;
// tests install their own.
class LevelLoadPersistence
{
public:
    virtual ~LevelLoadPersistence() {}

    // The persistent manager's main lock.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The instance ID of the object with the local ID in the file at path (assigned when new).
    virtual int32_t GetInstanceIDFromPathAndFileID(const EngineString& path, int32_t localID) = 0;
    // The local IDs of every object of the path's file in file order, with each one's recorded
    // class ID. False (both lists empty) when the path has no file. Called under Lock.
    virtual bool GetFileObjects(const EngineString& path, dynamic_array<int32_t>& localIDs,
                                dynamic_array<int32_t>& classIDs) = 0;
    // Loading-thread reads, for main-thread integration later.
    virtual Object* LoadObjectThreaded(int32_t instanceID) = 0;
    virtual void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress) = 0;
    // localIDs null with count -1 reads every object of the file and adds their number to the
    // progress total. True when the file cannot be found.
    virtual bool LoadFileCompletelyThreaded(const EngineString& path, const int32_t* localIDs, int32_t* instanceIDs,
                                            int count, bool freshInstanceIDs, LoadProgress& progress) = 0;
    // Loading thread: lets the main thread integrate and waits until everything read is integrated.
    virtual void AllowIntegrationAndWait() = 0;
    // Moves every thread-read object into the queue.
    virtual void ExtractAllThreadedObjects(LoadedObjectQueue& queue) = 0;
    // Main thread: integrates thread-read objects while allowed, for about the budget.
    virtual void IntegrateThreadedObjects(float budgetSeconds) = 0;
    // Grows with every damaged file or object met by a read (the persistent manager's count); a
    // level whose reads made it grow is not put in place.
    virtual uint32_t GetDamageCount() { return 0; }
    // Adds to `missing` (each once) the path's file, when it is not on disk, else every file it
    // reaches through its references (and theirs) that is not on disk, as their slots name them.
    // Called under Lock; none by default.
    virtual void AddMissingFiles(const EngineString& path, std::vector<EngineString>& missing) {}
    virtual bool HasThreadedObjectsToIntegrate() = 0;
    // The loading thread waits in AllowIntegrationAndWait, so integration passes do their work.
    virtual bool IsIntegrationAllowed() { return true; }
};

// The installed instance, else the engine's forwarder to the persistent manager. Never null.
LevelLoadPersistence& GetLevelLoadPersistence();
// Null restores the engine's forwarder. The instance stays its installer's.
void SetLevelLoadPersistence(LevelLoadPersistence* persistence);

// Steps of other subsystems the preload manager runs when they exist; each may be null.
struct PreloadManagerHooks
{
    // One step of the texture upload queue that loading fills.
    void (*processTextureUploads)() = nullptr;
    // Procedural textures: outputs of the current load are pending; integrate them (waiting when
    // asked); count a new load; on the loading thread, wait for the current load's outputs.
    bool (*hasPendingProceduralOutputs)() = nullptr;
    void (*integrateProceduralOutputs)(bool wait) = nullptr;
    void (*beginProceduralLoad)() = nullptr;
    void (*waitForProceduralLoad)(LoadProgress& progress) = nullptr;
    // Once the operations that finished have been handed back, nothing is queued or loading and
    // the textures they queued are uploaded: the system heap's free pages go back to the system
    // (a load frees its read buffers and the pixels of the textures nobody reads, much of it in
    // the loading thread's own heap, which nothing else fills again).
    void (*releaseFreedMemory)() = &LowLevelAllocator::ReleaseFreePages;
    // The thread attaches to the managed runtime through the player's services
    // (PlayerServices in PlayerLoop.h).
};
PreloadManagerHooks& GetPreloadManagerHooks();

// An operation the preload manager runs: Perform on the preload thread, then, when
// HasIntegrateMainThread, IntegrateMainThread in a main-thread step.
class PreloadManagerOperation : public AsyncOperation
{
public:
    virtual void Perform() = 0;
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    virtual bool MustCompleteNextFrame() = 0;
};

// How a level operation's objects are put in place on the main thread.
enum LevelLoadKind
{
    kLoadLevelReplacing = 0,
    kLoadLevelAdditive = 1,
    kLoadMainData = 2,
    kLoadLevelAdditiveAsync = 5,
};

// Reads a level (or only a level's preload assets when the level path is empty) on the preload
// thread; the main-thread half hands the objects to the level loaders. Progress is 0 while queued,
// rises to 0.9 while reading and becomes 1, with the done flag after it, when the scene is in
// place (a preload-only operation reaches 1 and done on the preload thread).
class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Queues a new operation and returns it with one reference for the caller (the queue holds a
    // second one).
    static PreloadLevelOperation* LoadLevel(const EngineString& levelPath, const EngineString& preloadDataPath,
                                            int levelIndex, int loadKind, bool mustCompleteNextFrame);

    PreloadLevelOperation(const EngineString& levelPath, const EngineString& preloadDataPath, int levelIndex,
                          int loadKind, bool mustCompleteNextFrame);

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    const dynamic_array<int32_t>& GetPreloadAssets() const { return m_PreloadAssets; }
    int GetLevelIndex() const { return m_LevelIndex; }
    int GetLoadKind() const { return m_LoadKind; }
    const EngineString& GetLevelPath() const { return m_LevelPath; }

private:
    void SetDone();

    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_AllowSceneActivation{true};
    dynamic_array<int32_t> m_PreloadAssets;
    int m_LevelIndex;
    EngineString m_LevelPath;
    EngineString m_PreloadDataPath;
    int m_LoadKind;
    bool m_MustCompleteNextFrame;
    LoadedObjectQueue m_LoadedObjects;
    // Set by Perform when a read of this operation met damage: the level's objects are deleted
    // unseen and the scene stays as it was.
    std::atomic<bool> m_FoundDamage{false};
    // With the damage: the files of the level (its preload file, its own, those it refers to)
    // that are not on disk, which the damage is named by. Written by Perform before it returns.
    std::vector<EngineString> m_MissingFiles;
};

// The integration budget of one main-thread step, in seconds, for a thread priority: 2 ms at 0,
// 4 ms at 1, 10 ms at 2, 50 ms at 4, 4 ms for any other value.
float IntegrationBudgetForPriority(int priority);

class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference and appends the operation. Any thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame step: waits for every operation when one of them must complete next frame,
    // else one unforced step.
    void UpdateMainThread();
    // One main-thread step: starts the thread when there is work, uploads textures, integrates
    // thread-read objects within the budget, runs the integration half of an awaiting operation
    // (when it allows scene activation, or when forced) and finishes operations.
    void UpdateStep(bool force);
    // Runs steps until nothing is loading. An awaiting operation that disallows scene activation
    // is integrated anyway: something waits for it, and it would otherwise never finish.
    void WaitForAllOperations();
    // The preload thread is performing an operation, or one is being processed or queued.
    bool IsLoading();

    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    // Changes the priority only while the thread runs.
    void SetThreadPriority(int priority);
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    // Completes the operation in progress (integration included) and ends the thread; every
    // operation still queued gets its clean-up, never its callback, and loses the queue's
    // reference. New work starts the thread again.
    void Stop();

private:
    static int ThreadEntry(void* self);
    void RunThread();
    void Step(bool force, bool forceActivation, bool mayStartThread);
    void FinishOperations();
    // Nothing queued, in progress or finished but not yet handed back.
    bool IsIdle();

    Thread m_Thread;
    Semaphore m_IntegrationSignal;
    // Raised for the thread when work is queued or it is asked to quit; it waits on it when idle.
    WakeEvent m_ThreadWake;
    // Raised by the thread when an operation awaits its integration or has finished, and when the
    // thread ends; the main thread waits on it while it has nothing to integrate.
    WakeEvent m_MainThreadWake;
    Mutex m_QueueMutex;
    Mutex m_ProcessingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Finished;
    PreloadManagerOperation* m_Processing;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration;
    void* m_ScriptingDomain;
    // Main thread: an operation was handed back since the freed memory last went to the system.
    bool m_ReleaseAfterLoad = false;
};

// Creates the manager on first use.
PreloadManager& GetPreloadManager();
// Stops the manager when it exists.
void StopPreloadManager();
// Stops and deletes the manager and clears the global.
void ReleasePreloadManager();
