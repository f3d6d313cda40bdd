// PVRTC 1 decoding.
//
// The level is a grid of 64-bit blocks in Morton order (x bits below y bits, the surplus high bits
// of the longer axis on top). Each block holds 32 modulation bits and, in its second word, two
// colours: A in bits 0-15 (bit 0 is the block's modulation mode) and B in bits 16-31. A pixel's
// two colours are bilinear blends of the four blocks whose centres surround it (wrapping at the
// edges); its modulation value blends A into B in eighths.

#include "gfx/image/CompressedTextureDecoder.h"

#include <cstring>

namespace
{
// Slot format - 45 serves formats 45-47. The array starts zeroed, so those formats answer false
// until SetTextureBlockDecoder fills their slot.
TextureBlockDecoder g_BlockDecoders[3];

struct Colour
{
    int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

// Bit 15 picks the layout. Set means opaque, with 5 bits each of red and green but 4 of blue,
// because bit 0 is the modulation mode; blue's top bit is repeated at the bottom, so 1001 becomes
// 10011 (19). Clear means 3 bits of alpha, 4 each of red and green and 3 of blue, widened the same
// way: blue 101 becomes 10110 (22).
Colour ColourA(UInt32 c)
{
    Colour out;
    if (c & 0x8000)
    {
        out.r = (int)((c & 0x7C00) >> 10);
        out.g = (int)((c & 0x3E0) >> 5);
        out.b = (int)((c & 0x1E) | ((c & 0x1E) >> 4));
        out.a = 0xF;
    }
    else
    {
        out.r = (int)(((c & 0xF00) >> 7) | ((c & 0xF00) >> 11));
        out.g = (int)(((c & 0xF0) >> 3) | ((c & 0xF0) >> 7));
        out.b = (int)(((c & 0xE) << 1) | ((c & 0xE) >> 2));
        // The 3 alpha bits are doubled, not replicated: 7 becomes 14, so this layout never reaches
        // the 15 of the opaque one.
        out.a = (int)((c & 0x7000) >> 11);
    }
    return out;
}

// The same two layouts, 16 bits higher. This half gives up no mode bit, so blue has all 5 bits
// when opaque and 4 otherwise, and is widened exactly like red and green.
Colour ColourB(UInt32 c)
{
    Colour out;
    if (c & 0x80000000u)
    {
        out.r = (int)((c & 0x7C000000) >> 26);
        out.g = (int)((c & 0x3E00000) >> 21);
        out.b = (int)((c & 0x1F0000) >> 16);
        out.a = 0xF;
    }
    else
    {
        out.r = (int)(((c & 0xF000000) >> 23) | ((c & 0xF000000) >> 27));
        out.g = (int)(((c & 0xF00000) >> 19) | ((c & 0xF00000) >> 23));
        out.b = (int)(((c & 0xF0000) >> 15) | ((c & 0xF0000) >> 19));
        out.a = (int)((c & 0x70000000) >> 27);
    }
    return out;
}

bool IsPowerOfTwo(int v)
{
    // v & (v - 1) clears the lowest set bit and leaves 0 when it was the only one. Zero would pass
    // that test too, hence v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}

// Interleaves the bits of x and y up to the shorter side, then puts what is left of the longer
// coordinate on top. On an 8 × 4 grid, (5, 2) gives 1 from x and 8 from y, and 5 >> 2 = 1 goes up
// by 4 bits: 1 + 8 + 16 = 25.
UInt32 MortonIndex(UInt32 numX, UInt32 numY, UInt32 x, UInt32 y)
{
    UInt32 minDim = numY;
    UInt32 rest = x;
    if (numX < numY)
    {
        minDim = numX;
        rest = y;
    }
    UInt32 out = 0, src = 1, dst = 1;
    int shift = 0;
    while (src < minDim)
    {
        if (x & src)
            out |= dst;
        if (y & src)
            out |= dst << 1;
        src <<= 1;
        dst <<= 2;
        ++shift;
    }
    return out | ((rest >> shift) << (2 * shift));
}

struct Word
{
    UInt32 modulation;
    UInt32 colour;
};

// memcpy lets source have any alignment; both halves are taken in the host's byte order.
Word ReadWord(const UInt8* source, UInt32 index)
{
    Word w;
    std::memcpy(&w.modulation, source + (size_t)index * 8, 4);
    std::memcpy(&w.colour, source + (size_t)index * 8 + 4, 4);
    return w;
}

// Modulation values (in eighths; 14 = 4 with punch-through alpha) and modes of the 2 × 2 words
// around one quad, indexed [y][x] over 2H × 2W pixels.
struct ModulationGrid
{
    // 4-bit data uses columns 0-7 only. For 2-bit data the cells hold indices 0-3 instead, which
    // ModulationAt turns into eighths.
    int value[8][16];
    int mode[8][16];
};

void UnpackModulation(const Word& word, int ox, int oy, bool twoBit, ModulationGrid& grid)
{
    int mode = (int)(word.colour & 1);
    UInt32 bits = word.modulation;
    if (twoBit)
    {
        if (mode)
        {
            // Interpolated mode: stored 2-bit values on the checkerboard; the first value's low bit
            // chooses between "horizontal and vertical" and one of the single-axis modes, named by
            // the low bit of the centre value (x 4, y 2), whose own low bit then copies its high bit.
            if (bits & 1)
            {
                // Bits 0 and 20 are selectors here and are overwritten just below, so the mode has
                // to be read from them first. Mode 2 averages the left and right neighbours, mode
                // 3 those above and below.
                mode = (bits & (1u << 20)) ? 3 : 2;
                if (bits & (1u << 21))
                    bits |= 1u << 20;
                else
                    bits &= ~(1u << 20);
            }
            if (bits & 2)
                bits |= 1;
            else
                bits &= ~1u;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    grid.mode[oy + y][ox + x] = mode;
                    // The 16 checkerboard texels use up all 32 bits. The other cells get a mode
                    // but no value, and may hold one from an earlier quad; ModulationAt fills them
                    // in from their neighbours.
                    if (((x ^ y) & 1) == 0)
                    {
                        grid.value[oy + y][ox + x] = (int)(bits & 3);
                        bits >>= 2;
                    }
                }
        }
        else
        {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    grid.mode[oy + y][ox + x] = 0;
                    // One bit per texel picks an end of the range: index 0 or 3, later 0 or 8
                    // eighths.
                    grid.value[oy + y][ox + x] = (bits & 1) ? 3 : 0;
                    bits >>= 1;
                }
        }
        return;
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Without the mode bit, 0, 1, 2, 3 become 0, 3, 5, 8 (2 × 3 = 6, less 1). With it they
            // become 0, 4, 14, 8, where 14 marks the transparent texel.
            int v = (int)(bits & 3);
            bits >>= 2;
            if (mode)
                v = v == 1 ? 4 : v == 2 ? 14 : v == 3 ? 8 : 0;
            else
                v = v * 3 > 3 ? v * 3 - 1 : v * 3;
            grid.value[oy + y][ox + x] = v;
            grid.mode[oy + y][ox + x] = mode;
        }
}

// For 2-bit data, a texel off the checkerboard is averaged from neighbours that are on it. Blocks
// are 8 × 4, so the checkerboard runs on unbroken across block borders and those neighbours hold a
// value whatever mode their own block has. The caller stays within columns 4-11 and rows 2-5, so x
// ± 1 and y ± 1 remain inside the grid.
int ModulationAt(const ModulationGrid& g, int x, int y, bool twoBit)
{
    if (!twoBit)
        return g.value[y][x];
    static const int kRep[4] = {0, 3, 5, 8};
    const int mode = g.mode[y][x];
    if (mode == 0 || ((x ^ y) & 1) == 0)
        return kRep[g.value[y][x]];
    if (mode == 1)
        return (kRep[g.value[y - 1][x]] + kRep[g.value[y + 1][x]] + kRep[g.value[y][x - 1]] + kRep[g.value[y][x + 1]] +
                2) / 4;
    if (mode == 2)
        return (kRep[g.value[y][x - 1]] + kRep[g.value[y][x + 1]] + 1) / 2;
    return (kRep[g.value[y - 1][x]] + kRep[g.value[y + 1][x]] + 1) / 2;
}

void DecodePVRTC(const UInt8* source, bool twoBit, int numX, int numY, int outW, int outH, int destStride,
                 UInt8* dest)
{
    const int W = twoBit ? 8 : 4, H = 4;
    const int paddedW = numX * W, paddedH = numY * H;
    // Fixed-point scales of the bilinear blend: W × H, then the shifts that replicate the top
    // bits into 8 bits.
    const int colourHi = twoBit ? 7 : 6, colourLo = twoBit ? 2 : 1;
    // The blend weights add up to W × H, 16 or 32. Full 5-bit colour in 4 × 4 blocks gives 31 × 16
    // = 496, and (496 >> 6) + (496 >> 1) = 7 + 248 = 255. Full 4-bit alpha gives 240, and 15 + 240
    // = 255.
    const int alphaHi = twoBit ? 5 : 4, alphaLo = twoBit ? 1 : 0;
    ModulationGrid grid;
    for (int wy = 0; wy < numY; ++wy)
    {
        const int wy1 = (wy + 1) % numY;
        // Each step handles the W × H pixels between the centres of four neighbouring blocks, not
        // the pixels of one block. With the wrap, these quads cover each pixel of the padded image
        // once.
        for (int wx = 0; wx < numX; ++wx)
        {
            const int wx1 = (wx + 1) % numX;
            const Word p = ReadWord(source, MortonIndex(numX, numY, wx, wy));
            const Word q = ReadWord(source, MortonIndex(numX, numY, wx1, wy));
            const Word r = ReadWord(source, MortonIndex(numX, numY, wx, wy1));
            const Word s = ReadWord(source, MortonIndex(numX, numY, wx1, wy1));
            UnpackModulation(p, 0, 0, twoBit, grid);
            UnpackModulation(q, W, 0, twoBit, grid);
            UnpackModulation(r, 0, H, twoBit, grid);
            UnpackModulation(s, W, H, twoBit, grid);
            const Colour ca[4] = {ColourA(p.colour), ColourA(q.colour), ColourA(r.colour), ColourA(s.colour)};
            const Colour cb[4] = {ColourB(p.colour), ColourB(q.colour), ColourB(r.colour), ColourB(s.colour)};
            for (int y = 0; y < H; ++y)
            {
                // The quad starts half a block in, so the last one wraps to the opposite edge:
                // with two 4-wide blocks, wx = 1 gives columns 6, 7, 0, 1.
                const int py = (wy * H + H / 2 + y) % paddedH;
                if (py >= outH)
                    continue;
                for (int x = 0; x < W; ++x)
                {
                    const int px = (wx * W + W / 2 + x) % paddedW;
                    if (px >= outW)
                        continue;
                    // At x = y = 0 all the weight is on p, so the pixel at a block's centre takes
                    // that block's own colours.
                    const int wp = (W - x) * (H - y), wq = x * (H - y), wr = (W - x) * y, ws = x * y;
                    auto blend = [&](const Colour* c, int Colour::*ch, int hi, int lo) {
                        const int v = c[0].*ch * wp + c[1].*ch * wq + c[2].*ch * wr + c[3].*ch * ws;
                        return (v >> hi) + (v >> lo);
                    };
                    const int ar = blend(ca, &Colour::r, colourHi, colourLo);
                    const int ag = blend(ca, &Colour::g, colourHi, colourLo);
                    const int ab = blend(ca, &Colour::b, colourHi, colourLo);
                    const int aa = blend(ca, &Colour::a, alphaHi, alphaLo);
                    const int br = blend(cb, &Colour::r, colourHi, colourLo);
                    const int bg = blend(cb, &Colour::g, colourHi, colourLo);
                    const int bb = blend(cb, &Colour::b, colourHi, colourLo);
                    const int ba = blend(cb, &Colour::a, alphaHi, alphaLo);
                    // The grid starts at the corner of block p while the quad starts at its
                    // centre, hence the half-block offset.
                    int m = ModulationAt(grid, x + W / 2, y + H / 2, twoBit);
                    bool punch = false;
                    // Only the value 14 gets here. It leaves m = 4, an even mix of the two
                    // colours, and alpha is forced to 0.
                    if (m > 10)
                    {
                        punch = true;
                        m -= 10;
                    }
                    // destStride counts pixels, not bytes.
                    UInt8* out = dest + ((size_t)py * destStride + px) * 4;
                    out[0] = (UInt8)((ar * (8 - m) + br * m) / 8);
                    out[1] = (UInt8)((ag * (8 - m) + bg * m) / 8);
                    out[2] = (UInt8)((ab * (8 - m) + bb * m) / 8);
                    out[3] = punch ? 0 : (UInt8)((aa * (8 - m) + ba * m) / 8);
                }
            }
        }
    }
}

// Divides rounding down, then raises each count to 2, so a 4 × 4 level of format 32 is read as 2 ×
// 2 blocks, 32 bytes.
void PVRTCBlockCounts(int format, int width, int height, int& numX, int& numY)
{
    const bool twoBit = format == 30 || format == 31;
    numX = (twoBit ? width / 8 : width / 4);
    numY = height / 4;
    if (numX < 2)
        numX = 2;
    if (numY < 2)
        numY = 2;
}
}

