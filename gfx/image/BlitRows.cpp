// The row functions of the blitter and the choice between them.
//
// Generic functions read their shifts and masks from the Blitter and are instantiated per pair of
// byte widths; specialised ones are instantiated per pair of known formats, whose channel layouts
// are compile-time constants.

#include <cstring>

#include "gfx/image/Blitter.h"

namespace
{
// ---------------------------------------------------------------------------------------------
// Pixel access: little-endian integers of 1-4 bytes.

template <int B>
inline UInt32 ReadPixel(const UInt8* p)
{
    // The bytes are put together by hand, so the result does not depend on the alignment of the
    // address; 0x34, 0x12 read as a 2-byte pixel gives 0x1234.
    if constexpr (B == 1)
        return p[0];
    else if constexpr (B == 2)
        return (UInt32)p[0] | ((UInt32)p[1] << 8);
    else if constexpr (B == 3)
        return (UInt32)p[0] | ((UInt32)p[1] << 8) | ((UInt32)p[2] << 16);
    else
    {
        UInt32 v;
        // Rows may start at any address, and memcpy is the defined way to load four bytes that may
        // be unaligned. This branch takes the machine's own byte order, so it agrees with the
        // others on little-endian hardware only.
        std::memcpy(&v, p, 4);
        return v;
    }
}

// Stores the low B bytes of v and drops the rest, so a converter must leave its result in the low
// bits. Bytes after the pixel are not touched, which matters for 3-byte pixels at the end of a
// row.
template <int B>
inline void WritePixel(UInt8* p, UInt32 v)
{
    if constexpr (B == 1)
        p[0] = (UInt8)v;
    else if constexpr (B == 2)
    {
        p[0] = (UInt8)v;
        p[1] = (UInt8)(v >> 8);
    }
    else if constexpr (B == 3)
    {
        p[0] = (UInt8)v;
        p[1] = (UInt8)(v >> 8);
        p[2] = (UInt8)(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}

// C++ leaves a shift of a 32-bit value by 32 or more undefined, so this returns 0 there.
// SetupFilter relies on it when it gives an empty channel a right shift of 32.
inline UInt32 Shr(UInt32 v, UInt32 n)
{
    return n >= 32 ? 0 : v >> n;
}
inline UInt32 Shl(UInt32 v, UInt32 n)
{
    return n >= 32 ? 0 : v << n;
}
inline UInt32 Shifted(UInt32 p, const BlitChannel& c)
{
    return Shl(Shr(p, c.right), c.left);
}

// Index of the highest set bit, such as 15 for 0xF800. The mask must not be 0, since __builtin_clz
// has no defined result for it; callers test for an empty mask first.
int HighBit(UInt32 m)
{
    return 31 - __builtin_clz(m);
}

// Turns a signed distance into the two shifts of a channel: 8 becomes left 8, right 0, and -3
// becomes left 0, right 3. At least one of the two is 0 afterwards.
void SetShift(BlitChannel& c, int d)
{
    if (d >= 1)
    {
        c.left = (UInt32)d;
        c.right = 0;
    }
    else
    {
        c.left = 0;
        c.right = (UInt32)-d;
    }
}

// All zero until GetLuminanceWeights has run. Luminance reads it without a check, so
// Blitter::Setup fills it before it hands out any row function.
UInt8 g_LuminanceWeights[256][4];

struct LuminanceWeightsInit
{
    LuminanceWeightsInit()
    {
        for (int v = 0; v < 256; ++v)
        {
            // Each product is truncated on its own before the three are added, so grey 255 gives
            // 29 + 149 + 76 = 254. The sum of three contributions therefore fits in a byte.
            g_LuminanceWeights[v][0] = (UInt8)(int)((float)v * 0.114f);
            g_LuminanceWeights[v][1] = (UInt8)(int)((float)v * 0.587f);
            g_LuminanceWeights[v][2] = (UInt8)(int)((float)v * 0.299f);
            g_LuminanceWeights[v][3] = 0;
        }
    }
};

// Takes values already brought to 0..255; the & 0xFF keeps the index inside the table if higher
// bits are set.
inline UInt32 Luminance(UInt32 r8, UInt32 g8, UInt32 b8)
{
    return (UInt32)g_LuminanceWeights[r8 & 0xFF][2] + g_LuminanceWeights[g8 & 0xFF][1] +
           g_LuminanceWeights[b8 & 0xFF][0];
}

// ---------------------------------------------------------------------------------------------
// Generic conversion
//
// The conversion parameters always hold shifts below 32 (a channel moves by at most 31 bits and an
// empty channel has no shift), so the hot loops shift directly. The parameters are copied into
// locals first: the destination is written through a byte pointer, which could otherwise alias
// the Blitter and force a reload per pixel.

struct MaskedParams
{
    // For each channel a left shift, a right shift and a mask, in the order l, r, m.
    UInt32 rl, rr, rm, gl, gr, gm, bl, br, bm, al, ar, am, fill;
    explicit MaskedParams(const Blitter& b)
        : rl(b.red.left), rr(b.red.right), rm(b.red.mask), gl(b.green.left), gr(b.green.right), gm(b.green.mask),
          bl(b.blue.left), br(b.blue.right), bm(b.blue.mask), al(b.alpha.left), ar(b.alpha.right),
          am(b.alpha.mask), fill(b.fill)
    {
    }
    UInt32 Convert(UInt32 p) const
    {
        // The masks remove what the shifts bring along from neighbouring channels, so the parts
        // can be ORed. A channel missing on either side has mask 0 and adds nothing, and fill
        // supplies opaque alpha when the source has none.
        return fill | (rm & ((p >> rr) << rl)) | (gm & ((p >> gr) << gl)) | (bm & ((p >> br) << bl)) |
               (am & ((p >> ar) << al));
    }
};

// Works in two moves set up by SetupConversion: red, green and blue are first brought to 8 bits at
// bit 0 and weighted into one value, which the luminance channel then shifts to its place in the
// destination. Alpha goes straight from source to destination.
inline UInt32 ConvertToLuminance(const Blitter& b, UInt32 p)
{
    const UInt32 r8 = b.red.mask & Shifted(p, b.red);
    const UInt32 g8 = b.green.mask & Shifted(p, b.green);
    const UInt32 b8 = b.blue.mask & Shifted(p, b.blue);
    const UInt32 y = Luminance(r8, g8, b8);
    return (b.luminance.mask & Shifted(y, b.luminance)) | (b.alpha.mask & Shifted(p, b.alpha)) | b.fill;
}

// Used for unscaled conversions for which Setup finds no direct function, when the destination has
// separate colour channels. Both strides are the byte widths, so nothing here depends on the
// formats beyond the copied parameters.
template <int SB, int DB>
void ConvertRowMasked(const Blitter& b, const BlitRow& row)
{
    const MaskedParams k(b);
    const UInt8* s = row.src0;
    UInt8* d = row.dest;
    const int count = row.count;
    for (int i = 0; i < count; ++i)
        WritePixel<DB>(d + i * DB, k.Convert(ReadPixel<SB>(s + i * SB)));
}

template <int SB, int DB>
void ConvertRowToLuminance(const Blitter& b, const BlitRow& row)
{
    const UInt8* s = row.src0;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, s += SB, d += DB)
        WritePixel<DB>(d, ConvertToLuminance(b, ReadPixel<SB>(s)));
}

// The integer part of x picks the source column and is not clamped. That holds because the nearest
// stepping starts at half a step and steps by the rounded-down ratio, so the last sample stays
// below the source width.
template <int SB, int DB>
void ConvertScaleRowMasked(const Blitter& b, const BlitRow& row)
{
    const MaskedParams k(b);
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += DB)
        WritePixel<DB>(d, k.Convert(ReadPixel<SB>(row.src0 + (x >> 16) * SB)));
}

template <int SB, int DB>
void ConvertScaleRowToLuminance(const Blitter& b, const BlitRow& row)
{
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += DB)
        WritePixel<DB>(d, ConvertToLuminance(b, ReadPixel<SB>(row.src0 + (x >> 16) * SB)));
}

