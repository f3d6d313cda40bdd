#pragma once

#include <cstdint>
#include <vector>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"

// A bit-packed array of the data files: m_NumItems values of m_BitSize bits each, least
// significant bit first. The float form also stores the range the values were quantised over
// (m_Start, m_Range); the integer form stores the values as they are.
struct PackedBitVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    // True when the counts fit: bit size up to 32 and items × bit size within the bytes.
    bool IsConsistent() const
    {
        if (m_BitSize > 32)
            return false;
        return ((uint64_t)m_NumItems * m_BitSize + 7) / 8 <= m_Data.size();
    }
    bool IsEmpty() const { return m_NumItems == 0 && m_Data.empty() && m_BitSize == 0; }

    // Quantises chunks of `perChunk` floats, one chunk every `stride` bytes, over their range with
    // `bits` bits (plus ceil(log2(range)) when adjusting). A range of 0 stores every item as 0.
    void PackFloats(const float* items, int perChunk, int stride, int chunks, int bits, bool adjust);
    // Decodes chunks (-1: all) from item `first`; a bit size of 0 decodes as m_Start.
    void UnpackFloats(float* out, int perChunk, int stride, int first, int chunks) const;
    void PackInts(const uint32_t* values, int count);
    void PackInts(const uint16_t* values, int count);
    void UnpackInts(uint32_t* out) const;
    void UnpackInts(uint16_t* out) const;
    // 32 bits per quaternion (x, y, z, w): 3 bits of flags, then the other three components.
    void PackQuats(const float* quaternions, int count);
    void UnpackQuats(float* out) const;
};

// The two serialized forms under one type name: `floatForm` adds m_Range and m_Start.
template <class TransferFunction>
void TransferPackedBitVector(PackedBitVector& v, TransferFunction& transfer, const char* name, bool floatForm)
{
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.BeginNode(name, "PackedBitVector", &v, kNoTransferFlags);
    transfer.Transfer(v.m_NumItems, "m_NumItems");
    if (floatForm)
    {
        transfer.Transfer(v.m_Range, "m_Range");
        transfer.Transfer(v.m_Start, "m_Start");
    }
    transfer.Transfer(v.m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(v.m_BitSize, "m_BitSize");
    transfer.Align();
    if constexpr (TransferFunction::kIsTypeTree)
        transfer.EndNode();
}
