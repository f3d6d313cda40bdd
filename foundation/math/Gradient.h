#pragma once

#include <cstdint>

#include "foundation/math/ColorRGBA.h"

// Script-side key types, the inputs of the setters.
struct GradientColorKey
{
    ColorRGBAf color;  // alpha is ignored
    float time;        // 0..1
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// A gradient's colours at its distinct key times, for the particle system's evaluation: times in
// increasing order (0..65535 for 0..1), the colour at each, and per span i ≥ 1 the 8.24 fixed-point
// reciprocal 2^24 / (times[i] - times[i-1]) + 1 (divisor 1 for equal times). spanScale[0] is not
// written.
struct GradientSegmentTable
{
    PackedColorRGBA colors[16];
    uint32_t times[16];
    uint32_t spanScale[16];
    int32_t count;
};

// Up to eight colour keys and eight alpha keys, quantised to 8-bit channels and 16-bit times
// (0..65535 for 0..1), in a fixed 66-byte record without heap memory. Colour key i uses r, g, b of
// slot i, alpha key i the a byte of slot i; the two key sets are sorted by time independently.
// A valid gradient has 2..8 keys of each kind.
//
// Serialized as "GradientNEW". The field walk (written with the transfer visitors) transfers, in
// this order: key0..key7 ("ColorRGBA", each slot as one unsigned 32-bit value whose bytes in memory
// are r, g, b, a), ctime0..ctime7 and atime0..atime7 ("UInt16"), m_NumColorKeys and m_NumAlphaKeys
// ("UInt8"), then aligns the stream to 4; every child node carries meta flag 1. After reading it
// calls RepairKeyCounts().
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    PackedColorRGBA m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Two opaque white colour keys and two alpha keys at times 0 and 65535; the other slots zero.
    Gradient();
    ~Gradient() = default;

    // Takes the first min(count, 8) keys (a negative count takes none), quantises channels and
    // times (clamped to 0..1) and sorts them by time; equal times keep their order. Fewer than two
    // keys are widened to two keys of slot 0's colour at times 0 and 65535.
    void SetColorKeys(const GradientColorKey* keys, int count);
    // The same for the alpha byte and the alpha times.
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    // SetColorKeys, then SetAlphaKeys.
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);

    // The distinct colour and alpha key times in increasing order with the colour at each.
    void BuildSegmentTable(GradientSegmentTable& out) const;

    // Brings counts read from data into the valid range: above 8 becomes 8; below 2 is widened
    // as the setters do.
    void RepairKeyCounts();

    // The key counts limited to the eight slots, for readers of a gradient whose counts came from
    // outside.
    int GetColorKeyCount() const { return m_NumColorKeys < kMaxKeys ? m_NumColorKeys : kMaxKeys; }
    int GetAlphaKeyCount() const { return m_NumAlphaKeys < kMaxKeys ? m_NumAlphaKeys : kMaxKeys; }

private:
    void WidenColorKeys();
    void WidenAlphaKeys();
};

static_assert(sizeof(Gradient) == 66, "Gradient is a packed 66-byte record");

namespace GradientNEW
{
// The gradient's colour at time t (clamped to 0..1, NaN as 0, quantised to 16 bits) by integer
// blending of the colour keys that bracket it and, independently, the alpha keys; outside the keys
// the nearest key's value. A kind with fewer than two keys leaves those bytes 255.
PackedColorRGBA Evaluate(const Gradient& gradient, float t);
}  // namespace GradientNEW