// Source and destination have the same format here, so pixels are moved whole and the channel
// parameters are never read.
template <int B>
void ScaleRowNearest(const Blitter&, const BlitRow& row)
{
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += B)
        WritePixel<B>(d, ReadPixel<B>(row.src0 + (x >> 16) * B));
}

// The four samples of a bilinear tap; at the last source column the right-hand pair repeats it.
template <int B>
inline void Samples(const BlitRow& row, UInt32 x, UInt32& a, UInt32& bb, UInt32& c, UInt32& d)
{
    int ix = (int)(x >> 16);
    // The clamp comes before the neighbour is chosen, so both columns lie in 0..sourceWidth - 1
    // even if x reaches past the row. With a width of 1 all taps read column 0.
    if (ix > row.sourceWidth - 1)
        ix = row.sourceWidth - 1;
    const int ix1 = ix + 1 < row.sourceWidth ? ix + 1 : ix;
    a = ReadPixel<B>(row.src0 + ix * B);
    bb = ReadPixel<B>(row.src0 + ix1 * B);
    c = ReadPixel<B>(row.src1 + ix * B);
    d = ReadPixel<B>(row.src1 + ix1 * B);
}

// Filters any integer format by lifting each channel to 8 bits, blending it with the full 16-bit
// fractions and putting it back. It reads the parameters of SetupFilter, whose shifts lead from
// the pixel to the 8-bit value, not to a destination.
template <int B>
void ScaleRowBilinearMasked(const Blitter& b, const BlitRow& row)
{
    const BlitChannel* channels[5] = {&b.red, &b.green, &b.blue, &b.alpha, &b.luminance};
    const UInt32 fy = row.yFraction;
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += B)
    {
        const UInt32 fx = x & 0xFFFF;
        UInt32 pa, pb, pc, pd;
        Samples<B>(row, x, pa, pb, pc, pd);
        UInt32 out = 0;
        for (const BlitChannel* c : channels)
        {
            // A format uses either the three colours or luminance, so some entries are empty and
            // skipped.
            if (!c->mask)
                continue;
            // The shift puts the channel's top bit at bit 7, and & 0xFF drops the channels above
            // it.
            const UInt32 va = Shifted(pa, *c) & 0xFF, vb = Shifted(pb, *c) & 0xFF;
            const UInt32 vc = Shifted(pc, *c) & 0xFF, vd = Shifted(pd, *c) & 0xFF;
            // The two weights add up to 0x10000, so the sum is at most 255 × 0x10000 and fits in
            // 32 bits. With va = 100, vb = 200 and fx = 0x4000 the result is 125.
            const UInt32 top = (va * (0x10000 - fx) + vb * fx) >> 16;
            const UInt32 bottom = (vc * (0x10000 - fx) + vd * fx) >> 16;
            const UInt32 v = (UInt32)(((UInt64)top * (0x10000 - fy) + (UInt64)bottom * fy) >> 16);
            // Left and right swap roles here to undo the shift made when reading; the mask then
            // keeps only bits that belong to this channel.
            out |= c->mask & Shl(Shr(v, c->left), c->right);
        }
        WritePixel<B>(d, out);
    }
}

