#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/Object.h"
#include "core/PPtr.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/BaseAllocator.h"
#include "foundation/DynamicArray.h"
#include "foundation/File.h"
#include "foundation/MemoryManager.h"
#include "foundation/Thread.h"
#include "foundation/tests/TempDirectory.h"
#include "foundation/tests/WaitUntil.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/TexEnv.h"
#include "textures/Texture2D.h"
#include "textures/tests/TextureTestSupport.h"
#include "player/PreloadManager.h"

namespace
{
TexturePtr NewTexture2D()
{
    return TexturePtr(CreateTexture2D());
}

class Texture2DTest : public ::testing::Test
{
protected:
    void SetUp() override { TestDevice().ClearRecords(); }
};
}

TEST_F(Texture2DTest, InitTextureChecksSizeAndFormatAndKeepsTheOldStateOnFailure)
{
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(10000, 1, kTexFormatAlpha8, 0));
    EXPECT_EQ(texture->PixelDataWidth(), 10000);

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
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, 0));
    memset(texture->GetRawImageData(), 0x40, 100 * 100 * 4);
    TestDevice().ClearRecords();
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
    EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 128);
    EXPECT_TRUE(texture->IsUnscaledUploaded());
}

TEST_F(Texture2DTest, RestrictedNPOTKeepsTheSizeWithoutMipsAndClamps)
{
    ScopedNPOT npot(1);
    TexturePtr texture = NewTexture2D();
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
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(6, 6, kTexFormatDXT1, 0));
    EXPECT_EQ(texture->GetGLWidth(), 8);
    EXPECT_EQ(texture->GetGLHeight(), 8);
}

TEST_F(Texture2DTest, MipSkipLimitSetsTheBaseLevelButNeverPastTheLastMip)
{
    Texture::SetMipSkipLimit(2, false);
    TexturePtr big = NewTexture2D();
    ASSERT_TRUE(big->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kMipmapMask));
    big->UploadTexture(false);
    TexturePtr tiny = NewTexture2D();
    ASSERT_TRUE(tiny->InitTexture(1, 1, kTexFormatRGBA32, Texture2D::kMipmapMask));
    tiny->UploadTexture(false);
    Texture::SetMipSkipLimit(0, false);

    ASSERT_EQ(TestDevice().uploads.size(), 2u);
    EXPECT_EQ(TestDevice().uploads[0].mipCount, 9);
    EXPECT_EQ(TestDevice().uploads[0].baseLevel, 2);
    EXPECT_EQ(TestDevice().uploads[1].baseLevel, 0);
}

TEST_F(Texture2DTest, NonReadableTextureDropsItsPixelsAtUpload)
{
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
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
        TexturePtr source = NewTexture2D();
        ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0));
        memset(source->GetRawImageData(), 0x5A, 2 * 2 * 4);
        source->SetIsReadable(false);
        SerializedFileWriter writer;
        writer.AddObject(*source, 1);
        ASSERT_TRUE(writer.WriteToFile(folder / "tex.assets"));
    }

    TestDevice().ClearRecords();
    Texture2D* loaded =
        PPtr<Texture2D>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("tex.assets", 1)).Dereference();
    ASSERT_NE(loaded, nullptr);
    // Loading uploads the pixels and, the texture being non-readable, lets them go.
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(loaded->GetRawImageData(), nullptr);
    loaded->GetSettings().m_FilterMode = 0;

    loaded->DropGpuCopy(false);
    EXPECT_FALSE(loaded->IsUploaded());
    TestDevice().ClearRecords();
    loaded->RecreateGpuCopy();
    // The pixels come back from the file, go to the GPU and are dropped again; the settings
    // changed since the load survive the re-read.
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].firstBytes, (std::vector<UInt8>{0x5A, 0x5A, 0x5A, 0x5A}));
    EXPECT_TRUE(loaded->IsUploaded());
    EXPECT_EQ(loaded->GetRawImageData(), nullptr);
    EXPECT_EQ(loaded->GetSettings().m_FilterMode, 0);

    DeleteObject(loaded);
    DestroyPersistentManager();
    ClearBaseDirectory();
}

TEST_F(Texture2DTest, AnisotropyFollowsTheGlobalMode)
{
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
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
    TestDevice().ClearRecords();
    Texture::SetAnisotropicFilteringMode(1);
    EXPECT_GE(TestDevice().params.size(), 1u);
    TestDevice().ClearRecords();
    Texture::SetAnisotropicFilteringMode(1);
    EXPECT_TRUE(TestDevice().params.empty());
}

