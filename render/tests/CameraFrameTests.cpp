// Whole frames through the camera walks on llvmpipe: what a camera's render sequence leaves on the
// screen (frames in build/test-frames/frame_*.png).
#include <cstdlib>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestFrames.h"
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
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            DeleteObject(*it);
        DeleteObject(m_Quad);
        SetGfxDevice(m_SavedDevice);
        m_Device->~GfxDeviceGLES20();
        FreeWithLabel(m_Device, kMemGfxDevice);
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
