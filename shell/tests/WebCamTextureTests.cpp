// The camera texture over the host's capture stand-in: the camera list and its messages, the
// preset choice, the rotation answers, readable textures (frames copied on the camera queue and
// uploaded; a 64 × 48 camera drawn over a 64 × 64 framebuffer, frame in
// build/test-frames/shell_webcam_readable.png) and the texture-cache path of non-readable ones.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/screen/ScreenManager.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestFrames.h"
#include "platform/app/HostCapture.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/Quarn/CMVideoSampling.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/iPhone/WebCamTexture.h"
#include "shell/tests/ShellDrawTestSupport.h"
#include "render/camera/CameraManager.h"

namespace
{
// Position 1 stands for a back camera and 2 for a front one; the camera list turns these into
// flags 0 and 1.
HostCaptureDevice CaptureDevice(const char* name, int position, std::vector<std::string> presets)
{
    HostCaptureDevice device;
    device.localizedName = name;
    device.position = position;
    device.presets = std::move(presets);
    return device;
}

class WebCamTextureTest : public ShellDrawTest
{
protected:
    void SetUp() override
    {
        ShellDrawTest::SetUp();
        // A skip or a fatal failure in the base returns only from the base's method, so it is
        // checked here before the capture state is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set anew for each test, because clearing the readable flag depends on it and one test
        // turns it off. The device list is likewise replaced as a whole, so tests may change it
        // without restoring it.
        SystemVersionFlags::atLeast50 = true;
        SetHostCaptureAvailable(true);
        SetHostCaptureDevices({CaptureDevice("Back", 1, {"low", "medium", "640x480"}), CaptureDevice("Front", 2, {"low"})});
    }

    void TearDown() override
    {
        // Null when the test was skipped or made no camera through NewCamera.
        if (m_Texture != nullptr)
            DeleteObject(m_Texture);
        ShellDrawTest::TearDown();
    }

