#pragma once

#include <cstdint>

// A colour as four 32-bit floats (r, g, b, a), nominally 0..1; the layout is shared with the
// managed Color.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};

// A float colour channel as an 8-bit value: negative (and NaN) gives 0, above 1 gives 255,
// otherwise c·255 + 0.5 truncated.
constexpr uint8_t FloatToColorByte(float c)
{
    float v = c > 0.0f ? c : 0.0f;
    return v > 1.0f ? (uint8_t)255 : (uint8_t)(v * 255.0f + 0.5f);
}

// A colour as four bytes r, g, b, a in this memory order (the "ColorRGBA" of serialized data and
// vertex colours).
struct PackedColorRGBA
{
    uint8_t r, g, b, a;

    constexpr PackedColorRGBA() : r(0), g(0), b(0), a(0) {}
    constexpr PackedColorRGBA(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit constexpr PackedColorRGBA(const ColorRGBAf& c)
        : r(FloatToColorByte(c.r)), g(FloatToColorByte(c.g)), b(FloatToColorByte(c.b)), a(FloatToColorByte(c.a)) {}

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    constexpr bool operator==(const PackedColorRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const PackedColorRGBA& o) const { return !(*this == o); }
};

static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");
static_assert(sizeof(PackedColorRGBA) == 4, "PackedColorRGBA is four bytes");
