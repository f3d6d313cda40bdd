/*
 * Merges the curve bindings of a controller's clips into one value layout and builds the animation
 * set that maps each clip's curves into it. The builder fills the clip slots from the state
 * machines' leaves, gathers the bindings of the clips so reached in an ordered map, and gives each
 * record an index within its value type. The curve tables, layout, layer masks and parameter links
 * all rest on those indices, so the steps must keep their order. ReleaseClipSetBindings needs the
 * allocator that was used for building.
 */
#include "animation/ClipSetBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "animation/AnimationClip.h"
#include "animation/kinerva/MuscleNames.h"
#include "core/ClassIDs.h"

using namespace kinerva;

namespace
{
// The members take their numbers from the value types, so MaskArrayOf can switch on a
// ValueConstant's m_Type as well as on a record's type.
enum SlotType : uint32_t
{
    kSlotFloat = kFloatType,
    kSlotReference = kIntType,
    kSlotPosition = kPositionType,
    kSlotRotation = kQuaternionType,
    kSlotScale = kScaleType,
    kSlotNone = kUnsetValueType,
};

// A record's state only moves forward: a differing constant or an animated curve takes it to
// kAnimated, where it stays whatever later clips hold.
enum BindingState
{
    kNotSeen = 0,
    kConstantSoFar = 2,
    kAnimated = 3,
};

bool IsTransform(const GenericBinding& b) { return b.classID == kTransformClassID; }

// Transforms first (by attribute, then path); the rest by class, reference flag, custom type,
// path, script and attribute.
struct BindingOrder
{
    // Bindings that compare equal share one record and so one value of the layout. For transforms
    // only attribute and path count, so a rotation of the same path in two clips is one value.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool ta = IsTransform(a), tb = IsTransform(b);
        if (ta != tb)
            return ta;
        if (ta)
            return std::tie(a.attribute, a.path) < std::tie(b.attribute, b.path);
        const int32_t sa = a.script.GetInstanceID(), sb = b.script.GetInstanceID();
        return std::tie(a.classID, a.isPPtrCurve, a.customType, a.path, sa, a.attribute) <
               std::tie(b.classID, b.isPPtrCurve, b.customType, b.path, sb, b.attribute);
    }
};

// State and constant are gathered over the clips in step 2. Type and index are filled in step 5,
// where index counts within the record's own type and stays -1 for a binding without a slot.
struct BindingRecord
{
    uint32_t type = kSlotNone;
    int32_t index = -1;
    int state = kNotSeen;
    float constant[4] = {};
};

uint32_t CurveCountOf(const GenericBinding& b)
{
    // Curves lie back to back in binding order, so a wrong width here would shift the clip's later
    // curves. Position, rotation, scale and one float take 3 + 4 + 3 + 1 = 11 curves.
    if (!IsTransform(b))
        return 1;
    return b.attribute == 2 ? 4 : 3;
}

uint32_t SlotTypeOf(const GenericBinding& b)
{
    if (IsTransform(b))
    {
        switch (b.attribute)
        {
        case 1: return kSlotPosition;
        case 2: return kSlotRotation;
        case 3: return kSlotScale;
        default: return kSlotNone;
        }
    }
    if (b.isPPtrCurve != 0)
        return kSlotReference;
    // Such a binding gets no value in the layout but still counts as one curve, which keeps the
    // curves after it in step.
    if (b.classID == kAnimatorClassID && b.customType == 8)
        return kSlotNone;
    return kSlotFloat;
}

// Gives the position used in the counters, the tables and a slot's m_Bindings. Callers must test
// for -1 before indexing.
int KindOfSlot(uint32_t type)
{
    switch (type)
    {
    case kSlotPosition: return kClipBindPosition;
    case kSlotRotation: return kClipBindRotation;
    case kSlotScale: return kClipBindScale;
    case kSlotFloat: return kClipBindFloat;
    case kSlotReference: return kClipBindInt;
    default: return -1;
    }
}

template <class T>
T* CopyOut(const std::vector<T>& source, memory::Allocator& allocator)
{
    if (source.empty())
        return nullptr;
    T* data = static_cast<T*>(allocator.Allocate(uint32_t(source.size() * sizeof(T)), alignof(T) > 4 ? alignof(T) : 4));
    for (size_t i = 0; i < source.size(); ++i)
        new (&data[i]) T(source[i]);
    return data;
}

uint8_t* MaskArrayOf(ValueArrayMask& mask, uint32_t type)
{
    switch (type)
    {
    case kSlotFloat: return mask.m_Float.begin();
    case kSlotReference: return mask.m_Int.begin();
    case kSlotPosition: return mask.m_Position.begin();
    case kSlotRotation: return mask.m_Quaternion.begin();
    case kSlotScale: return mask.m_Scale.begin();
    default: return nullptr;
    }
}
}  // namespace

