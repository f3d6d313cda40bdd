/*
 * Drives a blit from whole images down to single rows. Blit compares formats and sizes to build a
 * type, copies rows directly when neither conversion nor scaling is needed, and otherwise has
 * Blitter::Setup choose a row function that it calls once per destination row. For scaled blits
 * AxisStepping gives the 16.16 start and step of each axis; the horizontal pair goes to the row
 * function, while the vertical pair selects source rows here. FlipImageRows works on its own and
 * swaps rows in place.
 */
#include "gfx/image/Blitter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/Log.h"

void BlitterImage::Init(int w, int h, int rb, const PixelFormat& f, void* d)
{
    width = w;
    height = h;
    rowBytes = rb;
    format = f;
    data = static_cast<UInt8*>(d);
}

namespace
{
// Start and step of one axis in 16.16 fixed point.
void AxisStepping(int sourceSize, int destSize, bool filter, UInt32& start, UInt32& step)
{
    if (!filter)
    {
        // Samples at the middle of each destination pixel: 4 columns to 2 gives step 0x20000 and
        // start 0x10000, so columns 1 and 3.
        step = (UInt32)(SInt32)(((SInt32)sourceSize << 16) / destSize);
        start = step >> 1;
    }
    else if (destSize < sourceSize)
    {
        step = (UInt32)(SInt32)(((SInt32)sourceSize << 16) / destSize);
        // Filtering blends between pixel centres, so the start moves back by half a source pixel.
        // 4 to 2 starts at 0x8000 and blends columns 0 with 1, then 2 with 3.
        start = (step >> 1) - 0x8000;
    }
    else
    {
        // Enlarging maps the first and last pixels onto each other: 2 to 3 gives step 0x8000 and
        // positions 0, 0.5 and 1. A size of 1 would otherwise divide by zero.
        const SInt32 divisor = destSize == 1 ? 1 : destSize - 1;
        step = (UInt32)(SInt32)((((SInt32)sourceSize << 16) - 0x10000) / divisor);
        start = 0;
    }
}
}

void Blit(BlitterImage& dest, const BlitterImage& source, int mode)
{
    GetLuminanceWeights();
    if (dest.width <= 0 || dest.height <= 0 || !dest.data || source.width <= 0 || source.height <= 0 || !source.data)
        return;
    const bool formatsDiffer = !PixelFormatEquals(source.format, dest.format);
    const bool sizesDiffer = dest.width != source.width || dest.height != source.height;
    int type = (formatsDiffer ? kBlitTypeConvert : 0) | (mode == kBlitNearest && sizesDiffer ? kBlitTypeScale : 0) |
               (mode == kBlitFiltered && sizesDiffer ? (kBlitTypeScale | kBlitTypeFilter) : 0);

    const int rows = std::min(dest.height, source.height);
    // Comes before the integer check, so float images of equal format can still be copied. memmove
    // allows the two rows of a step to overlap.
    if (type == 0)
    {
        const size_t bytes = (size_t)std::min(dest.width, source.width) * (size_t)source.format.BytesPerPixel();
        UInt8* d = dest.data;
        const UInt8* s = source.data;
        for (int y = 0; y < rows; ++y, d += dest.rowBytes, s += source.rowBytes)
            std::memmove(d, s, bytes);
        return;
    }
    if (!source.format.IsInteger() || !dest.format.IsInteger())
    {
        LogMessage("Float blitting is not supported in the standalone player", 0, "", 4095, kLogModeError, 0, 0);
        return;
    }
    // No row function filters and converts at once, so a converting scale falls back to nearest
    // sampling.
    if (type & kBlitTypeConvert)
        type &= ~kBlitTypeFilter;

    const bool scale = (type & kBlitTypeScale) != 0;
    // The 16.16 stepping overflows past this size: such a scaled blit writes nothing.
    if (scale && (dest.width > kBlitMaxScaledSize || dest.height > kBlitMaxScaledSize ||
                  source.width > kBlitMaxScaledSize || source.height > kBlitMaxScaledSize))
        return;

    Blitter blitter;
    Blitter::Setup(blitter, dest.format, source.format, type);
    if (!blitter.rowFunction)
        return;

    BlitRow row;
    row.sourceWidth = source.width;
    row.yFraction = 0;
    if (!scale)
    {
        row.count = std::min(dest.width, source.width);
        row.xStart = 0;
        // One source column per destination pixel.
        row.xStep = 0x10000;
        row.dest = dest.data;
        row.src0 = source.data;
        row.src1 = source.data;
        for (int y = 0; y < rows; ++y)
        {
            blitter.rowFunction(blitter, row);
            row.dest += dest.rowBytes;
            row.src0 += source.rowBytes;
            row.src1 = row.src0;
        }
        return;
    }

    const bool filter = (type & kBlitTypeFilter) != 0;
    UInt32 xStart, xStep, yStart, yStep;
    AxisStepping(source.width, dest.width, filter, xStart, xStep);
    AxisStepping(source.height, dest.height, filter, yStart, yStep);
    row.count = dest.width;
    row.xStart = xStart;
    row.xStep = xStep;
    row.dest = dest.data;
    for (int i = 0; i < dest.height; ++i)
    {
        const UInt32 y = yStart + (UInt32)i * yStep;
        int sy = (int)(y >> 16);
        // Keeps the row inside the image, and the last row serves as its own lower neighbour so
        // that filtering never reads past the data.
        if (sy > source.height - 1)
            sy = source.height - 1;
        row.src0 = source.data + (ptrdiff_t)source.rowBytes * sy;
        row.src1 = sy + 1 < source.height ? row.src0 + source.rowBytes : row.src0;
        row.yFraction = y & 0xFFFF;
        blitter.rowFunction(blitter, row);
        row.dest += dest.rowBytes;
    }
}

void FlipImageRows(BlitterImage& image)
{
    if (image.width <= 0 || image.height <= 0 || !image.data)
        return;
    const PixelFormat& f = image.format;
    const int bpp = f.BytesPerPixel();
    size_t bytes = 0;
    // Float rows are counted in whole units of 2 or 4 bytes.
    if (f.IsFloat16())
        bytes = (size_t)(image.width * bpp / 2) * 2;
    else if (f.IsFloat32())
        bytes = (size_t)(image.width * bpp / 4) * 4;
    else if (f.IsInteger() && bpp >= 1 && bpp <= 4)
        bytes = (size_t)image.width * bpp;
    else
        return;
    const ptrdiff_t span = (ptrdiff_t)image.rowBytes * (image.height - 1);
    // A single row, or a stride that is not positive, leaves nothing to swap.
    if (span < 1)
        return;
    UInt8* top = image.data;
    UInt8* bottom = image.data + span;
    // The pointers meet in the middle: with 3 rows, 0 and 2 are swapped and row 1 stays. Only
    // pixel bytes move, so padding at the row ends keeps its place.
    while (top < bottom)
    {
        std::swap_ranges(top, top + bytes, bottom);
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}
