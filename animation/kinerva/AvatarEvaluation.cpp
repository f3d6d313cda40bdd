/*
 * Turns a controller's state into an avatar's animated values, root motion and human pose.
 * EvaluateController steps the state machines and leaves their playing clips in the controller
 * workspace; EvaluateAvatar then reads those outputs, so it has to follow in the same update.
 * Layer by layer it samples the clips into slots, blends the slots into the layer's result and
 * mixes that into the output by weight and mode. Three value masks steer this: one for the current
 * clip, one for the layer, and a ready mask marking outputs that still need their default. For a
 * human, MoveFeetPivot finally corrects the root motion with the feet speeds gathered along the
 * way.
 */
#include "animation/kinerva/AvatarEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/ClipSampling.h"
#include "animation/kinerva/HumanPoseOps.h"
#include "animation/kinerva/HumanoidClip.h"
#include "animation/kinerva/RootMotion.h"
#include "animation/kinerva/Skeleton.h"

namespace kinerva
{
using blob_detail::NewArray;
using blob_detail::NewRecord;

namespace
{
// Weights are products of floats and can miss 1 by rounding. Within this distance a single clip is
// copied instead of blended: 0.9999999 counts as full, 0.999 does not.
constexpr float kFullWeightTolerance = 1e-6f;

bool IsFullWeight(float weight) { return std::fabs(weight - 1.0f) < kFullWeightTolerance; }

MotionOutput* NewMotionOutput(memory::Allocator& allocator)
{
    MotionOutput* motion = NewRecord<MotionOutput>(allocator, 16);
    if (motion != nullptr)
        MotionOutputReset(*motion);
    return motion;
}
}  // namespace

// Allocates parallel arrays indexed by blending slot. Motions exist for root motion or a human,
// poses for a human alone, and code that uses them tests the array pointer for null. The tests
// below also depend on a new record starting with null pointers.
BlendingClipSet* CreateBlendingClipSet(uint32_t capacity, bool hasRootMotion, bool hasHuman,
                                       const ValueArrayConstant& values, memory::Allocator& allocator)
{
    BlendingClipSet* set = NewRecord<BlendingClipSet>(allocator, 4);
    if (set == nullptr)
        return nullptr;
    set->m_Values = NewArray<ValueArray*>(allocator, capacity, 4);
    set->m_Weights = NewArray<float>(allocator, capacity, 4);
    if (hasRootMotion || hasHuman)
        set->m_Motions = NewArray<MotionOutput*>(allocator, capacity, 4);
    if (hasHuman)
        set->m_HumanPoses = NewArray<HumanPose*>(allocator, capacity, 4);
    // m_Count is still unset here, so a set without its main arrays offers no slots and its
    // release loop does not touch them.
    if (set->m_Values == nullptr || set->m_Weights == nullptr)
        return set;
    set->m_Count = capacity;
    for (uint32_t k = 0; k < capacity; ++k)
    {
        set->m_Values[k] = CreateValueArray(values, allocator);
        if (set->m_Motions != nullptr)
            set->m_Motions[k] = NewMotionOutput(allocator);
        if (set->m_HumanPoses != nullptr)
            set->m_HumanPoses[k] = NewRecord<HumanPose>(allocator, 16);
    }
    return set;
}

void DestroyBlendingClipSet(BlendingClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The slot contents are freed before the arrays that hold their pointers. This also means a
    // slot pointer that was swapped for a borrowed array must be put back before the set is
    // destroyed.
    for (uint32_t k = 0; k < set->m_Count; ++k)
    {
        DestroyValueArray(set->m_Values[k], allocator);
        if (set->m_Motions != nullptr)
            memory::FreeBlock(set->m_Motions[k], allocator);
        if (set->m_HumanPoses != nullptr)
            memory::FreeBlock(set->m_HumanPoses[k], allocator);
    }
    memory::FreeBlock(set->m_Values, allocator);
    memory::FreeBlock(set->m_Motions, allocator);
    memory::FreeBlock(set->m_HumanPoses, allocator);
    memory::FreeBlock(set->m_Weights, allocator);
    memory::FreeBlock(set, allocator);
}

// Allocates the scratch data that EvaluateController and EvaluateAvatar share. Its sizes are fixed
// by the controller, the avatar, the set's m_MaxBlendedClipCount and the value layout, so a change
// in one of these calls for a new workspace.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant& avatar,
                                               const AnimationSet& set, const ValueArrayConstant& values,
                                               memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(allocator, 4);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t capacity = set.m_MaxBlendedClipCount;
    const uint32_t machines = controller.m_StateMachineArray.m_Count;
    // The weight array is shared by the state machines, which run one after another, so it is
    // sized for the machine with the most motion sets.
    uint32_t motionSets = 0;
    for (uint32_t s = 0; s < machines; ++s)
        if (motionSets < controller.m_StateMachineArray[s]->m_MotionSetCount)
            motionSets = controller.m_StateMachineArray[s]->m_MotionSetCount;
    workspace->m_StateMachineWorkspace = NewArray<StateMachineWorkspace*>(allocator, machines, 4);
    workspace->m_StateMachineOutput = NewArray<StateMachineOutput*>(allocator, machines, 4);
    workspace->m_MotionSetWeights = NewArray<float>(allocator, motionSets, 4);
    // The machine count is set only when both arrays exist. EvaluateController compares it with
    // the controller's count and does nothing if it is smaller.
    if (workspace->m_StateMachineWorkspace != nullptr && workspace->m_StateMachineOutput != nullptr)
    {
        workspace->m_StateMachineCount = machines;
        for (uint32_t s = 0; s < machines; ++s)
        {
            const StateMachineConstant& machine = *controller.m_StateMachineArray[s];
            workspace->m_StateMachineOutput[s] = CreateStateMachineOutput(machine, capacity, allocator);
            workspace->m_StateMachineWorkspace[s] = CreateStateMachineWorkspace(machine, capacity, allocator);
        }
    }
    const bool human = AvatarHasHuman(avatar);
    const bool rootMotion = AvatarHasRootMotion(avatar);
    workspace->m_BlendingClips = CreateBlendingClipSet(capacity, rootMotion, human, values, allocator);
    workspace->m_LayerValues = CreateValueArray(values, allocator);
    if (human || rootMotion)
        workspace->m_LayerMotion = NewMotionOutput(allocator);
    if (human)
        workspace->m_LayerHumanPose = NewRecord<HumanPose>(allocator, 16);
    // Start and stop values of the clip being sampled, used for additive layers and for loop
    // blending.
    workspace->m_StartValues = CreateValueArray(values, allocator);
    workspace->m_StopValues = CreateValueArray(values, allocator);
    // A layer can record at most one info per blending slot, so 10 slots and 3 layers need 30
    // entries. If the allocation fails the capacity is 0 and nothing is recorded.
    const uint32_t infos = capacity * controller.m_LayerArray.m_Count;
    workspace->m_ClipInfos = NewArray<LayerClipInfo>(allocator, infos, 4);
    workspace->m_ClipInfoCapacity = workspace->m_ClipInfos != nullptr ? infos : 0;
    // m_ClipMask marks what the current clip drives, m_LayerMask the union over the layer's clips,
    // and m_ReadyMask the outputs no layer has settled yet.
    workspace->m_ClipMask = CreateValueArrayMask(values, allocator);
    workspace->m_LayerMask = CreateValueArrayMask(values, allocator);
    workspace->m_ReadyMask = CreateValueArrayMask(values, allocator);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // Goes by the workspace's own count, which stays 0 when the machine arrays could not be
    // allocated.
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[s], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[s], allocator);
    }
    memory::FreeBlock(workspace->m_StateMachineOutput, allocator);
    memory::FreeBlock(workspace->m_StateMachineWorkspace, allocator);
    memory::FreeBlock(workspace->m_MotionSetWeights, allocator);
    DestroyBlendingClipSet(workspace->m_BlendingClips, allocator);
    DestroyValueArray(workspace->m_LayerValues, allocator);
    memory::FreeBlock(workspace->m_LayerMotion, allocator);
    memory::FreeBlock(workspace->m_LayerHumanPose, allocator);
    DestroyValueArray(workspace->m_StartValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    memory::FreeBlock(workspace->m_ClipInfos, allocator);
    DestroyValueArrayMask(workspace->m_ClipMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_ReadyMask, allocator);
    memory::FreeBlock(workspace, allocator);
}

