/*
 * Stores animation values grouped by kind and copies, masks and blends them. A ValueArrayConstant
 * is the table: each entry has an ID, a type and an index, and the index is a slot in the
 * ValueArray member for that kind, so table positions and slots are different numbers. Value
 * arrays and masks are sized by counting the table's entries per kind, which makes those built
 * from one table match slot for slot. The blend functions rely on that match and test only the
 * mask, whereas the copy functions test the counts.
 */
#include "animation/kinerva/ValueArray.h"

#include <cstring>

#include "animation/BlobTransfer.h"
#include "animation/kinerva/Math.h"

namespace kinerva
{
namespace
{
// The kinds index the per-kind counters from 0, with kKindCount as their size; kNoKind must be
// filtered out before it is used as an index.
enum Kind
{
    kNoKind = -1,
    kBoolKind,
    kIntKind,
    kFloatKind,
    kPositionKind,
    kQuaternionKind,
    kScaleKind,
    kKindCount
};

// Triggers are stored with the bools. A type not listed has no storage: it is neither counted nor
// copied.
Kind ValueKindOf(uint32_t type)
{
    switch (type)
    {
        case kFloatType: return kFloatKind;
        case kIntType: return kIntKind;
        case kBoolType:
        case kTriggerType: return kBoolKind;
        case kPositionType: return kPositionKind;
        case kQuaternionType: return kQuaternionKind;
        case kScaleType: return kScaleKind;
        default: return kNoKind;
    }
}

ValueConstant* NewEntries(uint32_t count, memory::Allocator& allocator)
{
    return blob_detail::NewArray<ValueConstant>(allocator, count, 4);
}

// Takes over the entries. If the record's offset cannot refer to them they are freed and the count
// becomes 0, so the count does not promise entries that are not there.
void StoreEntries(ValueArrayConstant& constant, ValueConstant* entries, uint32_t count, memory::Allocator& allocator)
{
    const bool kept = entries != nullptr && constant.m_ValueArray.m_Data.Set(entries);
    if (entries != nullptr && !kept)
        allocator.Deallocate(entries);
    constant.m_ValueArray.m_Count = kept ? count : 0;
}

// Allocates and fills one array of a record. A failed allocation leaves it with count 0, which
// readers that test the count see as an empty kind.
template <class T>
void FillArray(OffsetArray<T>& array, uint32_t count, uint32_t align, const T& value, memory::Allocator& allocator)
{
    T* data = count > 0 ? static_cast<T*>(allocator.Allocate(count * (uint32_t)sizeof(T), align)) : nullptr;
    if (data != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            data[i] = value;
    // Memory the offset cannot reach from the record is given back.
    const bool kept = data != nullptr && array.m_Data.Set(data);
    if (data != nullptr && !kept)
        allocator.Deallocate(data);
    array.m_Count = kept ? count : 0;
}

// Counts entries, not the largest m_Index. An entry whose index is not below its kind's count
// therefore has no slot in arrays made from this table.
void CountKinds(const ValueArrayConstant& constant, uint32_t counts[kKindCount])
{
    for (int k = 0; k < kKindCount; ++k)
        counts[k] = 0;
    for (const ValueConstant& entry : constant.m_ValueArray)
    {
        const Kind kind = ValueKindOf(entry.m_Type);
        if (kind != kNoKind)
            ++counts[kind];
    }
}

// Leaves the array empty as well, so the record does not go on pointing at the freed block.
template <class T>
void FreeArray(OffsetArray<T>& array, memory::Allocator& allocator)
{
    memory::FreeBlock(array.m_Data.Get(), allocator);
    array.m_Data.Set(nullptr);
    array.m_Count = 0;
}

// The five selectable kinds of a mask, in the order int, float, position, quaternion, scale.
OffsetArray<uint8_t>* MaskArrays(ValueArrayMask& mask, OffsetArray<uint8_t>* out[5])
{
    out[0] = &mask.m_Int;
    out[1] = &mask.m_Float;
    out[2] = &mask.m_Position;
    out[3] = &mask.m_Quaternion;
    out[4] = &mask.m_Scale;
    return out[0];
}

// Applies op to each pair of mask bytes, reduced to bit 0, so op sees 0 or 1 and higher bits of
// the destination are lost. The loop runs over the destination's count, and the source must have
// at least as many slots. A kind missing on either side leaves the destination as it is. The
// const_cast serves the shared MaskArrays helper; the source is read only.
template <class Op>
void CombineMasks(ValueArrayMask& destination, const ValueArrayMask& source, Op op)
{
    OffsetArray<uint8_t>* d[5];
    OffsetArray<uint8_t>* s[5];
    MaskArrays(destination, d);
    MaskArrays(const_cast<ValueArrayMask&>(source), s);
    for (int k = 0; k < 5; ++k)
    {
        uint8_t* dst = d[k]->m_Data.Get();
        const uint8_t* src = s[k]->m_Data.Get();
        if (dst == nullptr || src == nullptr)
            continue;
        for (uint32_t i = 0; i < d[k]->m_Count; ++i)
            dst[i] = op(dst[i] & 1, src[i] & 1);
    }
}

// Bit 0 selects. A slot beyond the mask counts as not selected, so an empty mask selects nothing.
inline bool Selected(const OffsetArray<uint8_t>& mask, uint32_t slot)
{
    return slot < mask.m_Count && (mask.m_Data.Get()[slot] & 1) != 0;
}

// Copies the slots both arrays have; further destination slots keep their values. The test for 0
// keeps null pointers of empty arrays away from memcpy.
template <class T>
void CopyFirst(const OffsetArray<T>& source, OffsetArray<T>& destination)
{
    const uint32_t n = source.m_Count < destination.m_Count ? source.m_Count : destination.m_Count;
    if (n > 0)
        std::memcpy(destination.m_Data.Get(), source.m_Data.Get(), n * sizeof(T));
}

// A slot has to exist in source, destination and mask to be copied.
template <class T>
void CopyMasked(const OffsetArray<T>& source, OffsetArray<T>& destination, const OffsetArray<uint8_t>& mask)
{
    for (uint32_t i = 0; i < destination.m_Count && i < source.m_Count; ++i)
        if (Selected(mask, i))
            destination[i] = source[i];
}

// Copies slot `from` of source into slot `to` of destination for the kind of `type`.
void CopySlot(uint32_t type, const ValueArray& source, uint32_t from, ValueArray& destination, uint32_t to)
{
    // Both slots are tested, so an index outside its array turns the copy into nothing instead of
    // a stray access. Bools are reduced to bit 0 on the way.
    switch (ValueKindOf(type))
    {
        case kBoolKind:
            if (from < source.m_Bool.m_Count && to < destination.m_Bool.m_Count)
                destination.m_Bool[to] = source.m_Bool[from] & 1;
            break;
        case kIntKind:
            if (from < source.m_Int.m_Count && to < destination.m_Int.m_Count)
                destination.m_Int[to] = source.m_Int[from];
            break;
        case kFloatKind:
            if (from < source.m_Float.m_Count && to < destination.m_Float.m_Count)
                destination.m_Float[to] = source.m_Float[from];
            break;
        case kPositionKind:
            if (from < source.m_Position.m_Count && to < destination.m_Position.m_Count)
                destination.m_Position[to] = source.m_Position[from];
            break;
        case kQuaternionKind:
            if (from < source.m_Quaternion.m_Count && to < destination.m_Quaternion.m_Count)
                destination.m_Quaternion[to] = source.m_Quaternion[from];
            break;
        case kScaleKind:
            if (from < source.m_Scale.m_Count && to < destination.m_Scale.m_Count)
                destination.m_Scale[to] = source.m_Scale[from];
            break;
        default: break;
    }
}
}  // namespace

ValueArrayConstant* NewValueArrayConstant(memory::Allocator& allocator)
{
    return blob_detail::NewRecord<ValueArrayConstant>(allocator, 4);
}

// A table of one type, where slot and position coincide. The IDs stay as NewEntries made them.
// Null means the record itself failed; if only the entries fail, the caller gets a table with
// count 0, so the count is worth testing too.
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewValueArrayConstant(allocator);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = NewEntries(count, allocator);
    for (uint32_t i = 0; entries != nullptr && i < count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    StoreEntries(*constant, entries, count, allocator);
    return constant;
}

// Numbers the entries within their kind, which gives each one a slot of its own in a ValueArray
// made from the table. Types {float, bool, float, trigger} get the indices 0, 0, 1, 1: the trigger
// follows the bool because they share an array.
ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t count,
                                                      memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewValueArrayConstant(allocator);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = NewEntries(count, allocator);
    uint32_t next[kKindCount] = {};
    for (uint32_t i = 0; entries != nullptr && i < count; ++i)
    {
        entries[i].m_Type = types[i];
        const Kind kind = ValueKindOf(types[i]);
        // A type without a kind takes up no slot, and its index 0 is a mere filler.
        entries[i].m_Index = kind != kNoKind ? next[kind]++ : 0;
    }
    StoreEntries(*constant, entries, count, allocator);
    return constant;
}

// Copies the first entries with their IDs, types and indices; a count above the source's is cut to
// it. The indices are not renumbered, so they go on meaning the slots of the source table.
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewValueArrayConstant(allocator);
    if (constant == nullptr)
        return nullptr;
    if (count > source.m_ValueArray.m_Count)
        count = source.m_ValueArray.m_Count;
    ValueConstant* entries = NewEntries(count, allocator);
    if (entries != nullptr)
        std::memcpy(entries, source.m_ValueArray.m_Data.Get(), count * sizeof(ValueConstant));
    StoreEntries(*constant, entries, count, allocator);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, as the pointer to them is kept inside the record.
    memory::FreeBlock(constant->m_ValueArray.m_Data.Get(), allocator);
    allocator.Deallocate(constant);
}

