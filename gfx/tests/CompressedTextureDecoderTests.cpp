// PVRTC decoding from hand-built blocks, and the JPEG memory source.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/JpegMemorySource.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/tests/ImageTestSupport.h"

#include <jerror.h>

namespace
{
// Colour words: A in the low half (bit 0 is the modulation mode), B in the high half.
const UInt32 kARed = 0xFC00;          // opaque A, red 31
const UInt32 kAWhite = 0xFFFE;        // opaque A, 31 31 31 (blue's low bit is the mode bit)
const UInt32 kABlack = 0x8000;        // opaque A, black
const UInt32 kBGreen = 0x83E00000;    // opaque B, green 31

void PutBlock(std::vector<UInt8>& blocks, int index, UInt32 modulation, UInt32 colour)
{
    std::memcpy(&blocks[index * 8], &modulation, 4);
    std::memcpy(&blocks[index * 8 + 4], &colour, 4);
}

struct RGBA
{
    int r, g, b, a;
};

RGBA At(const std::vector<UInt8>& image, int width, int x, int y)
{
    const UInt8* p = &image[((size_t)y * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectPixel(const RGBA& expected, const RGBA& actual, const char* what)
{
    EXPECT_EQ(expected.r, actual.r) << what;
    EXPECT_EQ(expected.g, actual.g) << what;
    EXPECT_EQ(expected.b, actual.b) << what;
    EXPECT_EQ(expected.a, actual.a) << what;
}
}

TEST(PVRTC, FourBitFlatColourAndModulationWeights)
{
    struct Case
    {
        const char* what;
        UInt32 modulation;
        UInt32 colour;
        RGBA pixel;
    };
    const Case cases[] = {
        {"all A", 0x00000000, kARed | kBGreen, {255, 0, 0, 255}},
        {"all B", 0xFFFFFFFF, kARed | kBGreen, {0, 255, 0, 255}},
        {"5/8 towards B", 0xAAAAAAAA, kARed | kBGreen, {95, 159, 0, 255}},
        {"punch-through: half way, alpha 0", 0xAAAAAAAA, kARed | kBGreen | 1, {127, 127, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> blocks(4 * 8);
        for (int i = 0; i < 4; ++i)
            PutBlock(blocks, i, c.modulation, c.colour);
        std::vector<UInt8> image(8 * 8 * 4, 0xCD);
        ASSERT_TRUE(DecompressTextureLevel(kTexFormatPVRTC4_RGBA, 8, 8, blocks.data(), blocks.size(), 8, 8,
                                           image.data()));
        ExpectPixel(c.pixel, At(image, 8, 0, 0), c.what);
        ExpectPixel(c.pixel, At(image, 8, 5, 6), c.what);
        ExpectPixel(c.pixel, At(image, 8, 7, 7), c.what);
    }
}

// White blocks in column 0 and black ones in column 1: colour A is blended between block centres
// in quarters (wrapping at the edges), so a row reads 127 191 255 191 127 63 0 63.
TEST(PVRTC, FourBitColoursBlendBetweenBlockCentres)
{
    std::vector<UInt8> blocks(4 * 8);
    // Morton order of a 2×2 grid: (0,0) (1,0) (0,1) (1,1).
    PutBlock(blocks, 0, 0, kAWhite | kBGreen);
    PutBlock(blocks, 1, 0, kABlack | kBGreen);
    PutBlock(blocks, 2, 0, kAWhite | kBGreen);
    PutBlock(blocks, 3, 0, kABlack | kBGreen);
    std::vector<UInt8> image(8 * 8 * 4);
    ASSERT_TRUE(DecompressTextureLevel(kTexFormatPVRTC4_RGB, 8, 8, blocks.data(), blocks.size(), 8, 8, image.data()));
    const int expected[8] = {127, 191, 255, 191, 127, 63, 0, 63};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const RGBA p = At(image, 8, x, y);
            EXPECT_EQ(expected[x], p.r) << x << "," << y;
            EXPECT_EQ(expected[x], p.b) << x << "," << y;
            EXPECT_EQ(255, p.a);
        }
    std::vector<UInt8> big = EnlargeRGBA(image.data(), 8, 8, 8);
    EXPECT_NE("", WriteTestPNG("pvrtc4_blend_columns", 64, 64, big.data(), 64 * 4, false));
}

TEST(PVRTC, TwoBitDirectAndInterpolatedModulation)
{
    // Direct mode: one bit per pixel, rows of 8; the low four pixels of each row take B.
    std::vector<UInt8> blocks(4 * 8);
    for (int i = 0; i < 4; ++i)
        PutBlock(blocks, i, 0x0F0F0F0F, kARed | kBGreen);
    std::vector<UInt8> image(16 * 8 * 4);
    ASSERT_TRUE(DecompressTextureLevel(kTexFormatPVRTC2_RGB, 16, 8, blocks.data(), blocks.size(), 16, 8,
                                       image.data()));
    for (int x = 0; x < 16; ++x)
        ExpectPixel((x % 8) < 4 ? RGBA{0, 255, 0, 255} : RGBA{255, 0, 0, 255}, At(image, 16, x, 5), "direct");

    // Interpolated mode with every stored bit set except the first: the first value's low bit is
    // taken from its high bit, so every stored and averaged value is full B.
    for (int i = 0; i < 4; ++i)
        PutBlock(blocks, i, 0xFFFFFFFE, kARed | kBGreen | 1);
    ASSERT_TRUE(DecompressTextureLevel(kTexFormatPVRTC2_RGBA, 16, 8, blocks.data(), blocks.size(), 16, 8,
                                       image.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ExpectPixel({0, 255, 0, 255}, At(image, 16, x, y), "interpolated");
}

TEST(PVRTC, RefusesShortSourcesOddGridsAndOtherFormats)
{
    std::vector<UInt8> blocks(4 * 8), image(16 * 16 * 4);
    // A 4×4 level still reads 2×2 blocks; 31 bytes are too few. Small levels write only their own
    // pixels into a larger destination.
    EXPECT_FALSE(DecompressTextureLevel(kTexFormatPVRTC4_RGB, 4, 4, blocks.data(), 31, 4, 4, image.data()));
    std::memset(image.data(), 0xCD, image.size());
    EXPECT_TRUE(DecompressTextureLevel(kTexFormatPVRTC2_RGB, 4, 4, blocks.data(), 32, 16, 16, image.data()));
    EXPECT_EQ(0xCD, image[4 * 4]);
    EXPECT_EQ(32u, PVRTCLevelBytes(kTexFormatPVRTC2_RGB, 4, 4));
    // Three blocks across cannot be laid out in Morton order.
    std::vector<UInt8> many(6 * 8);
    EXPECT_FALSE(DecompressTextureLevel(kTexFormatPVRTC4_RGB, 12, 8, many.data(), many.size(), 12, 8, image.data()));
    EXPECT_FALSE(DecompressTextureLevel(kTexFormatDXT5, 4, 4, blocks.data(), blocks.size(), 4, 4, image.data()));
    EXPECT_FALSE(DecompressTextureLevel(kTexFormatETC2_RGB, 4, 4, blocks.data(), blocks.size(), 4, 4, image.data()));
    EXPECT_TRUE(DecompressTextureLevelEntry(kTexFormatPVRTC4_RGB, 8, 8, 123, blocks.data(), 32, 8, 8, image.data()));
}

// ---------------------------------------------------------------------------------------------

namespace
{
struct CountingErrors
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    int warnings = 0;
    int lastCode = 0;
    int eofWarnings = 0;
};

void CountWarning(j_common_ptr cinfo, int level)
{
    CountingErrors* e = reinterpret_cast<CountingErrors*>(cinfo->err);
    if (level < 0)
    {
        ++e->warnings;
        e->lastCode = e->mgr.msg_code;
        if (e->mgr.msg_code == JWRN_JPEG_EOF)
            ++e->eofWarnings;
    }
}

void ExitByJump(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<CountingErrors*>(cinfo->err)->jump, 1);
}

class JpegSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cinfo.err = jpeg_std_error(&errors.mgr);
        errors.mgr.emit_message = &CountWarning;
        errors.mgr.error_exit = &ExitByJump;
        jpeg_create_decompress(&cinfo);
    }
    void TearDown() override { jpeg_destroy_decompress(&cinfo); }

    jpeg_decompress_struct cinfo;
    CountingErrors errors;
};
}

TEST_F(JpegSource, SkippingPastTheEndReadsFakeEndMarkers)
{
    const UInt8 data[3] = {1, 2, 3};
    InitJpegMemorySource(&cinfo, data, 3);
    cinfo.src->skip_input_data(&cinfo, 10);
    EXPECT_EQ(4, errors.warnings);
    EXPECT_EQ(JWRN_JPEG_EOF, errors.lastCode);
    ASSERT_EQ(1u, cinfo.src->bytes_in_buffer);
    EXPECT_EQ(0xD9, cinfo.src->next_input_byte[0]);

    // Skipping exactly what is left warns nothing; the next read refills with the marker.
    InitJpegMemorySource(&cinfo, data, 3);
    errors.warnings = 0;
    cinfo.src->skip_input_data(&cinfo, 3);
    EXPECT_EQ(0, errors.warnings);
    EXPECT_EQ(0u, cinfo.src->bytes_in_buffer);
    EXPECT_TRUE(cinfo.src->fill_input_buffer(&cinfo));
    EXPECT_EQ(1, errors.warnings);
    ASSERT_EQ(2u, cinfo.src->bytes_in_buffer);
    EXPECT_EQ(0xFF, cinfo.src->next_input_byte[0]);
    EXPECT_EQ(0xD9, cinfo.src->next_input_byte[1]);
}

TEST_F(JpegSource, ASecondInstallReusesTheRecord)
{
    const UInt8 data[4] = {};
    InitJpegMemorySource(&cinfo, data, 4);
    jpeg_source_mgr* first = cinfo.src;
    InitJpegMemorySource(&cinfo, data + 1, 2);
    EXPECT_EQ(first, cinfo.src);
    EXPECT_EQ(2u, cinfo.src->bytes_in_buffer);
    EXPECT_EQ(data + 1, cinfo.src->next_input_byte);
}

// A real image cut short inside its scan: the decoder reads every row, meeting the fake end marker
// with a premature-end warning instead of an input error.
TEST_F(JpegSource, TruncatedImageDecodesWithAWarning)
{
    // Encode a 16×16 gradient with the library's own encoder.
    jpeg_compress_struct enc;
    jpeg_error_mgr encErrors;
    enc.err = jpeg_std_error(&encErrors);
    jpeg_create_compress(&enc);
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    jpeg_mem_dest(&enc, &encoded, &encodedSize);
    enc.image_width = 16;
    enc.image_height = 16;
    enc.input_components = 3;
    enc.in_color_space = JCS_RGB;
    jpeg_set_defaults(&enc);
    jpeg_start_compress(&enc, TRUE);
    UInt8 row[16 * 3];
    while (enc.next_scanline < 16)
    {
        for (int x = 0; x < 16; ++x)
        {
            row[x * 3] = (UInt8)(x * 16);
            row[x * 3 + 1] = (UInt8)(enc.next_scanline * 16);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&enc, rows, 1);
    }
    jpeg_finish_compress(&enc);
    jpeg_destroy_compress(&enc);

    // Cut half way through the entropy-coded data after the start-of-scan marker.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < encodedSize; ++i)
        if (encoded[i] == 0xFF && encoded[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT(scan, 0u);
    const size_t cut = scan + (encodedSize - scan) / 2;

    std::vector<UInt8> decoded(16 * 16 * 3, 0);
    if (setjmp(errors.jump) == 0)
    {
        InitJpegMemorySource(&cinfo, encoded, cut);
        ASSERT_EQ(JPEG_HEADER_OK, jpeg_read_header(&cinfo, TRUE));
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW rows[1] = {&decoded[cinfo.output_scanline * 16 * 3]};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    else
    {
        char message[JMSG_LENGTH_MAX];
        errors.mgr.format_message(reinterpret_cast<j_common_ptr>(&cinfo), message);
        ADD_FAILURE() << "the decoder reported an error: " << message;
    }
    std::free(encoded);
    EXPECT_GE(errors.eofWarnings, 1);
}
