#include <cmath>

#include "core/serialize/ConversionRegistry.h"
#include "gfx/screen/ScreenManager.h"
#include "render/tests/CameraTestSupport.h"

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