// Gives the first position with the ID, searching in order, or -1 for no match, no table or no
// entries. The result is a position in the table; the slot in the value arrays is that entry's
// m_Index.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.m_Data.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant->m_ValueArray.m_Count; ++i)
        if (entries[i].m_ID == id)
            return (int32_t)i;
    return -1;
}

// Starts every slot at the neutral value of its kind: 0, the identity rotation or scale 1. Null is
// returned when the record cannot be allocated. If a single kind fails, the record comes back with
// that kind empty.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArray* values = blob_detail::NewRecord<ValueArray>(allocator, 4);
    if (values == nullptr)
        return nullptr;
    uint32_t counts[kKindCount];
    CountKinds(constant, counts);
    FillArray<uint8_t>(values->m_Bool, counts[kBoolKind], 1, 0, allocator);
    FillArray<int32_t>(values->m_Int, counts[kIntKind], 4, 0, allocator);
    FillArray<float>(values->m_Float, counts[kFloatKind], 4, 0, allocator);
    FillArray<float4>(values->m_Position, counts[kPositionKind], 16, float4(0, 0, 0, 0), allocator);
    FillArray<float4>(values->m_Quaternion, counts[kQuaternionKind], 16, float4(0, 0, 0, 1), allocator);
    FillArray<float4>(values->m_Scale, counts[kScaleKind], 16, float4(1, 1, 1, 1), allocator);
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // The arrays are reached through the record, so it has to be freed last.
    FreeArray(values->m_Bool, allocator);
    FreeArray(values->m_Int, allocator);
    FreeArray(values->m_Float, allocator);
    FreeArray(values->m_Position, allocator);
    FreeArray(values->m_Quaternion, allocator);
    FreeArray(values->m_Scale, allocator);
    allocator.Deallocate(values);
}