// ---------------------------------------------------------------------------------------------
// Known formats as compile-time layouts

struct KnownLayout
{
    // For each channel the position of its lowest bit and its width in bits. An aBits of 0 means
    // the format has no alpha.
    int bytes;
    int rShift, rBits, gShift, gBits, bShift, bBits, aShift, aBits;
    bool luminance;  // L8: one 8-bit value that stands for red, green and blue
};

// The order must match KnownPixelFormat and the index FindKnownPixelFormat returns, because Setup
// uses that index to pick functions instantiated from these rows.
constexpr KnownLayout kLayouts[kKnownPixelFormatCount] = {
    {1, 0, 8, 0, 8, 0, 8, 0, 0, true},       // L8
    {1, 5, 3, 2, 3, 0, 2, 0, 0, false},      // RGB332
    {2, 11, 5, 5, 6, 0, 5, 0, 0, false},     // RGB565
    {3, 16, 8, 8, 8, 0, 8, 0, 0, false},     // RGB888
    {2, 10, 5, 5, 5, 0, 5, 15, 1, false},    // ARGB1555
    {2, 8, 4, 4, 4, 0, 4, 12, 4, false},     // ARGB4444
    {4, 16, 8, 8, 8, 0, 8, 24, 8, false},    // ARGB8888
};

// A channel value of `from` bits at the width `to`: top bits when narrowing, zero low bits when
// widening.
constexpr UInt32 Resize(UInt32 v, int from, int to)
{
    // Widening does not reach full white: 31 in 5 bits becomes 248 in 8 bits. This gives the same
    // colour bits as the shift and mask of the generic path.
    return from >= to ? v >> (from - to) : v << (to - from);
}