// Steps each state machine once by the input's delta time. The layers that share a machine are
// first scanned to build its motion set weights and to find its goto request; the result stays in
// m_StateMachineOutput for EvaluateAvatar.
void EvaluateController(const AvatarConstant&, const AvatarInput& input, AvatarOutput&, AvatarMemory& memory,
                        AvatarWorkspace& workspace, const ControllerConstant* controller)
{
    // Cleared before the early returns, so a call that evaluates nothing does not leave the
    // previous update's flag standing.
    workspace.m_IKOnFeet = false;
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    if (controller == nullptr || controllerMemory == nullptr || cw == nullptr || controllerMemory->m_StateMachineMemory.IsNull())
        return;
    const uint32_t machines = controller->m_StateMachineArray.m_Count;
    // The constant, the memory and the workspace are indexed with the same s below, so both of the
    // latter must cover the controller's machines.
    if (machines == 0 || cw->m_StateMachineCount < machines || controllerMemory->m_StateMachineCount < machines)
        return;
    const float* layerWeights = controllerMemory->m_LayerWeights.Get();
    for (uint32_t s = 0; s < machines; ++s)
    {
        const StateMachineConstant& machine = *controller->m_StateMachineArray[s];
        StateMachineMemory* machineMemory = controllerMemory->m_StateMachineMemory.Get()[s].Get();
        StateMachineOutput* output = cw->m_StateMachineOutput[s];
        StateMachineWorkspace* machineWorkspace = cw->m_StateMachineWorkspace[s];
        if (machineMemory == nullptr || output == nullptr || machineWorkspace == nullptr)
            continue;
        GotoStateInfo* gotoInfo = nullptr;
        for (uint32_t l = 0; l < controller->m_LayerArray.m_Count; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex != s || layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
                continue;
            // Motion set 0 belongs to the layer that drives the machine; higher sets belong to
            // layers synced to it. If a synced layer at weight 0.4 uses set 1 and affects timing,
            // the weights are {1, 0.4}; if it does not affect timing they are {1, 0}.
            const uint32_t m = layer.m_StateMachineMotionSetIndex;
            if (m == 0)
            {
                // Goto requests are taken from the layer on motion set 0; one made on a synced
                // layer is not passed on.
                gotoInfo = input.m_GotoStateInfos != nullptr ? &input.m_GotoStateInfos[l] : nullptr;
                cw->m_MotionSetWeights[0] = 1.0f;
            }
            else
                cw->m_MotionSetWeights[m] =
                    layer.m_SyncedLayerAffectsTiming && layerWeights != nullptr ? layerWeights[l] : 0.0f;
        }
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = controllerMemory->m_Values.Get();
        machineInput.m_MotionSetWeights = cw->m_MotionSetWeights;
        machineInput.m_GotoStateInfo = gotoInfo;
        // The parameter layout has to describe the same values as m_Values above, so both come
        // from this controller and its memory.
        machineWorkspace->m_Parameters = controller->m_Values.Get();
        EvaluateStateMachine(machine, machineInput, *output, *machineMemory, *machineWorkspace);
        // One machine is enough to raise the flag, and during a transition either of its two
        // states can do so.
        workspace.m_IKOnFeet = workspace.m_IKOnFeet || output->m_Current.m_IKOnFeet || output->m_Next.m_IKOnFeet;
    }
}

