#pragma once

#include "foundation/DynamicArray.h"

class Animator;
class JobScheduler;

// Every enabled animator that has a controller, in two lists: the frame list (evaluated with the
// frame's delta time) and the physics list (animate-physics animators, evaluated in every fixed
// step). Each phase binds what needs binding, fans out one job per animator per step and runs
// the script-facing steps on the main thread between the groups. Main thread only; the lists are
// never changed while a phase runs.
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
    // The last entry of each list it is in moves into its place.
    void RemoveAnimator(Animator& animator);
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
    dynamic_array<Animator*> m_FrameList;
    dynamic_array<Animator*> m_PhysicsList;
};

// Null outside the Animator class's lifetime.
AnimatorManager* GetAnimatorManager();
