#pragma once

#include "gfx/image/Blitter.h"
#include "gfx/image/TextureFormat.h"

// The image records through which pixels pass between textures, the blitter, the font packer,
// screenshots and the codecs, and the in-place image utilities.
//
// An ImageView never owns its pixels; an ImageBuffer owns them (16-byte aligned, label
// "NewDelete", with GetImageBufferPadding() spare bytes after the last row). Only formats with a
// channel layout (HasChannelLayout) hold data. A view or buffer with null data is empty and every
// operation on it does nothing. Rows run from `data` onwards in steps of `rowBytes`; which row is
// the top is the caller's convention (textures store the bottom row first). Main thread or any
// thread that owns the images; nothing here locks.

struct ImageView
{
    int format;
    SInt32 width;
    SInt32 height;
    SInt32 rowBytes;
    UInt8* data;

    ImageView() : format(0), width(0), height(0), rowBytes(0), data(nullptr) {}
    ImageView(int w, int h, int rb, int f, void* d) { Init(w, h, rb, f, d); }

    // Stores all five fields; data is kept only when it is non-null, both sizes are positive and
    // the format has a channel layout.
    void Init(int width, int height, int rowBytes, int format, void* data);
    bool IsEmpty() const { return data == nullptr; }

    // The part of `source` from (x, y) of size w × h, clipped to the source: x and y are clamped
    // into the source, the size shrinks to what is left (never below 0). Empty when the source is
    // empty or nothing is left.
    static ImageView SubRect(const ImageView& source, int x, int y, int w, int h);
};

// Spare bytes allocated after the pixels of every ImageBuffer.
inline int GetImageBufferPadding()
{
    return 16;
}

class ImageBuffer
{
public:
    ImageBuffer() = default;
    ImageBuffer(int width, int height, int format);
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // New fields; the storage is kept when it exists and the new need (bytes per pixel + height ×
    // row bytes) is at most the old one (exactly equal with `exact`), else reallocated.
    void Reformat(int width, int height, int format, bool exact);
    // Replaces the pixels by `source` blitted (BlitImage, `mode`) into new w × h storage of the
    // format; the source may be this buffer itself.
    void ConvertFrom(const ImageView& source, int width, int height, int format, int mode);
    // ConvertFrom itself when the width, height or format differ.
    void ResizeIfNeeded(int width, int height, int format, int mode);

    const ImageView& View() const { return m_View; }
    ImageView& View() { return m_View; }
    operator const ImageView&() const { return m_View; }
    operator ImageView&() { return m_View; }

    int GetFormat() const { return m_View.format; }
    int GetWidth() const { return m_View.width; }
    int GetHeight() const { return m_View.height; }
    int GetRowBytes() const { return m_View.rowBytes; }
    UInt8* GetData() const { return m_View.data; }

private:
    void Allocate();
    void Free();
    ImageView m_View;
};

// Moves pixels from `source` into `dest` through the blitter. Mode 0: the overlapping top-left
// rectangle, converted when the formats differ; mode 1: scaled to the destination by nearest
// sampling when the sizes differ; mode 2: scaled with filtering (unfiltered when the formats also
// differ). Nothing happens when either view is empty; a float format (6) that needs conversion or
// scaling is refused with the error "Float blitting is not supported in the standalone player".
void BlitImage(const ImageView& dest, const ImageView& source, int mode);
// Reverses the order of the view's rows in place.
void FlipImageY(const ImageView& view);

// Builds levels 1 .. MipCountForSize(w, h, d) - 1 behind level 0 in the same buffer (level i + 1
// starts bytes-per-pixel × w × h × d after level i). The buffer must hold the whole chain.
// Formats without a channel layout produce nothing.
void BuildMipChain(UInt8* data, int width, int height, int depth, int format);
// Fills the pixels right of contentWidth and above contentHeight with the nearest content pixel.
void ExtendImageEdges(const ImageView& view, int contentWidth, int contentHeight);
// Copies the 4×4 block rows of a compressed image into a larger block grid; with zeroFill the
// rest of the grid is zeroed.
void CopyBlocksIntoGrid(int format, const UInt8* source, int sourceWidth, int sourceHeight, UInt8* dest,
                        int destWidth, int destHeight, bool zeroFill);
// Every 8-byte DXT1 block becomes a 16-byte DXT5 block with an opaque alpha block; destination rows
// are ceil(destWidth / 4) blocks.
void ConvertDXT1BlocksToDXT5(const UInt8* source, int width, int height, UInt8* dest, int destWidth);
