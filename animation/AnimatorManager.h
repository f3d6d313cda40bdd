#pragma once

#include "foundation/DynamicArray.h"

class Animator;
class JobScheduler;

// Every enabled animator that has a controller, in two lists: the frame list (evaluated with the
// frame's delta time) and the physics list (animate-physics animators, evaluated in every fixed
// step). Each phase binds what needs binding, fans out one job per animator per step and runs
// the script-facing steps on the main thread between the groups. Main thread only. The scripts a
// phase calls may disable or destroy animators: while a phase runs a removed animator's slot is
// cleared and the animator noted, the phase's later steps pass it over, and the lists close their
// gaps (in order) once the outermost phase is done.
class AnimatorManager
{
public:
    virtual ~AnimatorManager() = default;

    virtual void FixedUpdate();
    virtual void FixedWriteOutput();
    virtual void Update();
    virtual void WriteOutput();

    // Only an enabled animator of an active game object with a controller is added.
    void AddAnimator(Animator& animator);
    // Outside a phase the last entry of each list it is in moves into its place; during one its
    // slots are cleared (closed when the phase ends) and it is noted as removed.
    void RemoveAnimator(Animator& animator);
    // Whether the animator was removed (disabled or destroyed) during the running phase; only the
    // pointer is compared, so a destroyed animator may be asked about.
    bool RemovedInPhase(const Animator* animator) const
    {
        return !m_RemovedInPhase.empty() && IsNotedRemoved(animator);
    }
    bool AnyRemovedInPhase() const { return !m_RemovedInPhase.empty(); }
    static void EvaluateAnimators(Animator* const* animators, int count, float deltaTime, bool runUpdate,
                                  bool runOutput);

    const dynamic_array<Animator*>& GetFrameList() const { return m_FrameList; }
    const dynamic_array<Animator*>& GetPhysicsList() const { return m_PhysicsList; }

    // The scheduler the phases fan out on instead of the engine's (null: the engine's); for tests
    // and benchmarks that compare worker counts.
    static void SetJobSchedulerOverride(JobScheduler* scheduler);

    // Created and installed (with the four player-loop hooks) by the Animator class start-up.
    static void Initialize();
    static void Cleanup();

private:
    friend class AnimatorPhaseScope;
    bool IsNotedRemoved(const Animator* animator) const;
    // Closes the slots cleared during the phase and numbers the entries again.
    void CompactAfterPhase();

    dynamic_array<Animator*> m_FrameList;
    dynamic_array<Animator*> m_PhysicsList;
    // How many phases are running (a script may evaluate animators itself), and the animators
    // removed since the outermost one began.
    int m_PhaseDepth = 0;
    dynamic_array<const Animator*> m_RemovedInPhase;
};

// Null outside the Animator class's lifetime.
AnimatorManager* GetAnimatorManager();
