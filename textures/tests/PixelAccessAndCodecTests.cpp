/*
 * Checks how colours get into and out of textures: direct pixel writes, reads back from the frame
 * buffer, and PNG and JPEG encoding and loading. Textures store their bottom row first while image
 * files start at the top, so several expected byte lists are the file's rows in reverse order. The
 * input images are built in memory by calling libpng and libjpeg directly, which keeps the
 * expected values independent of the texture code's own codecs. The frame buffer tests draw with
 * raw GL on the shared device, and have to put back the frame flag and the window hook they
 * change.
 */
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <GLES2/gl2.h>
#include <jpeglib.h>
#include <png.h>

#include "core/Object.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/TextureFormat.h"
#include "textures/RenderTexture.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture2D.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
using Bytes = std::vector<UInt8>;

TexturePtr NewTexture()
{
    return TexturePtr(CreateTexture2D());
}

// libpng's write callback: the io pointer is the Bytes vector given to png_set_write_fn, and it
// grows with each chunk piece that libpng hands over.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG written by libpng directly; rows top first. With a palette, `rows` holds indices.
Bytes MakePNG(int width, int height, int colorType, const std::vector<Bytes>& rows,
              const std::vector<png_color>& palette = {}, const Bytes& alphas = {})
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failed write frees both structs and
    // yields an empty vector instead of a partial file.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, &AppendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alphas must be set before png_write_info, which writes the chunks that
    // come ahead of the pixels. Alpha i belongs to palette entry i.
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), (int)palette.size());
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), (int)alphas.size(), nullptr);
    png_write_info(png, info);
    // The number of rows must match the height given in the header. libpng reads a full row from
    // each pointer: width * 3 bytes for RGB, width bytes for 8-bit palette indices.
    for (const Bytes& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A baseline JPEG of one colour (quality 95).
Bytes MakeJPEG(int width, int height, int components, const UInt8* color)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors. It is a local that cinfo points to, so it must live as long as cinfo does.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed. The
    // pointer and size are final only after jpeg_finish_compress, and the memory is the caller's
    // to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    // The input colour space must be set before jpeg_set_defaults, which picks the file's colour
    // space and component layout from it.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row((size_t)width * components);
    for (int x = 0; x < width; ++x)
        memcpy(&row[(size_t)x * components], color, components);
    // Every scanline is the same, so one row buffer serves the whole image; jpeg_write_scanlines
    // advances next_scanline and so ends the loop.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before free releases libjpeg's buffer.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// Decodes a PNG with libpng into 8-bit rows, top first.
std::vector<Bytes> ReadPNGRows(const Bytes& data, int& colorType)
{
    // libpng's simplified reader requires the struct to be zeroed and its version set before the
    // first call.
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    std::vector<Bytes> rows;
    // Unreadable data gives no rows and leaves colorType as the caller set it.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return rows;
    // Only the presence of alpha is told apart here. The format is left as libpng found it, so the
    // channel count below follows the file.
    colorType = (image.format & PNG_FORMAT_FLAG_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const int channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    Bytes pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first, which is what the slicing below
    // relies on.
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    for (png_uint_32 y = 0; y < image.height; ++y)
        rows.emplace_back(pixels.begin() + y * image.width * channels, pixels.begin() + (y + 1) * image.width * channels);
    return rows;
}

class PixelAccessTest : public ::testing::Test
{
protected:
    // Clears what the shared test device recorded, so that a test does not start with the records
    // of an earlier one.
    void SetUp() override { TestDevice().ClearRecords(); }
};
}

TEST_F(PixelAccessTest, ColoursAreClampedRoundedAndLaidOutPerFormat)
{
    // 1.5 clamps to 1 and -0.2 to 0. 0.5 * 255 = 127.5 rounds up to 128.
    const float color[4] = {1.5f, -0.2f, 0.5f, 1.0f};
    UInt8 rgba[4];
    ASSERT_TRUE(SetImagePixels(rgba, 1, 1, kTexFormatRGBA32, 0, 0, 1, 1, 1, color));
    EXPECT_EQ(Bytes(rgba, rgba + 4), (Bytes{255, 0, 128, 255}));
    UInt8 argb[4];
    ASSERT_TRUE(SetImagePixels(argb, 1, 1, kTexFormatARGB32, 0, 0, 1, 1, 1, color));
    EXPECT_EQ(Bytes(argb, argb + 4), (Bytes{255, 255, 0, 128}));
    UInt16 word = 0;
    ASSERT_TRUE(SetImagePixels((UInt8*)&word, 1, 1, kTexFormatRGB565, 0, 0, 1, 1, 1, color));
    // Red 31 << 11 is 0xF800, green is 0, and blue is 0.5 * 31 = 15.5, rounded up to 16 = 0x10.
    EXPECT_EQ(word, 0xF810);
}

TEST_F(PixelAccessTest, SetImagePixelsReportsTheFirstFailingCheck)
{
    // Sixteen floats are four RGBA colours, matching the largest count in the cases.
    const float colors[16] = {};
    UInt8 image[64];
    // Each case writes a rectangle of height 1 at y 0 into a 4 x 4 image, so x = 10 lies past the
    // last column. Width 2 with a count of 1 fails because 2 * 1 = 2 colours are needed.
    struct Case
    {
        int format, x, width, count;
        const char* message;
    } cases[] = {
        // A block format fails before the bounds; ARGB4444 only after them.
        {kTexFormatDXT5, 10, 1, 4, "Unsupported texture format"},
        {kTexFormatARGB4444, 10, 1, 4, "Texture rectangle is out of bounds"},
        {kTexFormatARGB4444, 0, 1, 4, "Unsupported texture format"},
        {kTexFormatRGBA32, 0, 0, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 2, 1, "Array size must be at least width*height"},
        {kTexFormatRGBA32, -1, 1, 4, "Texture rectangle is out of bounds"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(SetImagePixels(image, 4, 4, c.format, c.x, 0, c.width, 1, c.count, colors)) << c.message;
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
    }
}

TEST_F(PixelAccessTest, SetPixelsAtAMipLevelWritesThatLevel)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, Texture2D::kMipmapMask));
    const float white[4] = {1, 1, 1, 1};
    texture->SetPixels(0, 0, 1, 1, 1, white, 2);
    // The chain for 4 x 2 is 4 x 2, 2 x 1, 1 x 1, so level 2 is a single texel and the one white
    // colour fills it.
    const UInt8* level2 = texture->GetRawImageData() + MipLevelByteOffset(4, 2, kTexFormatRGBA32, 2);
    EXPECT_EQ(Bytes(level2, level2 + 4), Bytes(4, 255));
    // Width 0 does nothing and says nothing.
    LogCapture log;
    // The colour pointer is null and the count 0, yet no error is expected, unlike SetImagePixels,
    // which reports a zero width.
    texture->SetPixels(0, 0, 0, 1, 0, nullptr, 0);
    EXPECT_EQ(log.Total(), 0);
}