    // Call it once per test: the fixture remembers one texture, and TearDown deletes only that
    // one. A test that needs a second camera creates and deletes it itself.
    WebCamTexture& NewCamera(const std::string& device)
    {
        m_Texture = static_cast<WebCamTexture*>(
            CreateObjectOfClass(WebCamTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_NE(m_Texture, nullptr);
        m_Texture->SetDevice(device);
        return *m_Texture;
    }

    // The image pixel (x, y) (row 0 the bottom) as R, G, B of the camera's BGRA32.
    static std::vector<int> ImagePixel(const WebCamTexture& texture, int x, int y)
    {
        // Rows are as long as the buffer is wide, which is why the index uses the buffer's width
        // and not the video's. Bytes 0, 16, 255 in memory come back as {255, 16, 0}.
        const UInt8* p = reinterpret_cast<const UInt8*>(texture.GetImageBuffer() + (size_t)y * texture.GetBufferWidth() + x);
        return {p[2], p[1], p[0]};
    }

    WebCamTexture* m_Texture = nullptr;
};
}  // namespace

TEST_F(WebCamTextureTest, CamerasAreListedUnderUniqueNamesAndUnknownOnesAreReported)
{
    // Three cameras with the same name: the second becomes "Cam 1", and the third must differ from
    // both "Cam" and "Cam 1". The position of the middle one is what gives it flag 1.
    SetHostCaptureDevices({CaptureDevice("Cam", 1, {"low"}), CaptureDevice("Cam", 2, {"low"}), CaptureDevice("Cam", 1, {"low"})});
    std::vector<WebCamDevice> devices;
    WebCamTexture::GetDevices(devices);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    EXPECT_EQ(devices[2].name, "Cam 1 2");
    EXPECT_EQ(devices[1].flags, 1);
    EXPECT_EQ(devices[2].flags, 0);

    ConsoleCapture log;
    EXPECT_EQ(FindWebCamDevice("Cam 1 2"), 2);
    // An empty name picks the first camera without a message; only an unknown one is reported.
    EXPECT_EQ(FindWebCamDevice(""), 0);
    EXPECT_EQ(FindWebCamDevice("Nope"), -1);
    EXPECT_EQ(log.CountContaining("Cannot find webcam device Nope."), 1u);

    // No camera: playing creates nothing but still plays.
    SetHostCaptureDevices({});
    WebCamTexture& texture = NewCamera("");
    texture.Play();
    EXPECT_TRUE(texture.IsPlaying());
    EXPECT_FALSE(texture.IsCaptureCreated());
    EXPECT_EQ(log.CountContaining("No available webcams are found."), 1u);

    SetHostCaptureAvailable(false);
    // The vector still holds the three cameras from above, so this also shows that the list is
    // emptied when capture is unavailable.
    WebCamTexture::GetDevices(devices);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(log.CountContaining("Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"), 1u);
}

TEST_F(WebCamTextureTest, ThePresetNearestTheRequestedWidthAmongTheAcceptedOnesIsChosen)
{
    struct Case
    {
        std::vector<std::string> accepted;
        int width;
        const char* preset;
    };
    // The nearest width wins, whether larger or smaller: 1000 is 280 away from 1280 but 360 away
    // from 640, and 600 is only 40 below 640. Presets the camera does not accept are left out, so
    // a camera with "medium" alone gets it for 0 and 1280 alike.
    const Case cases[] = {
        {{"low", "medium", "640x480", "1280x720"}, 600, "640x480"},
        {{"low", "medium", "640x480", "1280x720"}, 0, "low"},
        {{"low", "medium", "640x480", "1280x720"}, 1000, "1280x720"},
        {{"medium"}, 1280, "medium"},
        {{"medium"}, 0, "medium"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        SetHostCaptureDevices({CaptureDevice("Cam", 1, c.accepted)});
        MyAVController controller;
        // The height is the same 10000 in each row and matches no preset, so the different answers
        // come from the width and the accepted list alone.
        ASSERT_TRUE(controller.initCapture(0, c.width, 10000, 30, false));
        EXPECT_EQ(controller.captureSession()->SessionPreset(), c.preset);
    }
}

TEST_F(WebCamTextureTest, TheRotationFollowsTheScreenOrientationAndTheCamerasFacing)
{
    struct Case
    {
        int orientation, back, front;
    };
    // Both cameras agree in orientations 1 and 2, but in 3 and 4 their answers are swapped: 0 and
    // 180 for the back, 180 and 0 for the front.
    const Case cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}, {5, 0, 0}};
    WebCamTexture& back = NewCamera("Back");
    back.Play();
    // Made by hand because the fixture already holds the back camera; it is deleted at the end of
    // this test.
    WebCamTexture* front =
        static_cast<WebCamTexture*>(CreateObjectOfClass(WebCamTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    front->SetDevice("Front");
    front->Play();
    InitScreenManager();
    for (const Case& c : cases)
    {
        // Set after both cameras have started, so the angle has to be worked out at each call and
        // not fixed when playing begins.
        GetScreenManager().SetScreenOrientation(c.orientation);
        EXPECT_EQ(back.GetRotationAngle(), c.back) << c.orientation;
        EXPECT_EQ(front->GetRotationAngle(), c.front) << c.orientation;
    }
    CleanupScreenManager();
    DeleteObject(front);
}

TEST_F(WebCamTextureTest, AReadableCameraCopiesFramesUprightAndRemakesItsMemoryWhenTheSizeGrows)
{
    const int savedNPOT = gGraphicsCaps.npot;
    // A global capability, saved and put back at the end. The frames here have 48 and 96 rows,
    // neither a power of two, and the buffer is expected to keep the frame's own height.
    gGraphicsCaps.npot = 1;
    WebCamTexture& texture = NewCamera("Back");
    EXPECT_TRUE(texture.IsReadable());
    texture.SetRequestedFPS(30.0f);
    texture.Play();
    ASSERT_TRUE(texture.IsCaptureCreated());
    HostCaptureSession& session = *texture.GetController()->captureSession();
    session.SetFrameSize(64, 48);

    // The first frame only records the size: the memory is made, black.
    session.EmitFrame();
    // Emitting only hands the frame to the camera side; the texture takes it over in this update,
    // so each emit is followed by one.
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(texture.GetVideoWidth(), 64);
    EXPECT_EQ(texture.GetVideoHeight(), 48);
    ASSERT_NE(texture.GetImageBuffer(), nullptr);
    EXPECT_EQ(ImagePixel(texture, 0, 47), (std::vector<int>{0, 0, 0}));

    // The next one is copied bottom row first: the image's top row is the frame's top colour.
    session.EmitFrame();
    BaseVideoTexture::UpdateAll();
    // Row 47 is the top of 48 rows. Green tells the frames apart: 16 in the second one emitted, 48
    // in the fourth, which is read further down.
    EXPECT_EQ(ImagePixel(texture, 10, 47), (std::vector<int>{255, 16, 0}));
    EXPECT_EQ(ImagePixel(texture, 10, 0), (std::vector<int>{0, 16, 255}));

    ConsoleCapture console;
    // The 64 × 48 image is stretched over the 64 × 64 framebuffer, so its top and bottom colours
    // reach the framebuffer's edges. Rows 60 and 3 each lie three rows in from an edge.
    BlitLowerResTarget(TextureIDMapFind(texture.GetTextureID()), 64, 48, 64, 64);
    const TestFrame frame = ReadTestFrame(64, 64);
    EXPECT_FALSE(WriteTestFrame(frame, "shell_webcam_readable").empty());
    // GL's row 63 is the top of the framebuffer.
    EXPECT_TRUE(RGBNear(frame.At(32, 60), 255, 16, 0, 2)) << PixelText(frame.At(32, 60));
    EXPECT_TRUE(RGBNear(frame.At(32, 3), 0, 16, 255, 2)) << PixelText(frame.At(32, 3));

    // A larger frame: its size is recorded, the memory re-made, and the frame after it copied.
    session.SetFrameSize(128, 96);
    session.EmitFrame();
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(texture.GetVideoWidth(), 128);
    EXPECT_EQ(texture.GetBufferHeight(), 96);
    session.EmitFrame();
    BaseVideoTexture::UpdateAll();
    // The last pixel of the larger image, together with the first one below, shows that the new
    // memory is filled from end to end.
    EXPECT_EQ(ImagePixel(texture, 127, 95), (std::vector<int>{255, 48, 0}));
    EXPECT_EQ(ImagePixel(texture, 0, 0), (std::vector<int>{0, 48, 255}));

    texture.Stop();
    EXPECT_FALSE(texture.IsCaptureCreated());
    // Stopping releases the image memory along with the capture.
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    gGraphicsCaps.npot = savedNPOT;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(WebCamTextureTest, ANonReadableCameraShowsTheCacheTextureAndNeverRebindsTheSameName)
{
    WebCamTexture& texture = NewCamera("Back");
    // Has to come before Play, since the flag cannot change while the camera plays.
    texture.SetReadable(false);
    ASSERT_FALSE(texture.IsReadable());
    texture.Play();
    HostCaptureSession& session = *texture.GetController()->captureSession();
    session.SetFrameSize(64, 48);
    // Several frames are needed to show that the texture is bound once and not per frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        session.EmitFrame();
        BaseVideoTexture::UpdateAll();
    }
    MyAVController& controller = *texture.GetController();
    ASSERT_NE(controller.cvTextureCacheTexture, nullptr);
    // The texture's id leads straight to the cache texture's GL name. No pixels are copied on this
    // path, which is why there is no image buffer either.
    EXPECT_EQ(TextureIDMapFind(texture.GetTextureID()), CacheTextureGLName(controller.cvTextureCacheTexture));
    EXPECT_EQ(controller.bindCount, 1);
    EXPECT_EQ(texture.GetImageBuffer(), nullptr);
    EXPECT_FALSE(texture.IsFlippedVertically());
    EXPECT_EQ(texture.GetVideoWidth(), 64);

    // The readable flag is fixed while playing; before system 5.0 it cannot be cleared.
    ConsoleCapture log;
    EXPECT_FALSE(texture.CanChangeReadable(true));
    EXPECT_EQ(log.CountContaining("Can't change readable state while already playing."), 1u);
    // Without the stop, the refusal below would be the one for a playing camera and not the one
    // for the system version.
    texture.Stop();
    SystemVersionFlags::atLeast50 = false;
    EXPECT_FALSE(texture.CanChangeReadable(false));
    EXPECT_TRUE(texture.CanChangeReadable(true));
    // Only the attempt to clear the flag is reported; asking for a readable texture is allowed on
    // any system.
    EXPECT_EQ(log.CountContaining("Can't change readable state because CVOpenGLESTextureCache is not supported."), 1u);
}