ClipSetBindings* BuildClipSetBindings(const ControllerConstant* controller, const ClipSetInput* clips, uint32_t clipCount,
                                      memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    AnimationSet* set = CreateAnimationSetTables(*controller, allocator);
    set->m_ObjectTableStride = 4;

    // 1. Fill the clip slots layer by layer: slot m_IndexOffset + j of a state holds the clip its
    // leaf j names (an index into the clip list, which may be in any order and name one clip from
    // several leaves). Remember, per entry, the slots it fills when it has a muscle clip.
    std::vector<const AnimationClipBindingConstant*> clipBindings(clipCount, nullptr);
    std::vector<std::vector<ClipSlot*>> slotsOfEntry(clipCount);
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        const LayerConstant& layer = *controller->m_LayerArray[l];
        if (layer.m_StateMachineIndex == 0xFFFFFFFFu || layer.m_StateMachineIndex >= controller->m_StateMachineArray.m_Count)
            continue;
        const StateMachineConstant& machine = *controller->m_StateMachineArray[layer.m_StateMachineIndex];
        const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
        for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        {
            if (state.IsNull() || motionSet >= state->m_MotionSetCount)
                continue;
            const LeafInfoConstant& info = state->m_LeafInfoArray.Get()[motionSet];
            for (uint32_t j = 0; j < info.m_IDArray.m_Count; ++j)
            {
                const uint32_t at = info.m_IndexOffset + j;
                const uint32_t entry = info.m_IDArray[j];
                // With an m_IndexOffset of 4, leaf 1 fills slot 5. A slot past the layer's count
                // or an entry past the clip list is passed over without a write.
                if (at >= set->m_ClipCount[l] || entry >= clipCount)
                    continue;
                ClipSlot& slot = set->m_ClipSlots[l][at];
                slot.m_Clip = clips[entry].muscleClip;
                slot.m_ClipIndex = static_cast<int32_t>(entry);
                if (slot.m_Clip != nullptr && clips[entry].bindings != nullptr)
                {
                    clipBindings[entry] = clips[entry].bindings;
                    slotsOfEntry[entry].push_back(&slot);
                    // The slot points into the clip's own binding data, just as m_Clip points to
                    // its muscle clip, so both must stay alive and unmoved while the set is in
                    // use.
                    slot.m_ObjectTable = clips[entry].bindings->pptrCurveMapping.data();
                    slot.m_ObjectTableCount = uint32_t(clips[entry].bindings->pptrCurveMapping.size());
                }
            }
        }
    }

    // 2. Collect the union, telling animated values from constant transforms.
    std::map<GenericBinding, BindingRecord, BindingOrder> records;
    for (uint32_t e = 0; e < clipCount; ++e)
    {
        if (clipBindings[e] == nullptr)
            continue;
        const Clip* clip = clips[e].muscleClip->m_Clip.Get();
        // Curves are numbered streamed first, then dense, then constant. With 5 streamed and 2
        // dense curves, 0 to 6 are animated and 7 is the first constant.
        const uint32_t animatedCurves =
            clip != nullptr ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
        const uint32_t constantCount = clip != nullptr ? clip->m_ConstantClip.data.m_Count : 0;
        uint32_t curve = 0;
        for (const GenericBinding& b : clipBindings[e]->genericBindings)
        {
            BindingRecord& record = records[b];
            const uint32_t count = CurveCountOf(b);
            // Other bindings count as animated even when their curve is constant, since only
            // transforms have a place in the constant values.
            if (curve < animatedCurves || !IsTransform(b))
                record.state = kAnimated;
            else if (record.state != kAnimated)
            {
                // Values past the end of the constant data stay 0. With 7 animated curves, a
                // binding starting at curve 10 reads constants from 3 on.
                float values[4] = {};
                const uint32_t first = curve - animatedCurves;
                for (uint32_t k = 0; k < count && first + k < constantCount; ++k)
                    values[k] = clip->m_ConstantClip.data[first + k];
                // The first clip sets the value and later ones must match it bit for bit. Two
                // clips holding position (0, 1, 0) leave it constant; a third with (0, 2, 0) makes
                // it animated.
                if (record.state == kNotSeen)
                {
                    record.state = kConstantSoFar;
                    std::memcpy(record.constant, values, sizeof(values));
                }
                else if (std::memcmp(record.constant, values, count * sizeof(float)) != 0)
                    record.state = kAnimated;
            }
            curve += count;
        }
    }

    // 3.-5. Animated bindings first, then constant ones; slots per type in that order.
    std::vector<std::pair<const GenericBinding*, BindingRecord*>> combined;
    // Both passes keep the map's sorted order. The pointers stay valid because std::map does not
    // move its nodes, and step 6 looks up only bindings already present.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& pair : records)
            if (pair.second.state == (pass == 0 ? kAnimated : kConstantSoFar))
                combined.emplace_back(&pair.first, &pair.second);

    std::vector<GenericBinding> floats, references;
    std::vector<TransformBinding> transforms;
    std::vector<float> constants;
    int32_t animatedTransforms = 0;
    int32_t counters[kClipBindKindCount] = {};
    for (auto& item : combined)
    {
        const GenericBinding& b = *item.first;
        BindingRecord& record = *item.second;
        record.type = SlotTypeOf(b);
        const int kind = KindOfSlot(record.type);
        // Each kind counts on its own: a position and two floats get the indices 0, 0 and 1.
        record.index = kind >= 0 ? counters[kind]++ : -1;
        if (IsTransform(b))
        {
            transforms.push_back(TransformBinding{b.path, b.attribute});
            // Animated transforms come first, so the size after the last of them is their count.
            // Constants are packed without gaps: a position and a rotation add 3 + 4 = 7 floats,
            // so a reader must add up widths to find a value.
            if (record.state == kAnimated)
                animatedTransforms = static_cast<int32_t>(transforms.size());
            else
                constants.insert(constants.end(), record.constant, record.constant + CurveCountOf(b));
        }
        else if (record.type == kSlotReference)
            references.push_back(b);
        else if (record.type == kSlotFloat)
            floats.push_back(b);
    }

    // 6. Per clip, the curve driving each value of the layout, copied into every slot it fills.
    std::vector<int16_t> tables[kClipBindKindCount];
    for (uint32_t e = 0; e < clipCount; ++e)
    {
        // An entry with slots also has its clip and bindings set, which the code below
        // dereferences without a test.
        if (slotsOfEntry[e].empty())
            continue;
        // A value that this clip does not drive keeps -1.
        for (int kind = 0; kind < kClipBindKindCount; ++kind)
            tables[kind].assign(static_cast<uint32_t>(counters[kind]), int16_t(-1));
        const Clip* clip = clips[e].muscleClip->m_Clip.Get();
        const uint32_t animatedCurves =
            clip != nullptr ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
        uint32_t curve = 0, boundAnimated = 0;
        for (const GenericBinding& b : clipBindings[e]->genericBindings)
        {
            const BindingRecord& record = records[b];
            const int kind = KindOfSlot(record.type);
            // Only the binding's first curve is stored; the rest follow it. A position, a rotation
            // and a float in that order store 0, 3 and 7.
            if (kind >= 0 && record.index >= 0)
                tables[kind][uint32_t(record.index)] = static_cast<int16_t>(curve);
            curve += CurveCountOf(b);
            // This stops at the last binding that fits wholly within the animated curves. With 7
            // of them, a position and a rotation reach 7, and a scale ending at 10 changes
            // nothing.
            if (curve <= animatedCurves)
                boundAnimated = curve;
        }
        int32_t largestIndex = -1;
        for (int32_t index : clips[e].muscleClip->m_IndexArray)
            largestIndex = std::max(largestIndex, index);
        // The count also covers the indices in m_IndexArray: a largest index of 12 raises 7 to 13.
        // With no index, -1 + 1 gives 0 and boundAnimated stands.
        const uint32_t boundCurves = std::max<uint32_t>(boundAnimated, static_cast<uint32_t>(largestIndex + 1));
        for (ClipSlot* slot : slotsOfEntry[e])
        {
            for (int kind = 0; kind < kClipBindKindCount; ++kind)
            {
                const uint32_t n = uint32_t(tables[kind].size());
                if (n == 0)
                    continue;
                // Slots of the same clip get separate copies rather than sharing one array.
                slot->m_Bindings[kind] = static_cast<int16_t*>(allocator.Allocate(n * sizeof(int16_t), 4));
                std::memcpy(slot->m_Bindings[kind], tables[kind].data(), n * sizeof(int16_t));
            }
            slot->m_BoundCurveCount = boundCurves;
        }
    }

    // 7. The value layout: floats, references, then transforms.
    const uint32_t valueCount = uint32_t(floats.size() + references.size() + transforms.size());
    ValueArrayConstant* layout = CreateValueArrayConstant(kFloatType, valueCount, allocator);
    uint32_t v = 0;
    // Here i equals the record's index from step 5, because the list grew in step with its
    // counter. The curve tables and the layout agree only through this; the same holds for the
    // references.
    for (uint32_t i = 0; i < floats.size(); ++i, ++v)
        layout->m_ValueArray[v] = ValueConstant{floats[i].attribute, 0, kFloatType, i};
    for (uint32_t i = 0; i < references.size(); ++i, ++v)
        layout->m_ValueArray[v] = ValueConstant{references[i].attribute, 0, kIntType, i};
    // Counts the same transforms in the same order as step 5, so for attributes 1 to 3 each
    // m_Index equals the record's index. The path serves as ID because the layer masks are matched
    // against it.
    uint32_t perType[3] = {};
    for (const TransformBinding& t : transforms)
    {
        const uint32_t type = t.attribute == 3 ? kScaleType : t.attribute == 2 ? kQuaternionType : kPositionType;
        const uint32_t k = t.attribute >= 1 && t.attribute <= 3 ? t.attribute - 1 : 0;
        layout->m_ValueArray[v++] = ValueConstant{t.path, 0, type, perType[k]++};
    }
    set->m_DynamicValueConstant = layout;

    // 8. Layer masks: floats always pass; other values pass an empty mask or a weighted path.
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        ValueArrayMask* mask = CreateValueArrayMask(*layout, allocator);
        const SkeletonMask* skeletonMask = controller->m_LayerArray[l]->m_SkeletonMask.Get();
        const uint32_t elements = skeletonMask != nullptr ? skeletonMask->m_Data.m_Count : 0;
        for (const ValueConstant& value : layout->m_ValueArray)
        {
            // Under a non-empty mask, a transform whose path is absent, or listed only with weight
            // 0, is blocked.
            bool visible = value.m_Type == kFloatType || elements == 0;
            for (uint32_t i = 0; !visible && i < elements; ++i)
                visible = skeletonMask->m_Data[i].m_Weight > 0 && skeletonMask->m_Data[i].m_PathHash == value.m_ID;
            if (uint8_t* bits = MaskArrayOf(*mask, value.m_Type))
                bits[value.m_Index] = visible ? 1 : 0;
        }
        set->m_LayerMasks[l] = mask;
    }

    // 9. Curves on the animator's own parameters drive those parameters.
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    for (uint32_t k = 0; k < floats.size(); ++k)
    {
        if (floats[k].classID != kAnimatorClassID)
            continue;
        // The curve's attribute is looked up as the parameter's ID. k is also the value's index
        // among the layout's floats, so it can be stored directly.
        const int32_t p = FindValueIndex(parameters, floats[k].attribute);
        if (p >= 0 && static_cast<uint32_t>(p) < set->m_ParameterCount)
            set->m_ParameterValueIndex[p] = static_cast<int32_t>(k);
    }

    // 10. The root motion's gravity weight.
    const int32_t gravity = FindValueIndex(layout, PlugId(kGravityWeightPlug));
    // The search gives a place in the whole layout, while the set takes the index within the
    // value's type.
    set->m_GravityWeightIndex = gravity >= 0 ? static_cast<int32_t>(layout->m_ValueArray[gravity].m_Index) : -1;

    // 11.
    ClipSetBindings* result = static_cast<ClipSetBindings*>(allocator.Allocate(sizeof(ClipSetBindings), alignof(ClipSetBindings)));
    // The block comes without a constructor call, so a field added to ClipSetBindings has to be
    // set here too.
    result->floatBindingCount = uint32_t(floats.size());
    result->floatBindings = CopyOut(floats, allocator);
    result->referenceBindingCount = uint32_t(references.size());
    result->referenceBindings = CopyOut(references, allocator);
    result->animatedTransformCount = animatedTransforms;
    result->transformBindingCount = uint32_t(transforms.size());
    result->transformBindings = CopyOut(transforms, allocator);
    result->constantValueCount = uint32_t(constants.size());
    result->constantValues = CopyOut(constants, allocator);
    result->animationSet = set;
    return result;
}

ClipSetBindings* BuildClipSetBindings(const ControllerConstant* controller, const std::vector<PPtr<AnimationClip>>& clips,
                                      memory::Allocator& allocator)
{
    // A reference that yields no clip keeps its entry with null pointers, because leaves name
    // clips by position and dropping it would shift the later ones.
    std::vector<ClipSetInput> inputs(clips.size());
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimationClip* clip = clips[i].Dereference();
        inputs[i].muscleClip = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        inputs[i].bindings = clip != nullptr ? &clip->GetBindingConstant() : nullptr;
    }
    return BuildClipSetBindings(controller, inputs.data(), uint32_t(inputs.size()), allocator);
}

void ReleaseClipSetBindings(ClipSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // The struct goes last because the pointers are read from it. CopyOut stores empty lists as
    // null, and they reach FreeBlock that way.
    memory::FreeBlock(bindings->floatBindings, allocator);
    memory::FreeBlock(bindings->referenceBindings, allocator);
    memory::FreeBlock(bindings->transformBindings, allocator);
    memory::FreeBlock(bindings->constantValues, allocator);
    DestroyAnimationSet(bindings->animationSet, allocator);
    memory::FreeBlock(bindings, allocator);
}
