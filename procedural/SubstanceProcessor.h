#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "foundation/Mutex.h"
#include "procedural/SubstanceCommon.h"

class ProceduralMaterial;
class ProceduralTexture;

// Progress of a wait for generation: the wait adds the queued materials to the total and reports
// the steps done as the queue shrinks.
class SubstanceWaitProgress
{
public:
    virtual ~SubstanceWaitProgress() {}
    virtual void AddToTotal(int steps) = 0;
    virtual void StepsDone(int steps) = 0;
};

// The main-thread side of procedural texture generation. A worker (not part of this program)
// links and generates; the main thread hands it input changes and generation requests through
// queues, each under its own lock, and once per frame integrates the finished images into the
// textures. The program creates no processor, so the player loop and level loading skip it; tests
// make one without a worker and feed its queues themselves.
class SubstanceProcessor
{
public:
    // The input changes of one material, by input name.
    struct InputSet
    {
        ProceduralMaterial* material = nullptr;
        std::map<std::string, SubstanceInputValue> values;
    };
    // One material's generated images.
    struct Result
    {
        ProceduralMaterial* material = nullptr;
        std::map<ProceduralTexture*, GeneratedImage> images;
    };

    static constexpr int kMaxResultsPerIntegrate = 40;

    explicit SubstanceProcessor(SubstanceEngineContext* engineContext = nullptr, int32_t generation = 0);
    ~SubstanceProcessor();
    SubstanceProcessor(const SubstanceProcessor&) = delete;
    SubstanceProcessor& operator=(const SubstanceProcessor&) = delete;

    // Main-thread step: wakes the worker when there is work, drops the pending sets nobody
    // requested, advances the animated materials' time (unless waiting or flushing), uploads at
    // most 40 finished results and, with flush, drops the requested sets.
    void Integrate(bool flush);
    bool IsIdle();
    // False while anything queued, pending, requested, in work or finished belongs to a material
    // of the current generation.
    bool IsGenerationDone();
    // Blocks until IsGenerationDone, integrating on the main thread meanwhile; 1 ms polls.
    void WaitForGeneration(SubstanceWaitProgress* progress);

    void SetInput(ProceduralMaterial& material, const std::string& name, const SubstanceInputValue& value);
    void QueueForGeneration(ProceduralMaterial& material);
    void ApplyPendingAndQueue(ProceduralMaterial& material);
    void AddAnimated(ProceduralMaterial& material);
    // Removes every trace of the material; waits while the worker generates data it shares.
    void Cancel(ProceduralMaterial& material);
    void CancelTexture(ProceduralTexture& texture);

    // 2 or 3 run the worker at its default priority, anything else at the lowest.
    void SetPriority(unsigned priority);
    unsigned GetPriority() const { return m_Priority; }
    // The thread priority level the priority maps to (2 default, 0 lowest).
    int GetThreadPriorityLevel() const { return m_ThreadPriorityLevel; }

    SubstanceEngineContext* GetEngineContext() const { return m_EngineContext; }
    int32_t GetGenerationNumber() const { return m_Generation.load(); }
    void SetGenerationNumber(int32_t generation) { m_Generation.store(generation); }

    // ----- The worker's side of the hand-over.
    // Appends a finished result (the processor owns it from here).
    void PushResult(Result* result);
    // Publishes (or clears with null) the material being generated.
    void SetCurrentWorkItem(ProceduralMaterial* material);
    void SetLoadingMaterial(ProceduralMaterial* material);
    ProceduralMaterial* GetLoadingMaterial();
    // Takes the first unlinked material off the generation queue (null when empty).
    ProceduralMaterial* TakeQueuedMaterial();
    // Takes the first requested set off its list (null when empty); the caller owns it.
    InputSet* TakeRequestedSet();

    // ----- Inspection.
    int GetWakeCount() const { return m_WakeCount; }
    size_t GetPendingCount();
    size_t GetRequestedCount();
    size_t GetQueuedCount();
    size_t GetResultCount();
    size_t GetAnimatedCount();
    // The set of the material in the pending (or requested) list; null when there is none. For
    // inspection only: the pointer is valid until the list changes.
    const InputSet* FindPendingSet(const ProceduralMaterial& material);
    const InputSet* FindRequestedSet(const ProceduralMaterial& material);

    static void FreeResult(Result* result);

private:
    static InputSet* FindSet(std::vector<InputSet*>& sets, const ProceduralMaterial& material);
    void Wake();

    SubstanceEngineContext* m_EngineContext;
    std::atomic<int32_t> m_Generation;
    Mutex m_PendingLock;
    std::vector<InputSet*> m_Pending;
    Mutex m_RequestedLock;
    std::vector<InputSet*> m_Requested;
    Mutex m_ResultsLock;
    std::vector<Result*> m_Results;
    Mutex m_QueueLock;
    std::vector<ProceduralMaterial*> m_Queue;
    Mutex m_CurrentLock;
    ProceduralMaterial* m_Current = nullptr;
    Mutex m_LoadingLock;
    ProceduralMaterial* m_Loading = nullptr;
    Mutex m_AnimatedLock;
    std::vector<ProceduralMaterial*> m_Animated;
    Mutex m_CancelLock;
    unsigned m_Priority = 0;
    int m_ThreadPriorityLevel = 0;
    bool m_Waiting = false;
    int m_WakeCount = 0;  // the wake semaphore's signals (no worker waits on it here)
};

// The process's processor, or null (this program makes none; tests install their own).
SubstanceProcessor* GetSubstanceProcessor();
void SetSubstanceProcessor(SubstanceProcessor* processor);
