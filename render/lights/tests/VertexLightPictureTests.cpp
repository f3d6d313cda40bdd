#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"
#include "render/lights/LightShaderSetup.h"
#include "render/lights/RenderSettings.h"
#include "render/lights/tests/LightsTestSupport.h"

// A full-screen grid of quads facing +z, drawn with the device's fixed-function lighting from the
// ambient of the render settings and the vertex lights of SetupVertexLights; the frame is written
// under the build folder (test-frames/vertex_lights.png).
TEST_F(LightsTest, VertexLightsLightAQuadThroughTheFixedFunctionPath)
{
    GfxDeviceGLES20& device = static_cast<GfxDeviceGLES20&>(GetGfxDevice());
    SetPlainDrawState(device);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    RenderSettings* settings = Make<RenderSettings>();
    settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    settings->SetupAmbient();
    // A red point light in front of the left half and a weak blue directional light from the front.
    Light* red = MakeLight(kLightPoint, Vector3f(-0.6f, 0.0f, 0.4f));
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetRange(4.0f);
    Light* blue = MakeLight(kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0, 1, 0, 0));  // shining along -z
    blue->SetColor(ColorRGBAf(0, 0, 1, 1));
    blue->SetIntensity(0.5f);
    CulledLight entries[2] = {CulledEntryFor(*red), CulledEntryFor(*blue)};
    const CulledLight* lights[2] = {&entries[0], &entries[1]};
    SetupVertexLights(2, lights);

    device.SetMaterial(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1),
                       0.0f);
    device.SetFFLighting(true, false, 0);
    // 16 × 16 quads: the lights are evaluated per vertex.
    device.ImmediateBegin(kPrimitiveQuads);
    const int n = 16;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float x0 = -1.0f + 2.0f * i / n, x1 = -1.0f + 2.0f * (i + 1) / n;
            const float y0 = -1.0f + 2.0f * j / n, y1 = -1.0f + 2.0f * (j + 1) / n;
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (const auto& c : corners)
            {
                device.ImmediateNormal(0, 0, 1);
                device.ImmediateVertex(c[0], c[1], 0);
            }
        }
    device.ImmediateEnd();
    device.SetFFLighting(false, false, 0);

    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "vertex_lights");
    const unsigned char* left = frame.At(12, 32);
    const unsigned char* right = frame.At(56, 32);
    EXPECT_GT(left[0], right[0] + 40) << PixelText(left) << " / " << PixelText(right) << ": red near its light";
    EXPECT_GT(right[2], 100) << PixelText(right) << ": the blue light everywhere";
    EXPECT_NEAR(right[1], 0.1 * 255, 4) << PixelText(right) << ": green is the ambient only";
}