TEST_F(Texture2DTest, ARepeatedFilterModeCallsTheDeviceOnce)
{
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    TestDevice().ClearRecords();
    texture->SetFilterMode(0);
    texture->SetFilterMode(0);
    ASSERT_EQ(TestDevice().params.size(), 1u);
    EXPECT_EQ(TestDevice().params[0].filter, 0);
}

TEST_F(Texture2DTest, ConsistencyClampsStoredSamplerValues)
{
    TexturePtr texture = NewTexture2D();
    texture->GetSettings().m_FilterMode = 5;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 0);
}

TEST_F(Texture2DTest, QueuedTexturesUploadOnTheMainThreadAndADestroyedOneLeavesTheQueue)
{
    TexturePtr kept = NewTexture2D();
    ASSERT_TRUE(kept->InitTexture(8, 8, kTexFormatRGBA32, 0));
    TexturePtr destroyed = NewTexture2D();
    ASSERT_TRUE(destroyed->InitTexture(8, 8, kTexFormatRGBA32, 0));
    kept->OnAfterLoadThreaded();
    destroyed->OnAfterLoadThreaded();
    EXPECT_EQ(Texture2D::PendingUploadCount(), 2);
    destroyed.reset();
    EXPECT_EQ(Texture2D::PendingUploadCount(), 1);
    TestDevice().ClearRecords();
    Texture2D::UploadQueuedTextures();
    EXPECT_EQ(Texture2D::PendingUploadCount(), 0);
    ASSERT_EQ(TestDevice().uploads.size(), 1u);
    EXPECT_EQ(TestDevice().uploads[0].texture, kept->GetTextureID().m_ID);
}

// The queue's storage goes with its last entry: what the texture allocator holds after a load does
// not depend on how many textures the loading thread had queued at once.
TEST_F(Texture2DTest, TheUploadQueuesStorageStaysOneSizeWhateverItsBatches)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTexture);
    ASSERT_NE(allocator, nullptr);
    Texture2D::UploadQueuedTextures();
    const size_t before = allocator->GetAllocatedBytes();
    for (int batch : {1, 5, 2, 40})
    {
        std::vector<TexturePtr> textures;
        for (int i = 0; i < batch; ++i)
        {
            textures.push_back(NewTexture2D());
            ASSERT_TRUE(textures.back()->InitTexture(4, 4, kTexFormatRGBA32, 0));
        }
        const size_t texturesBytes = allocator->GetAllocatedBytes();
        for (TexturePtr& texture : textures)
            texture->OnAfterLoadThreaded();
        Texture2D::UploadQueuedTextures();
        EXPECT_EQ(allocator->GetAllocatedBytes(), texturesBytes) << "after a batch of " << batch;
    }
    EXPECT_EQ(allocator->GetAllocatedBytes(), before);
}

