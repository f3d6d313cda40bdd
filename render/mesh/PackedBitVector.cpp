/*
 * Packs float arrays, integer arrays and quaternions into a tight run of bits and unpacks them
 * again. Each Pack method settles the item count, sizes m_Data to match and feeds its codes
 * through a BitWriter; the matching Unpack method walks the same bits in the same order with a
 * BitReader. Nothing in the data tells the forms apart, so values have to be unpacked by the
 * counterpart of the method that packed them.
 */
#include "render/mesh/PackedBitVector.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends values least significant bit first to a zeroed byte array.
struct BitWriter
{
    // Write only sets bits; it neither clears them nor checks for an end, so the array must be
    // zeroed and large enough beforehand.
    uint8_t* bytes;
    size_t bit = 0;
    void Write(uint32_t value, int bits)
    {
        for (int j = 0; j < bits; ++j, ++bit)
            if (value & (1u << j))
                bytes[bit >> 3] |= (uint8_t)(1u << (bit & 7));
    }
};

struct BitReader
{
    const uint8_t* bytes;
    size_t size;
    size_t bit = 0;
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        // Bits past the end read as 0 and still advance the position, so a short array yields
        // zeros.
        for (int j = 0; j < bits; ++j, ++bit)
            if ((bit >> 3) < size && (bytes[bit >> 3] & (1u << (bit & 7))))
                value |= 1u << j;
        return value;
    }
};

uint32_t Mask(int bits)
{
    // Shifting a 32-bit value by 32 is undefined, hence the separate full mask.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

int BitsFor(uint32_t max)
{
    // max + 1 would wrap to 0 here. Below that, a max of 7 needs log2(8) = 3 bits, 8 needs log2(9)
    // = 3.17, so 4, and 0 needs none.
    if (max == 0xFFFFFFFFu)
        return 32;
    return (int)std::ceil(std::log2((float)(max + 1)));
}
}  // namespace

void PackedBitVector::PackFloats(const float* items, int perChunk, int stride, int chunks, int bits, bool adjust)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(items);
    float start = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunks; ++c)
        for (int j = 0; j < perChunk; ++j)
        {
            float v;
            std::memcpy(&v, base + (size_t)c * stride + 4u * j, 4);
            // A value that is not a number fails both comparisons, leaves the span alone and is
            // later packed as 0.
            start = v < start ? v : start;
            max = v > max ? v : max;
        }
    // No items, or none that is a number: nothing to span.
    if (chunks <= 0 || perChunk <= 0 || !(start <= max))
        start = max = 0.0f;
    const float range = max - start;
    m_Range = range;
    m_Start = start;
    // An infinite span leaves the bit count as asked (its log has no whole number).
    if (adjust && range != 0.0f && std::isfinite(range))
        bits += (int)std::ceil(std::log2(range));
    // With adjusting, 8 bits over a range of 10 become 8 + 4 = 12, and over a range of 0.25 they
    // become 8 - 2 = 6.
    bits = bits < 0 ? 0 : (bits > 32 ? 32 : bits);
    m_NumItems = (uint32_t)(perChunk * (chunks < 0 ? 0 : chunks));
    m_BitSize = (uint8_t)bits;
    m_Data.assign(((size_t)bits * m_NumItems + 7) / 8, 0);
    if (bits == 0)
        return;
    BitWriter out{m_Data.data()};
    const float scale = range != 0.0f ? 1.0f / range : 0.0f;
    const float steps = (float)Mask(bits);
    for (int c = 0; c < chunks; ++c)
        for (int j = 0; j < perChunk; ++j)
        {
            float v;
            std::memcpy(&v, base + (size_t)c * stride + 4u * j, 4);
            // A range of 0 packs 0 explicitly (the quotient would not be a number).
            float q = range != 0.0f ? (v - start) * scale : 0.0f;
            q = q > 0.0f ? (q < 1.0f ? q : 1.0f) : 0.0f;
            // With 32 bits the step count rounds up to 2^32 in float: a full value is held to the
            // largest code instead of converting out of range.
            const float code = q * steps;
            // The code is truncated, not rounded: over 0 to 2 with 8 bits, 1.0 gives 127.5, is
            // stored as 127 and decodes to about 0.996.
            out.Write(code >= 4294967296.0f ? Mask(bits) : (uint32_t)code, bits);
        }
}

