// Reads arbitrary bytes as an animator controller's serialized form (layers, state machines,
// states, transitions, conditions, blend trees and parameters) and, from the second byte on, as
// an animation clip's muscle blob. A refused asset must hold nothing; an accepted controller must
// bind, step its state machines and write again; an accepted clip must sample. The bytes are
// also read as an override controller and as an Animator.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimationClipBytes.h"
#include "animation/Animator.h"
#include "animation/AnimatorController.h"
#include "animation/AnimatorOverrideController.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/ControllerRuntime.h"
#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"

using namespace kinerva;

namespace
{
void StepController(const ControllerConstant& controller)
{
    // The animator's records live in one arena of their own, as an animator keeps them.
    memory::ChainedAllocator allocator;
    ValueArrayConstant none;
    ControllerMemory* memory = CreateControllerMemory(controller, false, false, none, allocator);
    if (memory == nullptr)
        return;
    InitializeNodeDurations(controller, [](void*, uint32_t, uint32_t) { return 1.5f; }, nullptr, *memory);
    std::vector<float> weights(64, 1.0f);
    for (uint32_t j = 0; j < controller.m_StateMachineArray.m_Count && j < memory->m_StateMachineCount; ++j)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[j];
        StateMachineMemory* machineMemory = memory->m_StateMachineMemory.Get()[j].Get();
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 8, allocator);
        StateMachineOutput* output = CreateStateMachineOutput(machine, 8, allocator);
        if (machineMemory != nullptr && workspace != nullptr && output != nullptr && machine.m_MotionSetCount <= 64)
        {
            workspace->m_Parameters = controller.m_Values.Get();
            GotoStateInfo go;
            StateMachineInput input;
            input.m_Values = memory->m_Values.Get();
            input.m_MotionSetWeights = weights.data();
            input.m_GotoStateInfo = &go;
            for (int step = 0; step < 8; ++step)
            {
                input.m_DeltaTime = 0.1f * (float)step;
                if (input.m_Values->m_Bool.m_Count > 0)
                    SetBoolValue(*input.m_Values, 0, step % 2 == 0);
                EvaluateStateMachine(machine, input, *output, *machineMemory, *workspace);
            }
        }
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
    }
    DestroyControllerMemory(memory, allocator);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    const std::vector<uint8_t> bytes(data, data + size);

    auto* controller = static_cast<AnimatorController*>(
        CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*controller, bytes);
    if (const ControllerConstant* constant = controller->GetAsset())
    {
        StepController(*constant);
        auto* copy = static_cast<AnimatorController*>(
            CreateObjectOfClass(AnimatorController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectBytes(*copy, WriteObjectBytes(*controller));
        DeleteObject(copy);
    }
    DeleteObject(controller);

    auto* clip = static_cast<AnimationClip*>(
        CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadAnimationClipBytes(*clip, std::vector<uint8_t>(bytes.begin() + (size > 0 ? 1 : 0), bytes.end()));
    if (ClipMuscleConstant* muscle = clip->GetMuscleClip())
        if (Clip* c = muscle->m_Clip.Get())
        {
            memory::KinervaAllocator allocator;
            ClipCache* cache = CreateClipCache(*c, ClipCurveTotal(*c), allocator);
            ClipValues* values = CreateClipValues(ClipCurveTotal(*c), allocator);
            if (cache != nullptr && values != nullptr && values->values != nullptr)
                for (float t : {0.0f, 0.5f, 0.25f, 2.0f, -1.0f})
                    SampleClip(*c, t, *cache, values->values);
            DestroyClipValues(values, allocator);
            DestroyClipCache(cache, allocator);
        }
    DeleteObject(clip);

    // The same bytes as an override controller (its queries and after-load hook) and as an
    // Animator component, each read, used and written again.
    auto* over = static_cast<AnimatorOverrideController*>(
        CreateObjectOfClass(AnimatorOverrideController::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*over, bytes);
    over->OnAfterLoad(kDidLoadFromDisk);
    over->GetAnimationClips();
    over->GetAnimationClipsToRegister();
    over->GetAnimationSetBindings();
    WriteObjectBytes(*over);
    DeleteObject(over);
    auto* animator =
        static_cast<Animator*>(CreateObjectOfClass(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*animator, bytes);
    // The game-object word read from raw bytes is not remapped as a file's loader would; the
    // component stays detached so only its own fields are exercised.
    animator->SetGameObjectInternal(nullptr);
    auto* copy = static_cast<Animator*>(CreateObjectOfClass(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectBytes(*copy, WriteObjectBytes(*animator));
    copy->SetGameObjectInternal(nullptr);
    DeleteObject(copy);
    DeleteObject(animator);
    return 0;
}
