// Drawing through the cameras: mesh renderers, the render-loop dispatch, the forward loop, the
// camera's clear and render sequence and the skybox, on llvmpipe (frames in
// build/test-frames/draw_*.png).
#include <fstream>
#include <sstream>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestFrames.h"
#include "render/camera/CullResults.h"
#include "render/loops/RenderLoop.h"
#include "render/loops/Skybox.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
Shader* LoadTestShader(const char* file)
{
    std::ifstream in(std::string(QUARN_DRAW_TEST_DATA "/shaders/") + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file;
    return shader;
}

bool RGBNear(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}
}  // namespace

class DrawTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // A context and device of the test's own: other suites of this executable make and
        // destroy theirs, which leaves the environment's context no longer current.
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        {
            ConsoleCapture quiet;
            m_Device = CreateGfxDeviceGLES20();
        }
        m_SavedDevice = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
        GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64));
        m_Unlit = LoadTestShader("UnlitColor.shader");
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
        for (Object* o : m_Assets)
            DeleteObject(o);
        DeleteObject(m_Quad);
        DeleteObject(m_Unlit);
        SetGfxDevice(m_SavedDevice);
        m_Device->~GfxDeviceGLES20();
        FreeWithLabel(m_Device, kMemGfxDevice);
        m_Context.Destroy();
    }

    Material* Colour(const ColorRGBAf& colour, int queue)
    {
        Material* material = Material::CreateMaterial(m_Unlit, 0);
        material->SetColor(FastPropertyName("_Color"), colour);
        material->SetCustomRenderQueue(queue);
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
    Camera* BlueCamera()
    {
        Camera* camera = MakeCamera("camera", 0, false);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        return camera;
    }
    static TestFrame Shot(const std::string& name)
    {
        TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_NE("", WriteTestFrame(frame, name));
        return frame;
    }

    Shader* m_Unlit = nullptr;
    Mesh* m_Quad = nullptr;
    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
    GfxDevice* m_SavedDevice = nullptr;
    std::vector<Object*> m_Assets;
};

// The mesh filter hands its mesh to a renderer added later, a transparent quad blends over the
// opaque one behind it, and the depth test keeps the nearer opaque quad when they swap.
TEST_F(DrawTest, OpaqueThenTransparentOverTheSolidClear)
{
    BlueCamera();
    MeshRenderer* red = MakeQuad("red", Vector3f(0, 0, 5), 2.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2000));
    MeshRenderer* green = MakeQuad("green", Vector3f(0, 0, 4), 1.0f, Colour(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    EXPECT_EQ(m_Quad, red->GetCachedMesh());
    Frame();
    const TestFrame blended = Shot("draw_blended");
    const unsigned char* centre = blended.At(32, 32);
    EXPECT_TRUE(RGBNear(centre, 127, 127, 0, 1) || RGBNear(centre, 128, 128, 0, 1)) << PixelText(centre);
    EXPECT_TRUE(RGBNear(blended.At(0, 0), 0, 0, 255, 0)) << PixelText(blended.At(0, 0));
    // Between the quads' edges: the opaque red alone.
    EXPECT_TRUE(RGBNear(blended.At(32, 50), 255, 0, 0, 0)) << PixelText(blended.At(32, 50));

    // Swapped and the red one made small: red in the middle, the transparent green around it
    // over the clear.
    red->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 3));
    red->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(0.4f, 0.4f, 0.4f));
    green->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 5));
    Frame();
    const TestFrame swapped = Shot("draw_swapped");
    EXPECT_TRUE(RGBNear(swapped.At(32, 32), 255, 0, 0, 0)) << PixelText(swapped.At(32, 32));
    EXPECT_TRUE(RGBNear(swapped.At(39, 32), 0, 128, 127, 1)) << PixelText(swapped.At(39, 32));
    EXPECT_TRUE(RGBNear(swapped.At(0, 0), 0, 0, 255, 0)) << PixelText(swapped.At(0, 0));
}

// Queue 2500 is the last opaque queue; a camera asked to render from its own "OnPostRender" is
// refused with a warning once per attempt and the frame still completes.
TEST_F(DrawTest, QueueSplitAndRenderingFromInsideTheRender)
{
    Camera* camera = MakeCamera("camera", 0, true);
    MakeQuad("last opaque", Vector3f(0, 0, 5), 1.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2500));
    MakeQuad("first transparent", Vector3f(0, 0, 6), 1.0f, Colour(ColorRGBAf(0, 1, 0, 1), 2501));
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    int attempts = 0;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message != "OnPostRender")
            return;
        ++attempts;
        CullResults again;
        camera->Render(again, 2);
    };
    ConsoleCapture console;
    Frame();
    Frame();
    EXPECT_EQ(2, attempts);
    EXPECT_EQ(2, console.CountMessage("Attempting to render from a camera that is currently rendering. Create a copy "
                                      "of the camera (Camear.CopyFrom) if you wish to do this."));
    EXPECT_EQ(2, CountLog("camera OnPreRender"));
    const CameraRenderLoop& loop = camera->GetRenderLoop();
    ASSERT_EQ(1u, loop.opaqueObjects.size());
    ASSERT_EQ(1u, loop.transparentObjects.size());
    EXPECT_EQ(2500, loop.opaqueObjects[0].queue);
    EXPECT_EQ(2501, loop.transparentObjects[0].queue);
    EXPECT_FALSE(camera->IsRendering());
}

// A six-pass skybox draws one quad per pass, face 0 (ahead, +z) with pass 0.
TEST_F(DrawTest, SixPassSkyboxDrawsSixQuadsInFaceOrder)
{
    Camera* camera = MakeCamera("camera", 0, false);
    Shader* shader = LoadTestShader("SixFaces.shader");
    m_Assets.push_back(shader);
    Material* sky = Material::CreateMaterial(shader, 0);
    m_Assets.push_back(sky);
    Frame();  // target, viewport and matrices of the camera
    GfxDevice& device = GetGfxDevice();
    device.Clear(7, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GLCallRecorder calls;
    RenderSkybox(sky, *camera);
    EXPECT_EQ(6, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    const TestFrame frame = Shot("draw_skybox");
    EXPECT_TRUE(RGBNear(frame.At(32, 32), 255, 0, 0, 0)) << PixelText(frame.At(32, 32));
}

// A stored sub-mesh index outside the mesh (a large unsigned value reads as negative) draws and
// bounds with the nearest existing sub-mesh.
TEST_F(DrawTest, SubMeshIndicesAreClampedIntoTheMesh)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mesh);
    const Vector3f v[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(v, 4);
    mesh->SetSubMeshCount(2);
    const UInt32 first[3] = {0, 1, 2}, second[3] = {2, 1, 3};
    mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    EXPECT_EQ(&mesh->GetSubMesh(1), &GetSubMeshClamped(*mesh, 5));
    EXPECT_EQ(&mesh->GetSubMesh(0), &GetSubMeshClamped(*mesh, -7));
    EXPECT_EQ(&mesh->GetSubMesh(0), &GetSubMeshClamped(*mesh, (int)0xfffffff0u));

    MeshRenderer* renderer = MakeQuad("clamped", Vector3f(0, 0, 5), 1.0f, Colour(ColorRGBAf(1, 1, 1, 1), 2000));
    static_cast<MeshFilter*>(FindComponentOfClass(renderer->GetGameObject(), MeshFilter::kClassID))
        ->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer->SetSubsetIndex(0, -1);
    renderer->UpdateLocalAABB();
    const AABB& box = renderer->GetTransformInfo().localAABB;
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetCenter().x, box.GetCenter().x);
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.GetExtent().y, box.GetExtent().y);
}
