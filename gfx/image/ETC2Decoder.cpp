/*
 * Turns ETC2 blocks into 8-bit RGBA pixels. The three image functions differ only in the Kind they
 * pass to DecodeImage, which walks the blocks row by row, decodes each into small 4 × 4 buffers
 * and copies out the texels that fall inside the image. DecodeETC2Block works out a block's mode
 * from its bits and produces colour plus opaque or transparent alpha; DecodeEACAlphaBlock supplies
 * the smooth alpha of the RGBA kind. Source length is not checked here, so callers must provide at
 * least ETC2ImageBytes bytes. Nothing is kept between calls.
 */
#include "gfx/image/ETC2Decoder.h"

#include <algorithm>

namespace
{
// The columns follow the index from PixelIndex: the low bit chooses the small or large step, the
// high bit makes it negative. The punch-through code relies on the small steps being at the even
// indices.
const int kIntensityModifiers[8][4] = {
    {2, 8, -2, -8},      {5, 17, -5, -17},    {9, 29, -9, -29},    {13, 42, -13, -42},
    {18, 60, -18, -60},  {24, 80, -24, -80},  {33, 106, -33, -106}, {47, 183, -47, -183},
};

const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// Indices 0-3 lower the base alpha; 4-7 raise it or leave it as it is.
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// `high` is the topmost bit of the field, with bit 63 the first bit of the block as stored.
// Bits(block, 63, 5) shifts down by 59 and keeps 5 bits.
inline unsigned Bits(uint64_t block, int high, int count)
{
    return (unsigned)((block >> (high - count + 1)) & ((1u << count) - 1));
}

inline int Extend4(unsigned v)
{
    return (int)(v << 4 | v);
}

// Repeating the top bits at the bottom maps the full range onto 0-255: 31 gives 248 + 7 = 255, and
// 16 gives 128 + 4 = 132. The other Extend functions do the same for their widths.
inline int Extend5(unsigned v)
{
    return (int)(v << 3 | v >> 2);
}

inline int Extend6(unsigned v)
{
    return (int)(v << 2 | v >> 4);
}

inline int Extend7(unsigned v)
{
    return (int)(v << 1 | v >> 6);
}

// The 2-bit index of texel (x, y): its most significant bit in bits 16-31, least in 0-15, texels
// numbered down the columns.
inline int PixelIndex(uint64_t block, int x, int y)
{
    // Texel (2, 1) is number 9, so its index comes from bits 25 and 9.
    const int i = x * 4 + y;
    return (int)(((block >> (16 + i)) & 1) << 1 | ((block >> i) & 1));
}

// Colours may arrive outside 0-255 after a modifier or distance was added, and are clamped here.
// Alpha is stored as given; callers pass 0 or 255.
inline void Store(UInt8* rgb, UInt8* alpha, int texel, int r, int g, int b, int a)
{
    rgb[texel * 3 + 0] = (UInt8)Clamp255(r);
    rgb[texel * 3 + 1] = (UInt8)Clamp255(g);
    rgb[texel * 3 + 2] = (UInt8)Clamp255(b);
    alpha[texel] = (UInt8)a;
}

// T and H modes: four paint colours chosen directly by the texel index.
void DecodePaintColours(uint64_t block, const int paint[4][3], UInt8* rgb, UInt8* alpha, bool transparentIndex2)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // In a punch-through block without the opaque bit, index 2 means transparent black, so
            // paint[2] is not used.
            const int index = PixelIndex(block, x, y);
            if (transparentIndex2 && index == 2)
                Store(rgb, alpha, y * 4 + x, 0, 0, 0, 0);
            else
                Store(rgb, alpha, y * 4 + x, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

// Assembles the value byte by byte, so the first byte lands in bits 56-63 whatever the host's byte
// order.
uint64_t ReadBigEndian64(const UInt8* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

enum class Kind
{
    RGB,
    RGBA1,
    RGBA
};

void DecodeImage(Kind kind, UInt8* dest, const UInt8* source, int width, int height)
{
    // Rounds up, so a partial block at the right or bottom edge still counts: width 5 takes 2
    // blocks.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    const int blockBytes = kind == Kind::RGBA ? 16 : 8;
    UInt8 rgb[48];
    UInt8 alpha[16];
    UInt8 eac[16];
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const UInt8* block = source + ((size_t)by * blocksX + bx) * blockBytes;
            if (kind == Kind::RGBA)
            {
                // A 16-byte block holds the alpha half first, then the colour half.
                DecodeEACAlphaBlock(ReadBigEndian64(block), eac);
                DecodeETC2Block(ReadBigEndian64(block + 8), rgb, alpha, false);
            }
            else
                DecodeETC2Block(ReadBigEndian64(block), rgb, alpha, kind == Kind::RGBA1);
            for (int y = 0; y < 4; ++y)
            {
                const int py = by * 4 + y;
                if (py >= height)
                    break;
                for (int x = 0; x < 4; ++x)
                {
                    const int px = bx * 4 + x;
                    if (px >= width)
                        break;
                    UInt8* out = dest + ((size_t)py * width + px) * 4;
                    const int texel = y * 4 + x;
                    out[0] = rgb[texel * 3 + 0];
                    out[1] = rgb[texel * 3 + 1];
                    out[2] = rgb[texel * 3 + 2];
                    // For the RGBA kind the colour block's own alpha, always 255 there, is dropped
                    // in favour of the EAC values.
                    out[3] = kind == Kind::RGBA ? eac[texel] : (kind == Kind::RGBA1 ? alpha[texel] : 255);
                }
            }
        }
}
}

void DecodeETC2Block(uint64_t block, UInt8* rgb, UInt8* alpha, bool punchThrough)
{
    const bool diffOrOpaque = Bits(block, 33, 1) != 0;
    // Bit 33 has two meanings. Normally it selects differential over individual base colours; with
    // punchThrough the block is always differential and the bit says whether it is opaque.
    const bool differential = punchThrough || diffOrOpaque;
    const bool opaque = !punchThrough || diffOrOpaque;
    const bool flip = Bits(block, 32, 1) != 0;
    int base[2][3];
    if (!differential)
    {
        // Individual mode: two independent base colours with 4 bits per channel.
        base[0][0] = Extend4(Bits(block, 63, 4));
        base[1][0] = Extend4(Bits(block, 59, 4));
        base[0][1] = Extend4(Bits(block, 55, 4));
        base[1][1] = Extend4(Bits(block, 51, 4));
        base[0][2] = Extend4(Bits(block, 47, 4));
        base[1][2] = Extend4(Bits(block, 43, 4));
    }
    else
    {
        const int r = (int)Bits(block, 63, 5), g = (int)Bits(block, 55, 5), b = (int)Bits(block, 47, 5);
        // Signed 3-bit deltas.
        const int dr = ((int)Bits(block, 58, 3) ^ 4) - 4;
        // Flipping bit 2 and subtracting 4 extends the sign: 3 stays 3, 4 becomes -4 and 7 becomes
        // -1.
        const int dg = ((int)Bits(block, 50, 3) ^ 4) - 4;
        const int db = ((int)Bits(block, 42, 3) ^ 4) - 4;
        // A second base colour outside 0-31 cannot be a real colour, so it signals another mode:
        // red 30 with delta 3 gives 33 and means T mode. The order of the tests matters, as red
        // overflow wins over green, and green over blue.
        if (r + dr < 0 || r + dr > 31)
        {
            // T mode.
            const int c1[3] = {Extend4(Bits(block, 60, 2) << 2 | Bits(block, 57, 2)), Extend4(Bits(block, 55, 4)),
                               Extend4(Bits(block, 51, 4))};
            const int c2[3] = {Extend4(Bits(block, 47, 4)), Extend4(Bits(block, 43, 4)), Extend4(Bits(block, 39, 4))};
            // The distance index skips bit 33, which is the differential or opaque bit. Bits 35-34
            // = 10 and bit 32 = 1 give index 5, distance 32.
            const int d = kDistances[Bits(block, 35, 2) << 1 | Bits(block, 32, 1)];
            const int paint[4][3] = {{c1[0], c1[1], c1[2]},
                                     {c2[0] + d, c2[1] + d, c2[2] + d},
                                     {c2[0], c2[1], c2[2]},
                                     {c2[0] - d, c2[1] - d, c2[2] - d}};
            DecodePaintColours(block, paint, rgb, alpha, !opaque);
            return;
        }
        if (g + dg < 0 || g + dg > 31)
        {
            // H mode.
            const unsigned r1 = Bits(block, 62, 4);
            // The fields are split around the bits that make green overflow and red not, so they
            // have to be gathered in pieces.
            const unsigned g1 = Bits(block, 58, 3) << 1 | Bits(block, 52, 1);
            const unsigned b1 = Bits(block, 51, 1) << 3 | Bits(block, 49, 3);
            const unsigned r2 = Bits(block, 46, 4), g2 = Bits(block, 42, 4), b2 = Bits(block, 38, 4);
            // The lowest bit of the distance index is not stored but follows from the order of the
            // two colours, compared as 12-bit numbers. Colours 0x840 and 0x123 give 1; with bit 34
            // set and bit 32 clear the index is 5, distance 32. Equal colours also give 1.
            const unsigned order = ((r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2)) ? 1 : 0;
            const int d = kDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | order];
            const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
            const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
            const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                                     {c1[0] - d, c1[1] - d, c1[2] - d},
                                     {c2[0] + d, c2[1] + d, c2[2] + d},
                                     {c2[0] - d, c2[1] - d, c2[2] - d}};
            DecodePaintColours(block, paint, rgb, alpha, !opaque);
            return;
        }
        if (b + db < 0 || b + db > 31)
        {
            // Planar mode: always opaque.
            const int ro = Extend6(Bits(block, 62, 6));
            const int go = Extend7(Bits(block, 56, 1) << 6 | Bits(block, 54, 6));
            const int bo = Extend6(Bits(block, 48, 1) << 5 | Bits(block, 44, 2) << 3 | Bits(block, 41, 3));
            const int rh = Extend6(Bits(block, 38, 5) << 1 | Bits(block, 32, 1));
            const int gh = Extend7(Bits(block, 31, 7));
            const int bh = Extend6(Bits(block, 24, 6));
            const int rv = Extend6(Bits(block, 18, 6));
            const int gv = Extend7(Bits(block, 12, 7));
            const int bv = Extend6(Bits(block, 5, 6));
            // Each channel is a plane through the three colours, with + 2 rounding the division by
            // 4. With ro = 0, rh = 255 and rv = 0, texel (3, 0) gets (765 + 2) >> 2 = 191. Far
            // texels can overshoot, which Store clamps.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    Store(rgb, alpha, y * 4 + x, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                          (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                          (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
            return;
        }
        base[0][0] = Extend5((unsigned)r);
        base[0][1] = Extend5((unsigned)g);
        base[0][2] = Extend5((unsigned)b);
        // The three overflow tests have already passed, so these sums lie within 0-31.
        base[1][0] = Extend5((unsigned)(r + dr));
        base[1][1] = Extend5((unsigned)(g + dg));
        base[1][2] = Extend5((unsigned)(b + db));
    }
    const int tables[2] = {(int)Bits(block, 39, 3), (int)Bits(block, 36, 3)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // With flip set, the halves are the top and bottom two rows; otherwise the left and
            // right two columns. Each half has its own base colour and modifier table.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(block, x, y);
            // Index 2 ends here, so index 0 is the only one whose modifier is zeroed below: it
            // shows the plain base colour, while 1 and 3 add and subtract the large step.
            if (!opaque && index == 2)
            {
                Store(rgb, alpha, y * 4 + x, 0, 0, 0, 0);
                continue;
            }
            // Without the opaque bit the small modifiers are 0.
            const int modifier = (!opaque && (index & 1) == 0) ? 0 : kIntensityModifiers[tables[sub]][index];
            Store(rgb, alpha, y * 4 + x, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier,
                  255);
        }
}