// One byte per slot, all 0, so a new mask selects nothing until it is set. There is no array for
// bools, which masks do not cover.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = blob_detail::NewRecord<ValueArrayMask>(allocator, 4);
    if (mask == nullptr)
        return nullptr;
    uint32_t counts[kKindCount];
    CountKinds(constant, counts);
    FillArray<uint8_t>(mask->m_Int, counts[kIntKind], 1, 0, allocator);
    FillArray<uint8_t>(mask->m_Float, counts[kFloatKind], 1, 0, allocator);
    FillArray<uint8_t>(mask->m_Position, counts[kPositionKind], 1, 0, allocator);
    FillArray<uint8_t>(mask->m_Quaternion, counts[kQuaternionKind], 1, 0, allocator);
    FillArray<uint8_t>(mask->m_Scale, counts[kScaleKind], 1, 0, allocator);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    FreeArray(mask->m_Int, allocator);
    FreeArray(mask->m_Float, allocator);
    FreeArray(mask->m_Position, allocator);
    FreeArray(mask->m_Quaternion, allocator);
    FreeArray(mask->m_Scale, allocator);
    allocator.Deallocate(mask);
}

// Stores the byte as given, but readers look at bit 0 alone: 1 and 255 both select, 2 does not.
void SetValueArrayMask(ValueArrayMask& mask, uint8_t value)
{
    OffsetArray<uint8_t>* arrays[5];
    MaskArrays(mask, arrays);
    for (OffsetArray<uint8_t>* a : arrays)
        if (a->m_Count > 0)
            std::memset(a->m_Data.Get(), value, a->m_Count);
}

