/*
 * Checks BaseVideoTexture against a recording device: buffer and texture sizes, what gets
 * uploaded, image memory, the list of live textures, and copying a camera frame. Textures are made
 * by NewVideoTexture and owned by VideoPtr, so leaving a scope destroys them. The device's records
 * are shared between tests and cleared in SetUp; loops that count uploads per case clear them
 * again. ScopedNPOT selects the device's support for sizes that are not powers of two and has to
 * be in place before InitVideoMemory picks the sizes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/Object.h"
#include "foundation/BaseAllocator.h"
#include "foundation/Memory.h"
#include "foundation/MemoryManager.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/BaseVideoTexture.h"
#include "textures/tests/TextureTestSupport.h"
#include "platform/host/HostPixelBuffer.h"

namespace
{
// A video texture whose frame update only counts.
class CountingVideoTexture : public BaseVideoTexture
{
public:
    CountingVideoTexture() : BaseVideoTexture(kMemTexture, kCreateObjectDefault) {}
    // The base Update is not called, so a count shows only that the list reached this texture.
    void Update() override { ++updates; }
    void Stop() override
    {
        ++stops;
        // The base still has to run, as the list test expects IsPlaying to be false after StopAll.
        BaseVideoTexture::Stop();
    }
    int updates = 0;
    int stops = 0;
};

// The object sits in memory from the labelled allocator, so a plain delete would not match how it
// was made.
struct Deleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};
using VideoPtr = std::unique_ptr<CountingVideoTexture, Deleter>;

VideoPtr NewVideoTexture()
{
    void* memory = AllocateForNewWithLabel(sizeof(CountingVideoTexture), kMemTexture, true, 16, __FILE__, __LINE__);
    CountingVideoTexture* texture = new (memory) CountingVideoTexture();
    // Placement new only runs the constructor, so the instance ID is given out by hand before
    // anyone uses the object.
    Object::AllocateInstanceIDAndRegister(texture);
    return VideoPtr(texture);
}

class BaseVideoTextureTest : public ::testing::Test
{
protected:
    void SetUp() override { TestDevice().ClearRecords(); }
};

// Every image pixel gets a value of its own (x + 1000 y), opaque.
void FillPattern(BaseVideoTexture& texture)
{
    // Rows are a buffer width apart, which can be one pixel more than the video width. Values stay
    // distinct while the video is at most 1000 wide, and the low byte 0xff is the opaque alpha.
    for (int y = 0; y < texture.GetVideoHeight(); ++y)
        for (int x = 0; x < texture.GetVideoWidth(); ++x)
            texture.GetImageBuffer()[(size_t)y * texture.GetBufferWidth() + x] = (UInt32)(x + 1000 * y) << 8 | 0xff;
}
}

TEST_F(BaseVideoTextureTest, FrameSizesRoundToTheDeviceAndThePaddingRepeatsTheLastColumnAndRow)
{
    struct Case
    {
        int npot, textureWidth, textureHeight, bufferWidth, bufferHeight;
        float uvX, uvY;
    };
    // At level 0 the sides round up to 1024 × 512, and the UV scale is the part in use: 640 / 1024
    // = 0.625 and 480 / 512 = 0.9375. The buffer then has one spare column and row. At level 1 the
    // image fills the texture and needs neither.
    const Case cases[] = {{0, 1024, 512, 641, 481, 0.625f, 0.9375f}, {1, 640, 480, 640, 480, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.npot);
        ScopedNPOT npot(c.npot);
        TestDevice().ClearRecords();
        VideoPtr texture = NewVideoTexture();
        texture->InitVideoMemory(640, 480);
        EXPECT_EQ(c.textureWidth, texture->GetTextureWidth());
        EXPECT_EQ(c.textureHeight, texture->GetTextureHeight());
        EXPECT_EQ(c.bufferWidth, texture->GetBufferWidth());
        EXPECT_EQ(c.bufferHeight, texture->GetBufferHeight());
        EXPECT_FLOAT_EQ(c.uvX, texture->GetUVScaleX());
        EXPECT_FLOAT_EQ(c.uvY, texture->GetUVScaleY());
        EXPECT_EQ(640, texture->PixelDataWidth());
        EXPECT_EQ(1, texture->MipLevelCount());
        EXPECT_FALSE(texture->HasMipChain());

        // One whole upload: opaque black ARGB32 of the texture's size (the image itself when it
        // covers the texture), then bilinear clamped sampling without mips.
        ASSERT_EQ(1u, TestDevice().uploads.size());
        const RecordingDevice::Upload& whole = TestDevice().uploads[0];
        EXPECT_EQ(c.textureWidth, whole.width);
        EXPECT_EQ(c.textureHeight, whole.height);
        EXPECT_EQ(kTexFormatARGB32, whole.format);
        EXPECT_EQ(1, whole.mipCount);
        // The pixel's bytes are alpha, red, green, blue, so this is opaque black.
        EXPECT_EQ((std::vector<UInt8>{255, 0, 0, 0}), whole.firstBytes);
        ASSERT_EQ(1u, TestDevice().params.size());
        EXPECT_EQ(1, TestDevice().params[0].filter);
        EXPECT_EQ(1, TestDevice().params[0].wrap);
        EXPECT_FALSE(TestDevice().params[0].hasMips);
        EXPECT_TRUE(TestDevice().subUploads.empty());

        FillPattern(*texture);
        // A frame goes into the existing texture as a sub-upload of the whole buffer, spare column
        // and row included. Bilinear sampling at the image's edge then blends with a repeated
        // pixel instead of the black around it.
        texture->UploadFrame();
        ASSERT_EQ(1u, TestDevice().subUploads.size());
        const RecordingDevice::SubUpload& sub = TestDevice().subUploads[0];
        EXPECT_EQ(0, sub.x);
        EXPECT_EQ(0, sub.y);
        EXPECT_EQ(c.bufferWidth, sub.width);
        EXPECT_EQ(c.bufferHeight, sub.height);
        EXPECT_EQ(kTexFormatARGB32, sub.format);
        EXPECT_TRUE(texture->IsUpdated());

        const UInt32* image = texture->GetImageBuffer();
        const int bw = texture->GetBufferWidth();
        if (c.bufferWidth > 640)
        {
            int mismatches = 0;
            // Column 640 is the spare one and must repeat column 639 in every row, the spare row
            // included.
            for (int y = 0; y < c.bufferHeight; ++y)
                mismatches += image[(size_t)y * bw + 640] != image[(size_t)y * bw + 639];
            EXPECT_EQ(0, mismatches);
        }
        if (c.bufferHeight > 480)
        {
            // Compares the full buffer width, so the corner pixel is covered too; 4 is the bytes
            // per pixel.
            EXPECT_EQ(0, std::memcmp(image + (size_t)480 * bw, image + (size_t)479 * bw, (size_t)bw * 4));
        }
        // The frame's own pixels are untouched.
        EXPECT_EQ((UInt32)(639 + 1000 * 479) << 8 | 0xff, image[(size_t)479 * bw + 639]);
    }
}

TEST_F(BaseVideoTextureTest, ANewFrameSizeGivesTheOldImageBufferBack)
{
    ScopedNPOT npot(0);
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemTexture);
    ASSERT_NE(nullptr, heap);
    // Counted before the texture exists, so the final comparison covers the object itself as well
    // as its image buffers.
    const size_t blocksBefore = heap->GetLiveBlockCount();
    {
        // The inner scope destroys the texture before the blocks are counted again.
        VideoPtr texture = NewVideoTexture();
        LogCapture log;
        // Wider, narrower, then the same size again: the buffer's width changes each time.
        for (int width : {64, 200, 32, 32})
        {
            texture->InitVideoMemory(width, 48);
            ASSERT_NE(nullptr, texture->GetImageBuffer()) << width;
        }
        EXPECT_EQ(0, log.Count("Could not free memory"));
    }
    EXPECT_EQ(blocksBefore, heap->GetLiveBlockCount());
}

TEST_F(BaseVideoTextureTest, ATextureWithoutImageIsUpdatedEveryFrameWithoutUploading)
{
    ScopedNPOT npot(0);
    VideoPtr texture = NewVideoTexture();
    // Must come before InitVideoMemory, which would otherwise create the image buffer.
    texture->SetKeepsImageBuffer(false);
    texture->InitVideoMemory(64, 48);
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    EXPECT_TRUE(TestDevice().uploads.empty());
    // The size is still worked out without an image: 48 rounds up to 64, and 48 / 64 = 0.75.
    EXPECT_FLOAT_EQ(0.75f, texture->GetUVScaleY());
    for (int frame = 0; frame < 3; ++frame)
    {
        texture->Play();
        BaseVideoTexture::UpdateAll();
        // From the second frame on this proves a reset, because the UploadFrame of the frame
        // before left the flag true.
        EXPECT_FALSE(texture->IsUpdated());
        texture->UploadFrame();
        EXPECT_TRUE(texture->IsUpdated());
    }
    EXPECT_TRUE(TestDevice().subUploads.empty());
    EXPECT_TRUE(TestDevice().uploads.empty());
}

TEST_F(BaseVideoTextureTest, AnImageOfTwoToTheThirtyPixelsIsRefusedWithTheOverflowMessage)
{
    for (int npotLevel : {0, 1})
    {
        ScopedNPOT npot(npotLevel);
        TestDevice().ClearRecords();
        VideoPtr texture = NewVideoTexture();
        LogCapture log;
        // 32768 * 32768 is 2^30 pixels, and at 4 bytes each that is 2^32, one more than 32 bits
        // can hold. The sides are already powers of two, so both levels meet the same limit.
        texture->InitVideoMemory(32768, 32768);
        EXPECT_EQ(1, log.Count("integer overflow in multiplication"));
        EXPECT_EQ(nullptr, texture->GetImageBuffer());
        EXPECT_TRUE(TestDevice().uploads.empty());
        EXPECT_TRUE(TestDevice().params.empty());
        // A refused size leaves no image buffer, and a later frame upload must cope with that.
        texture->UploadFrame();
        EXPECT_TRUE(TestDevice().subUploads.empty());
    }
}

TEST_F(BaseVideoTextureTest, TheListUpdatesPlayingTexturesOnlyAndPausesAndStopsThemAll)
{
    VideoPtr playing = NewVideoTexture();
    VideoPtr idle = NewVideoTexture();
    // Held by reference, so the checks at the end see textures leave the list. A count of 2 also
    // needs earlier tests to have destroyed theirs.
    const auto& list = BaseVideoTexture::GetVideoTextureList();
    ASSERT_EQ(2u, list.size());
    playing->Play();
    BaseVideoTexture::UpdateAll();
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(2, playing->updates);
    EXPECT_EQ(0, idle->updates);

    BaseVideoTexture::PauseAll();
    EXPECT_FALSE(playing->IsPlaying());
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(2, playing->updates);

    // PauseAll ended playback, so it starts again to give StopAll one playing and one idle
    // texture; Stop must reach both.
    playing->Play();
    BaseVideoTexture::StopAll();
    EXPECT_EQ(1, playing->stops);
    EXPECT_EQ(1, idle->stops);
    EXPECT_FALSE(playing->IsPlaying());

    idle.reset();
    EXPECT_EQ(1u, list.size());
    playing.reset();
    EXPECT_TRUE(list.empty());
}

TEST_F(BaseVideoTextureTest, ACameraFrameIsCopiedBottomRowFirstIntoPaddedRowsAndExtracted)
{
    ScopedNPOT npot(0);
    HostPixelBufferRef frame(HostPixelBuffer::Create(3, 2));
    ASSERT_TRUE(frame);
    EXPECT_EQ(64u, frame->BytesPerRow());  // the row padding is never copied
    UInt8* base = frame->LockBaseAddress();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(frame->Row(y) + x * 4, 10 * y + x + 1, 4);
    // Three pixels take 12 of the row's 64 bytes. The other 52 are marked, so that copying them
    // would show up in the image.
    std::memset(base + 12, 0xEE, 52);
    frame->UnlockBaseAddress();

    VideoPtr texture = NewVideoTexture();
    int width = 0, height = 0;
    // Without a destination the call only reports the size, which InitVideoMemory needs before
    // there is a buffer to copy into.
    CopyPixelBufferFlipped(*frame, width, height, nullptr);
    EXPECT_EQ(3, width);
    EXPECT_EQ(2, height);
    texture->InitVideoMemory(width, height);
    // Width 3 rounds up to a 4-wide texture, so a spare column is added. Height 2 is already a
    // power of two and gets no spare row.
    ASSERT_EQ(4, texture->GetBufferWidth());
    CopyPixelBufferFlipped(*frame, width, height, texture->GetImageBuffer());
    const UInt8* image = reinterpret_cast<const UInt8*>(texture->GetImageBuffer());
    // Row 0 (bottom) is the frame's last row; rows are 4 pixels apart.
    EXPECT_EQ(11, image[0]);
    // Byte 8 is the third pixel of row 0. Row 1 starts at byte 16, because a row is 4 pixels of 4
    // bytes, and byte 24 is its third pixel.
    EXPECT_EQ(13, image[8]);
    EXPECT_EQ(1, image[16]);
    EXPECT_EQ(3, image[24]);
    EXPECT_EQ(0xff, image[12]);  // the padding column keeps its opaque black until UploadFrame

    std::vector<UInt8> out(3 * 2 * 4);
    // The destination rows are 12 bytes, without the spare column, so the second row starts at
    // out[12].
    EXPECT_TRUE(texture->CopyImageOut(ImageView(3, 2, 12, kTexFormatARGB32, out.data()), 0));
    EXPECT_EQ(11, out[0]);
    EXPECT_EQ(1, out[12]);

    texture->ReleaseImageBuffer();
    EXPECT_FALSE(texture->CopyImageOut(ImageView(3, 2, 12, kTexFormatARGB32, out.data()), 0));
}