// Each alpha is base + multiplier × table entry, clamped. Base 128, multiplier 4, table 0 and
// index 7 give 128 + 4 × 14 = 184. A multiplier of 0 makes the whole block equal to base.
void DecodeEACAlphaBlock(uint64_t block, UInt8* alphaOut)
{
    const int base = (int)Bits(block, 63, 8);
    const int multiplier = (int)Bits(block, 55, 4);
    const int* table = kAlphaModifiers[Bits(block, 51, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int i = x * 4 + y;
            // The 3-bit indices run down from bit 47, column by column: texel 0 in bits 47-45,
            // texel 15 in bits 2-0. The output is row by row, hence the two different numberings.
            const int index = (int)((block >> (45 - 3 * i)) & 7);
            alphaOut[y * 4 + x] = (UInt8)Clamp255(base + multiplier * table[index]);
        }
}

void DecodeETC2RGBImage(UInt8* dest, const UInt8* source, int width, int height)
{
    DecodeImage(Kind::RGB, dest, source, width, height);
}

void DecodeETC2RGBA1Image(UInt8* dest, const UInt8* source, int width, int height)
{
    DecodeImage(Kind::RGBA1, dest, source, width, height);
}

void DecodeETC2RGBAImage(UInt8* dest, const UInt8* source, int width, int height)
{
    DecodeImage(Kind::RGBA, dest, source, width, height);
}

size_t ETC2ImageBytes(int format, int width, int height)
{
    if (format < 45 || format > 47 || width <= 0 || height <= 0)
        return 0;
    // Rounds up as DecodeImage does, so this is exactly what it reads: a 5 × 5 image of format 47
    // has 2 × 2 blocks, 64 bytes.
    const size_t blocks = (size_t)((width + 3) / 4) * (size_t)((height + 3) / 4);
    return blocks * (format == 47 ? 16 : 8);
}
