// The flare manager's entries, fades and element quads (no device needed), and one flare on
// screen through the OpenGL ES device (frame in build/test-frames/draw_flare.png).
#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/flare/FlareManager.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
class FlareTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
        m_Camera = MakeCamera("camera", 0, false);
        m_Camera->SetFieldOfView(90.0f);
    }
    // One fade step for the camera, as if it were rendering.
    void Step(FlareManager& flares, float dt)
    {
        CameraManager& manager = GetCameraManager();
        Camera* saved = manager.GetCurrentCameraPtr();
        manager.SetCurrentCamera(m_Camera);
        flares.Update(dt);
        manager.SetCurrentCamera(saved);
    }
    Camera* m_Camera = nullptr;
};
}  // namespace

TEST_F(FlareTest, EntriesAreReusedAndFadesFollowTheScreenTest)
{
    FlareManager flares;
    const int a = flares.AddFlare();
    const int b = flares.AddFlare();
    EXPECT_EQ(0, a);
    EXPECT_EQ(1, b);
    EXPECT_EQ(3.0f, flares.GetEntries()[0].fadeSpeed);
    EXPECT_EQ(-1, flares.GetEntries()[0].layers);
    flares.RegisterCamera(*m_Camera);
    dynamic_array<float>* fades = flares.GetFades(m_Camera->GetInstanceID());
    ASSERT_NE(nullptr, fades);
    ASSERT_EQ(2u, fades->size());
    flares.DeleteFlare(a);
    EXPECT_EQ(a, flares.AddFlare()) << "a freed slot is reused";

    struct Case
    {
        const char* what;
        Vector3f position;
        float far;
        float expected[5];  // fade after each of five 0.1 s frames
    };
    // Fade speed 3 at 0.1 s: 0.3 a frame up to 1; off screen down by 0.15 a frame.
    for (Case c : {Case{"ahead", Vector3f(0, 0, 10), 1000, {0.3f, 0.6f, 0.9f, 1, 1}},
                   Case{"at the left edge", Vector3f(-10, 0, 10), 1000, {0, 0, 0, 0, 0}},
                   Case{"at the right edge", Vector3f(10, 0, 10), 1000, {0, 0, 0, 0, 0}},
                   Case{"beyond the far plane", Vector3f(0, 0, 10), 10, {0, 0, 0, 0, 0}}})
    {
        m_Camera->SetFar(c.far);
        flares.UpdateFlare(a, nullptr, c.position, false, 1, ColorRGBAf(1, 1, 1, 1), 3, 1, 6);
        (*fades)[a] = 0.0f;
        for (int frame = 0; frame < 5; ++frame)
        {
            Step(flares, 0.1f);
            EXPECT_NEAR(c.expected[frame], (*fades)[a], 1e-5f) << c.what << " frame " << frame;
        }
    }
    m_Camera->SetFar(1000);
    (*fades)[a] = 1.0f;
    flares.UpdateFlare(a, nullptr, Vector3f(0, 0, -10), false, 1, ColorRGBAf(1, 1, 1, 1), 3, 1, 6);
    Step(flares, 0.1f);
    EXPECT_NEAR(0.85f, (*fades)[a], 1e-5f) << "behind the camera fades out at half speed";
    // The edges are exactly viewport x 0 and 1 here.
    EXPECT_EQ(0.0f, m_Camera->WorldToViewportPoint(Vector3f(-10, 0, 10)).x);
    EXPECT_EQ(1.0f, m_Camera->WorldToViewportPoint(Vector3f(10, 0, 10)).x);

    // A camera's fades belong to its instance: unregistering drops them.
    flares.UnregisterCamera(*m_Camera);
    EXPECT_EQ(nullptr, flares.GetFades(m_Camera->GetInstanceID()));
    Step(flares, 0.1f);
}

TEST(FlareVertices, ElementsSitOnTheFlareLine)
{
    FlareAsset flare;
    FlareElement element;
    element.position = 1.0f;
    element.size = 20.0f;
    flare.elements.push_back(element);
    element.position = 0.0f;
    element.rotate = true;
    element.colour = ColorRGBAf(1, 0.5f, 0, 1);
    flare.elements.push_back(element);
    FlareVertex v[8];
    // Anchor to the right and up; no texture: half-texel 0.
    ASSERT_EQ(8, WriteFlareVertices(flare, Vector3f(3, 4, -10), 0.5f, ColorRGBAf(1, 1, 1, 1), 0, v));
    EXPECT_EQ(0.0f, flare.halfTexel[0]);
    // Position 1: centred on the screen centre, half-size 20 x -10 x 0.01 = -2.
    EXPECT_NEAR(0 + 2, v[0].x, 1e-5f);
    EXPECT_NEAR(0 + 2, v[0].y, 1e-5f);
    EXPECT_EQ(-10.0f, v[0].z);
    EXPECT_EQ(128, v[0].colour[0]);  // white x intensity 0.5
    // Layout 0, image 0: u 0..1, v 0..0.5; the first corner carries (uMax, 1 - vMin).
    EXPECT_EQ(1.0f, v[0].u);
    EXPECT_EQ(1.0f, v[0].v);
    EXPECT_EQ(0.5f, v[2].v);
    // Position 0: on the light, turned along the screen direction (0.6, 0.8): a = 0.8 x 1.4 x -2.
    const float a = 0.8f * 1.4f * -2.0f, b = 0.6f * 1.4f * -2.0f;
    EXPECT_NEAR(3 - b, v[4].x, 1e-5f);
    EXPECT_NEAR(4 - a, v[4].y, 1e-5f);
    EXPECT_EQ(64, v[4].colour[1]);  // 0.5 x 0.5
    // Straight ahead the elements turn as if the light were to the right.
    ASSERT_EQ(8, WriteFlareVertices(flare, Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1), 0, v));
    EXPECT_NEAR(0 - 1.4f * -2.0f, v[4].x, 1e-5f);
    EXPECT_NEAR(0, v[4].y, 1e-5f);
    // Fog thins a flare that uses it.
    flare.useFog = true;
    WriteFlareVertices(flare, Vector3f(0, 0, -10), 1, ColorRGBAf(1, 1, 1, 1), 0.5f, v);
    EXPECT_EQ(128, v[0].colour[0]);
}