// An alpha value widened by repeating its bit pattern (1 bit: all or nothing; 4 bits: × 0x11).
constexpr UInt32 Replicate(UInt32 v, int from, int to)
{
    // Narrowing keeps the top bits, as Resize does.
    if (from >= to)
        return v >> (from - to);
    UInt32 out = 0;
    int filled = 0;
    while (filled < to)
    {
        // Copies are laid down from the top bit downwards: 0xA from 4 to 8 bits gives 0xA0, then
        // 0x0A, together 0xAA. When the target width is not a multiple of the source width, the
        // last copy is cut by the right shift.
        const int shift = to - filled - from;
        out |= shift >= 0 ? v << shift : v >> -shift;
        filled += from;
    }
    return out & ((1u << to) - 1);
}

// Unpacks the channels at their source widths and repacks them at the destination's. All layout
// choices are constexpr, so each pair compiles to its own straight code without reading the
// Blitter.
template <int S, int D>
inline UInt32 ConvertKnown(UInt32 p)
{
    constexpr KnownLayout s = kLayouts[S];
    constexpr KnownLayout d = kLayouts[D];
    UInt32 r, g, b;
    int rb, gb, bb;
    if constexpr (s.luminance)
    {
        // Grey stands for all three colours: 200 going to RGB565 becomes 25, 50 and 25.
        r = g = b = p & 0xFF;
        rb = gb = bb = 8;
    }
    else
    {
        r = (p >> s.rShift) & ((1u << s.rBits) - 1);
        g = (p >> s.gShift) & ((1u << s.gBits) - 1);
        b = (p >> s.bShift) & ((1u << s.bBits) - 1);
        rb = s.rBits;
        gb = s.gBits;
        bb = s.bBits;
    }
    // The weights are indexed by 8-bit values, so narrower channels are widened first. RGB565
    // white arrives as 248, 252, 248 and gives 74 + 147 + 28 = 249. Source alpha is dropped.
    if constexpr (d.luminance)
        return Luminance(Resize(r, rb, 8), Resize(g, gb, 8), Resize(b, bb, 8));
    else
    {
        UInt32 out = (Resize(r, rb, d.rBits) << d.rShift) | (Resize(g, gb, d.gBits) << d.gShift) |
                     (Resize(b, bb, d.bBits) << d.bShift);
        if constexpr (d.aBits > 0)
        {
            // A source without alpha counts as opaque, so all alpha bits of the destination are
            // set. This matches the fill of the generic path.
            if constexpr (s.aBits == 0)
                out |= ((1u << d.aBits) - 1) << d.aShift;
            else
                out |= Replicate((p >> s.aShift) & ((1u << s.aBits) - 1), s.aBits, d.aBits) << d.aShift;
        }
        return out;
    }
}

template <int S, int D>
void ConvertRowDirect(const Blitter&, const BlitRow& row)
{
    constexpr int SB = kLayouts[S].bytes, DB = kLayouts[D].bytes;
    const UInt8* s = row.src0;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, s += SB, d += DB)
        WritePixel<DB>(d, ConvertKnown<S, D>(ReadPixel<SB>(s)));
}

// Steps through the source as ConvertScaleRowMasked does and relies on the same unclamped
// stepping.
template <int S, int D>
void ConvertScaleRowDirect(const Blitter&, const BlitRow& row)
{
    constexpr int SB = kLayouts[S].bytes, DB = kLayouts[D].bytes;
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += DB)
        WritePixel<DB>(d, ConvertKnown<S, D>(ReadPixel<SB>(row.src0 + (x >> 16) * SB)));
}

// lerp in S steps, rounded down.
inline UInt32 Lerp(UInt32 p, UInt32 q, UInt32 w, UInt32 scale)
{
    // w runs from 0 to scale - 1, so q is never reached in full: p = 0, q = 31, w = 31, scale = 32
    // gives 30.
    return (p * (scale - w) + q * w) / scale;
}

