/*
 * Checks how a Texture2D validates its size and format, picks its GPU size, uploads, drops and
 * restores its pixels, and follows global sampler settings. The tests judge the result by the
 * uploads and parameter calls that a shared recording device has listed. The usual path is
 * InitTexture, then filling the raw pixels, then UploadTexture. The NPOT mode, mip skip limit,
 * anisotropy mode and upload queue are shared between tests, not held by one texture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Object.h"
#include "core/PPtr.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/File.h"
#include "foundation/tests/TempDirectory.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/TexEnv.h"
#include "graphics/textures/Texture2D.h"
#include "graphics/textures/tests/TextureTestSupport.h"

namespace
{
struct TextureDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};
using TexturePtr = std::unique_ptr<Texture2D, TextureDeleter>;

TexturePtr NewTexture()
{
    return TexturePtr(CreateTexture2D());
}

class Texture2DTest : public ::testing::Test
{
protected:
    // The device outlives a single test, so recordings from the one before would otherwise upset
    // the exact counts below.
    void SetUp() override { TestDevice().Clear(); }
};
}

TEST_F(Texture2DTest, InitTextureChecksSizeAndFormatAndKeepsTheOldStateOnFailure)
{
    TexturePtr texture = NewTexture();
    // 10000 is the largest accepted side, as 10001 fails below; this success also sets the state
    // that the failing calls must leave alone.
    ASSERT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8, 0));
    EXPECT_EQ(texture->PixelDataWidth(), 10000);

    // The first two cases break one side only, and the third pairs a valid 4x4 size with a bad
    // format, so a message has a single cause.
    struct Case
    {
        int width, height, format;
        const char* message;
    } cases[] = {
        {10001, 1, kTexFormatAlpha8, "Texture has out of range width / height"},
        {-1, 4, kTexFormatAlpha8, "Texture has out of range width / height"},
        {4, 4, 14, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0)) << c.width << "x" << c.height;
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
        EXPECT_EQ(texture->PixelDataWidth(), 10000);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    }
}

TEST_F(Texture2DTest, WithoutNPOTSupportA100SquareIsScaledUpAndPaddedUnderTheUnscaledName)
{
    ScopedNPOT npot(0);
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, 0));
    // With all bytes equal, scaling blends 0x40 with 0x40, so the first pixel is known whatever
    // filter is used.
    memset(texture->GetRawImageData(), 0x40, 100 * 100 * 4);
    TestDevice().Clear();
    texture->UploadTexture(false);

    ASSERT_EQ(TestDevice().uploads.size(), 2u);
    const RecordingDevice::Upload& scaled = TestDevice().uploads[0];
    const RecordingDevice::Upload& padded = TestDevice().uploads[1];
    EXPECT_EQ(scaled.texture, texture->GetTextureID().m_ID);
    EXPECT_EQ(padded.texture, texture->GetUnscaledGpuName().m_ID);
    EXPECT_NE(padded.texture, scaled.texture);
    EXPECT_EQ(scaled.width, 128);
    EXPECT_EQ(scaled.height, 128);
    EXPECT_EQ(padded.width, 128);
    EXPECT_EQ(scaled.firstBytes, std::vector<UInt8>(4, 0x40));
    EXPECT_EQ(padded.firstBytes, std::vector<UInt8>(4, 0x40));
    // Texel size follows the scaled texture: 100 goes up to the next power of two, 128, so a step
    // is 1/128 and not 1/100.
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 128);
    EXPECT_TRUE(texture->IsUnscaledUploaded());
}

TEST_F(Texture2DTest, RestrictedNPOTKeepsTheSizeWithoutMipsAndClamps)
{
    ScopedNPOT npot(1);
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, 0));
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    texture->UploadTexture(false);
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].width, 100);
    EXPECT_EQ(texture->GetGLWidth(), 100);
    ASSERT_FALSE(TestDevice().params.empty());
    EXPECT_EQ(TestDevice().params.back().wrap, 1);
}

TEST_F(Texture2DTest, BlockFormatsRoundTheGpuSizeToTheirStep)
{
    ScopedNPOT npot(2);
    TexturePtr texture = NewTexture();
    // DXT1 stores blocks of 4x4 pixels, so a side of 6 needs two blocks and becomes 8.
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, 0));
    EXPECT_EQ(texture->GetGLWidth(), 8);
    EXPECT_EQ(texture->GetGLHeight(), 8);
}

TEST_F(Texture2DTest, MipSkipLimitSetsTheBaseLevelButNeverPastTheLastMip)
{
    // 256 halves down to 1 in 9 levels, so a limit of 2 makes the 64x64 level the base; the 1x1
    // texture has just level 0 and must stay there.
    Texture::SetMipSkipLimit(2, false);
    TexturePtr big = NewTexture();
    ASSERT_TRUE(big->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kMipmapMask));
    big->UploadTexture(false);
    TexturePtr tiny = NewTexture();
    ASSERT_TRUE(tiny->InitTexture(1, 1, kTexFormatRGBA32, Texture2D::kMipmapMask));
    tiny->UploadTexture(false);
    // Reset before the assertions, because a failed ASSERT leaves the test at once and the limit
    // would carry over into later ones.
    Texture::SetMipSkipLimit(0, false);

    ASSERT_EQ(TestDevice().uploads.size(), 2u);
    EXPECT_EQ(TestDevice().uploads[0].mipCount, 9);
    EXPECT_EQ(TestDevice().uploads[0].baseLevel, 2);
    EXPECT_EQ(TestDevice().uploads[1].baseLevel, 0);
}

TEST_F(Texture2DTest, NonReadableTextureDropsItsPixelsAtUpload)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // The second argument gives up CPU access: once the upload is done the pixels are freed, so
    // the GPU copy becomes the only one.
    texture->Apply(false, true);
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);
    EXPECT_TRUE(texture->IsUploaded());
    // Unreloadable: an unload request keeps the GPU copy, a forced one drops it.
    texture->DropGpuCopy(false);
    EXPECT_TRUE(texture->IsUploaded());
    texture->DropGpuCopy(true);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture2DTest, ALoadedNonReadableTextureReReadsItsFileToRecreateItsGpuCopy)
{
    TempDirectory folder;
    SetBaseDirectory(EngineString(folder.Path().c_str()));
    new PathNamePersistentManager();
    {
        TexturePtr source = NewTexture();
        ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0));
        memset(source->GetRawImageData(), 0x5A, 2 * 2 * 4);
        // Clearing the flag does not free the pixels by itself, so the writer still finds the 0x5A
        // bytes to store.
        source->SetIsReadable(false);
        SerializedFileWriter writer;
        writer.AddObject(*source, 1);
        ASSERT_TRUE(writer.WriteToFile(folder / "tex.assets"));
    }

    TestDevice().Clear();
    Texture2D* loaded =
        PPtr<Texture2D>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("tex.assets", 1)).Dereference();
    ASSERT_NE(loaded, nullptr);
    // Loading uploads the pixels and, the texture being non-readable, lets them go.
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(loaded->GetRawImageData(), nullptr);
    loaded->GetSettings().m_FilterMode = 0;

    // Unlike the texture made in code in the test above, this one can be read again from its file,
    // so an unforced request does drop the GPU copy.
    loaded->DropGpuCopy(false);
    EXPECT_FALSE(loaded->IsUploaded());
    TestDevice().Clear();
    loaded->RecreateGpuCopy();
    // The pixels come back from the file, go to the GPU and are dropped again; the settings
    // changed since the load survive the re-read.
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].firstBytes, (std::vector<UInt8>{0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_TRUE(loaded->IsUploaded());
    EXPECT_EQ(loaded->GetRawImageData(), nullptr);
    EXPECT_EQ(loaded->GetSettings().m_FilterMode, 0);

    // The object goes before the manager that loaded it, and the base directory is cleared before
    // the temporary folder goes out of scope.
    DeleteObject(loaded);
    DestroyPersistentManager();
    ClearBaseDirectory();
}

TEST_F(Texture2DTest, AnisotropyFollowsTheGlobalMode)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    // Mode 2 raises a request to at least 9, so 4 gives 9; mode 1 takes it as it is; both stop at
    // 16, so 32 gives 16. Mode 0 turns both requests into 1.
    struct Case
    {
        int mode, requested, expected;
    } cases[] = {
        {2, 4, 9}, {2, 32, 16}, {1, 4, 4}, {1, 32, 16}, {0, 4, 1}, {0, 32, 1},
    };
    for (const Case& c : cases)
    {
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        texture->GetSettings().m_Aniso = c.requested;
        EXPECT_EQ(texture->GetSettings().EffectiveAniso(), c.expected) << c.mode << " " << c.requested;
    }
    // No anisotropy asked for, or point filtering: always 1.
    Texture::SetAnisotropicFilteringMode(2, true);
    texture->GetSettings().m_Aniso = 0;
    EXPECT_EQ(texture->GetSettings().EffectiveAniso(), 1);
    texture->GetSettings().m_Aniso = 8;
    texture->GetSettings().m_FilterMode = 0;
    EXPECT_EQ(texture->GetSettings().EffectiveAniso(), 1);

    // Changing the mode re-applies every texture; an unchanged mode touches none.
    TestDevice().Clear();
    Texture::SetAnisotropicFilteringMode(1);
    // A lower bound, since textures other than this one may be alive and would be re-applied too.
    EXPECT_GE(TestDevice().params.size(), 1u);
    TestDevice().Clear();
    Texture::SetAnisotropicFilteringMode(1);
    EXPECT_TRUE(TestDevice().params.empty());
}

TEST_F(Texture2DTest, ARepeatedFilterModeCallsTheDeviceOnce)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    TestDevice().Clear();
    texture->SetFilterMode(0);
    texture->SetFilterMode(0);
    ASSERT_EQ(TestDevice().params.size(), 1u);
    EXPECT_EQ(TestDevice().params[0].filter, 0);
}

TEST_F(Texture2DTest, ConsistencyClampsStoredSamplerValues)
{
    TexturePtr texture = NewTexture();
    texture->GetSettings().m_FilterMode = 5;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(Texture2DTest, QueuedTexturesUploadOnTheMainThreadAndADestroyedOneLeavesTheQueue)
{
    TexturePtr kept = NewTexture();
    ASSERT_TRUE(kept->InitTexture(8, 8, kTexFormatRGBA32, 0));
    TexturePtr destroyed = NewTexture();
    ASSERT_TRUE(destroyed->InitTexture(8, 8, kTexFormatRGBA32, 0));
    kept->OnAfterLoadThreaded();
    destroyed->OnAfterLoadThreaded();
    // The queue is static and these counts are absolute, so the test relies on it being empty at
    // the start.
    EXPECT_EQ(Texture2D::PendingUploadCount(), 2);
    // Destruction has to unlink the texture, or UploadQueuedTextures would later reach a freed
    // object.
    destroyed.reset();
    EXPECT_EQ(Texture2D::PendingUploadCount(), 1);
    TestDevice().Clear();
    Texture2D::UploadQueuedTextures();
    EXPECT_EQ(Texture2D::PendingUploadCount(), 0);
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].texture, kept->GetTextureID().m_ID);
}

TEST_F(Texture2DTest, CleanupDetachesEveryEnvironment)
{
    TexturePtr texture = NewTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Glimmer::TexEnv a, b;
    a.SetTexture(texture->GetTextureID(), 2, texture.get(), nullptr);
    b.SetTexture(texture->GetTextureID(), 2, texture.get(), nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    // Reset by hand because the environments, declared later, would otherwise be destroyed first
    // and the case would not arise.
    texture.reset();
    // The environments outlive the texture without a dangling link (ASan would see one).
}
