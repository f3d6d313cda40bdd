/*
 * Holds and reshapes pixel images in memory. An ImageView only points at pixels, while an
 * ImageBuffer owns the block behind its m_View and releases it when destroyed. Copying, converting
 * and flipping pass through BlitImage and FlipImageY, which wrap views for the blitter and do
 * nothing when a view is empty; BuildMipChain uses the same path to fill each level from the one
 * before. The last functions work on whole 4 × 4 compressed blocks and bypass the views.
 */
#include "gfx/image/ImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/Memory.h"
#include "gfx/image/Blitter.h"

// The sizes are stored as given, but data stays null unless there is an area to show and the
// format has a channel layout.
void ImageView::Init(int w, int h, int rb, int f, void* d)
{
    format = f;
    width = w;
    height = h;
    rowBytes = rb;
    data = (d && w > 0 && h > 0 && HasChannelLayout(f)) ? static_cast<UInt8*>(d) : nullptr;
}

ImageView ImageView::SubRect(const ImageView& source, int x, int y, int w, int h)
{
    // Clamping the origin leaves the far edge where it was asked for: x = -5 with w = 20 gives
    // columns 0-14 of a wide enough source. The result points into the source's pixels and keeps
    // its rowBytes, so it must not outlive them.
    const int left = std::clamp(x, 0, std::max(source.width, 0));
    const int bottom = std::clamp(y, 0, std::max(source.height, 0));
    // 64-bit sums: x + w must not wrap for large requests.
    const int width = (int)std::max<SInt64>(0, std::min<SInt64>((SInt64)x + w, source.width) - left);
    const int height = (int)std::max<SInt64>(0, std::min<SInt64>((SInt64)y + h, source.height) - bottom);
    ImageView out;
    out.format = source.format;
    out.width = width;
    out.height = height;
    out.rowBytes = source.rowBytes;
    out.data = (source.data && width > 0 && height > 0)
                   ? source.data + (ptrdiff_t)left * TextureFormatPixelBytes(source.format) +
                         (ptrdiff_t)bottom * source.rowBytes
                   : nullptr;
    return out;
}

// ---------------------------------------------------------------------------------------------

ImageBuffer::ImageBuffer(int width, int height, int format)
{
    m_View.format = format;
    m_View.width = width;
    m_View.height = height;
    m_View.rowBytes = CalculateRowBytes(width, format);
    Allocate();
}

ImageBuffer::~ImageBuffer()
{
    Free();
}

void ImageBuffer::Allocate()
{
    // Drops the old pointer without releasing it, so a buffer that holds memory has to go through
    // Free first. The new pixels are not initialised.
    m_View.data = nullptr;
    if (m_View.width <= 0 || m_View.height <= 0 || !HasChannelLayout(m_View.format))
        return;
    const size_t bytes = (size_t)m_View.rowBytes * (size_t)m_View.height + (size_t)GetImageBufferPadding();
    m_View.data = static_cast<UInt8*>(QUARN_MALLOC(kMemNewDelete, bytes));
}

void ImageBuffer::Free()
{
    QUARN_FREE(kMemNewDelete, m_View.data);
    m_View.data = nullptr;
}

void ImageBuffer::Reformat(int width, int height, int format, bool exact)
{
    // Must be worked out before m_View is overwritten. It reflects the current image, not the
    // block once allocated: after shrinking in place, growing back allocates again.
    const SInt64 oldNeed = TextureFormatPixelBytes(m_View.format) + (SInt64)m_View.height * m_View.rowBytes;
    const int rowBytes = CalculateRowBytes(width, format);
    const SInt64 newNeed = TextureFormatPixelBytes(format) + (SInt64)height * rowBytes;
    // Keeping the block leaves the old bytes in it, unconverted, to be read in the new format.
    // With `exact`, a smaller image reallocates too.
    const bool keep = m_View.data && (exact ? newNeed == oldNeed : newNeed <= oldNeed) && width > 0 && height > 0 &&
                      HasChannelLayout(format);
    m_View.format = format;
    m_View.width = width;
    m_View.height = height;
    m_View.rowBytes = rowBytes;
    if (keep)
        return;
    Free();
    Allocate();
}

void ImageBuffer::ConvertFrom(const ImageView& source, int width, int height, int format, int mode)
{
    // The new image is complete before the swap, so source may be a view of this very buffer, as
    // in ResizeIfNeeded. After the swap, `fresh` holds the old block and releases it on return.
    ImageBuffer fresh(width, height, format);
    BlitImage(fresh, source, mode);
    std::swap(m_View, fresh.m_View);
}

void ImageBuffer::ResizeIfNeeded(int width, int height, int format, int mode)
{
    if (width != m_View.width || height != m_View.height || format != m_View.format)
        ConvertFrom(m_View, width, height, format, mode);
}

// ---------------------------------------------------------------------------------------------

namespace
{
BlitterImage ToBlitterImage(const ImageView& v)
{
    // Shares the view's pixels, so blitting to the result writes straight into the view.
    BlitterImage b;
    b.Init(v.width, v.height, v.rowBytes, PixelFormatOf(v.format), v.data);
    return b;
}
}

void BlitImage(const ImageView& dest, const ImageView& source, int mode)
{
    if (dest.IsEmpty() || source.IsEmpty())
        return;
    BlitterImage d = ToBlitterImage(dest);
    const BlitterImage s = ToBlitterImage(source);
    Blit(d, s, mode);
}

void FlipImageY(const ImageView& view)
{
    if (view.IsEmpty())
        return;
    BlitterImage b = ToBlitterImage(view);
    FlipImageRows(b);
}