TEST_F(PixelAccessTest, NonReadableTextureRefusesPixelWrites)
{
    TexturePtr texture = NewTexture();
    texture->SetName("Board");
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // The second argument makes the texture give up its readable pixels, which is what the later
    // write runs into.
    texture->Apply(false, true);
    LogCapture log;
    const float white[4] = {1, 1, 1, 1};
    texture->SetPixels(0, 0, 1, 1, 1, white, 0);
    EXPECT_EQ(log.Count("Texture 'Board' is not readable"), 1);
}

TEST_F(PixelAccessTest, ReadPixelsClipsANegativeStart)
{
    GfxDevice& device = GetGfxDevice();
    device.SetInsideFrame(true);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear went straight to GL, so the device must drop the state it keeps track of.
    device.InvalidateState();

    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(64, 1, kTexFormatARGB32, 0));
    // Zeroed texels show where the read stopped, since the red pixels have alpha 255.
    memset(texture->GetRawImageData(), 0, 64 * 4);
    LogCapture log;
    // The source covers x = -10 to 39. The 10 columns left of the buffer are dropped and the other
    // 40 are stored from texel 0, not from texel 10, so texel 39 is red and texel 40 is still
    // zero.
    texture->ReadPixels(0, -10, 0, 50, 1, 0, 0, false, false);
    EXPECT_EQ(log.Total(), 0);
    const UInt8* p = texture->GetRawImageData();
    EXPECT_EQ(Bytes(p + 39 * 4, p + 40 * 4), (Bytes{255, 255, 0, 0}));
    EXPECT_EQ(Bytes(p + 40 * 4, p + 41 * 4), (Bytes{0, 0, 0, 0}));

    // Out-of-bounds destination on an empty texture.
    TexturePtr empty = NewTexture();
    // A 0 x 0 texture is accepted, but even a 1 x 1 destination does not fit in it.
    ASSERT_TRUE(empty->InitTexture(0, 0, kTexFormatARGB32, 0));
    empty->ReadPixels(0, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_EQ(log.Count("Trying to read pixels out of bounds"), 1);
    device.SetInsideFrame(false);
}

