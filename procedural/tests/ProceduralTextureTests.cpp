/*
 * Drives procedural textures directly and checks, through a device that records uploads and
 * deletes, what reaches the GPU. A texture starts on a placeholder, then moves to the generated
 * state when an image is handed to it, or to the baked state when stored bytes are accepted on
 * load. The records add up until ClearRecords, so where a test clears them decides which upload
 * has index 0. Image pixels stay with the test after an upload, which is why the tests free them
 * under kMemSubstance. The last two tests cover what survives storage and cloning.
 */
#include "gfx/image/TextureFormat.h"
#include "procedural/tests/ProceduralTestSupport.h"

namespace
{
class ProceduralTextureTest : public ProceduralFixture
{
};
}

TEST_F(ProceduralTextureTest, WithoutBakedDataShowsTheOnePixelPlaceholder)
{
    // Cleared before the texture is made, because making it is what causes the upload under test.
    TestDevice().ClearRecords();
    ProceduralTexture* texture = MakeOutput(1);
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    const RecordingDevice::Upload& upload = TestDevice().uploads[0];
    EXPECT_EQ(upload.width, 1);
    EXPECT_EQ(upload.height, 1);
    EXPECT_EQ(upload.format, kTexFormatARGB32);
    EXPECT_EQ(upload.mipCount, 1);
    EXPECT_EQ(upload.firstBytes, (std::vector<UInt8>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(texture->PixelDataWidth(), 1);
    EXPECT_EQ(texture->PixelDataHeight(), 1);
    EXPECT_EQ(texture->GetState(), ProceduralTexture::kStatePlaceholder);
    EXPECT_FALSE(texture->HasMipChain());
}

TEST_F(ProceduralTextureTest, GeneratedImagesUploadTheFullChainAndReplaceContentsOfTheSameSize)
{
    ProceduralTexture* texture = MakeOutput(1);
    // Cleared after the texture is made, so that the placeholder's own upload is not counted and
    // uploads[0] is the first generated image.
    TestDevice().ClearRecords();
    GeneratedImage first = MakeImage(256, 256, 0x11223344u);
    texture->UploadGeneratedImage(first);
    // 256 halves eight times before it reaches 1, so a full chain has 9 levels.
    EXPECT_EQ(first.mipCount, 9);
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].mipCount, 9);
    EXPECT_EQ(TestDevice().uploads[0].format, kTexFormatRGBA32);
    EXPECT_EQ(TestDevice().deletes.size(), 1u);  // the placeholder went first
    EXPECT_EQ(texture->MipLevelCount(), 9);
    EXPECT_EQ(texture->GetState(), ProceduralTexture::kStateGenerated);

    GeneratedImage second = MakeImage(256, 256, 0x55667788u);
    texture->UploadGeneratedImage(second);
    ASSERT_EQ(TestDevice().uploads.size(), 2u);
    EXPECT_EQ(TestDevice().uploads[1].texture, TestDevice().uploads[0].texture);
    EXPECT_EQ(TestDevice().deletes.size(), 1u);  // contents replaced, texture kept
    // The low byte of 0x55667788 comes first in memory, so 0x88 proves that the second image's
    // pixels were sent and not the first's again.
    EXPECT_EQ(TestDevice().uploads[1].firstBytes[0], 0x88);

    GeneratedImage smaller = MakeImage(64, 64, 0);
    texture->UploadGeneratedImage(smaller);
    // Another size cannot reuse the texture, so a second delete is recorded. The levels 64, 32,
    // 16, 8, 4, 2 and 1 make 7.
    EXPECT_EQ(TestDevice().deletes.size(), 2u);
    EXPECT_EQ(texture->MipLevelCount(), 7);
    for (GeneratedImage* image : {&first, &second, &smaller})
        QUARN_FREE(kMemSubstance, image->pixels);
}

TEST_F(ProceduralTextureTest, KeepReadableCopiesOnlyUncompressedTopLevels)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1, 2}, {});
    // The flag belongs to the material and governs both of its textures; only their formats make
    // the results differ.
    material->SetFlags(material->GetFlags() | ProceduralMaterial::kFlagKeepReadable);
    ProceduralTexture* uncompressed = material->GetTextures()[0];
    ProceduralTexture* compressed = material->GetTextures()[1];
    compressed->SetFormat(0);
    EXPECT_EQ(compressed->GetTextureFormat(), kTexFormatPVRTC4_RGBA);
    GeneratedImage a = MakeImage(256, 256, 0xFFFFFFFFu), b = MakeImage(256, 256, 0);
    uncompressed->UploadGeneratedImage(a);
    compressed->UploadGeneratedImage(b);
    // 256 × 256 × 4 is 262144 bytes, the top level alone. The whole chain would take 349524.
    EXPECT_EQ(uncompressed->GetBakedData().size(), 256u * 256u * 4u);
    EXPECT_EQ(uncompressed->GetBakedParameters().width, 256);
    EXPECT_TRUE(compressed->GetBakedData().empty());
    QUARN_FREE(kMemSubstance, a.pixels);
    QUARN_FREE(kMemSubstance, b.pixels);
}