// `data` must have room for all the levels, packed one after another without row padding; level 0
// is the input and is left unchanged.
void BuildMipChain(UInt8* data, int w, int h, int d, int format)
{
    if (!data || !HasChannelLayout(format))
        return;
    const int bpp = TextureFormatPixelBytes(format);
    const int levels = MipCountForSize(w, h, d);
    UInt8* scratch = nullptr;
    UInt8* level = data;
    for (int i = 1; i < levels; ++i)
    {
        // Halves rounding down, but never below 1: 5, 2, 1.
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        UInt8* next = level + (size_t)bpp * w * h * d;
        if (d < 2)
        {
            BlitImage(ImageView(nw, nh, nw * bpp, format, next), ImageView(w, h, w * bpp, format, level), kBlitFiltered);
        }
        else
        {
            const size_t sliceIn = (size_t)bpp * w * h, sliceOut = (size_t)bpp * nw * nh;
            // Allocated once, at the first level with depth; later slices are no larger, so it
            // fits them all.
            if (!scratch)
                scratch = static_cast<UInt8*>(QUARN_MALLOC(kMemTempAlloc, bpp + sliceOut));
            // Each output slice is the mean of two shrunken input slices. An odd last slice is
            // left out: depth 5 gives 2 slices, made from 0-3.
            for (int j = 0; j < nd; ++j)
            {
                UInt8* out = next + sliceOut * j;
                BlitImage(ImageView(nw, nh, nw * bpp, format, out),
                          ImageView(w, h, w * bpp, format, level + sliceIn * (2 * j)), kBlitFiltered);
                if (2 * j + 1 < d)
                {
                    BlitImage(ImageView(nw, nh, nw * bpp, format, scratch),
                              ImageView(w, h, w * bpp, format, level + sliceIn * (2 * j + 1)), kBlitFiltered);
                    // Averages byte by byte, rounding down: 10 and 13 give 11.
                    for (size_t k = 0; k < sliceOut; ++k)
                        out[k] = (UInt8)(((unsigned)out[k] + scratch[k]) >> 1);
                }
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    QUARN_FREE(kMemTempAlloc, scratch);
}

void ExtendImageEdges(const ImageView& view, int cw, int ch)
{
    if (view.IsEmpty() || cw <= 0 || ch <= 0)
        return;
    const int bpp = TextureFormatPixelBytes(view.format);
    cw = std::min(cw, view.width);
    ch = std::min(ch, view.height);
    // Columns go first, so that the last valid row is already full width when it is copied
    // downwards; this also fills the corner.
    for (int y = 0; y < ch; ++y)
    {
        UInt8* row = view.data + (ptrdiff_t)y * view.rowBytes;
        const UInt8* last = row + (ptrdiff_t)(cw - 1) * bpp;
        for (int x = cw; x < view.width; ++x)
            std::memcpy(row + (ptrdiff_t)x * bpp, last, bpp);
    }
    const UInt8* lastRow = view.data + (ptrdiff_t)(ch - 1) * view.rowBytes;
    for (int y = ch; y < view.height; ++y)
        std::memcpy(view.data + (ptrdiff_t)y * view.rowBytes, lastRow, (size_t)view.width * bpp);
}

namespace
{
int Blocks(int size)
{
    // Rounds up: 5 pixels take 2 blocks, 0 take none.
    return (int)std::ceil((double)size / 4.0);
}
}

void CopyBlocksIntoGrid(int format, const UInt8* source, int sourceWidth, int sourceHeight, UInt8* dest,
                        int destWidth, int destHeight, bool zeroFill)
{
    // Any format not listed is treated as having 16-byte blocks.
    const bool eight = format == 10 || format == 34 || format == 35 || format == 41 || format == 42 ||
                       format == 45 || format == 46;
    const size_t blockBytes = eight ? 8 : 16;
    const int srcRow = Blocks(sourceWidth), dstRow = Blocks(destWidth);
    const int srcRows = Blocks(sourceHeight), dstRows = Blocks(destHeight);
    const size_t copy = (size_t)std::min(srcRow, dstRow) * blockBytes;
    int y = 0;
    for (; y < srcRows && y < dstRows; ++y)
    {
        UInt8* d = dest + (size_t)y * dstRow * blockBytes;
        std::memcpy(d, source + (size_t)y * srcRow * blockBytes, copy);
        if (zeroFill)
            std::memset(d + copy, 0, (size_t)dstRow * blockBytes - copy);
    }
    // y carries on from the loop above, so this clears just the block rows the source did not
    // reach. Without zeroFill, blocks outside the copied area keep their contents.
    if (zeroFill)
        for (; y < dstRows; ++y)
            std::memset(dest + (size_t)y * dstRow * blockBytes, 0, (size_t)dstRow * blockBytes);
}

void ConvertDXT1BlocksToDXT5(const UInt8* source, int width, int height, UInt8* dest, int destWidth)
{
    const int across = Blocks(width), down = Blocks(height), destAcross = Blocks(destWidth);
    for (int y = 0; y < down; ++y)
    {
        const UInt8* s = source + (size_t)y * across * 8;
        UInt8* d = dest + (size_t)y * destAcross * 16;
        for (int x = 0; x < across && x < destAcross; ++x, s += 8, d += 16)
        {
            // A DXT5 block is 8 bytes of alpha followed by 8 of colour. All ones means both alpha
            // endpoints are 255 and every index is 7, which reads as 255, so the block is opaque.
            std::memset(d, 0xFF, 8);
            std::memcpy(d + 8, s, 8);
        }
    }
}