// Blends each channel at its own width instead of lifting it to 8 bits, with weights cut to a few
// bits. Results can therefore differ slightly from ScaleRowBilinearMasked for the same image.
template <int F>
void ScaleRowBilinearDirect(const Blitter&, const BlitRow& row)
{
    constexpr KnownLayout l = kLayouts[F];
    constexpr int B = l.bytes;
    // Weight precision per format: 8-bit channels in 256ths, 5/6-bit ones in 32nds, 4-bit in 16ths.
    constexpr int weightShift = (F == (int)KnownPixelFormat::RGB565 || F == (int)KnownPixelFormat::ARGB1555) ? 11
                                : F == (int)KnownPixelFormat::ARGB4444                                     ? 12
                                                                                                           : 8;
    // Shifts of 11, 12 and 8 give scales of 32, 16 and 256. The fractions below are cut by the
    // same shift, which keeps each weight under scale.
    constexpr UInt32 scale = 0x10000u >> weightShift;
    const UInt32 wy = row.yFraction >> weightShift;
    UInt32 x = row.xStart;
    UInt8* d = row.dest;
    for (int i = 0; i < row.count; ++i, x += row.xStep, d += B)
    {
        const UInt32 wx = (x & 0xFFFF) >> weightShift;
        UInt32 pa, pb, pc, pd;
        Samples<B>(row, x, pa, pb, pc, pd);
        // Blends along both rows first, then between them, rounding down each time. The result
        // cannot exceed the channel's mask, so it never spills into a neighbour when shifted back.
        auto channel = [&](int shift, int bits) -> UInt32 {
            const UInt32 m = (1u << bits) - 1;
            const UInt32 top = Lerp((pa >> shift) & m, (pb >> shift) & m, wx, scale);
            const UInt32 bottom = Lerp((pc >> shift) & m, (pd >> shift) & m, wx, scale);
            return Lerp(top, bottom, wy, scale) << shift;
        };
        UInt32 out;
        if constexpr (l.luminance)
            out = channel(0, 8);
        else
        {
            out = channel(l.rShift, l.rBits) | channel(l.gShift, l.gBits) | channel(l.bShift, l.bBits);
            // A one-bit alpha is taken from the upper-left sample instead of being blended: Lerp
            // rounds down, so any mix of 1 and 0 would become 0 and edges would lose coverage.
            if constexpr (l.aBits == 1)
                out |= pa & (1u << l.aShift);
            else if constexpr (l.aBits > 1)
                out |= channel(l.aShift, l.aBits);
        }
        WritePixel<B>(d, out);
    }
}

// ---------------------------------------------------------------------------------------------
// Function tables

#define QUARN_PAIR_ROW(fn, s, d) &fn<s, d>
// Columns 0 to 6 are written out, as are the rows below, so a new known format needs another entry
// in both macros, in the table sizes and in kScaleRowBilinearDirect.
#define QUARN_PAIR_ROWS_OF(fn, s)                                                                              \
    {QUARN_PAIR_ROW(fn, s, 0), QUARN_PAIR_ROW(fn, s, 1), QUARN_PAIR_ROW(fn, s, 2), QUARN_PAIR_ROW(fn, s, 3),  \
     QUARN_PAIR_ROW(fn, s, 4), QUARN_PAIR_ROW(fn, s, 5), QUARN_PAIR_ROW(fn, s, 6)}
#define QUARN_KNOWN_TABLE(fn)                                                                                  \
    {QUARN_PAIR_ROWS_OF(fn, 0), QUARN_PAIR_ROWS_OF(fn, 1), QUARN_PAIR_ROWS_OF(fn, 2), QUARN_PAIR_ROWS_OF(fn, 3), \
     QUARN_PAIR_ROWS_OF(fn, 4), QUARN_PAIR_ROWS_OF(fn, 5), QUARN_PAIR_ROWS_OF(fn, 6)}
#define QUARN_BYTES_ROWS_OF(fn, s) {&fn<s, 1>, &fn<s, 2>, &fn<s, 3>, &fn<s, 4>}
#define QUARN_BYTES_TABLE(fn)                                                                                  \
    {QUARN_BYTES_ROWS_OF(fn, 1), QUARN_BYTES_ROWS_OF(fn, 2), QUARN_BYTES_ROWS_OF(fn, 3), QUARN_BYTES_ROWS_OF(fn, 4)}