TEST_F(ProceduralTextureTest, BakedImagesUploadOnLoadAndShortBlobsAreRefused)
{
    // In the third case 64 bytes fall short of the 84 that three levels need, and in the fourth
    // one byte of the top level is missing. The fifth has enough bytes but a format number that is
    // refused, and the sixth asks for 9 levels where a 4 × 4 image has 3.
    struct Case
    {
        size_t bytes;
        int mipLevels;
        int format;
        int expectState;
    };
    // A 4 × 4 RGBA32 image: 64 bytes for the top level, 84 for the chain of 3.
    const Case cases[] = {
        {64, 1, kTexFormatRGBA32, ProceduralTexture::kStateBaked},
        {84, 3, kTexFormatRGBA32, ProceduralTexture::kStateBaked},
        {64, 3, kTexFormatRGBA32, ProceduralTexture::kStatePlaceholder},
        {63, 1, kTexFormatRGBA32, ProceduralTexture::kStatePlaceholder},
        {64, 1, 99, ProceduralTexture::kStatePlaceholder},
        {64, 9, kTexFormatRGBA32, ProceduralTexture::kStatePlaceholder},
    };
    for (const Case& c : cases)
    {
        ProceduralTexture* texture = MakeOutput(1);
        // MakeOutput has already put up a placeholder. Dropping it first means that the state
        // checked below comes from the load.
        texture->DropGpuCopy(false);
        texture->SetBakedImage(std::vector<UInt8>(c.bytes, 0x7F), TextureParameters{4, 4, c.mipLevels, c.format});
        // A new capture for each case keeps the message of one case out of the count of the next.
        LogCapture log;
        texture->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(texture->GetState(), c.expectState) << c.bytes << " " << c.mipLevels << " " << c.format;
        if (c.expectState == ProceduralTexture::kStateBaked)
        {
            EXPECT_EQ(texture->PixelDataWidth(), 4);
            // A successful load empties the baked bytes once they are uploaded.
            EXPECT_TRUE(texture->GetBakedData().empty());
            EXPECT_EQ(log.Total(), 0);
        }
        else
        {
            EXPECT_EQ(texture->PixelDataWidth(), 1);
            EXPECT_EQ(log.Count("Procedural texture baked data does not match its parameters"), 1);
        }
    }
}

TEST_F(ProceduralTextureTest, FieldsRoundTripAndAStoredFormatAboveOneReadsAsZero)
{
    ProceduralTexture* texture = MakeOutput(0x1234);
    texture->SetName("albedo");
    texture->SetSubstanceTextureUID(0xABCD);
    texture->SetType(5);
    texture->SetAlphaSource(2);
    // 2 × 2 pixels of 4 bytes in one level need exactly these 16 bytes.
    texture->SetBakedImage(std::vector<UInt8>(16, 3), TextureParameters{2, 2, 1, kTexFormatRGBA32});
    std::vector<uint8_t> bytes = WriteObject(*texture);

    // The copy starts with identifier 0, so the 0x1234 found below can only have come from the
    // stored bytes.
    ProceduralTexture* copy = MakeOutput(0);
    ASSERT_TRUE(ReadObject(*copy, bytes));
    EXPECT_STREQ(copy->GetName(), "albedo");
    EXPECT_EQ(copy->GetSubstanceTextureUID(), 0xABCDu);
    EXPECT_EQ(copy->GetGraphIdentifier(), 0x1234u);
    EXPECT_EQ(copy->GetType(), 5);
    EXPECT_EQ(copy->GetAlphaSource(), 2);
    EXPECT_EQ(copy->GetFormat(), 1);
    EXPECT_EQ(copy->GetBakedData().size(), 16u);
    EXPECT_EQ(copy->GetBakedParameters().width, 2);

    // After Format: sampler settings (16), the 16 baked bytes with their count (20), the baked
    // parameters (16), the usage and the colour space (8).
    const size_t formatOffset = bytes.size() - (16 + 20 + 16 + 8) - 4;
    ASSERT_EQ(bytes[formatOffset], 1);
    bytes[formatOffset] = 7;
    ASSERT_TRUE(ReadObject(*copy, bytes));
    EXPECT_EQ(copy->GetFormat(), 0);
    // The zero that replaced the 7 leads to the same compressed format as SetFormat(0).
    copy->OnAfterLoadThreaded();
    EXPECT_EQ(copy->GetTextureFormat(), kTexFormatPVRTC4_RGBA);
}

TEST_F(ProceduralTextureTest, CloneFromCopiesTheOutputAndRebindsOnItsFirstImage)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage({}), {1}, {});
    ProceduralTexture* source = material->GetTextures()[0];
    source->SetName("normal");
    source->SetType(3);
    source->SetUploadUsage(2);
    ProceduralTexture* clone = Own(ProceduralTexture::CloneFrom(*source, material));
    EXPECT_STREQ(clone->GetName(), "normal");
    EXPECT_EQ(clone->GetType(), 3);
    EXPECT_EQ(clone->GetGraphIdentifier(), 1u);
    EXPECT_EQ(clone->GetUploadUsage(), 2);
    // Until its first image the clone remembers the texture of its source and carries the rebind
    // flag; the upload below clears the flag, so the rebinding is not repeated for later images.
    EXPECT_EQ(clone->GetSourceTextureID(), source->GetTextureID());
    EXPECT_TRUE(clone->GetFlags() & ProceduralTexture::kFlagRebindInMaterial);
    GeneratedImage image = MakeImage(2, 2, 0);
    clone->UploadGeneratedImage(image);
    EXPECT_FALSE(clone->GetFlags() & ProceduralTexture::kFlagRebindInMaterial);
    QUARN_FREE(kMemSubstance, image.pixels);
}
