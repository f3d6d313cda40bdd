#include <cmath>

#include "core/serialize/ConversionRegistry.h"
#include "core/GameManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/screen/ScreenManager.h"
#include "gfx/tests/GfxTestSupport.h"
#include "player/QualitySettings.h"
#include "render/tests/CameraTestSupport.h"
#include "gfx/gles20/GraphicsCaps.h"

namespace
{
Vector3f ToClip(const Matrix4x4f& m, const Vector3f& p)
{
    float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return Vector3f((m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3)) / w,
                    (m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3)) / w,
                    (m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3)) / w);
}
}

TEST_F(CameraTest, OrthographicSizeAndAspectSpanTheClipCube)
{
    Camera* camera = MakeCamera("ortho", 0, false);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5);
    camera->SetAspect(2);
    const Vector3f clip = ToClip(camera->GetProjectionMatrix(), Vector3f(10, 5, -1));
    EXPECT_NEAR(1.0f, clip.x, 1e-5f);
    EXPECT_NEAR(1.0f, clip.y, 1e-5f);
    // An explicit projection is kept until it is reset.
    Matrix4x4f identity;
    identity.SetIdentity();
    camera->SetProjectionMatrix(identity);
    camera->SetOrthographicSize(1);
    EXPECT_TRUE(camera->GetProjectionMatrix().IsIdentity());
    camera->ResetProjectionMatrix();
    EXPECT_NEAR(1.0f, camera->GetProjectionMatrix().Get(1, 1), 1e-6f);
}

TEST_F(CameraTest, ConsistencyRaisesTheFarPlaneAboveTheNearPlane)
{
    Camera* camera = MakeCamera("planes", 0, false);
    camera->SetNear(0.3f);
    camera->SetFar(0.2f);
    camera->CheckConsistency();
    EXPECT_NEAR(0.31f, camera->GetFar(), 1e-6f);
    camera->SetNear(0.001f);
    camera->CheckConsistency();
    EXPECT_NEAR(0.01f, camera->GetNear(), 1e-7f);
}

TEST_F(CameraTest, ViewportRectsMapIntoTheWindow)
{
    GetCameraManager().SetWindowRect(Rectf(0, 0, 640, 960));
    Camera* camera = MakeCamera("half", 0, false);
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    const RectInt r = RoundRectToPixels(camera->GetScreenViewportRect());
    EXPECT_EQ(0, r.x);
    EXPECT_EQ(0, r.y);
    EXPECT_EQ(320, r.width);
    EXPECT_EQ(960, r.height);
    EXPECT_NEAR(320.0f / 960.0f, camera->GetAspect(), 1e-6f);
    // Partly outside: clipped to the window.
    camera->SetNormalizedViewportRect(Rectf(0.75f, -0.5f, 0.5f, 1));
    const Rectf clipped = camera->GetScreenViewportRect();
    EXPECT_EQ(Rectf(480, 0, 160, 480), clipped);
    // Zero width: not valid to render.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    EXPECT_FALSE(camera->IsValidToRender());
}

TEST_F(CameraTest, AScreenSizeChangeResetsAutomaticAspects)
{
    Camera* camera = MakeCamera("aspect", 0, false);
    ScreenManager screen;
    screen.SetScreenSize(300, 100);  // reaches the camera manager through the screen hook
    EXPECT_EQ(Rectf(0, 0, 300, 100), GetCameraManager().GetWindowRect());
    EXPECT_NEAR(3.0f, camera->GetAspect(), 1e-6f);
    camera->SetAspect(1.5f);
    GetCameraManager().SetWindowRect(Rectf(0, 0, 100, 100));
    EXPECT_NEAR(1.5f, camera->GetAspect(), 1e-6f);
}

TEST_F(CameraTest, OldFilesNameOrthographicIsOrthoGraphic)
{
    const char* names[2] = {};
    ASSERT_EQ(1u, GetFieldNameConversions("Camera", "orthographic", names, 2));
    EXPECT_STREQ("is ortho graphic", names[0]);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld)
{
    GetCameraManager().SetWindowRect(Rectf(0, 0, 640, 480));
    Camera* camera = MakeCamera("points", 0, false);
    const Vector3f screen = camera->WorldToScreenPoint(Vector3f(1, 2, 10));
    const Vector3f world = camera->ScreenToWorldPoint(screen);
    EXPECT_NEAR(1.0f, world.x, 1e-3f);
    EXPECT_NEAR(2.0f, world.y, 1e-3f);
    EXPECT_NEAR(10.0f, world.z, 1e-3f);
    EXPECT_NEAR(10.0f, screen.z, 1e-4f);
}