void PackedBitVector::UnpackFloats(float* out, int perChunk, int stride, int first, int chunks) const
{
    if (perChunk <= 0)
        return;
    if (chunks < 0)
        chunks = (int)(m_NumItems / (uint32_t)perChunk);
    uint8_t* base = reinterpret_cast<uint8_t*>(out);
    const int bits = m_BitSize;
    BitReader in{m_Data.data(), m_Data.size(), (size_t)first * bits};
    const float steps = (float)Mask(bits);
    for (int c = 0; c < chunks; ++c)
        for (int j = 0; j < perChunk; ++j)
        {
            float v = m_Start;
            if (bits != 0)
            {
                const uint32_t u = in.Read(bits);
                // Undoes the scaling of PackFloats. A stored range of 0 makes the divisor infinite
                // and the quotient 0, which leaves m_Start.
                v = (float)u / ((1.0f / m_Range) * steps) + m_Start;
            }
            std::memcpy(base + (size_t)c * stride + 4u * j, &v, 4);
        }
}

template <class T>
static void PackIntValues(PackedBitVector& v, const T* values, int count)
{
    v.m_NumItems = count > 0 ? (uint32_t)count : 0;
    uint32_t max = 0;
    for (int i = 0; i < count; ++i)
        max = (uint32_t)values[i] > max ? (uint32_t)values[i] : max;
    const int bits = count > 0 ? BitsFor(max) : 0;
    v.m_BitSize = (uint8_t)bits;
    v.m_Data.assign(((size_t)bits * v.m_NumItems + 7) / 8, 0);
    BitWriter out{v.m_Data.data()};
    for (int i = 0; i < count; ++i)
        out.Write((uint32_t)values[i], bits);
}

template <class T>
static void UnpackIntValues(const PackedBitVector& v, T* out)
{
    BitReader in{v.m_Data.data(), v.m_Data.size()};
    for (uint32_t i = 0; i < v.m_NumItems; ++i)
        out[i] = (T)(in.Read(v.m_BitSize) & Mask(v.m_BitSize));
}

void PackedBitVector::PackInts(const uint32_t* values, int count) { PackIntValues(*this, values, count); }
void PackedBitVector::PackInts(const uint16_t* values, int count) { PackIntValues(*this, values, count); }
void PackedBitVector::UnpackInts(uint32_t* out) const { UnpackIntValues(*this, out); }
void PackedBitVector::UnpackInts(uint16_t* out) const { UnpackIntValues(*this, out); }

// The component of largest magnitude is dropped and later rebuilt from unit length, so the input
// has to be normalised.
void PackedBitVector::PackQuats(const float* q, int count)
{
    m_NumItems = count > 0 ? (uint32_t)count : 0;
    m_Data.assign(4u * m_NumItems, 0);
    BitWriter out{m_Data.data()};
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        const float* c = q + 4 * n;
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest]))
                largest = i;
        // Bits 0 and 1 name the dropped component and bit 2 holds its sign: a negative w gives 3 |
        // 4 = 7.
        out.Write((uint32_t)largest | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // One component gets 9 bits so that 3 + 9 + 10 + 10 fills exactly 32. UnpackQuats must
            // choose the same one.
            const int b = i == (largest + 1) % 4 ? 9 : 10;
            float x = (c[i] + 1.0f) * 0.5f;
            x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
            out.Write((uint32_t)(x * (float)Mask(b)), b);
        }
    }
}

void PackedBitVector::UnpackQuats(float* out) const
{
    BitReader in{m_Data.data(), m_Data.size()};
    for (uint32_t n = 0; n < m_NumItems; ++n)
    {
        float* c = out + 4 * n;
        const uint32_t flags = in.Read(3);
        const int largest = (int)(flags & 3u);
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int b = i == (largest + 1) % 4 ? 9 : 10;
            const uint32_t u = in.Read(b);
            c[i] = (float)(u / ((double)Mask(b) * 0.5) - 1.0);
            sum += c[i] * c[i];
        }
        // Quantising can push the sum slightly above 1, where the square root would not be a
        // number.
        const float rest = 1.0f - sum;
        c[largest] = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        if (flags & 4u)
            c[largest] = -c[largest];
    }
}
