#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ETC2Decoder.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/TexEnv.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/Texture3D.h"
#include "core/ClassRegistry.h"
#include "player/PlayerLoop.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
UInt8 RotationByte(float v)
{
    return (UInt8)(std::fmin(std::fmax(v * 0.5f + 0.5f, 0.0f), 1.0f) * 255.0f + 0.5f);
}
}

TEST(BuiltinTextures, RandomRotationsStartFromOneGeneratorStep)
{
    InitBuiltinTextures();
    Texture2D* rotation = GetRandomRotationTexture();
    ASSERT_NE(rotation, nullptr);
    const uint32_t w = 0x714ACB3Fu ^ (0x714ACB3Fu >> 19);
    EXPECT_EQ(BuiltinRandom().Next(), w);
    const float angle = (float)(w & 0x7FFFFF) * 1.1920930376163597e-07f * 6.2831855f;
    const UInt8* texel = rotation->GetRawImageData();
    EXPECT_EQ(texel[0], RotationByte(std::cos(angle)));
    EXPECT_EQ(texel[1], RotationByte(-std::sin(angle)));
    EXPECT_EQ(texel[2], RotationByte(std::sin(angle)));

    // A second generator from the start makes the same 256 texels.
    BuiltinRandom again;
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t v = again.Next();
        const float a = (float)(v & 0x7FFFFF) * 1.1920930376163597e-07f * 6.2831855f;
        ASSERT_EQ(rotation->GetRawImageData()[i * 4], RotationByte(std::cos(a))) << i;
    }
}

TEST(BuiltinTextures, HaloAttenuationAndDefaults)
{
    InitBuiltinTextures();
    Texture2D* halo = GetHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    const UInt8* h = halo->GetRawImageData();
    EXPECT_EQ(h[32 * 64 + 32], 255);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[32 * 64 + 0], 0);
    EXPECT_EQ(halo->GetSettings().m_WrapMode, 1);

    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    const UInt8* a = attenuation->GetRawImageData();
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[655], 15);
    EXPECT_EQ(a[1023], 0);

    EXPECT_TRUE(GetDefaultTextureIDForDimension(2).IsValid());
    EXPECT_EQ(GetDefaultTextureIDForDimension(5), GetDefaultTextureIDForDimension(2));
    EXPECT_TRUE(GetDefaultTextureIDForDimension(4).IsValid());
    EXPECT_FALSE(GetDefaultTextureIDForDimension(3).IsValid());
    EXPECT_EQ(Glimmer::GetDefaultTextureID(2), GetDefaultTextureIDForDimension(2));
    EXPECT_EQ(GetBlackTextureID(), GetBlackTexture()->GetTextureID());

    // The device's "white" environment holds the white texture, its texel-size vector the size.
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    EXPECT_EQ(values.GetVectorParam(kShaderVecWhiteTexelSize).z, 4.0f);
    EXPECT_EQ(GetWhiteTexture()->GetTexEnvUserCount(), 1);
    // Gray serves "gray" and "grey", black the four lightmap names and "black".
    EXPECT_EQ(GetBlackTexture()->GetTexEnvUserCount(), 5);
}

TEST(BuiltinTextures, CleanupDestroysTheWholeSetAndInitMakesItAgain)
{
    InitBuiltinTextures();
    const UInt8 firstRotationTexel = GetRandomRotationTexture()->GetRawImageData()[0];
    // Every texture of the set, the unbound ones (halo, attenuation, the per-dimension defaults)
    // included.
    const int32_t ids[] = {GetWhiteTexture()->GetInstanceID(), GetBlackTexture()->GetInstanceID(),
                           GetHaloFalloffTexture()->GetInstanceID(), GetAttenuationTexture()->GetInstanceID(),
                           GetDefaultCubemap()->GetInstanceID()};
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    ASSERT_NE(values.texEnvs[0], nullptr);
    ASSERT_EQ(values.texEnvs[0]->GetTexture(), GetWhiteTexture());

    CleanupBuiltinTextures();
    for (int32_t id : ids)
        EXPECT_EQ(FindObjectInIDMap(id), nullptr) << id;
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_FALSE(GetDefaultTextureIDForDimension(2).IsValid());
    EXPECT_EQ(values.texEnvs[0]->GetTexture(), nullptr);
    // Shaders lose the default gray texture's name with it.
    EXPECT_FALSE(Glimmer::GetDefaultTextureID(2).IsValid());

    // The next set is a new one, bound again and filled from the generator's start.
    InitBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_NE(GetWhiteTexture()->GetInstanceID(), ids[0]);
    EXPECT_EQ(values.texEnvs[0]->GetTexture(), GetWhiteTexture());
    EXPECT_EQ(GetRandomRotationTexture()->GetRawImageData()[0], firstRotationTexel);
    EXPECT_TRUE(GetDefaultTextureIDForDimension(2).IsValid());
}