// A 90° camera with near 1 and far 3 on a 4:3 window: a viewport point at distance z lies on its
// line of sight, z in front (camera-space z is -z): the near plane's corner is 4/3 right and 1 up,
// and at distance 2.5 the left edge is 2.5 × 4/3 from the axis. Distances beyond the far plane
// stay on the same line; a projection that cannot be inverted answers (0, 0, -z). The far plane
// is 8 wide (6 high), an orthographic camera's 2 × 4/3 × its size.
TEST_F(CameraTest, ViewportToCameraPointsAndTheFarPlaneWidth)
{
    GetCameraManager().SetWindowRect(Rectf(0, 0, 640, 480));
    Camera* camera = MakeCamera("viewport", 0, false);
    camera->SetFieldOfView(90.0f);
    camera->SetNear(1.0f);
    camera->SetFar(3.0f);
    struct Case
    {
        Vector3f viewport, expected;
    };
    const Case cases[] = {
        {Vector3f(0.5f, 0.5f, 2.0f), Vector3f(0, 0, -2.0f)},
        {Vector3f(1.0f, 1.0f, 1.0f), Vector3f(4.0f / 3.0f, 1.0f, -1.0f)},
        {Vector3f(0.0f, 0.5f, 2.5f), Vector3f(-10.0f / 3.0f, 0.0f, -2.5f)},
        {Vector3f(0.25f, 0.0f, 2.5f), Vector3f(-5.0f / 3.0f, -2.5f, -2.5f)},
        {Vector3f(1.0f, 0.75f, 3.0f), Vector3f(4.0f, 1.5f, -3.0f)},
        {Vector3f(1.0f, 1.0f, 5.5f), Vector3f(22.0f / 3.0f, 5.5f, -5.5f)},
    };
    for (const Case& c : cases)
    {
        const Vector3f p = camera->ViewportToCameraPoint(c.viewport);
        EXPECT_NEAR(c.expected.x, p.x, 1e-4f) << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
        EXPECT_NEAR(c.expected.y, p.y, 1e-4f) << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
        EXPECT_EQ(c.expected.z, p.z);
        // The same point as the world-space conversion brought into camera space.
        const Vector3f world = camera->GetWorldToCameraMatrix().MultiplyPoint3(camera->ViewportToWorldPoint(c.viewport));
        EXPECT_NEAR(world.x, p.x, 1e-4f) << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
        EXPECT_NEAR(world.y, p.y, 1e-4f) << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
        EXPECT_NEAR(world.z, p.z, 1e-4f) << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z;
    }
    EXPECT_NEAR(8.0f, camera->GetFarPlaneWorldWidth(), 1e-3f);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    EXPECT_NEAR(16.0f / 3.0f, camera->GetFarPlaneWorldWidth(), 1e-3f);
    // Orthographic lines of sight are parallel: the same x and y at every distance.
    for (float z : {1.0f, 2.0f, 3.0f})
    {
        const Vector3f p = camera->ViewportToCameraPoint(Vector3f(1.0f, 0.0f, z));
        EXPECT_NEAR(8.0f / 3.0f, p.x, 1e-4f) << z;
        EXPECT_NEAR(-2.0f, p.y, 1e-4f) << z;
        EXPECT_EQ(-z, p.z);
    }
    Matrix4x4f singular;
    for (float& e : singular.m_Data)
        e = 0.0f;
    camera->SetProjectionMatrix(singular);
    const Vector3f none = camera->ViewportToCameraPoint(Vector3f(0.25f, 0.75f, 2.0f));
    EXPECT_EQ(Vector3f(0, 0, -2.0f), none);
}

