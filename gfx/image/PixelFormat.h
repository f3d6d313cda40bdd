#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The blitter's description of one uncompressed pixel: its size in bits, the kind of its channels
// and one bit mask per channel.
//
// A mask applies to the pixel read as a little-endian unsigned integer of the format's byte width
// (a 3-byte pixel reads as byte 0 | byte 1 << 8 | byte 2 << 16). The derived width and top-bit
// bytes are filled by the builders; equality ignores them. A descriptor of all zero words
// describes no layout (and has no kind bit), which is what unknown texture formats map to.
// Plain data, no invariants beyond the builders'; safe to copy and share between threads.

enum PixelFormatFlags : UInt32
{
    kPixelFormatBitsMask = 0xFFFF,           // bits per pixel
    kPixelFormatSingleChannel = 0x08000000,  // luminance (blue slot) and alpha only
    kPixelFormatMaskLayout = 0x10000000,     // red, green, blue and alpha masks
    kPixelFormatFloat32 = 0x20000000,        // channels are 32-bit floats
    kPixelFormatFloat16 = 0x40000000,        // channels are 16-bit floats
    kPixelFormatInteger = 0x80000000,        // channels are unsigned integer bit fields
};

struct PixelFormat
{
    UInt32 flagsAndSize;
    UInt32 redMask;
    UInt32 greenMask;
    UInt32 blueMask;   // the luminance mask in the single-channel layout
    UInt32 alphaMask;
    UInt8 widths[4];   // bit widths of blue (or luminance), green, red, alpha
    UInt8 topBits[4];  // highest set bit of the same masks, 255 for an empty mask

    int BytesPerPixel() const { return (int)((flagsAndSize >> 3) & 0x1FFF); }
    int BitsPerPixel() const { return (int)(flagsAndSize & kPixelFormatBitsMask); }
    bool IsInteger() const { return (flagsAndSize & kPixelFormatInteger) != 0; }
    bool IsSingleChannel() const { return (flagsAndSize & kPixelFormatSingleChannel) != 0; }
    bool IsFloat32() const { return (flagsAndSize & kPixelFormatFloat32) != 0; }
    bool IsFloat16() const { return (flagsAndSize & kPixelFormatFloat16) != 0; }
    UInt32 LuminanceMask() const { return blueMask; }

    // Width (number of bits from lowest to highest set bit) and highest set bit of a mask; a zero
    // mask gives 0 and 255.
    static void MaskBitsAndTop(UInt32 mask, UInt8& width, UInt8& top);
};

// The all-zero descriptor.
PixelFormat MakeEmptyPixelFormat();
// A mask-layout descriptor; `kind` is one of the three kind flags.
PixelFormat MakeMaskPixelFormat(int bits, UInt32 red, UInt32 green, UInt32 blue, UInt32 alpha, UInt32 kind);
// A single-channel descriptor (luminance in the blue slot); only the luminance and alpha derived
// bytes are filled.
PixelFormat MakeSingleChannelPixelFormat(int bits, UInt32 luminance, UInt32 alpha, UInt32 kind);

// True when the flags-and-size words and the four masks are equal.
bool PixelFormatEquals(const PixelFormat& a, const PixelFormat& b);

// The formats the blitter has specialised row functions for, in this order.
enum class KnownPixelFormat
{
    L8,
    RGB332,
    RGB565,
    RGB888,
    ARGB1555,
    ARGB4444,
    ARGB8888,
};
enum
{
    kKnownPixelFormatCount = 7
};

// The descriptor of a known format (the list is built once, thread-safely, on first use).
const PixelFormat& GetKnownPixelFormat(KnownPixelFormat which);
// The position of `format` in the known list, -1 when it equals none.
int FindKnownPixelFormat(const PixelFormat& format);