// The slot counts of the destination do not change, and its bytes become 0 or 1 whatever the
// source held in the higher bits.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint8_t, uint8_t s) { return s; });
}
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint8_t d, uint8_t s) { return (uint8_t)(d | s); });
}
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    CombineMasks(destination, source, [](uint8_t d, uint8_t s) { return (uint8_t)(d & s); });
}
// The mask is source and destination at once, which works because op gets both bits before the
// byte is written.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    CombineMasks(mask, mask, [](uint8_t d, uint8_t) { return (uint8_t)(d ^ 1); });
}

// Copies the slots both sides have, by slot number and without a table, so both arrays should
// follow the same layout. Bools go one by one to keep bit 0 alone; the other kinds are copied as
// blocks.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    const uint32_t bools = source.m_Bool.m_Count < destination.m_Bool.m_Count ? source.m_Bool.m_Count
                                                                                  : destination.m_Bool.m_Count;
    for (uint32_t i = 0; i < bools; ++i)
        destination.m_Bool[i] = source.m_Bool[i] & 1;
    CopyFirst(source.m_Int, destination.m_Int);
    CopyFirst(source.m_Float, destination.m_Float);
    CopyFirst(source.m_Position, destination.m_Position);
    CopyFirst(source.m_Quaternion, destination.m_Quaternion);
    CopyFirst(source.m_Scale, destination.m_Scale);
}

// The map has one element per destination entry and names the source entry to read; a negative or
// too large element skips it. One source entry may feed several destinations. The positions are
// turned into slots through m_Index of either table.
void CopyValuesByDestinationMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.m_Count; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || (uint32_t)j >= sourceConstant.m_ValueArray.m_Count)
            continue;
        const ValueConstant& to = destinationConstant.m_ValueArray[i];
        const ValueConstant& from = sourceConstant.m_ValueArray[(uint32_t)j];
        // The types must be equal, not merely the kinds: a trigger is not copied to a bool
        // although they share an array.
        if (from.m_Type == to.m_Type)
            CopySlot(to.m_Type, source, from.m_Index, destination, to.m_Index);
    }
}