// The pixel matrix maps the rectangle onto the clip square with near -1 and far 100; the
// full-screen matrix maps the unit square; the guards put back what they saved.
// Cameras and helpers that talk to a device of their own (other suites of this executable replace
// the environment's).
class CameraDeviceTest : public GLES20DeviceTest
{
protected:
    void TearDown() override
    {
        if (m_Camera != nullptr)
            DeleteObject(m_Camera);
        GLES20DeviceTest::TearDown();
    }
    Camera* MakeLooseCamera()
    {
        m_Camera = static_cast<Camera*>(CreateObjectOfClass(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        return m_Camera;
    }
    Camera* m_Camera = nullptr;
};

TEST_F(CameraDeviceTest, PixelAndUnitMatricesAndTheMatrixGuards)
{
    const Matrix4x4f pixel = BuildPixelOrthoMatrix(Rectf(10, 20, 100, 50));
    EXPECT_NEAR(-1.0f, ToClip(pixel, Vector3f(10, 20, 0)).x, 1e-6f);
    EXPECT_NEAR(-1.0f, ToClip(pixel, Vector3f(10, 20, 0)).y, 1e-6f);
    EXPECT_NEAR(1.0f, ToClip(pixel, Vector3f(110, 70, 0)).x, 1e-6f);
    EXPECT_NEAR(1.0f, ToClip(pixel, Vector3f(110, 70, 0)).y, 1e-6f);
    EXPECT_NEAR(-2.0f / 101.0f, pixel.Get(2, 2), 1e-7f);
    EXPECT_NEAR(-99.0f / 101.0f, pixel.Get(2, 3), 1e-7f);

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f world, view;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(0, 0, -5));
    device.SetViewMatrix(view);  // resets the world matrix
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(pixel);
    {
        DeviceMVPMatricesState saved;
        LoadFullScreenOrthoMatrix(-1.0f, 1.0f, device);
        EXPECT_TRUE(device.GetViewMatrix().IsIdentity());
        EXPECT_NEAR(1.0f, ToClip(device.GetProjectionMatrix(), Vector3f(1, 1, 0)).x, 1e-6f);
        EXPECT_NEAR(-1.0f, ToClip(device.GetProjectionMatrix(), Vector3f(0, 0, 0)).y, 1e-6f);
        Matrix4x4f other;
        other.SetTranslate(Vector3f(9, 9, 9));
        device.SetWorldMatrix(other);
    }
    EXPECT_EQ(1.0f, device.GetWorldMatrix().Get(0, 3));
    EXPECT_EQ(-5.0f, device.GetViewMatrix().Get(2, 3));
    EXPECT_NEAR(pixel.Get(0, 0), device.GetProjectionMatrix().Get(0, 0), 1e-7f);
    {
        DeviceViewProjMatricesState saved;
        LoadPixelMatrix(Rectf(0, 0, 64, 64), device, true);
        EXPECT_TRUE(device.GetViewMatrix().IsIdentity());
    }
    EXPECT_EQ(-5.0f, device.GetViewMatrix().Get(2, 3));

    SetDeviceViewportRect(Rectf(0.4f, 1.6f, 31.2f, 20.5f));
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(2, viewport[1]);
    EXPECT_EQ(32, viewport[2]);
    EXPECT_EQ(20, viewport[3]);
}

// HDR buffers need a supported HDR format and either no anti-aliasing or the deferred path; the
// after-load check names why a forward camera with anti-aliasing renders without them.
TEST_F(CameraDeviceTest, HDRIsRefusedWithAntiAliasingInTheForwardPath)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool madeHere = quality == nullptr;
    if (madeHere)
    {
        quality = static_cast<QualitySettings*>(
            CreateObjectOfClass(QualitySettings::kClassID, 0, kMemManager, kCreateObjectDefault));
        quality->ResetDefaults();
        SetManagerAt(kQualitySettingsManager, quality);
    }
    int& antiAliasing = quality->m_QualitySettings[quality->m_CurrentQuality].antiAliasing;
    const int saved = antiAliasing;
    Camera* camera = MakeLooseCamera();
    camera->SetHDR(true);
    camera->SetRenderingPath(kRenderPathForward);
    antiAliasing = 0;
    EXPECT_TRUE(camera->IsHDREnabled());
    antiAliasing = 4;
    EXPECT_FALSE(camera->IsHDREnabled());
    {
        ConsoleCapture log;
        camera->CheckHDRSupport();
        EXPECT_EQ(1u, log.CountContaining("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not "
                                          "supported."));
        EXPECT_EQ(0u, log.CountContaining("HDR RenderTexture format is not supported"));
    }
    // Without the device's deferred lighting the camera renders forward, so multisampling still
    // refuses HDR.
    camera->SetRenderingPath(kRenderPathPrePass);
    const bool deferred = gGraphicsCaps.hasDeferredLighting;
    gGraphicsCaps.hasDeferredLighting = false;
    EXPECT_EQ(kRenderPathForward, camera->CalculateRenderingPath());
    EXPECT_FALSE(camera->IsHDREnabled());
    gGraphicsCaps.hasDeferredLighting = deferred;
    antiAliasing = 0;
    EXPECT_TRUE(camera->IsHDREnabled());
    camera->SetHDR(false);
    EXPECT_FALSE(camera->IsHDREnabled());
    antiAliasing = saved;
    if (madeHere)
    {
        SetManagerAt(kQualitySettingsManager, nullptr);
        DeleteObject(quality);
    }
}
