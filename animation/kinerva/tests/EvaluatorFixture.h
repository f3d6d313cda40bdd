/*
 * Runs the whole evaluation of one animator: controller, then avatar, then root motion. Bind
 * creates all the records for a controller, its clips and an avatar, and Step advances them by a
 * time step and leaves the results in output. The dynamic value layout that comes from the clip
 * set ties the records together, since controller memory, workspace, output and bindings are all
 * made from it.
 */
#pragma once

#include <vector>

#include "animation/kinerva/AvatarEvaluation.h"
#include "animation/kinerva/RootMotion.h"
#include "animation/kinerva/tests/CountingAllocator.h"
#include "animation/tests/ClipSetTestSupport.h"

namespace kinerva_test
{
// One animator bound to a controller and its clip list as the Animator binds it, without avatar
// (a default constant) or with the given one.
struct Evaluator
{
    // Declared before counting, which keeps a pointer to it. A single arena also keeps the records
    // within reach of each other's offsets.
    memory::ChainedAllocator arena{1u << 16};
    CountingAllocator counting{arena};
    const ControllerConstant* controller = nullptr;
    ClipSetBindings* set = nullptr;
    AvatarConstant* avatar = nullptr;
    AvatarInput* input = nullptr;
    AvatarOutput* output = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AnimationSetMemory* setMemory = nullptr;
    AvatarBindings bindings{};
    std::vector<float> clipLengths;

    // Call once per Evaluator, before Step: it appends to clipLengths and sets all the record
    // pointers. The clips must be in the order that the clip set's indices refer to.
    void Bind(const ControllerConstant& c, const std::vector<TestClip*>& clips, AvatarConstant* withAvatar = nullptr)
    {
        controller = &c;
        avatar = withAvatar != nullptr
                     ? withAvatar
                     : CreateAvatarConstantRuntime(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), counting);
        input = CreateAvatarInput(*avatar, counting);
        memory = CreateAvatarMemory(*avatar, counting);
        workspace = CreateAvatarWorkspace(*avatar, counting);
        output = CreateAvatarOutput(*avatar, true, counting);
        set = Build(&c, clips, counting);
        const ValueArrayConstant& layout = *set->animationSet->m_DynamicValueConstant;
        ControllerMemory* controllerMemory = CreateControllerMemory(c, AvatarHasHuman(*avatar), AvatarHasRootMotion(*avatar), layout, counting);
        // The avatar memory is made without controller memory, which can't exist until the clip
        // set has supplied the layout, so it is attached here.
        memory->m_ControllerMemory.Set(controllerMemory);
        setMemory = CreateAnimationSetMemory(*set->animationSet, false, counting);
        workspace->m_ControllerWorkspace = CreateControllerWorkspace(c, *avatar, *set->animationSet, layout, counting);
        output->m_DynamicValuesOutput = CreateValueArray(layout, counting);
        // One goto request per layer.
        input->m_GotoStateInfos = blob_detail::NewArray<GotoStateInfo>(counting, c.m_LayerArray.m_Count, 4);
        // A clip running from 0.5 to 2 has length 1.5. This must come before the node durations,
        // whose callback reads these lengths.
        for (TestClip* clip : clips)
            clipLengths.push_back(clip->muscle->m_StopTime - clip->muscle->m_StartTime);
        InitializeNodeDurations(
            c,
            [](void* self, uint32_t layer, uint32_t slot) {
                Evaluator& e = *static_cast<Evaluator*>(self);
                const ClipSlot& s = e.set->animationSet->m_ClipSlots[layer][slot];
                // A negative clip index means that the slot has no clip; its length is then 0 and
                // clipLengths isn't indexed.
                return s.m_ClipIndex >= 0 ? e.clipLengths[uint32_t(s.m_ClipIndex)] : 0.0f;
            },
            this, *controllerMemory);
        // Built last, because it gathers the layout, avatar, controller and animation set from
        // above. The value array made here is separate from the one in output.
        bindings = AvatarBindings{const_cast<ValueArrayConstant*>(&layout), CreateValueArray(layout, counting), 0, nullptr,
                                  0, nullptr, avatar, &c, set->animationSet};
    }
    // The order matters: the three calls share input, output and memory, and EvaluateAvatar also
    // reads the workspace that EvaluateController has just filled. Root motion is integrated last,
    // from the motion in the output.
    void Step(float dt)
    {
        input->m_DeltaTime = dt;
        EvaluateController(*avatar, *input, *output, *memory, *workspace, controller);
        EvaluateAvatar(bindings, *input, *output, *memory, *workspace, *setMemory);
        IntegrateRootMotion(*avatar, *input, *output, *memory);
    }
    // The index counts the float values alone, not all the dynamic values.
    float Float(uint32_t i) const { return output->m_DynamicValuesOutput->m_Float[i]; }
    ControllerWorkspace& Workspace() { return *workspace->m_ControllerWorkspace; }
};
}  // namespace kinerva_test