TEST_F(PixelAccessTest, ReadPixelsFromTheBackBufferStartsAtTheCamerasWindow)
{
    GfxDevice& device = GetGfxDevice();
    device.SetInsideFrame(true);
    // Black back buffer, green from x = 20 on: the cameras' window starts at (20, 0).
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(20, 0, 44, 64);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    device.InvalidateState();
    GetRenderTextureCameraHooks().getWindowRect = [](int& x, int& y, int& width, int& height) {
        x = 20, y = 0, width = 44, height = 64;
        return true;
    };

    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(2, 1, kTexFormatARGB32, 0));
    // Source (0, 0) is taken relative to the window, so this reads buffer pixel (20, 0), which is
    // green.
    texture->ReadPixels(0, 0, 0, 1, 1, 0, 0, false, false);
    // The hook is global: left in place, it would shift the next read and those of later tests.
    GetRenderTextureCameraHooks().getWindowRect = nullptr;
    // Without a window the same rectangle reads the buffer's own corner.
    texture->ReadPixels(0, 0, 0, 1, 1, 1, 0, false, false);
    device.SetInsideFrame(false);

    const UInt8* p = texture->GetRawImageData();
    EXPECT_EQ(Bytes(p, p + 4), (Bytes{255, 0, 255, 0})) << "ARGB: the window's first pixel, green";
    EXPECT_EQ(Bytes(p + 4, p + 8), (Bytes{255, 0, 0, 0})) << "ARGB: black";
}

TEST_F(PixelAccessTest, EncodeToPNGWritesTheTopRowFirstAndLoadImageReadsItBack)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, 0));
    // Bottom row red, green; top row blue, white.
    const UInt8 pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    memcpy(texture->GetRawImageData(), pixels, sizeof(pixels));
    dynamic_array<UInt8> png(kMemDynamicArray);
    ASSERT_TRUE(texture->EncodeToPNG(png));

    int colorType = -1;
    const std::vector<Bytes> rows = ReadPNGRows(Bytes(png.begin(), png.end()), colorType);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGB);
    // The file's first row is the texture's second one: blue, white.
    EXPECT_EQ(rows[0], (Bytes{0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(rows[1], (Bytes{255, 0, 0, 0, 255, 0}));

    TexturePtr loaded = NewTexture();
    ASSERT_TRUE(loaded->LoadImage(png.data(), png.size(), false, false));
    EXPECT_EQ(loaded->GetTextureFormat(), kTexFormatARGB32);
    const UInt8* p = loaded->GetRawImageData();
    // Loading flips the rows back to bottom first, and the file without alpha becomes ARGB with
    // every alpha at 255.
    EXPECT_EQ(Bytes(p, p + 16), (Bytes{255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255}));
}

TEST_F(PixelAccessTest, JPEGsLoadAsRGB24)
{
    const UInt8 grey[1] = {100};
    const Bytes greyJpeg = MakeJPEG(8, 8, 1, grey);
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(greyJpeg.data(), greyJpeg.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    const UInt8* p = texture->GetRawImageData();
    // JPEG is lossy, so the level may be off by 2, but a grey image must still give three equal
    // channels.
    EXPECT_NEAR(p[0], 100, 2);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);

    const UInt8 red[3] = {255, 0, 0};
    const Bytes redJpeg = MakeJPEG(16, 8, 3, red);
    // Loading into a texture that already holds an 8 x 8 image must replace its size as well as
    // its pixels.
    ASSERT_TRUE(texture->LoadImage(redJpeg.data(), redJpeg.size(), false, false));
    EXPECT_EQ(texture->PixelDataWidth(), 16);
    p = texture->GetRawImageData();
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 16);
    EXPECT_LT(p[2], 16);
}

TEST_F(PixelAccessTest, PalettePNGWithTransparencyLoadsItsAlpha)
{
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
    const Bytes png = MakePNG(2, 1, PNG_COLOR_TYPE_PALETTE, {Bytes{0, 1}}, palette, Bytes{64, 255});
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->LoadImage(png.data(), png.size(), false, false));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    const UInt8* p = texture->GetRawImageData();
    // Index 0 is red with alpha 64 and index 1 blue with alpha 255, stored alpha first.
    EXPECT_EQ(Bytes(p, p + 8), (Bytes{64, 255, 0, 0, 255, 0, 0, 255}));
}