// The other direction: the map has one element per source entry and names the destination entry.
// If two source entries name the same destination, the later one wins.
void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.m_Count; ++i)
    {
        const int32_t j = map[i];
        if (j < 0 || (uint32_t)j >= destinationConstant.m_ValueArray.m_Count)
            continue;
        const ValueConstant& from = sourceConstant.m_ValueArray[i];
        const ValueConstant& to = destinationConstant.m_ValueArray[(uint32_t)j];
        if (from.m_Type == to.m_Type)
            CopySlot(to.m_Type, source, from.m_Index, destination, to.m_Index);
    }
}

void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyMasked(source.m_Position, destination.m_Position, mask.m_Position);
    CopyMasked(source.m_Quaternion, destination.m_Quaternion, mask.m_Quaternion);
    CopyMasked(source.m_Scale, destination.m_Scale, mask.m_Scale);
    CopyMasked(source.m_Float, destination.m_Float, mask.m_Float);
    CopyMasked(source.m_Int, destination.m_Int, mask.m_Int);
    // Masks select no bools, so a masked copy transfers none.
}

// Blends whole value arrays by weight in the selected slots; the others keep their values. Weight
// missing to 1 goes to the defaults, or to neutral values without them: weights 0.5 and 0.3 leave
// 0.2. A sum above 1 is not scaled down. Inputs and defaults must have each selected slot, as
// their counts are not tested, and at least one input is needed when the mask selects an int.
// Bools are not blended.
void BlendValueArrays(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                      const float* weights, uint32_t count, const ValueArrayMask& mask)
{
    float total = 0;
    for (uint32_t i = 0; i < count; ++i)
        total += weights[i];
    const float rest = 1.0f - total;

    for (uint32_t slot = 0; slot < output.m_Position.m_Count; ++slot)
    {
        if (!Selected(mask.m_Position, slot))
            continue;
        float4 v(0, 0, 0, 0);
        for (uint32_t i = 0; i < count; ++i)
            v = v + weights[i] * inputs[i]->m_Position[slot];
        if (total < 1)
            v = v + rest * (defaults != nullptr ? defaults->m_Position[slot] : float4(0, 0, 0, 0));
        output.m_Position[slot] = v;
    }
    for (uint32_t slot = 0; slot < output.m_Quaternion.m_Count; ++slot)
    {
        if (!Selected(mask.m_Quaternion, slot))
            continue;
        // The rotations, the defaults' share included, are summed up first and normalized once at
        // the end.
        float4 acc(0, 0, 0, 0);
        for (uint32_t i = 0; i < count; ++i)
            AccumulateQuat(acc, inputs[i]->m_Quaternion[slot], weights[i]);
        if (total < 1)
            AccumulateQuat(acc, defaults != nullptr ? defaults->m_Quaternion[slot] : QuatIdentity(), rest);
        output.m_Quaternion[slot] = QuatNormalize(acc);
    }
    for (uint32_t slot = 0; slot < output.m_Scale.m_Count; ++slot)
    {
        if (!Selected(mask.m_Scale, slot))
            continue;
        // Scales combine by multiplication, so the lanes start at 1 rather than 0.
        float lanes[4] = {1, 1, 1, 1};
        auto contribute = [&lanes](const float4& s, float w) {
            const float4 weighted = ScaleWeight(s, w);
            const float in[4] = {s.x, s.y, s.z, s.w};
            const float wl[4] = {weighted.x, weighted.y, weighted.z, weighted.w};
            // The magnitudes multiply, while the sign is that of the latest contribution: fabs
            // drops the sign gathered so far. After a negative and then a positive input the lane
            // is positive, and defaults that take part come last and decide it.
            for (int l = 0; l < 4; ++l)
                lanes[l] = SignOf(in[l]) * std::fabs(lanes[l] * wl[l]);
        };
        for (uint32_t i = 0; i < count; ++i)
            contribute(inputs[i]->m_Scale[slot], weights[i]);
        if (total < 1)
            contribute(defaults != nullptr ? defaults->m_Scale[slot] : float4(1, 1, 1, 1), rest);
        output.m_Scale[slot] = float4(lanes[0], lanes[1], lanes[2], lanes[3]);
    }
    for (uint32_t slot = 0; slot < output.m_Float.m_Count; ++slot)
    {
        if (!Selected(mask.m_Float, slot))
            continue;
        float v = 0;
        for (uint32_t i = 0; i < count; ++i)
            v += weights[i] * inputs[i]->m_Float[slot];
        if (total < 1)
            v += rest * (defaults != nullptr ? defaults->m_Float[slot] : 0.0f);
        output.m_Float[slot] = v;
    }
    for (uint32_t slot = 0; slot < output.m_Int.m_Count; ++slot)
    {
        if (!Selected(mask.m_Int, slot))
            continue;
        // Ints are not mixed. The input with the largest weight supplies the value, the first one
        // on a tie, and the defaults do not take part even when the weights stay below 1.
        uint32_t best = 0;
        for (uint32_t i = 1; i < count; ++i)
            if (weights[i] > weights[best])
                best = i;
        output.m_Int[slot] = inputs[best]->m_Int[slot];
    }
}