// [source][destination]; the diagonal (equal formats) never reaches a direct conversion.
const BlitRowFunction kConvertRowDirect[7][7] = QUARN_KNOWN_TABLE(ConvertRowDirect);
const BlitRowFunction kConvertScaleRowDirect[7][7] = QUARN_KNOWN_TABLE(ConvertScaleRowDirect);
// [source bytes - 1][destination bytes - 1]
const BlitRowFunction kConvertRowMasked[4][4] = QUARN_BYTES_TABLE(ConvertRowMasked);
const BlitRowFunction kConvertRowToLuminance[4][4] = QUARN_BYTES_TABLE(ConvertRowToLuminance);
const BlitRowFunction kConvertScaleRowMasked[4][4] = QUARN_BYTES_TABLE(ConvertScaleRowMasked);
const BlitRowFunction kConvertScaleRowToLuminance[4][4] = QUARN_BYTES_TABLE(ConvertScaleRowToLuminance);
// Indexed by bytes per pixel - 1 alone, because scaling without conversion keeps one format.
const BlitRowFunction kScaleRowNearest[4] = {&ScaleRowNearest<1>, &ScaleRowNearest<2>, &ScaleRowNearest<3>,
                                             &ScaleRowNearest<4>};
const BlitRowFunction kScaleRowBilinearMasked[4] = {&ScaleRowBilinearMasked<1>, &ScaleRowBilinearMasked<2>,
                                                    &ScaleRowBilinearMasked<3>, &ScaleRowBilinearMasked<4>};
// By known index; none for RGB332.
const BlitRowFunction kScaleRowBilinearDirect[7] = {&ScaleRowBilinearDirect<0>, nullptr,
                                                    &ScaleRowBilinearDirect<2>, &ScaleRowBilinearDirect<3>,
                                                    &ScaleRowBilinearDirect<4>, &ScaleRowBilinearDirect<5>,
                                                    &ScaleRowBilinearDirect<6>};

#undef QUARN_PAIR_ROW
#undef QUARN_PAIR_ROWS_OF
#undef QUARN_KNOWN_TABLE
#undef QUARN_BYTES_ROWS_OF
#undef QUARN_BYTES_TABLE

// Channel parameters of a conversion (types 2 and 3).
void SetupConversion(Blitter& b, const PixelFormat& dst, const PixelFormat& src)
{
    // A single-channel format keeps its value in blueMask, so red, green and blue all read from
    // there.
    const bool srcSingle = src.IsSingleChannel();
    const UInt32 sColour[3] = {srcSingle ? src.blueMask : src.redMask, srcSingle ? src.blueMask : src.greenMask,
                               src.blueMask};
    BlitChannel* colour[3] = {&b.red, &b.green, &b.blue};
    const UInt32 sA = src.alphaMask;
    if (dst.IsSingleChannel())
    {
        for (int c = 0; c < 3; ++c)
        {
            BlitChannel& ch = *colour[c];
            ch = BlitChannel();
            if (!sColour[c])
                continue;
            // For a luminance destination each colour is moved so that its top bit lands on bit 7.
            // A green mask of 0x07E0 has high bit 10, which gives a right shift of 3 and a mask of
            // 0xFC.
            SetShift(ch, 7 - HighBit(sColour[c]));
            ch.mask = Shl(Shr(sColour[c], ch.right), ch.left) & 0xFF;
        }
        const UInt32 dL = dst.blueMask;
        b.luminance = BlitChannel();
        if (dL)
        {
            // Second move of ConvertToLuminance: from bit 7 of the weighted value to the top bit
            // of the destination mask.
            SetShift(b.luminance, HighBit(dL) - 7);
            b.luminance.mask = dL & Shl(Shr(0xFF, b.luminance.right), b.luminance.left);
        }
    }
    else
    {
        const UInt32 dColour[3] = {dst.redMask, dst.greenMask, dst.blueMask};
        for (int c = 0; c < 3; ++c)
        {
            BlitChannel& ch = *colour[c];
            ch = BlitChannel();
            if (!sColour[c] || !dColour[c])
                continue;
            // Aligns the top bits of the two masks, so narrowing loses low bits and widening
            // leaves zeros below. Red 0xF800 going to 0xFF0000 gets a left shift of 8 and the mask
            // 0xF80000.
            SetShift(ch, HighBit(dColour[c]) - HighBit(sColour[c]));
            ch.mask = dColour[c] & Shl(Shr(sColour[c], ch.right), ch.left);
        }
    }
    b.alpha = BlitChannel();
    if (sA && dst.alphaMask)
    {
        SetShift(b.alpha, HighBit(dst.alphaMask) - HighBit(sA));
        b.alpha.mask = dst.alphaMask & Shl(Shr(sA, b.alpha.right), b.alpha.left);
    }
    // Only a source without alpha makes the destination opaque; if the destination has no alpha
    // either, this is 0.
    b.fill = sA == 0 ? dst.alphaMask : 0;
}