// Spreads a clip's sampled curves f over the value layout through the slot's binding tables. A
// table entry is the index of a value's first curve: 7 for a position reads f[7], f[8] and f[9].
// An unbound value takes its default and a 0 mask bit, so both target and mask are fully
// rewritten. Defaults, target, mask and tables must share one layout.
void WriteClipValues(const ValueArray& defaults, const ClipSlot& slot, const float* f, int32_t stride,
                     ValueArray& target, ValueArrayMask& mask)
{
    // Positions (w 0), rotations (all four) and scales (w 1) read `width` sampled floats.
    auto writeVectors = [&](int kind, OffsetArray<float4>& out, const OffsetArray<float4>& fallback,
                            OffsetArray<uint8_t>& bits, uint32_t width, float fourth) {
        const int16_t* table = slot.m_Bindings[kind];
        for (uint32_t j = 0; j < out.m_Count; ++j)
        {
            // A missing table counts as a table full of -1, so the whole kind falls back to its
            // defaults.
            const int32_t x = table != nullptr ? table[j] : -1;
            bits[j] = x >= 0 ? 1 : 0;
            out[j] = x < 0 ? fallback[j] : float4(f[x], f[x + 1], f[x + 2], width == 4 ? f[x + 3] : fourth);
        }
    };
    writeVectors(kClipBindPosition, target.m_Position, defaults.m_Position, mask.m_Position, 3, 0.0f);
    writeVectors(kClipBindRotation, target.m_Quaternion, defaults.m_Quaternion, mask.m_Quaternion, 4, 0.0f);
    writeVectors(kClipBindScale, target.m_Scale, defaults.m_Scale, mask.m_Scale, 3, 1.0f);
    const int16_t* floats = slot.m_Bindings[kClipBindFloat];
    for (uint32_t j = 0; j < target.m_Float.m_Count; ++j)
    {
        const int32_t x = floats != nullptr ? floats[j] : -1;
        mask.m_Float[j] = x >= 0 ? 1 : 0;
        target.m_Float[j] = x >= 0 ? f[x] : defaults.m_Float[j];
    }
    const int16_t* ints = slot.m_Bindings[kClipBindInt];
    const uint8_t* table = static_cast<const uint8_t*>(slot.m_ObjectTable);
    for (uint32_t j = 0; j < target.m_Int.m_Count; ++j)
    {
        const int32_t x = ints != nullptr ? ints[j] : -1;
        // The sampled float is an index into the clip's object list; outside it, nothing is sampled.
        const float index = x >= 0 ? f[x] : -1.0f;
        // The stride starts as -1 in a new set, which this test rejects until the binding code has
        // set it. A NaN sample fails the comparisons too and ends up as the default.
        const bool inTable = table != nullptr && stride > 0 && index >= 0.0f && index < float(slot.m_ObjectTableCount);
        mask.m_Int[j] = inTable ? 1 : 0;
        if (inTable)
        {
            int32_t value;
            // The fraction is dropped: sample 2.7 with stride 12 reads at byte 24. The copy works
            // for entries that are not aligned for an int.
            std::memcpy(&value, table + size_t(stride) * uint32_t(index), sizeof(value));
            target.m_Int[j] = value;
        }
        else
            target.m_Int[j] = defaults.m_Int[j];
    }
}

// Fetches the values a clip has at its start and stop, using the same curve indices as
// WriteClipValues. Values outside the mask keep what an earlier clip left there, so start and stop
// may only be used under the mask passed here. Integer values have no part in this.
void CopyClipStartStopValues(const ClipMuscleConstant& clip, const ClipSlot& slot, const ValueArrayMask& mask,
                             ValueArray& start, ValueArray& stop)
{
    const OffsetArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    auto copy = [&](int kind, OffsetArray<float4>& s0, OffsetArray<float4>& s1, const OffsetArray<uint8_t>& bits,
                    uint32_t width, float fourth) {
        const int16_t* table = slot.m_Bindings[kind];
        if (table == nullptr)
            return;
        for (uint32_t j = 0; j < s0.m_Count && j < bits.m_Count; ++j)
        {
            const int32_t x = table[j];
            // A value is taken only if its whole width fits the delta list. With 10 deltas, a
            // rotation at 7 would need entry 10 and is skipped, leaving start and stop as they
            // were.
            if ((bits[j] & 1) == 0 || x < 0 || uint32_t(x) + width > deltas.m_Count)
                continue;
            float a[4] = {0, 0, 0, fourth}, b[4] = {0, 0, 0, fourth};
            for (uint32_t c = 0; c < width; ++c)
                a[c] = deltas[x + c].m_Start, b[c] = deltas[x + c].m_Stop;
            s0[j] = float4(a[0], a[1], a[2], a[3]);
            s1[j] = float4(b[0], b[1], b[2], b[3]);
        }
    };
    copy(kClipBindPosition, start.m_Position, stop.m_Position, mask.m_Position, 3, 0.0f);
    copy(kClipBindRotation, start.m_Quaternion, stop.m_Quaternion, mask.m_Quaternion, 4, 0.0f);
    copy(kClipBindScale, start.m_Scale, stop.m_Scale, mask.m_Scale, 3, 0.0f);
    const int16_t* floats = slot.m_Bindings[kClipBindFloat];
    for (uint32_t j = 0; floats != nullptr && j < start.m_Float.m_Count && j < mask.m_Float.m_Count; ++j)
    {
        const int32_t x = floats[j];
        if ((mask.m_Float[j] & 1) == 0 || x < 0 || uint32_t(x) >= deltas.m_Count)
            continue;
        start.m_Float[j] = deltas[x].m_Start;
        stop.m_Float[j] = deltas[x].m_Stop;
    }
}

