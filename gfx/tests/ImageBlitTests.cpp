// Pixel formats, the blitter, texture format sizes and image buffers (CPU only).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/image/Blitter.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/ImageTestSupport.h"

namespace
{
PixelFormat Known(KnownPixelFormat k)
{
    return GetKnownPixelFormat(k);
}

// Reads up to four bytes with the lowest first, whatever the byte order of the host: 0x34, 0x12
// gives 0x1234.
UInt32 ReadLE(const UInt8* p, int bytes)
{
    UInt32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= (UInt32)p[i] << (8 * i);
    return v;
}

// The inverse of ReadLE. Bits of v above the given number of bytes are dropped by the cast.
void WriteLE(UInt8* p, int bytes, UInt32 v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = (UInt8)(v >> (8 * i));
}

// Converts one pixel and answers the destination's value.
UInt32 ConvertOne(const PixelFormat& dst, const PixelFormat& src, UInt32 pixel)
{
    // Four bytes hold one pixel of the formats used here; a wider format would overrun both
    // arrays. The row size of 4 fits even smaller pixels, because there is just one row with one
    // pixel.
    UInt8 in[4] = {}, out[4] = {};
    WriteLE(in, src.BytesPerPixel(), pixel);
    BlitterImage d, s;
    d.Init(1, 1, 4, dst, out);
    s.Init(1, 1, 4, src, in);
    Blit(d, s, kBlitCopy);
    return ReadLE(out, dst.BytesPerPixel());
}
}

TEST(PixelFormat, TextureFormatDescriptorsCompareByFlagsAndMasks)
{
    const PixelFormat rgb24 = PixelFormatOf(kTexFormatRGB24);
    const PixelFormat rgb888 = Known(KnownPixelFormat::RGB888);
    // Both formats have the same size, flags and green mask, and differ only in that red and blue
    // change places. A comparison of size and flags alone would take them for equal.
    EXPECT_EQ(rgb24.flagsAndSize, rgb888.flagsAndSize);
    EXPECT_EQ(rgb24.greenMask, rgb888.greenMask);
    EXPECT_EQ(rgb24.redMask, rgb888.blueMask);
    EXPECT_EQ(rgb24.blueMask, rgb888.redMask);
    EXPECT_FALSE(PixelFormatEquals(rgb24, rgb888));
    EXPECT_TRUE(PixelFormatEquals(PixelFormatOf(8), rgb24));
    EXPECT_FALSE(PixelFormatEquals(PixelFormatOf(kTexFormatAlpha8), Known(KnownPixelFormat::L8)));
    EXPECT_TRUE(PixelFormatEquals(PixelFormatOf(2), Known(KnownPixelFormat::ARGB4444)));
    EXPECT_TRUE(PixelFormatEquals(PixelFormatOf(7), Known(KnownPixelFormat::RGB565)));
    EXPECT_TRUE(PixelFormatEquals(PixelFormatOf(37), Known(KnownPixelFormat::ARGB8888)));

    // Format 20 has no plain pixel layout, so its descriptor carries no type flag and no channel
    // mask.
    const PixelFormat none = PixelFormatOf(20);
    EXPECT_EQ(0u, none.flagsAndSize & (kPixelFormatInteger | kPixelFormatFloat16 | kPixelFormatFloat32));
    EXPECT_EQ(0u, none.redMask | none.greenMask | none.blueMask | none.alphaMask);

    UInt8 width, top;
    // 0xF800 covers bits 11 to 15: five bits with the top one at 15. An empty mask reports a top
    // of 255, which is not a bit position, so the width has to be looked at first.
    PixelFormat::MaskBitsAndTop(0xF800, width, top);
    EXPECT_EQ(5, width);
    EXPECT_EQ(15, top);
    PixelFormat::MaskBitsAndTop(0, width, top);
    EXPECT_EQ(0, width);
    EXPECT_EQ(255, top);
}

