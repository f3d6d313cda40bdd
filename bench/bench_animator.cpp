// One frame of the animator phases (update and output) for 1, 16, 64 and 256 generic animators,
// each driving the positions of 30 child transforms from a 1 s clip, with 1, 2, 4 and 8 workers
// against 0 workers (every job inline: the serial loop), and the phases over no animator.
// The per-animator work is independent, so 256 animators at 4 workers should run at least 3x
// faster than the serial loop on a machine with 4 free cores.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorManager.h"
#include "animation/BlobTransfer.h"
#include "animation/NameHash.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/JobScheduler.h"
#include "foundation/Log.h"
#include "player/GameObjectUtility.h"

using namespace kinerva;

namespace
{
// Sizes the clip's curves and bindings as well as the children under each root, so the two sides
// always agree.
constexpr int kBones = 30;

// The game object must have a Transform: the lookup result is dereferenced without a check.
Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(FindComponentOfClass(gameObject, kTransformClassID));
}

// A clip moving bone i along x from 0 to i over 1 s (31 dense frames at 30 per second).
AnimationClip* MakeClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ClipMuscleConstant* muscle = clip->CreateMuscleClip(1u << 16);
    memory::ChainedAllocator& arena = clip->GetClipAllocator();
    Clip* curves = blob_detail::NewRecord<Clip>(arena, 16);
    curves->m_Binding.Set(blob_detail::NewRecord<ValueArrayConstant>(arena, 4));
    // Each bone takes three neighbouring curves, so there are 90 curves and 31 * 90 = 2790
    // samples.
    const int frames = 31, curveCount = 3 * kBones;
    float* samples = blob_detail::NewArray<float>(arena, frames * curveCount, 4);
    // Samples are stored frame by frame, and the loop fills the first of each bone's three curves.
    // For bone 2 at frame 15 the index is 15 * 90 + 6 = 1356 and the value 2 * 15 / 30 = 1.
    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < kBones; ++b)
            samples[f * curveCount + 3 * b] = float(b) * float(f) / float(frames - 1);
    curves->m_DenseClip.m_SampleArray.m_Data.Set(samples);
    curves->m_DenseClip.m_SampleArray.m_Count = frames * curveCount;
    curves->m_DenseClip.m_CurveCount = curveCount;
    curves->m_DenseClip.m_FrameCount = frames;
    curves->m_DenseClip.m_SampleRate = 30.0f;
    ValueDelta* deltas = blob_detail::NewArray<ValueDelta>(arena, curveCount, 4);
    muscle->m_ValueArrayDelta.m_Data.Set(deltas);
    muscle->m_ValueArrayDelta.m_Count = curveCount;
    muscle->m_Clip.Set(curves);
    // Frame 30, the last, falls at 30 / 30 = 1 s, which is the stop time. Looping matters because
    // the benchmark keeps advancing time far beyond that.
    muscle->m_StopTime = 1.0f;
    muscle->m_LoopTime = true;
    std::vector<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // Bindings follow the order of the curve triples, one per bone: binding b goes with curves 3b
    // to 3b + 2.
    for (int b = 0; b < kBones; ++b)
    {
        GenericBinding binding;
        // The hashed name must match the child name given in Animators ("b0" to "b29"); change
        // both together.
        binding.path = HashName(("b" + std::to_string(b)).c_str());
        binding.attribute = 1;
        binding.classID = kTransformClassID;
        bindings.push_back(binding);
    }
    clip->FitMuscleClip();
    return clip;
}