// Lays one layer over the output in the selected slots. The untouched mask marks slots no layer
// has written yet; they start from the defaults, not from whatever the output holds. Layers are
// applied in order with the same untouched mask: a float with default 2 under a layer of 6 at
// weight 0.5 becomes 4, and a second layer of 8 at 0.25 makes it 5. An additive value of 1 adds;
// any other value overrides.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& mask,
                          float weight, int32_t additive, ValueArray& output, ValueArrayMask& untouched)
{
    const bool add = additive == 1;
    // An override at full weight takes the layer's value exactly and does not shoot past it for
    // weights above 1. Additive layers use the weight as it is.
    const bool full = weight >= 1;
    // Both candidates are read before the choice, so the defaults need each selected slot even
    // when it was written before. A slot the untouched mask lacks uses the current output.
    auto base = [](const OffsetArray<uint8_t>& untouchedKind, uint32_t slot, auto defaultValue, auto current) {
        return Selected(untouchedKind, slot) ? defaultValue : current;
    };
    // Comes after the write of a slot, so that the next layer builds on the result instead of the
    // default.
    auto touch = [](OffsetArray<uint8_t>& untouchedKind, uint32_t slot) {
        if (slot < untouchedKind.m_Count)
            untouchedKind[slot] = 0;
    };

    for (uint32_t slot = 0; slot < output.m_Position.m_Count; ++slot)
    {
        if (!Selected(mask.m_Position, slot))
            continue;
        const float4 b = base(untouched.m_Position, slot, defaults.m_Position[slot], output.m_Position[slot]);
        const float4 v = layer.m_Position[slot];
        output.m_Position[slot] = add ? b + weight * v : (full ? v : b + weight * (v - b));
        touch(untouched.m_Position, slot);
    }
    for (uint32_t slot = 0; slot < output.m_Quaternion.m_Count; ++slot)
    {
        if (!Selected(mask.m_Quaternion, slot))
            continue;
        const float4 b = base(untouched.m_Quaternion, slot, defaults.m_Quaternion[slot], output.m_Quaternion[slot]);
        const float4 v = layer.m_Quaternion[slot];
        // The additive rotation is multiplied on the right, which fits the deltas made by
        // SubtractReferenceValues: reference times (conj(reference) times value) gives the value
        // back.
        output.m_Quaternion[slot] = add ? QuatMul(b, QuatWeight(v, weight)) : (full ? v : QuatBlend(b, v, weight));
        touch(untouched.m_Quaternion, slot);
    }
    for (uint32_t slot = 0; slot < output.m_Scale.m_Count; ++slot)
    {
        if (!Selected(mask.m_Scale, slot))
            continue;
        const float4 b = base(untouched.m_Scale, slot, defaults.m_Scale[slot], output.m_Scale[slot]);
        const float4 v = layer.m_Scale[slot];
        // Additive scales are factors, so they multiply the base, in keeping with the division in
        // SubtractReferenceValues.
        output.m_Scale[slot] = add ? b * ScaleWeight(v, weight) : (full ? v : ScaleBlend(b, v, weight));
        touch(untouched.m_Scale, slot);
    }
    for (uint32_t slot = 0; slot < output.m_Float.m_Count; ++slot)
    {
        if (!Selected(mask.m_Float, slot))
            continue;
        const float b = base(untouched.m_Float, slot, defaults.m_Float[slot], output.m_Float[slot]);
        const float v = layer.m_Float[slot];
        output.m_Float[slot] = add ? b + weight * v : (full ? v : b + weight * (v - b));
        touch(untouched.m_Float, slot);
    }
    for (uint32_t slot = 0; slot < output.m_Int.m_Count; ++slot)
    {
        if (!Selected(mask.m_Int, slot))
            continue;
        const int32_t b = base(untouched.m_Int, slot, defaults.m_Int[slot], output.m_Int[slot]);
        // Ints switch instead of blending, for additive layers too: the layer wins above a weight
        // of 0.5, and at exactly 0.5 the base stays. The base is written as well, which puts the
        // default into a slot that was untouched.
        output.m_Int[slot] = weight > 0.5f ? layer.m_Int[slot] : b;
        touch(untouched.m_Int, slot);
    }
}