TEST(TextureFormat, ImageAndMipChainSizes)
{
    struct Case
    {
        int w, h, format, bytes;
    };
    // Block formats round up to whole blocks. DXT1 (10) stores 8 bytes for 4x4 pixels, so 1x1
    // takes one block, and 5x5 takes 2x2 blocks or 32 bytes. The PVRTC formats 30 and 32 have a
    // minimum size, which is why 4x4 already needs 32 bytes. Format 5 is uncompressed: 3 * 2 * 4 =
    // 24.
    const Case cases[] = {{1, 1, 10, 8}, {5, 5, 10, 32}, {4, 4, 30, 32}, {4, 4, 32, 32},
                          {2, 2, 34, 8}, {3, 3, 48, 16}, {1, 1, 38, 0},  {3, 2, 5, 24}};
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, CalculateImageSize(c.w, c.h, c.format)) << c.w << "x" << c.h << " format " << c.format;
    // The levels 4x4, 2x2 and 1x1 have 16 + 4 + 1 = 21 pixels of 4 bytes, or 84 bytes. The longer
    // side sets the number of levels: 256 halves down to 1 in 9 levels, however short the other
    // side is.
    EXPECT_EQ(84, MipChainByteSize(4, 4, 5));
    EXPECT_EQ(9, MipCountForSize(256, 16, 1));
    EXPECT_EQ(1, MipCountForSize(1, 1, 1));
    EXPECT_EQ(4, TextureFormatPixelBytes(37));
}

TEST(ImageView, EmptyViewsAndClippedSubRects)
{
    UInt8 pixels[64] = {};
    // A view can be empty even with non-zero sizes and a valid pointer, as with format 9 here; in
    // the next line it is the zero width.
    EXPECT_TRUE(ImageView(4, 4, 8, 9, pixels).IsEmpty());
    EXPECT_TRUE(ImageView(0, 4, 16, 4, pixels).IsEmpty());

    const ImageView whole(4, 4, 16, kTexFormatRGBA32, pixels);
    // The rectangle spans columns -5 to 1. Clipping moves its left edge to 0 and leaves two
    // columns, and starting at row 1 puts the data one row of 16 bytes further on.
    const ImageView left = ImageView::SubRect(whole, -5, 1, 7, 2);
    EXPECT_EQ(pixels + 16, left.data);
    EXPECT_EQ(2, left.width);
    EXPECT_EQ(2, left.height);
    EXPECT_TRUE(ImageView::SubRect(whole, 9, 0, 2, 2).IsEmpty());

    // A block-compressed view holds no data, so blitting into it does nothing.
    UInt8 src[4] = {1, 2, 3, 4};
    BlitImage(ImageView(1, 1, 8, kTexFormatDXT1, pixels), ImageView(1, 1, 4, kTexFormatRGBA32, src), kBlitCopy);
    EXPECT_EQ(0, pixels[0]);
}