AnimatorController* MakeController()
{
    // The controller's records are built here and linked by pointer, from the blend tree outwards
    // to the controller constant. Being static, the arena outlives this call and keeps those
    // pointers valid.
    static memory::ChainedAllocator arena(1u << 16);
    BlendTreeConstant* tree = CreateSingleClipBlendTree(0, arena);
    StateConstant* state = CreateStateConstantRuntime(nullptr, 0, 1, false, false, 0, &tree, 1, 1, 1, 0, true, arena);
    StateMachineConstant* machine = CreateStateMachineConstantRuntime(&state, 1, 0, nullptr, 0, 1, arena);
    LayerConstant* layer = CreateLayerConstantRuntime(0, 0, arena);
    ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, 0, arena);
    ControllerConstant* constant =
        CreateControllerConstantRuntime(1, &layer, 1, &machine, parameters, CreateValueArray(*parameters, arena), arena);
    AnimatorController* controller = static_cast<AnimatorController*>(
        CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetController(constant, {}, {PPtr<AnimationClip>(MakeClip())});
    return controller;
}

// The first `count` of 256 bound animators.
std::vector<Animator*>& Animators()
{
    // All 256 are made on first use, whatever count is asked for, and share one controller and
    // clip. A run takes a prefix of this list, so its count must not exceed 256.
    static std::vector<Animator*> animators = [] {
        // Installed before the runtime starts, so that startup messages are swallowed too.
        SetConsolePrintHook([](int, const char*, va_list) { return 0; });
        StartEngineRuntime();
        AnimatorController* controller = MakeController();
        std::vector<Animator*> made;
        for (int a = 0; a < 256; ++a)
        {
            GameObject* root = CreateGameObjectWithComponents("root", {"Transform", "Animator"});
            for (int b = 0; b < kBones; ++b)
                TransformOf(*CreateGameObjectWithComponents(("b" + std::to_string(b)).c_str(), {"Transform"}))
                    .SetParent(&TransformOf(*root), 0);
            Animator* animator = static_cast<Animator*>(FindComponentOfClass(*root, kAnimatorClassID));
            animator->SetController(controller);
            // The result is dropped. The call comes after the children and the controller are in
            // place, so whatever it prepares is done outside the timed loop.
            animator->IsReady();
            made.push_back(animator);
        }
        return made;
    }();
    return animators;
}

JobScheduler& SchedulerWith(int workers)
{
    // Schedulers are kept for the whole process, one per worker count, so repeated runs with the
    // same count reuse one.
    static std::map<int, std::unique_ptr<JobScheduler>> schedulers;
    // A reference into the map: a new count inserts an empty pointer, and the reset below fills
    // that very entry.
    std::unique_ptr<JobScheduler>& scheduler = schedulers[workers];
    if (!scheduler)
        scheduler.reset(new JobScheduler(workers));
    return *scheduler;
}

void RunFrames(benchmark::State& state, int count, int workers)
{
    std::vector<Animator*>& animators = Animators();
    // The override is shared static state, so it is cleared after the loop to keep this scheduler
    // from affecting later code.
    AnimatorManager::SetJobSchedulerOverride(&SchedulerWith(workers));
    for (auto _ : state)
    {
        // The two flags select the phases: the first call runs only the update, the second only
        // the output. At 1/60 s a step, the 1 s clip wraps every 60 iterations.
        AnimatorManager::EvaluateAnimators(animators.data(), count, 1.0f / 60.0f, true, false);
        AnimatorManager::EvaluateAnimators(animators.data(), count, 1.0f / 60.0f, false, true);
    }
    AnimatorManager::SetJobSchedulerOverride(nullptr);
    // Counting animators rather than frames makes the rates of different counts comparable.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_EvaluateAnimators(benchmark::State& state) { RunFrames(state, int(state.range(0)), int(state.range(1))); }
// Wall time is what counts here, since the main thread's CPU time would leave out work done on the
// workers.
BENCHMARK(BM_EvaluateAnimators)->ArgsProduct({{1, 16, 64, 256}, {1, 2, 4, 8}})->UseRealTime();

void BM_SerialLoop(benchmark::State& state) { RunFrames(state, int(state.range(0)), 0); }
BENCHMARK(BM_SerialLoop)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();

// With a count of 0 this measures the fixed cost of the two calls.
void BM_NoAnimators(benchmark::State& state) { RunFrames(state, 0, 4); }
BENCHMARK(BM_NoAnimators)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