TEST_F(Texture2DTest, CleanupDetachesEveryEnvironment)
{
    TexturePtr texture = NewTexture2D();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    Glimmer::TexEnv a, b;
    a.SetTexture(texture->GetTextureID(), 2, texture.get(), nullptr);
    b.SetTexture(texture->GetTextureID(), 2, texture.get(), nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    texture.reset();
    // The environments outlive the texture without a dangling link (ASan would see one).
}

namespace
{
// What the engine installed as the preload manager's upload step, and the number of queued
// textures it waits for before running it (so that it takes a whole level's textures at once).
void (*g_InstalledUploadStep)() = nullptr;
int g_AwaitedUploads = 0;
void WholeBatchUploadStep()
{
    if (Texture2D::PendingUploadCount() >= g_AwaitedUploads)
        g_InstalledUploadStep();
}

// Whether another thread finds the upload queue's lock held right now: it asks for the queue's
// length, which takes the lock (the thread is joined later). Where the lock is meant to be free
// the probe waits for the answer, 60 s at most (a hang guard; after one such wait ran out the
// rest look briefly). Where it is meant to be held no answer can come before the batch is
// uploaded, and the probe looks for 50 ms: the window in which a lock let go too early shows,
// while a held lock reads as held however slow the machine.
struct LockProbe
{
    bool meantHeld = false;
    std::vector<std::thread> threads;
    std::vector<bool> held;
    void Probe()
    {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        threads.emplace_back([answered] {
            Texture2D::PendingUploadCount();
            answered->store(true);
        });
        const bool brief = meantHeld || std::find(held.begin(), held.end(), true) != held.end();
        const auto until = std::chrono::steady_clock::now() +
                           (brief ? std::chrono::milliseconds(50) : std::chrono::milliseconds(60000));
        while (!answered->load() && std::chrono::steady_clock::now() < until)
            Thread::Sleep(0.001);
        held.push_back(!answered->load());
    }
    void Join()
    {
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }
};
}

// A level is read on the loading thread while its activation waits: the preload manager's
// main-thread step uploads its textures all the same, each once. Ten textures of 100000 bytes
// (over 524288 in all) are uploaded with the queue's lock held; five with it released first. The
// queue's storage, grown on the loading thread, is never this thread's temporary memory.
TEST_F(Texture2DTest, ALevelsTexturesAreUploadedByThePreloadStepBeforeItActivates)
{
    PreloadManagerHooks& hooks = GetPreloadManagerHooks();
    ASSERT_NE(nullptr, hooks.processTextureUploads) << "the textures install the upload step";
    g_InstalledUploadStep = hooks.processTextureUploads;
    LogCapture log;
    TempDirectory folder;
    SetBaseDirectory(EngineString(folder.Path().c_str()));
    if (GetPersistentManager() == nullptr)
        new PathNamePersistentManager();

    struct Case
    {
        const char* file;
        int count;
        bool lockHeld;
    };
    // The textures a level brought are the ones in the object map after its load that were not
    // there before it. A level file is read under a preallocated ID range, so its objects cannot be
    // found again by path and file ID: asking for one reads a second copy on the main thread,
    // which uploads itself as it wakes and would leave the level's own textures in the map.
    auto textureIDs = [] {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        Object::FindAllDerivedObjects(Texture2D::kClassID, &ids, true);
        return std::vector<int32_t>(ids.begin(), ids.end());
    };
    const std::vector<int32_t> before = textureIDs();
    for (const Case& c : {Case{"ten.level", 10, true}, Case{"five.level", 5, false}})
    {
        SCOPED_TRACE(c.file);
        {
            SerializedFileWriter writer;
            std::vector<TexturePtr> sources;
            for (int i = 0; i < c.count; ++i)
            {
                sources.push_back(NewTexture2D());
                ASSERT_TRUE(sources.back()->InitTexture(250, 100, kTexFormatRGBA32, 0));
                ASSERT_EQ(100000, sources.back()->GetCompleteImageSize());
                memset(sources.back()->GetRawImageData(), 0x40 + i, 100000);
                writer.AddObject(*sources.back(), i + 1);
            }
            ASSERT_TRUE(writer.WriteToFile(folder / c.file));
        }

        TestDevice().ClearRecords();
        LockProbe probe;
        probe.meantHeld = c.lockHeld;
        TestDevice().onUpload2D = [&probe] { probe.Probe(); };
        g_AwaitedUploads = c.count;
        hooks.processTextureUploads = &WholeBatchUploadStep;
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(folder / c.file, "", -1, kLoadLevelAdditive, false);
        operation->SetAllowSceneActivation(false);
        // The loading thread reads in its own time.
        const auto step = [] { GetPreloadManager().UpdateStep(false); };
        WaitUntil([&] { return (int)TestDevice().uploads.size() >= c.count; }, step);
        hooks.processTextureUploads = g_InstalledUploadStep;
        TestDevice().onUpload2D = nullptr;
        probe.Join();
        EXPECT_EQ(c.count, (int)TestDevice().uploads.size());
        EXPECT_FALSE(operation->IsDone()) << "the level waits for its activation";
        EXPECT_EQ(0, Texture2D::PendingUploadCount());
        EXPECT_EQ(std::vector<bool>(c.count, c.lockHeld), probe.held);

        operation->SetAllowSceneActivation(true);
        WaitUntil([&] { return operation->IsDone(); }, step);
        ASSERT_TRUE(operation->IsDone());
        operation->Release();
        EXPECT_EQ(c.count, (int)TestDevice().uploads.size()) << "activation uploads nothing again";
        // The range hands out IDs in path ID order, so the level's textures sort as they were written.
        std::vector<int32_t> loaded;
        for (int32_t id : textureIDs())
            if (std::find(before.begin(), before.end(), id) == before.end())
                loaded.push_back(id);
        ASSERT_EQ(c.count, (int)loaded.size()) << "the level's textures, each once, are in the object map";
        for (int i = 0; i < c.count; ++i)
        {
            Texture2D* texture = PPtr<Texture2D>(loaded[(size_t)i]).Dereference();
            ASSERT_NE(nullptr, texture);
            EXPECT_TRUE(texture->IsUploaded());
            EXPECT_EQ(0x40 + i, texture->GetRawImageData()[0]);
            DeleteObject(texture);
        }
        EXPECT_EQ(before, textureIDs()) << "the test leaves no texture of the level behind";
    }
    ReleasePreloadManager();
    EXPECT_EQ(0, log.Count("Could not free memory")) << "the queue's storage stays the queue's";
}