// Turns the selected values in place into differences from a reference, the form additive layers
// expect: a float of 5 against 3 becomes 2. The reference must have each selected slot. Ints and
// bools stay as they are.
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    for (uint32_t slot = 0; slot < values.m_Position.m_Count; ++slot)
        if (Selected(mask.m_Position, slot))
            values.m_Position[slot] = values.m_Position[slot] - reference.m_Position[slot];
    for (uint32_t slot = 0; slot < values.m_Quaternion.m_Count; ++slot)
        if (Selected(mask.m_Quaternion, slot))
            values.m_Quaternion[slot] =
                QuatNormalize(QuatMul(QuatConj(reference.m_Quaternion[slot]), values.m_Quaternion[slot]));
    for (uint32_t slot = 0; slot < values.m_Scale.m_Count; ++slot)
        if (Selected(mask.m_Scale, slot))
            values.m_Scale[slot] = values.m_Scale[slot] * SafeReciprocal(reference.m_Scale[slot]);
    for (uint32_t slot = 0; slot < values.m_Float.m_Count; ++slot)
        if (Selected(mask.m_Float, slot))
            values.m_Float[slot] -= reference.m_Float[slot];
}

void AddWeightedValueDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
                           const ValueArrayMask& mask)
{
    for (uint32_t slot = 0; slot < output.m_Position.m_Count; ++slot)
        if (Selected(mask.m_Position, slot))
            output.m_Position[slot] = output.m_Position[slot] + (a.m_Position[slot] - b.m_Position[slot]) * weight;
    for (uint32_t slot = 0; slot < output.m_Quaternion.m_Count; ++slot)
        if (Selected(mask.m_Quaternion, slot))
        {
            // The rotation that leads from b to a, since b times delta is a. It is weighted and
            // then applied on the right of the output, the same side as in BlendValueArrayLayer.
            const float4 delta = QuatMul(QuatConj(b.m_Quaternion[slot]), a.m_Quaternion[slot]);
            output.m_Quaternion[slot] = QuatNormalize(QuatMul(output.m_Quaternion[slot], QuatWeight(delta, weight)));
        }
    for (uint32_t slot = 0; slot < output.m_Scale.m_Count; ++slot)
        if (Selected(mask.m_Scale, slot))
            output.m_Scale[slot] =
                output.m_Scale[slot] * ScaleWeight(a.m_Scale[slot] * SafeReciprocal(b.m_Scale[slot]), weight);
    for (uint32_t slot = 0; slot < output.m_Float.m_Count; ++slot)
        if (Selected(mask.m_Float, slot))
            output.m_Float[slot] += (a.m_Float[slot] - b.m_Float[slot]) * weight;
}
}  // namespace kinerva
