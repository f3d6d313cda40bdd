#pragma once

#include "gfx/image/PixelFormat.h"

// Moving pixels between two images in main memory: format conversion, nearest and filtered
// scaling, and the vertical flip. Nothing here touches the GPU or allocates.
//
// Contract of every operation: the images are trusted to be what they say (data holds `height`
// rows of `rowBytes` each, and each row at least width × bytes per pixel); an image with a zero
// width or height, or null data, makes the call a no-op. Conversion and scaling take integer
// layouts of 1 to 4 bytes per pixel only; a float (or empty) descriptor is refused with the error
// "Float blitting is not supported in the standalone player" and nothing is written. Scaled blits
// take widths and heights up to kBlitMaxScaledSize (the stepping is 16.16 fixed point in 32 bits);
// larger scaled blits write nothing. Blits into distinct destinations may run on any thread.

// One image as the blitter sees it; it owns nothing.
struct BlitterImage
{
    SInt32 width;
    SInt32 height;
    SInt32 rowBytes;
    PixelFormat format;
    UInt8* data;  // first pixel of the top row; may be null

    void Init(int width, int height, int rowBytes, const PixelFormat& format, void* data);
};

enum BlitMode
{
    kBlitCopy = 0,      // copy or convert, no scaling: the overlapping top-left rectangle
    kBlitNearest = 1,   // scale by nearest sampling when the sizes differ
    kBlitFiltered = 2,  // scale with bilinear filtering (nearest when the formats also differ)
};

enum
{
    kBlitMaxScaledSize = 32767
};

// Bits of the blit type handed to Blitter::Setup.
enum BlitTypeBits
{
    kBlitTypeScale = 1,
    kBlitTypeConvert = 2,
    kBlitTypeFilter = 4,
};

// What a row function receives for one destination row.
struct BlitRow
{
    UInt8* dest;         // first pixel of the destination row
    const UInt8* src0;   // the sampled source row
    const UInt8* src1;   // the row below it (bilinear filtering only)
    int count;           // destination pixels to write
    UInt32 xStart;       // 16.16 source column of the first pixel (scaling only)
    UInt32 xStep;        // 16.16 source columns per destination pixel (scaling only)
    UInt32 yFraction;    // 0..0xFFFF position between src0 and src1 (filtering only)
    int sourceWidth;     // pixels in a source row: filtering never samples past it
};

struct Blitter;
typedef void (*BlitRowFunction)(const Blitter& blitter, const BlitRow& row);

// Shift-and-mask parameters of one channel: out = mask & ((p >> right) << left); shifts of 32 or
// more give 0.
struct BlitChannel
{
    UInt32 left;
    UInt32 right;
    UInt32 mask;
};

// One blit's choice of row function and the parameters the generic row functions read.
struct Blitter
{
    BlitChannel red;
    BlitChannel green;
    BlitChannel blue;
    BlitChannel alpha;
    BlitChannel luminance;
    UInt32 fill;  // ORed into every pixel of a generic conversion
    PixelFormat destFormat;
    PixelFormat sourceFormat;
    int type;
    BlitRowFunction rowFunction;  // null when no function fits the pair

    // Chooses the row function for a blit type of kBlitTypeScale, kBlitTypeConvert,
    // kBlitTypeScale | kBlitTypeConvert or kBlitTypeScale | kBlitTypeFilter and fills the
    // parameters. Formats wider than 32 bits, or of a byte width outside 1-4, get no function.
    static void Setup(Blitter& blitter, const PixelFormat& dest, const PixelFormat& source, int type);
};

// The luminance weights: per value 0..255 the blue, green and red contributions (v × 0.114,
// 0.587, 0.299 truncated) and 0. White gives 76 + 149 + 29 = 254. Filled once, thread-safely.
const UInt8 (*GetLuminanceWeights())[4];

// Copies (and converts / scales, by `mode`) the source into the destination. See the contract
// above; nothing is returned.
void Blit(BlitterImage& dest, const BlitterImage& source, int mode);

// Mirrors an image top to bottom in place: whole pixels of 1-4 bytes for integer layouts, 16- or
// 32-bit units for the float kinds; any other descriptor flips nothing.
void FlipImageRows(BlitterImage& image);
