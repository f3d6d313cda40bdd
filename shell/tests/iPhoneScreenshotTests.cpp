/*
 * Runs the super-sized screenshot capture with its render and read-back steps replaced by hooks,
 * then checks the PNG it leaves in a temporary documents folder. The hooks are plain functions, so
 * they share a pass counter, a list of mip biases and two texture IDs at namespace scope, which
 * SetUp fills or resets before each test. A test installs hooks, requests a file, captures, and
 * waits for the writer before it looks at the folder. One test follows pixels and biases through
 * sixteen passes, the other checks that failures are logged and leave no file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "foundation/tests/TempDirectory.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture2D.h"
#include "platform/host/HostFolders.h"
#include "shell/Classes/iPhone/Screenshot.h"
#include "player/ApplicationServices.h"
#include "render/camera/CameraManager.h"

namespace
{
// The capture over recording passes: each pass "renders" by noting the mip biases it sees and
// reads back a tile whose pixels hold the pass's row and column, so the final image shows which
// pass every pixel came from.
int g_Passes = 0;
// Two entries a pass, the mip-mapped texture's bias first and the plain one's second, so 16 passes
// leave 32.
std::vector<float> g_SeenBias;
// IDs and not pointers to the fixture's members: the hooks cannot reach the fixture and resolve
// the textures again in every pass.
int32_t g_MippedID = 0, g_PlainID = 0;

void RecordPass()
{
    ++g_Passes;
    g_SeenBias.push_back(PPtr<Texture>(g_MippedID)->GetSettings().m_MipBias);
    g_SeenBias.push_back(PPtr<Texture>(g_PlainID)->GetSettings().m_MipBias);
}

bool ReadPassTile(int, int, int width, int height, uint8_t* dest)
{
    // RecordPass has already counted the pass being read, so its index is one less: the sixteenth
    // pass reads as 15, which is row 3, column 3.
    const int pass = g_Passes - 1;
    for (int i = 0; i < width * height; ++i)
    {
        dest[i * 4 + 0] = (uint8_t)(pass / 4);  // row of the pass (factor 4)
        dest[i * 4 + 1] = (uint8_t)(pass % 4);  // column
        dest[i * 4 + 2] = (uint8_t)i;
        dest[i * 4 + 3] = 255;
    }
    return true;
}

bool FailedRead(int, int, int, int, uint8_t*)
{
    return false;
}

class ScreenshotCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp here with the pointers still null, and TearDown runs all the same,
        // which is why it tests each of them.
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        EngineRuntimeOptions options;
        StartEngineRuntime(options);
        ASSERT_TRUE(m_Context.Create(8, 8)) << m_Context.GetError();
        {
            ConsoleCapture quiet;
            m_Device = CreateGfxDeviceGLES20();
        }
        ASSERT_NE(m_Device, nullptr);
        // Kept so that TearDown can put it back before the test's own device is destroyed.
        m_SavedDevice = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
        CreateCameraManager();
        // Two pixels by one keeps width and height distinguishable and the expected image small
        // enough to check by hand.
        GetCameraManager().SetWindowRect(Rectf(0, 0, 2, 1));
        SetHostFolderOverride(HostFolder::kDocuments, Documents());

        // Only this texture has mipmaps; the plain one is the control whose bias must not change
        // during a capture.
        m_Mipped = NewTexture(Texture2D::kMipmapMask);
        m_Plain = NewTexture(0);
        m_Mipped->GetSettings().m_MipBias = 0.5f;
        m_Plain->GetSettings().m_MipBias = 0.25f;
        g_MippedID = m_Mipped->GetInstanceID();
        g_PlainID = m_Plain->GetInstanceID();
        g_Passes = 0;
        g_SeenBias.clear();
    }
    void TearDown() override
    {
        // Default hooks first, so nothing later calls this test's functions; then the writer is
        // waited for while its folder is still in place.
        GetScreenshotCaptureHooks() = ScreenshotCaptureHooks();
        WaitForScreenshotWriter();
        ClearHostFolderOverrides();
        if (m_Mipped != nullptr)
            DeleteObject(m_Mipped);
        if (m_Plain != nullptr)
            DeleteObject(m_Plain);
        if (m_Device != nullptr)
        {
            // The global pointer moves off the device before the destructor runs, or it would be
            // left pointing at freed memory.
            SetGfxDevice(m_SavedDevice);
            m_Device->~GfxDevice();
            FreeWithLabel(m_Device, kMemGfxDevice);
        }
        // The context outlives the device, whose destructor may still need it.
        m_Context.Destroy();
    }
    static Texture2D* NewTexture(int flags)
    {
        auto* texture = static_cast<Texture2D*>(
            CreateObjectOfClass(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(4, 4, kTexFormatRGBA32, flags);
        return texture;
    }

    std::string Documents() const { return std::string(m_Documents.Path().c_str()); }

    TempDirectory m_Documents;
    HeadlessGLContext m_Context;
    GfxDevice* m_Device = nullptr;
    GfxDevice* m_SavedDevice = nullptr;
    Texture2D* m_Mipped = nullptr;
    Texture2D* m_Plain = nullptr;
};
}  // namespace

TEST_F(ScreenshotCapture, SuperSizedPassesInterleaveAndLowerTheMipBiasMeanwhile)
{
    GetScreenshotCaptureHooks().renderPass = &RecordPass;
    GetScreenshotCaptureHooks().readPixels = &ReadPassTile;
    ASSERT_TRUE(RequestScreenshot("four.png", 4));
    ASSERT_TRUE(IsScreenshotRequested());
    ConsoleCapture console;
    CaptureScreenshotNow();
    // Waiting here lets messages from the writing stage reach the console check and finishes the
    // file before it is opened.
    WaitForScreenshotWriter();
    EXPECT_EQ(console.Texts().size(), 0u) << (console.Texts().empty() ? "" : console.Texts()[0]);
    EXPECT_FALSE(IsScreenshotRequested());

    // 16 passes; during each the mip-mapped texture's bias is lowered by 1 + log2(4) = 3, the
    // other keeps its own; both have their own back afterwards.
    EXPECT_EQ(g_Passes, 16);
    ASSERT_EQ(g_SeenBias.size(), 32u);
    for (size_t i = 0; i < g_SeenBias.size(); i += 2)
    {
        // The mip-mapped texture starts at 0.5, so every pass must see -2.5.
        EXPECT_FLOAT_EQ(g_SeenBias[i], 0.5f - 3.0f);
        EXPECT_FLOAT_EQ(g_SeenBias[i + 1], 0.25f);
    }
    EXPECT_FLOAT_EQ(m_Mipped->GetSettings().m_MipBias, 0.5f);
    EXPECT_FLOAT_EQ(m_Plain->GetSettings().m_MipBias, 0.25f);
    // The same formula at factor 2: -(1 + log2(2)) = -2.
    EXPECT_FLOAT_EQ(SuperSizeMipBias(2), -2.0f);

    // The 2 x 1 window gives an 8 x 4 RGB image. Final pixel (x, y) is tile pixel (x / 4, y / 4) of
    // pass (row y % 4, column x % 4): (3, 0) from row 0, column 3.
    std::vector<char> bytes;
    {
        const std::string path = Documents() + "/four.png";
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << path;
        bytes.resize(std::filesystem::file_size(path));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    Texture2D* decoded = NewTexture(0);
    ASSERT_TRUE(DecodePNGIntoTexture(*decoded, (const UInt8*)bytes.data(), bytes.size()));
    ImageView view;
    ASSERT_TRUE(decoded->GetImageView(view));
    EXPECT_EQ(view.width, 8);
    EXPECT_EQ(view.height, 4);
    // The decoder hands RGB over as RGB24 or ARGB32 (alpha first); the file itself is RGB (above).
    ASSERT_TRUE(view.format == kTexFormatRGB24 || view.format == kTexFormatARGB32) << view.format;
    const int stride = view.format == kTexFormatRGB24 ? 3 : 4;
    // Byte offset of red within a pixel: 0 for RGB24, 1 for ARGB32, where alpha comes first.
    const int first = view.format == kTexFormatRGB24 ? 0 : 1;
    struct Point
    {
        int x, y, row, column, tileIndex;
    };
    // Point (5, 1) comes from row 1 % 4 = 1 and column 5 % 4 = 1, at tile pixel (5 / 4, 1 / 4) =
    // (1, 0), whose index is 1. Point (7, 3) gives row 3, column 3 and again index 1.
    for (const Point& p : {Point{0, 0, 0, 0, 0}, Point{3, 0, 0, 3, 0}, Point{0, 2, 2, 0, 0}, Point{5, 1, 1, 1, 1},
                           Point{7, 3, 3, 3, 1}})
    {
        const UInt8* pixel = view.data + (size_t)p.y * view.rowBytes + (size_t)p.x * stride + first;
        EXPECT_EQ(pixel[0], p.row) << p.x << "," << p.y;
        EXPECT_EQ(pixel[1], p.column) << p.x << "," << p.y;
        EXPECT_EQ(pixel[2], p.tileIndex) << p.x << "," << p.y;
    }
    DeleteObject(decoded);
}

TEST_F(ScreenshotCapture, FailuresLogTheCaptureErrorAndClearTheRequest)
{
    // A failed read-back.
    GetScreenshotCaptureHooks().readPixels = &FailedRead;
    // A factor of 0 is accepted as a request, so the failure comes from the read-back and not from
    // the arguments.
    ASSERT_TRUE(RequestScreenshot("none.png", 0));
    {
        ConsoleCapture console;
        CaptureScreenshotNow();
        EXPECT_EQ(console.CountContaining("Failed to capture screen shot"), 1);
    }
    EXPECT_FALSE(IsScreenshotRequested());

    // 16 x 16 passes of a 4096-pixel square window need 2^34 bytes: sizes are counted in 64 bits
    // and the capture fails before anything is read or allocated.
    EXPECT_EQ(ScreenshotImageBytes(4096, 4096, 16), (int64_t)1 << 34);
    // Factor 0 is counted like factor 1: 64 * 64 pixels of four bytes, 16384 in all.
    EXPECT_EQ(ScreenshotImageBytes(64, 64, 0), 64 * 64 * 4);
    GetCameraManager().SetWindowRect(Rectf(0, 0, 4096, 4096));
    GetScreenshotCaptureHooks().renderPass = &RecordPass;
    ASSERT_TRUE(RequestScreenshot("huge.png", 16));
    {
        ConsoleCapture console;
        CaptureScreenshotNow();
        EXPECT_EQ(console.CountContaining("Failed to capture screen shot"), 1);
    }
    // Both failures log the same text and the failing read hook is still installed, so the
    // untouched counter is what shows that the huge capture stopped before its first pass.
    EXPECT_EQ(g_Passes, 0);
    // Without the wait, a file still being written could appear after the checks for its absence.
    WaitForScreenshotWriter();
    EXPECT_FALSE(std::filesystem::exists(Documents() + "/none.png"));
    EXPECT_FALSE(std::filesystem::exists(Documents() + "/huge.png"));
}