// One table of single-pixel conversions: specialised pairs of known formats and generic ones.
TEST(Blit, ConvertsSinglePixels)
{
    struct Case
    {
        const char* what;
        PixelFormat dst, src;
        // Both values are written lowest byte first. ARGB32 holds A, R, G, B in memory, so
        // 0x44332211 means A = 0x11 and R = 0x22; in RGBA32 order the bytes are 22 33 44 11, which
        // reads as 0x11443322.
        UInt32 in, out;
    };
    // The specialised pairs widen colour by shifting, so five full bits become 0xF8 and four
    // become 0xF0, but they widen alpha by repeating its bits: 5 becomes 0x55. The generic path
    // shifts alpha too, hence 0xF0 in the fourth case. A source without alpha yields opaque, and
    // one without colour, such as Alpha8, yields black.
    const Case cases[] = {
        {"ARGB8888 white to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::ARGB8888), 0xFFFFFFFF, 254},
        {"RGB565 white to ARGB8888", Known(KnownPixelFormat::ARGB8888), Known(KnownPixelFormat::RGB565), 0xFFFF,
         0xFFF8FCF8},
        {"ARGB4444 white to ARGB8888", Known(KnownPixelFormat::ARGB8888), Known(KnownPixelFormat::ARGB4444), 0xFFFF,
         0xFFF0F0F0},
        {"ARGB4444 alpha to RGBA32 (generic)", PixelFormatOf(kTexFormatRGBA32), Known(KnownPixelFormat::ARGB4444),
         0xF000, 0xF0000000},
        {"ARGB1555 alpha to ARGB4444", Known(KnownPixelFormat::ARGB4444), Known(KnownPixelFormat::ARGB1555), 0x8000,
         0xF000},
        {"ARGB4444 alpha 5 to ARGB8888", Known(KnownPixelFormat::ARGB8888), Known(KnownPixelFormat::ARGB4444),
         0x5000, 0x55000000},
        {"RGB565 to ARGB1555 drops green's low bit", Known(KnownPixelFormat::ARGB1555),
         Known(KnownPixelFormat::RGB565), 0x07E0, 0x83E0},
        {"Alpha8 to RGBA32", PixelFormatOf(kTexFormatRGBA32), PixelFormatOf(kTexFormatAlpha8), 0x80, 0x80000000},
        {"RGB24 to Alpha8 is the fill", PixelFormatOf(kTexFormatAlpha8), PixelFormatOf(kTexFormatRGB24), 0x123456,
         0xFF},
        {"ARGB32 to RGBA32 moves bytes", PixelFormatOf(kTexFormatRGBA32), PixelFormatOf(kTexFormatARGB32),
         0x44332211, 0x11443322},
        {"RGB332 red to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB332), 0xE0, 66},
        {"L8 to RGB565", Known(KnownPixelFormat::RGB565), Known(KnownPixelFormat::L8), 0xFF, 0xFFFF},
        {"grey 0 to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB888), 0x000000, 0},
        {"grey 1 to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB888), 0x010101, 0},
        {"grey 2 to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB888), 0x020202, 1},
        {"grey 3 to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB888), 0x030303, 1},
        {"grey 128 to L8", Known(KnownPixelFormat::L8), Known(KnownPixelFormat::RGB888), 0x808080, 127},
    };
    // The expected greys are exact results, not ideal ones. Conversion to L8 rounds down, so 255
    // gives 254, 128 gives 127 and 3 gives 1; a change in the weights or the rounding shows up
    // here first.
    for (const Case& c : cases)
        EXPECT_EQ(c.out, ConvertOne(c.dst, c.src, c.in)) << c.what;
}

TEST(Blit, ScalingSteps)
{
    const PixelFormat l8 = Known(KnownPixelFormat::L8);
    BlitterImage d, s;

    // Nearest 3 -> 2 columns: step 0x18000 from 0xC000 samples columns 0 and 2.
    UInt8 three[3] = {10, 20, 30}, two[2] = {};
    // Positions are 16.16 fixed point. The step is 3 / 2 = 1.5 and sampling starts half a step in,
    // at 0.75, so the columns are the whole parts of 0.75 and 2.25.
    s.Init(3, 1, 3, l8, three);
    d.Init(2, 1, 2, l8, two);
    Blit(d, s, kBlitNearest);
    EXPECT_EQ(10, two[0]);
    EXPECT_EQ(30, two[1]);

    // Filtered 2 -> 4: positions 0, 0x5555, 0xAAAA, 0xFFFF between the two source pixels.
    UInt8 pair[2] = {0, 255}, four[4] = {};
    // Enlarging maps the first and last pixels onto each other, so the step is (2 - 1) / (4 - 1),
    // cut to 0x5555. The cut and the rounding down give 84 where exact arithmetic gives 85, and
    // 254 at the end where it gives 255.
    s.Init(2, 1, 2, l8, pair);
    d.Init(4, 1, 4, l8, four);
    Blit(d, s, kBlitFiltered);
    EXPECT_EQ(0, four[0]);
    EXPECT_EQ(84, four[1]);
    EXPECT_EQ(169, four[2]);
    EXPECT_EQ(254, four[3]);

    // Filtered 4 -> 2: the averages of columns 0 and 1, and 2 and 3.
    UInt8 quad[4] = {0, 100, 200, 255}, half[2] = {};
    // When shrinking, samples are taken at pixel centres, here 0.5 and 2.5, midway between two
    // columns. (200 + 255) / 2 is 227.5, which is cut to 227.
    s.Init(4, 1, 4, l8, quad);
    d.Init(2, 1, 2, l8, half);
    Blit(d, s, kBlitFiltered);
    EXPECT_EQ(50, half[0]);
    EXPECT_EQ(227, half[1]);

    // Mode 0 with different sizes writes only the overlapping top-left rectangle.
    UInt8 small[4] = {1, 2, 3, 4}, big[9];
    // The 0xEE fill marks the pixels that the copy must leave alone.
    std::memset(big, 0xEE, sizeof(big));
    s.Init(2, 2, 2, l8, small);
    d.Init(3, 3, 3, l8, big);
    Blit(d, s, kBlitCopy);
    const UInt8 expected[9] = {1, 2, 0xEE, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(expected, big, 9));
}

TEST(Blit, FloatImagesCopyButNeverScale)
{
    const PixelFormat f = PixelFormatOf(kTexFormatARGBFloat32);
    float src[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dst[16] = {};
    BlitterImage d, s;
    s.Init(2, 1, 32, f, src);
    d.Init(2, 1, 32, f, dst);
    // With equal sizes there is nothing to filter, so float pixels are copied unchanged even in
    // filtered mode.
    Blit(d, s, kBlitFiltered);
    EXPECT_EQ(0, std::memcmp(src, dst, sizeof(src)));

    float wide[16] = {};
    d.Init(4, 1, 64, f, wide);
    ConsoleCapture console;
    // The source is still two pixels wide and the destination is now four, so the blit would have
    // to scale. It prints one message instead and leaves the destination at zero.
    Blit(d, s, kBlitFiltered);
    EXPECT_EQ(1, console.CountContaining("Float blitting is not supported in the standalone player"));
    for (float v : wide)
        EXPECT_EQ(0.0f, v);
}

// Bilinear filtering reaches the last source column and row without reading past them: the
// sources are allocated to their exact size (AddressSanitizer reports any overrun).
TEST(Blit, FilteringStaysInsideExactSizeImages)
{
    const PixelFormat formats[] = {Known(KnownPixelFormat::ARGB8888), Known(KnownPixelFormat::RGB565),
                                   Known(KnownPixelFormat::RGB332), PixelFormatOf(kTexFormatRGBA32),
                                   Known(KnownPixelFormat::RGB888)};
    for (const PixelFormat& f : formats)
    {
        const int bpp = f.BytesPerPixel();
        // The array ends with the last pixel, with no padding, so reading a neighbour beyond the
        // last row or column leaves the allocation.
        std::unique_ptr<UInt8[]> src(new UInt8[3 * 3 * bpp]);
        for (int i = 0; i < 9 * bpp; ++i)
            src[i] = (UInt8)(i * 29);
        std::unique_ptr<UInt8[]> dst(new UInt8[5 * 5 * bpp]);
        BlitterImage d, s;
        s.Init(3, 3, 3 * bpp, f, src.get());
        d.Init(5, 5, 5 * bpp, f, dst.get());
        Blit(d, s, kBlitFiltered);
        // The corners land exactly on the source corners.
        EXPECT_EQ(0, std::memcmp(dst.get(), src.get(), bpp)) << f.BitsPerPixel();
        // Pixel 24 is the last of 5x5 and pixel 8 the last of 3x3. The match is exact because the
        // step is 2 / 4 = 0.5, which 16.16 holds without loss.
        EXPECT_EQ(0, std::memcmp(dst.get() + 24 * bpp, src.get() + 8 * bpp, bpp)) << f.BitsPerPixel();
    }
}

TEST(Blit, FlipImageRowsSwapsWholeRows)
{
    UInt8 rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    BlitterImage image;
    // A row is one pixel of three bytes, so reversing bytes or single channels would give a
    // different result. With three rows the middle one stays where it is.
    image.Init(1, 3, 3, Known(KnownPixelFormat::RGB888), rows);
    FlipImageRows(image);
    const UInt8 expected[9] = {7, 8, 9, 4, 5, 6, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(expected, rows, 9));

    UInt16 half[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A pixel of four 16-bit floats is 8 bytes wide. The flip needs no channel masks, since it
    // moves rows without looking at the pixels.
    image.Init(1, 2, 8, MakeMaskPixelFormat(64, 0, 0, 0, 0, kPixelFormatFloat16), half);
    FlipImageRows(image);
    const UInt16 halfExpected[8] = {5, 6, 7, 8, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(halfExpected, half, sizeof(half)));
}

TEST(ImageBuffer, MipChainOfAThreeByOneImage)
{
    UInt8 chain[4 * 4] = {};
    const UInt8 level0[12] = {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255};
    std::memcpy(chain, level0, 12);
    // The second level is 1x1 and starts right after the first, at 3 * 4 = 12 bytes, so the array
    // holds 16 bytes in all.
    BuildMipChain(chain, 3, 1, 1, kTexFormatRGBA32);
    // Filtered shrink 3 -> 1 samples the centre column.
    EXPECT_EQ(90, chain[12]);
    EXPECT_EQ(255, chain[15]);

    ImageBuffer buffer(2, 2, kTexFormatRGBA32);
    ASSERT_NE(nullptr, buffer.GetData());
    std::memset(buffer.GetData(), 0x40, 16);
    // The old content is resampled into the new size and format. As all its bytes are equal, the
    // first byte must still be 0x40 afterwards. The new row is 4 pixels of 3 bytes.
    buffer.ResizeIfNeeded(4, 4, kTexFormatRGB24, kBlitFiltered);
    EXPECT_EQ(12, buffer.GetRowBytes());
    EXPECT_EQ(0x40, buffer.GetData()[0]);
    const UInt8* before = buffer.GetData();
    // The smaller image fits into the storage that is already there, so the buffer is kept and the
    // pointer stays the same.
    buffer.Reformat(2, 2, kTexFormatRGB24, false);
    EXPECT_EQ(before, buffer.GetData());
}

// A picture of the filters: a 4×4 colour chart scaled to 64×64 bilinearly (specialised
// ARGB8888) and nearest, side by side.
TEST(Blit, ScaledChartPicture)
{
    const UInt32 chart[16] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00,
                              0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFF400000, 0xFF004000, 0xFF000040,
                              0xFFFF8000, 0xFF0080FF, 0xFF80FF00, 0xFF202020};
    std::vector<UInt32> filtered(64 * 64), nearest(64 * 64);
    BlitterImage s, d;
    // Init takes a writable pointer for sources and destinations alike, hence the cast on the
    // constant chart.
    s.Init(4, 4, 16, Known(KnownPixelFormat::ARGB8888), const_cast<UInt32*>(chart));
    d.Init(64, 64, 256, Known(KnownPixelFormat::ARGB8888), filtered.data());
    Blit(d, s, kBlitFiltered);
    d.Init(64, 64, 256, Known(KnownPixelFormat::ARGB8888), nearest.data());
    Blit(d, s, kBlitNearest);
    // The first filtered pixel is the chart's corner; the last falls short of the far corner by
    // the truncation of the 16.16 step (within one step of 8 bits). Nearest keeps 16×16 cells.
    EXPECT_EQ(0xFFFF0000u, filtered[0]);
    // The step 3 / 63 is cut to 3120 / 65536, so after 63 steps the position is 196560 instead of
    // 196608, just short of column 3. A trace of the neighbouring pixels remains, which the
    // tolerance of 1 allows for. Shift 24 is the alpha byte.
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(shift == 24 ? 0xFF : 0x20, (int)((filtered[64 * 64 - 1] >> shift) & 0xFF), 1);
    // Row 16, column 16 is the first pixel of the second cell in both directions, which is
    // chart[5].
    EXPECT_EQ(0xFFFFFF00u, nearest[16 * 64 + 16]);

    std::vector<UInt8> rgba(128 * 64 * 4);
    ImageView out(128, 64, 128 * 4, kTexFormatRGBA32, rgba.data());
    // ARGB8888 values lie in memory as B, G, R, A on a little-endian host, so the results are
    // viewed as BGRA32 and converted to RGBA32 on the way. Both halves are sub-rectangles of one
    // image and share its row size of 512 bytes.
    BlitImage(ImageView::SubRect(out, 0, 0, 64, 64), ImageView(64, 64, 256, kTexFormatBGRA32, filtered.data()), 0);
    BlitImage(ImageView::SubRect(out, 64, 0, 64, 64), ImageView(64, 64, 256, kTexFormatBGRA32, nearest.data()), 0);
    EXPECT_NE("", WriteTestPNG("blit_chart_filtered_nearest", 128, 64, rgba.data(), 128 * 4, false));
}

TEST(ImageBuffer, EdgeExtensionAndBlockCopies)
{
    // 3×3 Alpha8 image with 2×2 content: the right column and top row repeat the nearest content.
    UInt8 a8[9] = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    // The rows are stored bottom-up, so the top row is the last in memory. It has to be filled
    // from a row whose right column is already extended, which is how the corner gets its 4.
    ExtendImageEdges(ImageView(3, 3, 3, kTexFormatAlpha8, a8), 2, 2);
    const UInt8 extended[9] = {1, 2, 2, 3, 4, 4, 3, 4, 4};
    EXPECT_EQ(0, std::memcmp(extended, a8, 9));

    // One DXT1 block row of two blocks into a grid two blocks wide and two rows high, zero-filled.
    UInt8 blocks[16];
    for (int i = 0; i < 16; ++i)
        blocks[i] = (UInt8)(i + 1);
    UInt8 grid[32];
    std::memset(grid, 0xEE, sizeof(grid));
    // The source is 8x4 pixels, two blocks of 8 bytes, and the grid is 8x8 pixels, or 32 bytes.
    // The 0xEE fill proves that the second block row was really cleared.
    CopyBlocksIntoGrid(kTexFormatDXT1, blocks, 8, 4, grid, 8, 8, true);
    EXPECT_EQ(0, std::memcmp(blocks, grid, 16));
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(0, grid[i]);

    UInt8 dxt5[32];
    // Each 8-byte DXT1 block becomes 16 bytes: an alpha half followed by the colour half copied as
    // it is. An alpha half of 0xFF bytes decodes as fully opaque, because both end values are 255
    // and index 7 then also stands for 255.
    ConvertDXT1BlocksToDXT5(blocks, 8, 4, dxt5, 8);
    for (int b = 0; b < 2; ++b)
    {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(0xFF, dxt5[b * 16 + i]);
        EXPECT_EQ(0, std::memcmp(blocks + b * 8, dxt5 + b * 16 + 8, 8));
    }
}
