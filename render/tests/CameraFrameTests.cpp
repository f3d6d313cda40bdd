// Whole frames through the camera walks on llvmpipe: what a camera's render sequence leaves on the
// screen (frames in build/test-frames/frame_*.png).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestFrames.h"
#include "gfx/tests/TestGLDevice.h"
#include "graphics/textures/RenderTexture.h"
#include "graphics/textures/TempRenderTexturePool.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
bool Near(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

MessageProbe* ProbeOf(Camera* camera)
{
    return static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
}

std::vector<std::string> LogOf(const std::string& object)
{
    std::vector<std::string> out;
    for (const std::string& entry : MessageProbe::Log())
        if (entry.compare(0, object.size() + 1, object + " ") == 0)
            out.push_back(entry.substr(object.size() + 1));
    return out;
}
}  // namespace

// A 64 × 64 context and device of the test's own (other suites of the executable make and destroy
// theirs), a unit quad mesh and the objects a test makes, destroyed after it.
class CameraFrameTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        {
            ConsoleCapture quiet;
            m_Device = CreateGfxDeviceGLES20();
        }
        m_SavedDevice = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
        m_Quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        m_Quad->SetVertices(v, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        m_Quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        m_Quad->RecalculateBounds();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        // Pooled textures live on this test's context, which goes now.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->DestroyAllTextures();
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DeleteObject(*it);
        DeleteObject(m_Quad);
        DestroyTestGLDevice(m_Device, m_SavedDevice);
        m_Context.Destroy();
    }

    Camera* ClearingCamera(const char* name, float depth, const ColorRGBAf& colour)
    {
        Camera* camera = MakeCamera(name, depth, true);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(colour);
        return camera;
    }
    Shader* NewShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        EXPECT_TRUE(shader->SetScriptText(text));
        m_Assets.push_back(shader);
        return shader;
    }
    Material* NewMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        return material;
    }
    // A quad of the given half size at a position in front of the camera.
    MeshRenderer* MakeQuad(const char* name, const Vector3f& position, float halfSize, Material* material)
    {
        GameObject* go = MakeObject(name, position, false);
        go->QueryTransform()->SetLocalScale(Vector3f(halfSize, halfSize, halfSize));
        MeshFilter* filter =
            static_cast<MeshFilter*>(Quarn::AddComponentByClassID(*go, MeshFilter::kClassID, nullptr, nullptr, 0));
        filter->SetSharedMesh(PPtr<Mesh>(m_Quad));
        MeshRenderer* renderer =
            static_cast<MeshRenderer*>(Quarn::AddComponentByClassID(*go, MeshRenderer::kClassID, nullptr, nullptr, 0));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(material), 0);
        go->Activate();
        return renderer;
    }
    static TestFrame Shot(const std::string& name)
    {
        TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_NE("", WriteTestFrame(frame, name));
        return frame;
    }

    Mesh* m_Quad = nullptr;
    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    GfxDevice* m_SavedDevice = nullptr;
    std::vector<Object*> m_Assets;
};

// The first camera clears red; the second, drawn after it, would clear blue over it but disables
// itself in "OnPreCull": it is not rendered, so the red survives and the second camera hears
// nothing after "OnPreCull".
TEST_F(CameraFrameTest, ACameraDisablingItselfInPreCullIsNotRendered)
{
    Camera* first = ClearingCamera("first", 0, ColorRGBAf(1, 0, 0, 1));
    Camera* second = ClearingCamera("second", 1, ColorRGBAf(0, 0, 1, 1));
    ProbeOf(second)->onMessage = [second](MessageProbe&, const std::string& message) {
        if (message == "OnPreCull")
            second->SetEnabled(false);
    };
    Frame();
    const TestFrame frame = Shot("frame_precull_disabled");
    for (const auto& [x, y] : {std::pair<int, int>{1, 1}, {32, 32}, {62, 62}, {5, 58}})
        EXPECT_TRUE(Near(frame.At(x, y), 255, 0, 0, 0)) << x << "," << y << ": " << PixelText(frame.At(x, y));
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), LogOf("first"));
    EXPECT_EQ((std::vector<std::string>{"OnPreCull"}), LogOf("second"));
    EXPECT_FALSE(second->GetEnabled());
    EXPECT_TRUE(first->GetEnabled());
}