TEST(BuiltinTextures, CubemapsNeedSquarePowerOfTwoFaces)
{
    std::unique_ptr<Cubemap, TextureDeleter> cube(CreateCubemap());
    struct Case
    {
        int w, h;
        const char* message;
    } cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(cube->InitCubemap(c.w, c.h, kTexFormatRGBA32, 0));
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
    }
    // A cubemap that was repeat samples with clamp after its upload; non-readable ones drop pixels.
    ASSERT_TRUE(cube->InitCubemap(4, 4, kTexFormatRGBA32, 0));
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 0);
    cube->SetIsReadable(false);
    TestDevice().ClearRecords();
    cube->UploadTexture(false);
    EXPECT_EQ(TestDevice().cubeUploads, 1);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(cube->GetRawImageData(), nullptr);
}

// Texture3D is made by code only: the class registry neither knows nor creates it, while
// CreateTexture3D makes a live object of class 117.
TEST(BuiltinTextures, Texture3DIsMadeByCodeOnly)
{
    EXPECT_EQ(nullptr, FindObjectClass(Texture3D::kClassID));
    EXPECT_EQ(-1, ClassNameToID("Texture3D"));
    EXPECT_EQ(nullptr, CreateObjectOfClass(Texture3D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::unique_ptr<Texture3D, TextureDeleter> volume(CreateTexture3D());
    ASSERT_NE(nullptr, volume);
    EXPECT_EQ(117, volume->GetClassID());
    EXPECT_EQ(volume.get(), FindObjectInIDMap(volume->GetInstanceID()));
}

TEST(BuiltinTextures, Texture3DChecksAndStaysOffTheGpuWithoutVolumeSupport)
{
    std::unique_ptr<Texture3D, TextureDeleter> volume(CreateTexture3D());
    ASSERT_TRUE(volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false));
    EXPECT_EQ(volume->GetDataSize(), 256u);
    struct Case
    {
        int w, h, d, format;
        const char* message;
    } cases[] = {
        {3, 4, 4, 1, "Texture3D has non-power of two size"},
        {4, 4, 4, 10, "Invalid texture format for Texture3D"},
        {2048, 1, 1, 1, "Texture3D has out of range width / height / depth"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(volume->InitTexture(c.w, c.h, c.d, c.format, false));
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
    }
    EXPECT_TRUE(volume->InitTexture(0, 4, 4, 1, false));
    volume->UploadTexture(false);
    EXPECT_FALSE(volume->IsUploaded());
}

namespace
{
uint64_t Block(std::initializer_list<std::pair<int, uint64_t>> fields)
{
    // (low bit, value) pairs.
    uint64_t b = 0;
    for (const auto& f : fields)
        b |= f.second << f.first;
    return b;
}

void StoreBigEndian(uint64_t v, UInt8* out)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = (UInt8)v;
}
}

TEST(ETC2Decoding, ModesAreChosenByTheDifferentialOverflow)
{
    UInt8 rgb[48], alpha[16];
    // Individual mode, all bases 0, table 0, all indices 0: +2 everywhere.
    DecodeETC2Block(0, rgb, alpha, false);
    EXPECT_EQ(rgb[0], 2);
    EXPECT_EQ(alpha[0], 255);

    // Differential: red base 31 with delta +1 overflows into T mode; c1 red from bits 60-59,57-56.
    const uint64_t t = Block({{59, 31}, {56, 1}, {33, 1}});
    DecodeETC2Block(t, rgb, alpha, false);
    // T mode, index 0 paints colour 1: R1 = (bits 60..59 = 3) << 2 | (bits 57..56 = 1) = 13.
    EXPECT_EQ(rgb[0], 13 * 17);

    // Planar (blue overflow): origin, horizontal and vertical all the same grey give a flat block.
    // Blue base 0 with delta -1 (bits 42..40 = 7).
    const uint64_t planar = Block({{40, 7}, {33, 1}});
    DecodeETC2Block(planar, rgb, alpha, false);
    EXPECT_EQ(rgb[0], rgb[15 * 3]);

    // Punch-through with the opaque bit clear: index 2 is transparent black.
    const uint64_t transparent = Block({{16, 0xFFFF}});  // every texel's index msb set: index 2
    DecodeETC2Block(transparent, rgb, alpha, true);
    EXPECT_EQ(alpha[5], 0);
    EXPECT_EQ(rgb[5 * 3], 0);
}

TEST(ETC2Decoding, EACAlphaUsesBaseMultiplierAndTable)
{
    UInt8 alpha[16];
    // Base 128, multiplier 2, table 0, every index 7 (+14): 156.
    uint64_t block = Block({{56, 128}, {52, 2}});
    for (int i = 0; i < 16; ++i)
        block |= (uint64_t)7 << (45 - 3 * i);
    DecodeEACAlphaBlock(block, alpha);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(alpha[i], 156);
}

TEST(ETC2Decoding, PartialBlocksAreCutAtTheImageEdge)
{
    // 6 × 5 pixels: 2 × 2 blocks; the destination is exactly 24 × 5 bytes (ASan sees any overrun).
    std::vector<UInt8> source(4 * 8);
    for (int i = 0; i < 4; ++i)
        StoreBigEndian(Block({{59, (uint64_t)i}}), &source[i * 8]);
    std::unique_ptr<UInt8[]> dest(new UInt8[24 * 5]);
    DecodeETC2RGBImage(dest.get(), source.data(), 6, 5);
    EXPECT_EQ(dest[3], 255);
    EXPECT_EQ(dest[24 * 4 + 23], 255);

    // The decompression entry reaches the installed decoder and refuses short data.
    std::vector<UInt8> rgba(8 * 8 * 4);
    EXPECT_TRUE(DecompressTextureLevel(kTexFormatETC2_RGB, 8, 8, source.data(), source.size(), 8, 8, rgba.data()));
    EXPECT_FALSE(DecompressTextureLevel(kTexFormatETC2_RGBA, 8, 8, source.data(), source.size(), 8, 8, rgba.data()));
}

namespace
{
// What a start makes of the built-in set: per texture its size, format, wrap mode, texels and
// whether it is bound, and the per-dimension defaults.
std::vector<std::string> DescribeBuiltinSet()
{
    std::vector<std::string> lines;
    Texture2D* const textures[] = {GetWhiteTexture(),          GetBlackTexture(),        GetAttenuationTexture(),
                                   GetHaloFalloffTexture(),    GetRandomRotationTexture(), GetGrayscaleRampTexture()};
    for (Texture2D* texture : textures)
    {
        if (texture == nullptr)
        {
            lines.push_back("missing");
            continue;
        }
        const int w = texture->GetGLWidth(), h = texture->GetGLHeight();
        const UInt8* texels = texture->GetRawImageData();
        const size_t bytes = (size_t)w * h * TextureFormatPixelBytes(texture->GetTextureFormat());
        lines.push_back(std::to_string(w) + "x" + std::to_string(h) + " format " +
                        std::to_string(texture->GetTextureFormat()) + " wrap " +
                        std::to_string(texture->GetSettings().m_WrapMode) + " users " +
                        std::to_string(texture->GetTexEnvUserCount()) + " named " +
                        std::to_string(texture->GetTextureID().IsValid()) + " " +
                        std::string(reinterpret_cast<const char*>(texels), bytes));
    }
    lines.push_back(GetDefaultCubemap() != nullptr ? "cube" : "no cube");
    for (int dimension = 2; dimension <= 5; ++dimension)
        lines.push_back("default " + std::to_string(dimension) + " " +
                        std::to_string(GetDefaultTextureIDForDimension(dimension).IsValid()));
    return lines;
}
}

// A headless start-up runs the classes' start before the graphics device exists: the set is not
// made then, but by the device-started step once the device exists, the same as a start with it.
TEST(BuiltinTextures, AClassStartBeforeTheDeviceLeavesTheSetToTheDeviceStart)
{
    CleanupBuiltinTextures();
    InitBuiltinTextures();
    const std::vector<std::string> withDevice = DescribeBuiltinSet();
    ASSERT_NE(GetWhiteTexture(), nullptr);

    CleanupBuiltinTextures();
    SetGfxDevice(nullptr);
    PostInitializeAllClasses();
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    SetGfxDevice(&TestDevice());
    void (*deviceStarted)() = GetPlayerServices().graphicsDeviceStarted;
    ASSERT_NE(deviceStarted, nullptr);
    deviceStarted();
    EXPECT_EQ(DescribeBuiltinSet(), withDevice);
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    EXPECT_EQ(values.texEnvs[0]->GetTexture(), GetWhiteTexture());
    // A second device start keeps the set it made.
    const int32_t white = GetWhiteTexture()->GetInstanceID();
    deviceStarted();
    EXPECT_EQ(GetWhiteTexture()->GetInstanceID(), white);
}
