/*
 * Builds and frees the per-layer tables of clips a controller can play, and the sampling caches
 * that go with them. CreateAnimationSetTables sizes the tables from the state machines and leaves
 * the slots empty for the binding code to fill. CreateAnimationSetMemory has to run after that,
 * because it takes cache sizes from the slots' clips and bound curve counts. Both structures must
 * be destroyed with the allocator that built them. The memory keeps its own copy of the counts, so
 * its release does not read the set.
 */
#include "animation/kinerva/AnimationSet.h"

#include <algorithm>
#include <cstring>

namespace kinerva
{
namespace
{
// The Create functions rely on the zeroing for fields they never assign, such as
// m_DynamicValueConstant and the binding maps. No constructor runs, so T has to be a plain record.
template <class T>
T* AllocateZeroed(memory::Allocator& allocator, uint32_t count)
{
    // An empty table is a null pointer, so users must go by the count and not index the array
    // first.
    if (count == 0)
        return nullptr;
    T* data = static_cast<T*>(allocator.Allocate(count * sizeof(T), alignof(T) > 4 ? alignof(T) : 4));
    std::memset(static_cast<void*>(data), 0, count * sizeof(T));
    return data;
}
}  // namespace

AnimationSet* CreateAnimationSetTables(const ControllerConstant& controller, memory::Allocator& allocator)
{
    AnimationSet* set = AllocateZeroed<AnimationSet>(allocator, 1);
    // Zero is a valid index, so the unbound state has to be written as -1 after the zeroing.
    set->m_GravityWeightIndex = -1;
    set->m_ObjectTableStride = -1;
    set->m_LayerCount = controller.m_LayerArray.m_Count;
    set->m_ClipCount = AllocateZeroed<uint32_t>(allocator, set->m_LayerCount);
    set->m_ClipSlots = AllocateZeroed<ClipSlot*>(allocator, set->m_LayerCount);
    set->m_LayerMasks = AllocateZeroed<ValueArrayMask*>(allocator, set->m_LayerCount);
    const ValueArrayConstant* values = controller.m_Values.Get();
    set->m_ParameterCount = values != nullptr ? values->m_ValueArray.m_Count : 0;
    set->m_ParameterValueIndex = AllocateZeroed<int32_t>(allocator, set->m_ParameterCount);
    for (uint32_t p = 0; p < set->m_ParameterCount; ++p)
        set->m_ParameterValueIndex[p] = -1;

    // Largest number of leaves one blend tree can play at once, over the whole controller; it
    // sizes the blending slots, not the clip tables.
    uint32_t leaves = 0;
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        uint32_t count = 0;
        if (layer.m_StateMachineIndex != 0xFFFFFFFFu &&
            layer.m_StateMachineIndex < controller.m_StateMachineArray.m_Count)
        {
            const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            // A layer's slots are the leaf lists of its states for its own motion set, laid end to
            // end. States with 3 and 1 leaves give 4 slots.
            for (const OffsetPtr<StateConstant>& statePtr : machine.m_StateConstantArray)
            {
                const StateConstant& state = *statePtr;
                if (motionSet < state.m_MotionSetCount)
                    count += state.m_LeafInfoArray.Get()[motionSet].m_IDArray.m_Count;
                for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
                    if (!tree.IsNull())
                        leaves = std::max(leaves, MaxSimultaneousLeaves(*tree));
            }
        }
        set->m_ClipCount[l] = count;
        set->m_ClipSlots[l] = AllocateZeroed<ClipSlot>(allocator, count);
        for (uint32_t c = 0; c < count; ++c)
            set->m_ClipSlots[l][c].m_ClipIndex = -1;
    }
    // Doubled because a transition plays the current and the next state together: 5 leaves give 10
    // slots. The floor of 2 covers states without a tree.
    set->m_MaxBlendedClipCount = std::max(2u, 2 * leaves);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // Inner blocks go first, while the counts and outer arrays that lead to them still exist. The
    // slots' m_Clip and m_ObjectTable are borrowed and stay untouched.
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        for (uint32_t c = 0; c < set->m_ClipCount[l]; ++c)
            for (int16_t* map : set->m_ClipSlots[l][c].m_Bindings)
                memory::FreeBlock(map, allocator);
        memory::FreeBlock(set->m_ClipSlots[l], allocator);
        if (set->m_LayerMasks[l] != nullptr)
            DestroyValueArrayMask(set->m_LayerMasks[l], allocator);
    }
    memory::FreeBlock(set->m_ClipCount, allocator);
    memory::FreeBlock(set->m_ClipSlots, allocator);
    memory::FreeBlock(set->m_LayerMasks, allocator);
    memory::FreeBlock(set->m_ParameterValueIndex, allocator);
    if (set->m_DynamicValueConstant != nullptr)
        DestroyValueArrayConstant(set->m_DynamicValueConstant, allocator);
    memory::FreeBlock(set, allocator);
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool bindingsComplete, memory::Allocator& allocator)
{
    AnimationSetMemory* setMemory = AllocateZeroed<AnimationSetMemory>(allocator, 1);
    setMemory->m_LayerCount = set.m_LayerCount;
    setMemory->m_ClipCount = AllocateZeroed<uint32_t>(allocator, set.m_LayerCount);
    setMemory->m_ClipCaches = AllocateZeroed<ClipCache**>(allocator, set.m_LayerCount);
    uint32_t largest = 0;
    for (uint32_t l = 0; l < set.m_LayerCount; ++l)
    {
        const uint32_t count = set.m_ClipCount[l];
        setMemory->m_ClipCount[l] = count;
        setMemory->m_ClipCaches[l] = AllocateZeroed<ClipCache*>(allocator, count);
        for (uint32_t c = 0; c < count; ++c)
        {
            const ClipSlot& slot = set.m_ClipSlots[l][c];
            const Clip* clip = slot.m_Clip != nullptr ? slot.m_Clip->m_Clip.Get() : nullptr;
            if (clip == nullptr)
                continue;
            // The cache must match the number of curves that will be sampled, so a wrong
            // bindingsComplete gives caches of the wrong length.
            const uint32_t curves = bindingsComplete ? slot.m_BoundCurveCount : ClipCurveTotal(*clip);
            setMemory->m_ClipCaches[l][c] = CreateClipCache(*clip, curves, allocator);
            largest = std::max(largest, curves);
        }
    }
    // One buffer serves the whole set, as long as a clip's samples are used before the next clip
    // is sampled.
    setMemory->m_ClipValues = CreateClipValues(largest, allocator);
    return setMemory;
}

void DestroyAnimationSetMemory(AnimationSetMemory* setMemory, memory::Allocator& allocator)
{
    if (setMemory == nullptr)
        return;
    for (uint32_t l = 0; l < setMemory->m_LayerCount; ++l)
    {
        for (uint32_t c = 0; c < setMemory->m_ClipCount[l]; ++c)
            if (setMemory->m_ClipCaches[l][c] != nullptr)
                DestroyClipCache(setMemory->m_ClipCaches[l][c], allocator);
        memory::FreeBlock(setMemory->m_ClipCaches[l], allocator);
    }
    memory::FreeBlock(setMemory->m_ClipCaches, allocator);
    memory::FreeBlock(setMemory->m_ClipCount, allocator);
    DestroyClipValues(setMemory->m_ClipValues, allocator);
    memory::FreeBlock(setMemory, allocator);
}
}  // namespace kinerva
