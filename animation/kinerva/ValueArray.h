#pragma once

#include <cstdint>

#include "animation/KinervaMemory.h"
#include "animation/MuscleClip.h"

// Value arrays: every animated value that is not a muscle (parameters, generic positions,
// rotations, scales, floats, ints, bools) lives in one typed array per kind, laid out by a shared
// ValueArrayConstant that gives each named value its kind and its slot. Masks select values of
// the five blendable kinds (they never select bools or triggers).

namespace kinerva
{
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kUnsetValueType = 10,
};

struct ValueArray
{
    OffsetArray<uint8_t> m_Bool;  // bit 0 of each byte; triggers share these slots
    OffsetArray<int32_t> m_Int;
    OffsetArray<float> m_Float;
    OffsetArray<float4> m_Position;
    OffsetArray<float4> m_Quaternion;
    OffsetArray<float4> m_Scale;
};

// One byte per value; bit 0 selects it. The bool pair is always empty.
struct ValueArrayMask
{
    OffsetArray<uint8_t> m_Bool;
    OffsetArray<uint8_t> m_Int;
    OffsetArray<uint8_t> m_Float;
    OffsetArray<uint8_t> m_Position;
    OffsetArray<uint8_t> m_Quaternion;
    OffsetArray<uint8_t> m_Scale;
};

ValueArrayConstant* NewValueArrayConstant(memory::Allocator& allocator);
// n entries of type T at slots 0..n-1 (ids 0).
ValueArrayConstant* CreateValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
// Entry i gets types[i] and the number of earlier entries of its kind as its slot (bools and
// triggers count together; kinds without storage keep slot 0).
ValueArrayConstant* CreateValueArrayConstantFromTypes(const uint32_t* types, uint32_t count,
                                                      memory::Allocator& allocator);
ValueArrayConstant* CloneValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                            memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// Position of the first entry with the id; -1 for a null constant or no match.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

void SetValueArrayMask(ValueArrayMask& mask, uint8_t value);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void OrValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);

void CopyValueArray(const ValueArray& source, ValueArray& destination);
// map holds one entry per destination entry: the source entry to copy from, or -1.
void CopyValuesByDestinationMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map);
// map holds one entry per source entry: the destination entry to copy to, or -1.
void CopyValuesBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                           const ValueArrayConstant& destinationConstant, ValueArray& destination,
                           const int32_t* map);
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);

// The weighted blend of count inputs (count >= 1); missing weight goes to the defaults (or
// neutral values when defaults is null).
void BlendValueArrays(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                      const float* weights, uint32_t count, const ValueArrayMask& mask);
// One layer onto the output, override or additive (additive == 1); untouched slots start from
// the defaults and are marked touched once written.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& mask,
                          float weight, int32_t additive, ValueArray& output, ValueArrayMask& untouched);
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
void AddWeightedValueDelta(const ValueArray& a, const ValueArray& b, ValueArray& output, float weight,
                           const ValueArrayMask& mask);

inline bool GetBoolValue(const ValueArray& values, uint32_t slot) { return (values.m_Bool[slot] & 1) != 0; }
inline void SetBoolValue(ValueArray& values, uint32_t slot, bool value) { values.m_Bool[slot] = value ? 1 : 0; }
}  // namespace kinerva