// A camera clears blue over a red quad in the upper left; a screen-filling quad drawn after it
// grabs the screen and draws it inverted: red becomes cyan and blue yellow where they were, upright.
// Every camera's render returns its grab to the pool, so the next frame grabs again and looks the
// same.
TEST_F(CameraFrameTest, AGrabPassReadsWhatTheCameraDrewBeforeIt)
{
    ASSERT_NE(nullptr, GetTempRenderTexturePool());
    ClearingCamera("camera", 0, ColorRGBAf(0, 0, 1, 1));
    Shader* unlit = NewShader("Shader \"Tests/FrameRed\" { SubShader { Pass { Cull Off Lighting Off Color (1,0,0,1) } } }");
    Shader* invert = NewShader(
        "Shader \"Tests/FrameGrabInvert\" { SubShader { GrabPass { } Pass { Cull Off Lighting Off ZWrite Off "
        "SetTexture [_GrabTexture] { combine one - texture } } } }");
    ASSERT_TRUE(invert->IsSupported());
    Material* red = NewMaterial(unlit);
    red->SetCustomRenderQueue(2000);
    Material* grab = NewMaterial(invert);
    grab->SetCustomRenderQueue(3000);
    // At distance 5 the view is ±2.89 wide and high: the red quad covers the upper-left quarter
    // but for a strip along its inner edges.
    MakeQuad("red", Vector3f(-1.5f, 1.5f, 5), 1.3f, red);
    MakeQuad("grab", Vector3f(0, 0, 4), 3.0f, grab);

    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        const TestFrame shot = Shot("frame_grab_" + std::to_string(frame));
        struct Point
        {
            int x, y, r, g, b;
        };
        // GL rows count from the bottom: y 48 is the upper half.
        const Point points[] = {{16, 48, 0, 255, 255}, {48, 48, 255, 255, 0}, {16, 16, 255, 255, 0},
                                {48, 16, 255, 255, 0}, {3, 60, 0, 255, 255}, {36, 50, 255, 255, 0}};
        for (const Point& p : points)
            EXPECT_TRUE(Near(shot.At(p.x, p.y), p.r, p.g, p.b, 2))
                << "frame " << frame << " at " << p.x << "," << p.y << ": " << PixelText(shot.At(p.x, p.y));
        EXPECT_EQ(0, GetTempRenderTexturePool()->GetTakenCount()) << "the grab went back to the pool";
    }
    Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet();
    ASSERT_NE(nullptr, global);
    const Glimmer::TexEnv* env = global->GetTexEnv(FastPropertyName("_GrabTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_NE(nullptr, dynamic_cast<RenderTexture*>(env->GetTexture()));
}

// Clears reach whatever target is active: a render texture as well as the back buffer. A camera's
// clear adds its time to the device's clear-time statistic, which a new frame's counters start
// again from 0; a camera that does not clear adds nothing.
TEST_F(CameraFrameTest, ClearsReachTheActiveTargetAndCountTheirTime)
{
    std::unique_ptr<RenderTexture, ObjectDeleter> target(CreateRenderTexture(16, 16, 0, 0));
    ASSERT_TRUE(RenderTexture::SetActive(target.get()));
    GraphicsHelper::ClearActiveTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    const TestFrame texture = ReadTestFrame(16, 16);
    RenderTexture::SetActive(nullptr);
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {15, 15}, {8, 3}})
        EXPECT_TRUE(Near(texture.At(x, y), 0, 255, 0, 0)) << x << "," << y << ": " << PixelText(texture.At(x, y));
    GraphicsHelper::ClearActiveTarget(1, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
    EXPECT_TRUE(Near(ReadTestFrame(64, 64).At(40, 40), 255, 255, 0, 0)) << "the back buffer";

    Camera* camera = ClearingCamera("camera", 0, ColorRGBAf(0, 0, 1, 1));
    GfxDevice& device = GetGfxDevice();
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().clearTime);
    Frame();
    const TestFrame cleared = Shot("frame_clear_time");
    EXPECT_TRUE(Near(cleared.At(40, 40), 0, 0, 255, 0)) << PixelText(cleared.At(40, 40));
    EXPECT_GT(device.GetFrameStats().clearTime, 0u);
    device.ResetFrameStats();
    EXPECT_EQ(0u, device.GetFrameStats().clearTime);
    camera->SetClearFlags(kCameraClearNothing);
    Frame();
    EXPECT_EQ(0u, device.GetFrameStats().clearTime);
}