TEST_F(PixelAccessTest, BadInputLeavesThePlaceholderAndAnswersFalse)
{
    const std::vector<Bytes> wide(10, Bytes(20000 * 3, 7));
    const Bytes tooWide = MakePNG(20000, 10, PNG_COLOR_TYPE_RGB, wide);
    const Bytes good = MakePNG(4, 4, PNG_COLOR_TYPE_RGB, std::vector<Bytes>(4, Bytes(12, 9)));
    const UInt8 grey[1] = {100};
    const Bytes jpeg = MakeJPEG(16, 16, 1, grey);
    // The PNG's end chunk takes 12 bytes and the pixel chunk's checksum 4, so cutting 20 also
    // removes the last 4 bytes of compressed data. Twelve bytes are the 8-byte signature and the
    // first chunk's length field.
    struct Case
    {
        const char* name;
        Bytes data;
    } cases[] = {
        {"three random bytes", Bytes{0x13, 0xA7, 0x5C}},
        {"png cut inside the pixels", Bytes(good.begin(), good.begin() + good.size() - 20)},
        {"png cut after the signature", Bytes(good.begin(), good.begin() + 12)},
        {"jpeg cut inside the header", Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"png wider than a texture", tooWide},
    };
    for (const Case& c : cases)
    {
        // A new texture per case makes sure the placeholder comes from this load and not from the
        // one before.
        TexturePtr texture = NewTexture();
        LogCapture log;
        EXPECT_FALSE(texture->LoadImage(c.data.data(), c.data.size(), false, false)) << c.name;
        EXPECT_EQ(texture->PixelDataWidth(), 8) << c.name;
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24) << c.name;
        const UInt8* p = texture->GetRawImageData();
        // Stored row 0: W W W R R W W W.
        EXPECT_EQ(Bytes(p + 9, p + 12), (Bytes{255, 0, 0})) << c.name;
        EXPECT_EQ(Bytes(p, p + 3), (Bytes{255, 255, 255})) << c.name;
        // A failed load still uploads, so the placeholder is what gets drawn.
        EXPECT_TRUE(texture->IsUploaded()) << c.name;
        if (c.data.size() > 100000)
        {
            EXPECT_EQ(log.Count("Texture has out of range width / height"), 1);
        }
    }
}

TEST_F(PixelAccessTest, ATruncatedJPEGBodyStillDecodesSafely)
{
    const UInt8 red[3] = {255, 0, 0};
    const Bytes jpeg = MakeJPEG(64, 64, 3, red);
    TexturePtr texture = NewTexture();
    // The memory source ends the data with an end-of-image marker: the result is an image of the
    // full size (whatever was cut is filled by the decoder) and nothing is read past the data.
    const Bytes half(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    texture->LoadImage(half.data(), half.size(), false, false);
    EXPECT_GT(texture->PixelDataWidth(), 0);
}