namespace
{
// What the steps of one layer's evaluation share. It consists mostly of references and is built
// anew for each layer in EvaluateAvatar, so it must not be kept beyond that pass. The human and
// rootMotion flags describe the avatar, while additive describes the layer.
struct LayerContext
{
    const AvatarBindings& bindings;
    const AvatarInput& input;
    AvatarOutput& output;
    AvatarWorkspace& workspace;
    ControllerWorkspace& cw;
    AnimationSetMemory& setMemory;
    const ControllerConstant& controller;
    const StateMachineOutput& machineOutput;
    uint32_t layer;
    bool additive;
    bool human;
    bool rootMotion;
};

// Does not check motionSet against the state's range; the caller has to do that first.
bool LeafListEmpty(const StateOutput& state, uint32_t motionSet)
{
    return state.m_Leaves == nullptr || state.m_Leaves[motionSet].m_Count == 0;
}

// A humanoid clip's pose and motion into its slot; an additive layer's pose made relative to the
// clip's start pose.
void EvaluateHumanoidSlot(LayerContext& c, const ClipMuscleConstant& clip, const ClipMuscleInput& clipInput,
                          const float* sampled, MotionOutput& motion, HumanPose& pose, ClipCache& cache)
{
    ClipMuscleInput input = clipInput;
    // Brings the target into 0 to 5: -1 becomes 0 and 9 becomes 5.
    input.targetIndex = std::min(std::max(c.input.m_TargetIndex, 0), 5);
    input.targetTime = c.input.m_TargetTime;
    EvaluateHumanoidClip(clip, input, sampled, motion, pose, cache);
    if (!c.additive)
        return;
    // The goals are made relative to the root before the root is moved by the clip's motion on the
    // next step. In the other order they would be measured from the moved root.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformInvMul(pose.m_RootX, goal.m_X);
    pose.m_RootX = XformMul(motion.m_MotionX, pose.m_RootX);
    HumanPose* start = c.workspace.m_HumanPose;
    // Taking the start pose needs a start value for each of the clip's curves. Without them, or
    // without the scratch pose, the start pose is not subtracted, although goals and root have
    // already been converted.
    if (start == nullptr || clip.m_ValueArrayDelta.m_Count < ClipCurveTotal(clip))
        return;
    HumanPoseFromClipStartValues(clip, clip.m_ValueArrayDelta.begin(), *start);
    SubtractHumanPose(pose, pose, *start);
}

// The clips of one state of a layer into the next free clip slots; k is the running slot count.
void EvaluateLayerState(LayerContext& c, bool next, uint32_t& k, ValueArray* direct)
{
    // k goes in as the first free slot and comes out as the next one, so calling this for the
    // current and then the next state packs their clips together. The caller resets the layer mask
    // beforehand, and this function adds to it.
    const LayerConstant& layer = *c.controller.m_LayerArray[c.layer];
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const StateOutput& state = next ? c.machineOutput.m_Next : c.machineOutput.m_Current;
    if (motionSet >= c.machineOutput.m_MotionSetCount || LeafListEmpty(state, motionSet))
        return;
    const MotionLeafList& list = state.m_Leaves[motionSet];
    const AnimationSet& set = *c.bindings.animationSet;
    BlendingClipSet& clips = *c.cw.m_BlendingClips;
    const StateOutput& other = next ? c.machineOutput.m_Current : c.machineOutput.m_Next;
    // The two states share the weight: at blend factor 0.3 the current state gets 0.7 and the next
    // 0.3.
    float stateWeight = next ? c.machineOutput.m_BlendFactor : 1.0f - c.machineOutput.m_BlendFactor;
    // Above layer 0, a state whose partner has no clips in motion set 0 keeps its full weight, so
    // its clips are not scaled down by the transition here.
    if (c.layer > 0 && LeafListEmpty(other, 0))
        stateWeight = 1.0f;
    // k advances only at the end of the body, so a leaf that is skipped takes no slot. Leaves
    // beyond the last free slot are dropped.
    for (uint32_t u = 0; u < list.m_Count && k < clips.m_Count; ++u)
    {
        // The leaf's clip index counts within this layer's slots, not within the controller's clip
        // list; the latter is slot.m_ClipIndex. It is checked against both the set and its memory,
        // since both are indexed with it.
        const uint32_t slotIndex = list.m_ClipIndex[u];
        if (slotIndex >= set.m_ClipCount[c.layer] || slotIndex >= c.setMemory.m_ClipCount[c.layer])
            continue;
        const ClipSlot& slot = set.m_ClipSlots[c.layer][slotIndex];
        ClipCache* cache = c.setMemory.m_ClipCaches[c.layer][slotIndex];
        const ClipMuscleConstant* clip = slot.m_Clip;
        if (clip == nullptr || clip->m_Clip.Get() == nullptr || cache == nullptr || c.setMemory.m_ClipValues == nullptr)
            continue;
        MotionOutput* motion = clips.m_Motions != nullptr ? clips.m_Motions[k] : nullptr;
        ClipMuscleInput clipInput;
        clipInput.time = state.m_Time;
        clipInput.previousTime = state.m_PreviousTime;
        clipInput.reverse = list.m_Reverse[u];
        clipInput.mirror = list.m_Mirror != nullptr && list.m_Mirror[u];
        clipInput.cycleOffset = list.m_CycleOffset[u];
        if (motion != nullptr && c.human)
            EvaluatePrevRootAndFeet(*clip, clipInput, *motion, *cache);
        else if (motion != nullptr && c.rootMotion)
            EvaluateGenericRootMotion(*clip, clipInput, *motion, *cache);
        // Layer 0's first clip goes straight to the avatar's output, which saves a copy when it is
        // the only one. After an interruption k starts at 1, so the output is not used this way.
        ValueArray& values = (c.layer == 0 && k == 0 && direct != nullptr) ? *direct : *clips.m_Values[k];
        float normalized = 0, cycles = 0;
        // The offset of the clip and that of the blend tree leaf add up, and the same sum is used
        // for the previous time below.
        const float cycleOffset = clip->m_CycleOffset + list.m_CycleOffset[u];
        const float time = MapClipTime(state.m_Time, clip->m_StartTime, clip->m_StopTime, cycleOffset, clip->m_LoopTime,
                                       list.m_Reverse[u], normalized, cycles);
        // This buffer is shared by the whole set and overwritten by the next clip, so values and
        // human pose have to be taken from it within this pass of the loop.
        float* sampled = c.setMemory.m_ClipValues->values;
        SampleClip(*clip->m_Clip.Get(), time, *cache, sampled);
        WriteClipValues(*c.bindings.values, slot, sampled, set.m_ObjectTableStride, values, *c.cw.m_ClipMask);
        // Must follow WriteClipValues, which has just rewritten the clip mask for this clip.
        OrValueArrayMask(*c.cw.m_LayerMask, *c.cw.m_ClipMask);
        const bool loopBlend = clip->m_LoopTime && clip->m_LoopBlend;
        // Both corrections further down need these values, and they apply them under the same clip
        // mask.
        if (c.additive || loopBlend)
            CopyClipStartStopValues(*clip, slot, *c.cw.m_ClipMask, *c.cw.m_StartValues, *c.cw.m_StopValues);
        if (motion != nullptr)
        {
            HumanPose* pose = clips.m_HumanPoses != nullptr ? clips.m_HumanPoses[k] : nullptr;
            // On a human avatar with a pose slot the humanoid path supplies the pose and motion,
            // even if the avatar also has a root motion node.
            if (c.human && pose != nullptr)
                EvaluateHumanoidSlot(c, *clip, clipInput, sampled, *motion, *pose, *cache);
            else if (c.rootMotion)
                RootMotionBoneToValues(c.bindings, *motion, values, c.workspace);
            // A clip that animates the gravity weight supplies it as a curve. The mask bit tells a
            // sampled value from a default; without it the clip's vertical loop setting decides
            // between 1 and 0.
            const int32_t g = set.m_GravityWeightIndex;
            if (g >= 0 && uint32_t(g) < c.cw.m_ClipMask->m_Float.m_Count && (c.cw.m_ClipMask->m_Float[g] & 1) != 0)
                motion->m_GravityWeight = values.m_Float[g];
            else
                motion->m_GravityWeight = clip->m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        // The additive reference is removed from the slot before any blending, so that later steps
        // mix differences and not whole values.
        if (c.additive)
            SubtractReferenceValues(*c.cw.m_StartValues, values, *c.cw.m_ClipMask);
        if (loopBlend)
            AddWeightedValueDelta(*c.cw.m_StartValues, *c.cw.m_StopValues, values, normalized, *c.cw.m_ClipMask);
        // For a next state at blend factor 0.3 and a leaf of weight 0.5 the slot gets 0.15.
        clips.m_Weights[k] = stateWeight * list.m_Weight[u];
        if (c.cw.m_ClipInfoCount < c.cw.m_ClipInfoCapacity)
        {
            // These locals only satisfy MapClipTime's signature; normalized and cycles for the
            // current time are kept apart from them.
            float previousNormalized = 0, previousCycles = 0;
            LayerClipInfo& info = c.cw.m_ClipInfos[c.cw.m_ClipInfoCount++];
            info.m_ClipIndex = slot.m_ClipIndex;
            info.m_LayerIndex = int32_t(c.layer);
            // The layer's own weight is not part of this number, so a clip on a layer faded to 0
            // is still listed with its weight inside the layer.
            info.m_Weight = clips.m_Weights[k];
            info.m_PreviousClipTime = MapClipTime(state.m_PreviousTime, clip->m_StartTime, clip->m_StopTime, cycleOffset,
                                                  clip->m_LoopTime, list.m_Reverse[u], previousNormalized,
                                                  previousCycles);
            info.m_ClipTime = time;
            info.m_Reverse = list.m_Reverse[u];
        }
        ++k;
    }
}

// The clip slots' motions into the layer's motion; kept in the blending state during a transition.
void BlendLayerMotion(LayerContext& c, const StateMachineMemory& machine, BlendingState& stored, uint32_t count,
                      const HumanPoseMask& mask)
{
    // With no clips the layer motion keeps its old content. EvaluateAvatar therefore checks the
    // clip count of layer 0 and resets the output instead of using it.
    BlendingClipSet& clips = *c.cw.m_BlendingClips;
    MotionOutput* layerMotion = c.cw.m_LayerMotion;
    if (!(c.rootMotion || c.human) || clips.m_Motions == nullptr || layerMotion == nullptr)
        return;
    if (count == 1 && IsFullWeight(clips.m_Weights[0]))
        MotionOutputCopy(*layerMotion, *clips.m_Motions[0], c.rootMotion, c.human, mask);
    else if (count >= 1)
        MotionOutputBlend(*layerMotion, clips.m_Motions, clips.m_Weights, count, c.rootMotion, c.human, mask);
    // Saved on every update of a transition, because an interruption may come at any time and
    // EvaluateLayer then plays this motion from slot 0.
    if (machine.m_InTransition && stored.m_MotionBlending.Get() != nullptr)
        MotionOutputCopy(*stored.m_MotionBlending.Get(), *layerMotion, c.rootMotion, c.human, mask);
}

// The angle vector's length of a rotation: 2 atan(component / w) per axis, w of 0 taken as 1e-6.
float RotationAngle(const float4& e)
{
    // A quarter turn about x has x and w of 0.7071, so 2 atan(1) gives 1.571 and the other axes
    // give 0. The ratio to w makes q and -q give the same result.
    const float w = e.w != 0.0f ? e.w : 1e-6f;
    const float x = 2 * std::atan(e.x / w), y = 2 * std::atan(e.y / w), z = 2 * std::atan(e.z / w);
    return std::sqrt(x * x + y * y + z * z);
}

// The clip slots' poses into the layer's pose (kept during a transition), then the feet speeds:
// per foot the fastest linear and angular speed over the blended clips, from the foot's previous
// place to where the clip's motion and pose put it.
void BlendLayerHumanPose(LayerContext& c, const StateMachineMemory& machine, BlendingState& stored, uint32_t count)
{
    // Has to run after the slots' motions are filled, since the speeds use both the motion and the
    // pose of a slot.
    BlendingClipSet& clips = *c.cw.m_BlendingClips;
    HumanPose* layerPose = c.cw.m_LayerHumanPose;
    if (!c.human || clips.m_HumanPoses == nullptr || layerPose == nullptr)
        return;
    if (count == 1 && IsFullWeight(clips.m_Weights[0]))
        CopyHumanPose(*layerPose, *clips.m_HumanPoses[0], false);
    else if (count >= 1)
        BlendHumanPoses(*layerPose, clips.m_HumanPoses, clips.m_Weights, count);
    // The blended pose is stored before the delta time test, so it is kept even on an update with
    // no time step.
    if (machine.m_InTransition && stored.m_HumanPoseBlending.Get() != nullptr)
        CopyHumanPose(*stored.m_HumanPoseBlending.Get(), *layerPose, false);
    const float dt = c.input.m_DeltaTime;
    // The speeds are divided by dt; with no time step they stay at what earlier layers found.
    if (dt == 0.0f || clips.m_Motions == nullptr)
        return;
    float* speeds = c.workspace.m_FeetSpeed;
    for (uint32_t k = 0; k < count; ++k)
    {
        const MotionOutput& motion = *clips.m_Motions[k];
        const HumanPose& pose = *clips.m_HumanPoses[k];
        const xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
        for (int foot = 0; foot < 2; ++foot)
        {
            const xform& f = *previous[foot];
            // The goal is carried along by the clip's own motion of this update, which puts it in
            // the same space as the previous foot place.
            const xform x = XformMul(motion.m_DX, pose.m_GoalArray[foot].m_X);
            // The movement is turned into the previous foot's frame and freed of its scale, so
            // that scale does not change the speed. A foot that moved 0.05 in 0.02 seconds gives
            // 2.5.
            const float4 r = QuatRotate(QuatConj(f.q), x.t - f.t) * SafeReciprocal(f.s);
            const float speed = Length4(r) / dt;
            const float angular = RotationAngle(QuatNormalize(QuatMul(QuatConj(f.q), x.q))) / dt;
            // Layout is left linear, left angular, right linear, right angular. The maxima build
            // up over clips and layers, because the array is cleared once per EvaluateAvatar call.
            speeds[2 * foot] = std::max(speeds[2 * foot], speed);
            speeds[2 * foot + 1] = std::max(speeds[2 * foot + 1], angular);
        }
    }
}

// The layer's pose into the avatar's full pose and, for layers whose body mask holds the root,
// into the base pose; hand bits count only for the hands the human has.
void LayerBlendHumanPose(const Human& human, const HumanPose& layerPose, const HumanPoseMask& mask, uint32_t layer,
                         float weight, bool additive, HumanPose& full, HumanPose& base)
{
    // The first layer sets both poses and ignores the weight, so later layers have something to
    // blend into.
    if (layer == 0)
    {
        CopyHumanPoseMasked(full, layerPose, mask);
        CopyHumanPoseMasked(base, layerPose, mask);
        return;
    }
    // Written as a negation so that a NaN weight is turned away along with zero and negative ones.
    if (!(weight > 0.0f))
        return;
    // Works on a copy, because the mask belongs to the controller's constant data.
    HumanPoseMask m = mask;
    if (!human.m_HasLeftHand)
        m.Set(kMaskLeftHandBit, false);
    if (!human.m_HasRightHand)
        m.Set(kMaskRightHandBit, false);
    auto blend = [&](HumanPose& into) {
        if (additive)
            AddHumanPoseLayer(into, layerPose, weight, m);
        else
            BlendHumanPoseLayer(into, layerPose, weight, m);
    };
    // The full pose takes in each weighted layer, while the base pose skips those without the root
    // bit, such as a layer masked to the arms.
    blend(full);
    if (m.Test(kMaskRootBit))
        blend(base);
}

// The layer's motion into the avatar's: layer 0 whole, later layers by their weight and mode.
// layerRoot tells that the layer's skeleton mask holds the root motion node.
void LayerBlendMotion(const MotionOutput& layerMotion, uint32_t layer, float weight, bool additive, MotionOutput& out,
                      bool layerRoot, bool human, const HumanPoseMask& mask)
{
    // Layer 0 copies the whole record without applying the mask. A later layer with weight 0
    // matches neither branch and leaves the motion as it is.
    if (layer == 0)
        out = layerMotion;
    else if (weight > 0.0f && additive)
        MotionOutputAdditive(out, layerMotion, weight, layerRoot, human, mask);
    else if (weight > 0.0f)
        MotionOutputOverride(out, layerMotion, weight, layerRoot, human, mask);
}

// One layer's clips blended into the layer values; the number of clips. directWritten tells that
// layer 0's single full-weight clip is already in the output values.
uint32_t EvaluateLayer(LayerContext& c, StateMachineMemory& machine, BlendingState& stored, bool& directWritten)
{
    ControllerWorkspace& cw = c.cw;
    BlendingClipSet& clips = *cw.m_BlendingClips;
    ValueArray& defaults = *c.bindings.values;
    // Other layers get null here, so their clips always go through the slots.
    ValueArray* direct = c.layer == 0 ? c.output.m_DynamicValuesOutput : nullptr;
    directWritten = false;
    // The mask is a union built up by the clips, so it has to start empty for each layer.
    SetValueArrayMask(*cw.m_LayerMask, 0);
    uint32_t count = 0;
    const HumanPoseMask& bodyMask = c.controller.m_LayerArray[c.layer]->m_BodyMask;
    // Without stored values there is nothing to stand in for the current state, and the layer is
    // evaluated like an ordinary transition.
    const bool interrupted = machine.m_InInterruptedTransition && clips.m_Count > 0 &&
                             stored.m_DynamicValuesBlending.Get() != nullptr;
    if (interrupted)
    {
        // The result stored during the interrupted transition stands in for the current state.
        clips.m_Weights[0] = 1.0f - c.machineOutput.m_BlendFactor;
        CopyValueArray(*stored.m_DynamicValuesBlending.Get(), *clips.m_Values[0]);
        // The stored result may drive values the next state does not. Without its mask they would
        // be missing from the layer mask and be lost in the blend.
        if (const ValueArrayMask* storedMask = stored.m_DynamicValuesBlendingMask.Get())
            OrValueArrayMask(*cw.m_LayerMask, *storedMask);
        if (clips.m_Motions != nullptr && clips.m_Motions[0] != nullptr && stored.m_MotionBlending.Get() != nullptr)
            MotionOutputCopy(*clips.m_Motions[0], *stored.m_MotionBlending.Get(), c.rootMotion, c.human, bodyMask);
        if (clips.m_HumanPoses != nullptr && clips.m_HumanPoses[0] != nullptr && stored.m_HumanPoseBlending.Get() != nullptr)
            *clips.m_HumanPoses[0] = *stored.m_HumanPoseBlending.Get();
        // Slot 0 is taken by the stored result, so the next state's clips start at slot 1.
        count = 1;
        EvaluateLayerState(c, true, count, direct);
    }
    else
    {
        EvaluateLayerState(c, false, count, direct);
        if (machine.m_InTransition)
            EvaluateLayerState(c, true, count, direct);
    }

    // Values. Layer 0's first clip was sampled into the output unless the stored result took slot 0.
    const bool firstInOutput = direct != nullptr && !interrupted && count > 0;
    const ValueArray* stateValues = cw.m_LayerValues;
    // One clip at full weight needs no blending, and copying it keeps its values exact.
    if (count == 1 && IsFullWeight(clips.m_Weights[0]))
    {
        if (firstInOutput)
        {
            directWritten = true;
            stateValues = direct;
        }
        else
            CopyValueArrayMasked(*clips.m_Values[0], *cw.m_LayerValues, *cw.m_LayerMask);
    }
    else if (count >= 1)
    {
        // Layer 0's first input is the output array it was sampled into.
        ValueArray* first = clips.m_Values[0];
        // Lends the output array to slot 0 so the blend can read the first clip where it was
        // sampled. The slot's own array is put back right after; otherwise DestroyBlendingClipSet
        // would free the output and lose the slot's array.
        if (firstInOutput)
            clips.m_Values[0] = direct;
        // Additive layers pass no defaults, since their slots hold differences from a reference.
        BlendValueArrays(c.additive ? nullptr : &defaults, *cw.m_LayerValues, clips.m_Values, clips.m_Weights, count,
                         *cw.m_LayerMask);
        clips.m_Values[0] = first;
    }
    else
        CopyValueArrayMasked(defaults, *cw.m_LayerValues, *cw.m_LayerMask);
    // Keeps the layer's result for a later interruption. In an interrupted transition the old
    // stored values were already copied to slot 0, so overwriting them here lets interruptions
    // follow one another.
    if (machine.m_InTransition && stored.m_DynamicValuesBlending.Get() != nullptr)
    {
        CopyValueArrayMasked(*stateValues, *stored.m_DynamicValuesBlending.Get(), *cw.m_LayerMask);
        // The mask is saved with the values, so that stale entries outside it are not taken for
        // part of the result.
        if (ValueArrayMask* storedMask = stored.m_DynamicValuesBlendingMask.Get())
            CopyValueArrayMask(*storedMask, *cw.m_LayerMask);
    }
    BlendLayerMotion(c, machine, stored, count, bodyMask);
    BlendLayerHumanPose(c, machine, stored, count);
    stored.m_BlendFactor = c.machineOutput.m_BlendFactor;
    return count;
}
}  // namespace

// Expects the state machine outputs of a preceding EvaluateController call. Layers are applied in
// index order, with layer 0 as the base for those that follow, then gaps are filled with defaults
// and animated parameters are written back to the controller. If a required buffer is missing it
// returns with the output untouched.
void EvaluateAvatar(const AvatarBindings& bindings, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, AnimationSetMemory& setMemory)
{
    ControllerWorkspace* cw = workspace.m_ControllerWorkspace;
    ValueArray* out = output.m_DynamicValuesOutput;
    if (cw == nullptr || out == nullptr || bindings.values == nullptr || cw->m_ReadyMask == nullptr ||
        cw->m_BlendingClips == nullptr)
        return;
    const AvatarConstant* avatar = bindings.avatar;
    const bool human = avatar != nullptr && AvatarHasHuman(*avatar);
    const bool rootMotion = avatar != nullptr && AvatarHasRootMotion(*avatar);
    // A 1 means the output value has not been written yet. What is still 1 after the last layer
    // gets its default.
    SetValueArrayMask(*cw->m_ReadyMask, 1);
    cw->m_ClipInfoCount = 0;
    if ((human || rootMotion) && output.m_MotionOutput != nullptr)
        MotionOutputReset(*output.m_MotionOutput);
    // The layers take maxima into these speeds, so old ones would otherwise persist.
    if (human)
        for (float& speed : workspace.m_FeetSpeed)
            speed = 0.0f;

    const ControllerConstant* controller = bindings.controller;
    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    const AnimationSet* set = bindings.animationSet;
    if (controller != nullptr && controllerMemory != nullptr && !controllerMemory->m_StateMachineMemory.IsNull() &&
        set != nullptr)
    {
        const float* layerWeights = controllerMemory->m_LayerWeights.Get();
        BlendingState* storedStates = controllerMemory->m_InteruptedTransitionsBlendingStateArray.Get();
        for (uint32_t i = 0; i < controller->m_LayerArray.m_Count && i < set->m_LayerCount; ++i)
        {
            const LayerConstant& layer = *controller->m_LayerArray[i];
            const uint32_t s = layer.m_StateMachineIndex;
            // 0xFFFFFFFF marks a layer without a state machine. Such a layer is skipped and adds
            // nothing to the output.
            if (s == 0xFFFFFFFFu || s >= cw->m_StateMachineCount || s >= controllerMemory->m_StateMachineCount ||
                storedStates == nullptr)
                continue;
            StateMachineMemory* machine = controllerMemory->m_StateMachineMemory.Get()[s].Get();
            const StateMachineOutput* machineOutput = cw->m_StateMachineOutput[s];
            if (machine == nullptr || machineOutput == nullptr)
                continue;
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            // Layer 0 has weight 1 whatever the weight array says. For the others the set weight
            // and the machine's automatic weight multiply: 0.5 and 0.8 give 0.4. A missing weight
            // array counts as 0, a missing automatic weight as 1.
            float weight = 1.0f;
            if (i > 0)
            {
                const float* autoWeights = machine->m_MotionSetAutoWeightArray.Get();
                const float autoWeight =
                    autoWeights != nullptr && motionSet < machine->m_MotionSetCount ? autoWeights[motionSet] : 1.0f;
                weight = (layerWeights != nullptr ? layerWeights[i] : 0.0f) * autoWeight;
            }
            const bool additive = layer.m_LayerBlendingMode == 1;
            LayerContext context{bindings, input,          output, workspace, *cw,  setMemory, *controller,
                                 *machineOutput, i,   additive, human,     rootMotion};
            bool directWritten = false;
            const uint32_t clipCount = EvaluateLayer(context, *machine, storedStates[i], directWritten);
            // Applied after the clips are blended, so the values stored for an interruption carry
            // the mask as it was before this cut.
            if (set->m_LayerMasks != nullptr && set->m_LayerMasks[i] != nullptr)
                AndValueArrayMask(*cw->m_LayerMask, *set->m_LayerMasks[i]);
            if (directWritten)
            {
                // The output already holds the clip's values, so only the bookkeeping is left. A
                // layer mask of 1 1 0 makes the ready mask 0 0 1, and the third value is later
                // replaced by its default, even if the clip had written it and the layer's mask
                // cut it off.
                CopyValueArrayMask(*cw->m_ReadyMask, *cw->m_LayerMask);
                InvertValueArrayMask(*cw->m_ReadyMask);
            }
            else
                BlendValueArrayLayer(*bindings.values, *cw->m_LayerValues, *cw->m_LayerMask, weight, additive ? 1 : 0,
                                     *out, *cw->m_ReadyMask);
            if ((human || rootMotion) && output.m_MotionOutput != nullptr && cw->m_LayerMotion != nullptr)
            {
                // An empty base layer must clear the motion, because m_LayerMotion still holds an
                // earlier layer's or update's result.
                if (clipCount == 0 && i == 0)
                    MotionOutputReset(*output.m_MotionOutput);
                else
                {
                    // A layer not covered by the table counts as holding the root motion node. An
                    // avatar without root motion never passes true.
                    const bool layerRoot = rootMotion && (bindings.layerHasRootMotionNode == nullptr ||
                                                          i >= bindings.layerCount ||
                                                          bindings.layerHasRootMotionNode[i] != 0);
                    LayerBlendMotion(*cw->m_LayerMotion, i, weight, additive, *output.m_MotionOutput, layerRoot, human,
                                     layer.m_BodyMask);
                }
            }
            if (human && output.m_HumanPoseOutput != nullptr && output.m_HumanPoseBaseOutput != nullptr &&
                cw->m_LayerHumanPose != nullptr)
            {
                // As with the motion, the layer pose is out of date when no clip was blended, so
                // the base layer resets both outputs.
                if (clipCount == 0 && i == 0)
                {
                    ResetHumanPose(*output.m_HumanPoseOutput);
                    ResetHumanPose(*output.m_HumanPoseBaseOutput);
                }
                else
                    LayerBlendHumanPose(*avatar->m_Human.Get(), *cw->m_LayerHumanPose, layer.m_BodyMask, i, weight,
                                        additive, *output.m_HumanPoseOutput, *output.m_HumanPoseBaseOutput);
            }
        }
    }

    // Runs after the last layer, when the remaining 1 bits mark the values no layer supplied.
    CopyValueArrayMasked(*bindings.values, *out, *cw->m_ReadyMask);
    // Copies animated values into the controller parameters they are bound to, where the next
    // EvaluateController call finds them. It has to come after the defaults are filled in, and the
    // map must have one entry per parameter, hence the count test.
    if (controller != nullptr && controllerMemory != nullptr && set != nullptr && controller->m_Values.Get() != nullptr &&
        controllerMemory->m_Values.Get() != nullptr && bindings.constant != nullptr &&
        set->m_ParameterCount == controller->m_Values->m_ValueArray.m_Count)
        CopyValuesByDestinationMap(*bindings.constant, *out, *controller->m_Values.Get(), *controllerMemory->m_Values.Get(),
                                   set->m_ParameterValueIndex);
    // Comes last because it needs the final motion, the final pose and the feet speeds of the
    // whole update.
    if (human && output.m_MotionOutput != nullptr && output.m_HumanPoseOutput != nullptr)
        MoveFeetPivot(*avatar, input, output, memory, workspace);
}

// Reduces foot sliding by holding the weighted point between the feet in place from one update to
// the next. It uses the pivot and weight stored by the previous call, then stores new ones, so it
// should run once per update. The caller ensures that the motion output, the pose output and the
// avatar's human exist.
void MoveFeetPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                   AvatarWorkspace& workspace)
{
    MotionOutput& motion = *output.m_MotionOutput;
    const float pw = memory.m_PivotWeight;
    // On the first evaluation there is no stored pivot to compare with, so the motion is left
    // alone.
    if (!memory.m_FirstEval)
    {
        // The root motion is corrected by how far the pivot between the feet slid horizontally.
        const float4 pivot = motion.m_PrevLeftFootX.t + pw * (motion.m_PrevRightFootX.t - motion.m_PrevLeftFootX.t);
        // The old weight is used on the previous feet, as it was when the stored pivot was made. A
        // stored x of 0.2 against 0.25 now gives a correction of -0.05.
        float4 d = memory.m_Pivot - pivot;
        d.y = 0;
        // m_FeetPivotActive scales the correction, and 0 turns it off.
        d = d * input.m_FeetPivotActive * motion.m_DX.s;
        motion.m_DX.t = motion.m_DX.t + QuatRotate(motion.m_DX.q, d);
    }
    // The pivot moves towards the slower foot.
    const float left = workspace.m_FeetSpeed[0], right = workspace.m_FeetSpeed[2];
    // Weight 0 is the left foot and 1 the right. Speeds of 0 and 1 give 0.25 / 1.5, about 0.17,
    // near the resting left foot. The constants give 0.5 when both feet are still and keep the
    // divisor above zero.
    memory.m_PivotWeight = std::min(1.0f, std::max(0.0f, (left + 0.25f) / (left + right + 0.5f)));
    const HumanPose& pose = *output.m_HumanPoseOutput;
    const float4 g0 = pose.m_GoalArray[0].m_X.t, g1 = pose.m_GoalArray[1].m_X.t;
    memory.m_Pivot = g0 + memory.m_PivotWeight * (g1 - g0);
    // The human scale is applied to a copy, so the motion output itself stays unscaled while the
    // workspace gets the avatar's place after the move.
    xform dx = motion.m_DX;
    dx.t = dx.t * avatar.m_Human->m_Scale;
    workspace.m_AvatarXAfterMotion = XformMul(memory.m_AvatarX, dx);
}
}  // namespace kinerva