// Channel parameters of a filtered scale (type 5).
void SetupFilter(Blitter& b, const PixelFormat& f)
{
    auto set = [](BlitChannel& ch, UInt32 m) {
        ch = BlitChannel();
        if (!m)
        {
            // Together with the zero mask this makes the channel read as 0 everywhere.
            ch.right = 32;
            return;
        }
        SetShift(ch, 7 - HighBit(m));
        // The mask is the part of the channel that an 8-bit value covers on its way back. 0x1C
        // gets a left shift of 3 and keeps all its bits, while a 10-bit 0x3FF gets a right shift
        // of 2 and keeps 0x3FC.
        ch.mask = m & Shl(Shr(0xFF, ch.left), ch.right);
    };
    if (f.IsSingleChannel())
    {
        set(b.red, 0);
        set(b.green, 0);
        set(b.blue, 0);
        set(b.luminance, f.blueMask);
    }
    else
    {
        set(b.red, f.redMask);
        set(b.green, f.greenMask);
        set(b.blue, f.blueMask);
        set(b.luminance, 0);
    }
    set(b.alpha, f.alphaMask);
}
}

const UInt8 (*GetLuminanceWeights())[4]
{
    // A function-local static is constructed once, even when several threads arrive together, and
    // later callers wait for it. Code that reads the table must have come through here first.
    static const LuminanceWeightsInit once;
    (void)once;
    return g_LuminanceWeights;
}

void Blitter::Setup(Blitter& b, const PixelFormat& dest, const PixelFormat& source, int type)
{
    // Cleared first, so each early return and the default case leave null, which is how the caller
    // learns that nothing fits.
    b.rowFunction = nullptr;
    // The low three bits are dropped before the comparison.
    if ((dest.flagsAndSize & 0xFFF8) > 32 || (source.flagsAndSize & 0xFFF8) > 32)
        return;
    GetLuminanceWeights();
    b.type = type;
    b.destFormat = dest;
    b.sourceFormat = source;
    b.red = b.green = b.blue = b.alpha = b.luminance = BlitChannel();
    b.fill = 0;
    const int sb = source.BytesPerPixel(), db = dest.BytesPerPixel();
    if (sb < 1 || sb > 4 || db < 1 || db > 4)
        return;
    const int sk = FindKnownPixelFormat(source), dk = FindKnownPixelFormat(dest);
    switch (type)
    {
        case kBlitTypeScale:
            b.rowFunction = kScaleRowNearest[sb - 1];
            break;
        case kBlitTypeConvert:
        case kBlitTypeConvert | kBlitTypeScale:
        {
            const bool scale = (type & kBlitTypeScale) != 0;
            // Two known but equal formats take the generic path, so the diagonal of the direct
            // tables stays unused. A direct function needs no channel parameters, hence the break
            // before SetupConversion.
            if (sk >= 0 && dk >= 0 && sk != dk)
            {
                b.rowFunction = scale ? kConvertScaleRowDirect[sk][dk] : kConvertRowDirect[sk][dk];
                break;
            }
            SetupConversion(b, dest, source);
            if (dest.IsSingleChannel())
                b.rowFunction = scale ? kConvertScaleRowToLuminance[sb - 1][db - 1] : kConvertRowToLuminance[sb - 1][db - 1];
            else
                b.rowFunction = scale ? kConvertScaleRowMasked[sb - 1][db - 1] : kConvertRowMasked[sb - 1][db - 1];
            break;
        }
        case kBlitTypeScale | kBlitTypeFilter:
            // RGB332 is a known format with a null entry here, so it falls through to the masked
            // filter. Only the source format is looked at, because a filtered scale does not
            // convert.
            if (sk >= 0 && kScaleRowBilinearDirect[sk])
            {
                b.rowFunction = kScaleRowBilinearDirect[sk];
                break;
            }
            SetupFilter(b, source);
            b.rowFunction = kScaleRowBilinearMasked[sb - 1];
            break;
        default:
            break;
    }
}
