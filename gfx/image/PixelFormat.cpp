/*
 * Builds pixel descriptors from channel masks and matches them against a fixed list. Both builders
 * start from the all-zero descriptor, pack size and flags into one word, store the masks and
 * derive a width and top bit from each. The list is made with the same builders, so a descriptor
 * built elsewhere from equal values is found by comparing words.
 */
#include "gfx/image/PixelFormat.h"

#include <cstring>

void PixelFormat::MaskBitsAndTop(UInt32 mask, UInt8& width, UInt8& top)
{
    // Zero is handled apart because the bit-scan builtins below are undefined for it.
    if (mask == 0)
    {
        width = 0;
        top = 255;
        return;
    }
    // For 0x07E0 the highest set bit is 10 and the lowest 5, giving width 6 and top 10. Gaps
    // inside a mask would count towards the width.
    const int hi = 31 - __builtin_clz(mask);
    const int lo = __builtin_ctz(mask);
    width = (UInt8)(hi - lo + 1);
    top = (UInt8)hi;
}

PixelFormat MakeEmptyPixelFormat()
{
    PixelFormat f;
    std::memset(&f, 0, sizeof(f));
    return f;
}

PixelFormat MakeMaskPixelFormat(int bits, UInt32 red, UInt32 green, UInt32 blue, UInt32 alpha, UInt32 kind)
{
    PixelFormat f = MakeEmptyPixelFormat();
    // Masking the size keeps it out of the flag bits above. The byte size is later read from the
    // same field by a shift, so 24 bits give 3 bytes.
    f.flagsAndSize = ((UInt32)bits & kPixelFormatBitsMask) | kPixelFormatMaskLayout | kind;
    f.redMask = red;
    f.greenMask = green;
    f.blueMask = blue;
    f.alphaMask = alpha;
    PixelFormat::MaskBitsAndTop(blue, f.widths[0], f.topBits[0]);
    PixelFormat::MaskBitsAndTop(green, f.widths[1], f.topBits[1]);
    PixelFormat::MaskBitsAndTop(red, f.widths[2], f.topBits[2]);
    PixelFormat::MaskBitsAndTop(alpha, f.widths[3], f.topBits[3]);
    return f;
}

PixelFormat MakeSingleChannelPixelFormat(int bits, UInt32 luminance, UInt32 alpha, UInt32 kind)
{
    PixelFormat f = MakeEmptyPixelFormat();
    f.flagsAndSize = ((UInt32)bits & kPixelFormatBitsMask) | kPixelFormatSingleChannel | kind;
    f.blueMask = luminance;
    f.alphaMask = alpha;
    // Green and red have no mask here and keep a top bit of 0 from the empty descriptor, not 255,
    // so test the width or the mask to see whether a channel exists.
    PixelFormat::MaskBitsAndTop(luminance, f.widths[0], f.topBits[0]);
    PixelFormat::MaskBitsAndTop(alpha, f.widths[3], f.topBits[3]);
    return f;
}

bool PixelFormatEquals(const PixelFormat& a, const PixelFormat& b)
{
    return a.flagsAndSize == b.flagsAndSize && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

namespace
{
struct KnownList
{
    PixelFormat formats[kKnownPixelFormatCount];
    KnownList()
    {
        // The order must follow KnownPixelFormat, since the lookup uses the enum value as the
        // index and the search returns the index.
        formats[0] = MakeSingleChannelPixelFormat(8, 0xFF, 0, kPixelFormatInteger);
        formats[1] = MakeMaskPixelFormat(8, 0xE0, 0x1C, 0x03, 0, kPixelFormatInteger);
        formats[2] = MakeMaskPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, kPixelFormatInteger);
        formats[3] = MakeMaskPixelFormat(24, 0xFF0000, 0x00FF00, 0x0000FF, 0, kPixelFormatInteger);
        formats[4] = MakeMaskPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kPixelFormatInteger);
        formats[5] = MakeMaskPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kPixelFormatInteger);
        formats[6] = MakeMaskPixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, kPixelFormatInteger);
    }
};

const KnownList& Known()
{
    // A function-local static: initialised once, thread-safely.
    static const KnownList list;
    return list;
}
}

const PixelFormat& GetKnownPixelFormat(KnownPixelFormat which)
{
    return Known().formats[(int)which];
}

int FindKnownPixelFormat(const PixelFormat& format)
{
    const KnownList& list = Known();
    // Texture format 7 has the masks of entry 2 and gives 2. Texture format 4 has red in the
    // lowest byte, unlike entry 6, and gives -1, as does the empty descriptor, which lacks the
    // integer flag.
    for (int i = 0; i < kKnownPixelFormatCount; ++i)
        if (PixelFormatEquals(list.formats[i], format))
            return i;
    return -1;
}