// Takes its counts from the same helper as DecompressTextureLevel, so the size matches the one
// checked there. A zero width or height still gives the minimum of 32 bytes, although the decoder
// refuses such a level.
size_t PVRTCLevelBytes(int format, int width, int height)
{
    if (format < 30 || format > 33 || width < 0 || height < 0)
        return 0;
    int numX, numY;
    PVRTCBlockCounts(format, width, height, numX, numY);
    return (size_t)numX * (size_t)numY * 8;
}

bool DecompressTextureLevel(int format, int width, int height, const UInt8* source, size_t sourceBytes,
                            int destWidth, int destHeight, UInt8* dest)
{
    if (format >= 45 && format <= 47)
    {
        TextureBlockDecoder decoder = g_BlockDecoders[format - 45];
        // The tests run left to right, so an empty slot is never called. The installed decoder
        // gets the destination size; width and height are not used for these formats.
        return decoder && source && dest && destWidth > 0 && destHeight > 0 &&
               decoder(dest, source, sourceBytes, destWidth, destHeight);
    }
    if (format < 30 || format > 33)
        return false;
    if (!source || !dest || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    int numX, numY;
    PVRTCBlockCounts(format, width, height, numX, numY);
    // Morton order covers the grid exactly only for power-of-two block counts; other counts would
    // index past the blocks.
    if (!IsPowerOfTwo(numX) || !IsPowerOfTwo(numY) || sourceBytes < (size_t)numX * numY * 8)
        return false;
    // Clipping limits which pixels are written, while destWidth still goes in unclipped as the row
    // stride.
    const int outW = width < destWidth ? width : destWidth;
    const int outH = height < destHeight ? height : destHeight;
    DecodePVRTC(source, format == 30 || format == 31, numX, numY, outW, outH, destWidth, dest);
    return true;
}

bool DecompressTextureLevelEntry(int format, int width, int height, int, const UInt8* source, size_t sourceBytes,
                                 int destWidth, int destHeight, UInt8* dest)
{
    return DecompressTextureLevel(format, width, height, source, sourceBytes, destWidth, destHeight, dest);
}

void SetTextureBlockDecoder(int format, TextureBlockDecoder decoder)
{
    // The range test also keeps the index within the three slots.
    if (format >= 45 && format <= 47)
        g_BlockDecoders[format - 45] = decoder;
}
