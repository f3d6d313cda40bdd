// Drawing through the cameras: mesh renderers, the render-loop dispatch, the forward loop, the
// camera's clear and render sequence and the skybox, on llvmpipe (frames in
// build/test-frames/draw_*.png).
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestFrames.h"
#include "render/camera/CullResults.h"
#include "graphics/textures/RenderTexture.h"
#include "render/imagefilters/ImageFilters.h"
#include "render/lights/Light.h"
#include "render/lights/RenderSettings.h"
#include "render/loops/DeferredRenderLoop.h"
#include "render/loops/RenderLoop.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "graphics/textures/BuiltinTextures.h"
#include "graphics/textures/Cubemap.h"
#include "graphics/textures/LightmapSettings.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/tests/TestGLDevice.h"
#include "graphics/textures/Texture2D.h"
#include "player/QualitySettings.h"
#include "render/flare/FlareManager.h"
#include "render/halo/HaloManager.h"
#include "render/loops/Skybox.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// A shader from the text file at folder/file.
Shader* LoadShaderFile(const std::string& folder, const char* file)
{
    std::ifstream in(folder + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file;
    return shader;
}

// The test shaders (data/tests/draw/shaders) and the engine's own (data/shaders).
Shader* LoadTestShader(const char* file)
{
    return LoadShaderFile(QUARN_DRAW_TEST_DATA "/shaders", file);
}

Shader* LoadDataShader(const char* file)
{
    return LoadShaderFile(QUARN_DATA_DIR "/shaders", file);
}

bool RGBNear(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// What the test filters did: the components in the order their filters ran, and the material
// they blit through.
std::vector<Component*> g_FilterRuns;
Material* g_FilterMaterial = nullptr;

void InvertingFilter(Component* component, RenderTexture* source, RenderTexture* destination)
{
    g_FilterRuns.push_back(component);
    Graphics::Blit(source, destination, g_FilterMaterial, -1, true);
}

ImageFilter FilterOf(Component* component)
{
    ImageFilter filter;
    filter.component = component;
    filter.callback = &InvertingFilter;
    return filter;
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
        if (m_UnsetQuality)
            SetManagerAt(kQualitySettingsManager, nullptr);
        if (m_UnsetDeferredManagers)
        {
            SetManagerAt(kRenderSettingsManager, nullptr);
            SetManagerAt(kScriptMapperManager, nullptr);
        }
        CameraTest::TearDown();
        for (Object* o : m_Assets)
            DeleteObject(o);
        DeleteObject(m_Quad);
        DeleteObject(m_Unlit);
        DestroyTestGLDevice(m_Device, m_SavedDevice);
        m_Context.Destroy();
    }

    // The deferred loop's shaders in a script mapper of the test's own, render settings with an
    // ambient 0.2 grey, loaded, and the built-in textures; answers a white material of the lit
    // test shader. The managers are unset at tear-down.
    Material* InstallDeferredResources()
    {
        if (!gGraphicsCaps.hasDeferredLighting)
            return nullptr;
        InitBuiltinTextures();
        if (GetAttenuationTexture() == nullptr)
            return nullptr;
        ScriptMapper* mapper = static_cast<ScriptMapper*>(
            CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(mapper);
        for (const char* file : {"Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                 "Internal-CombineDepthNormals.shader", "BlitCopy.shader"})
        {
            Shader* shader = LoadDataShader(file);
            m_Assets.push_back(shader);
            mapper->AddShader(shader, shader->GetName());
        }
        SetManagerAt(kScriptMapperManager, mapper);
        RenderSettings* settings = static_cast<RenderSettings*>(
            CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->ResetDefaults();
        settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
        m_Assets.push_back(settings);
        SetManagerAt(kRenderSettingsManager, settings);
        // As a level's load does: the global attenuation texture and the fog.
        settings->OnAfterLoad(kDidLoadFromDisk);
        m_UnsetDeferredManagers = true;
        return LitWhite();
    }
    // The current quality level with that shadow setting and distance (a quality manager of the
    // test's own when there is none, unset at tear-down).
    void SetQualityShadows(int shadows, float distance)
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        if (quality == nullptr)
        {
            quality = static_cast<QualitySettings*>(
                CreateObjectOfClass(QualitySettings::kClassID, 0, kMemManager, kCreateObjectDefault));
            quality->ResetDefaults();
            SetManagerAt(kQualitySettingsManager, quality);
            m_Assets.push_back(quality);
            m_UnsetQuality = true;
        }
        quality->m_QualitySettings[quality->m_CurrentQuality].shadows = shadows;
        quality->m_QualitySettings[quality->m_CurrentQuality].shadowDistance = distance;
    }
    // A quad whose front (clockwise from the camera) faces it, normals toward the camera: the
    // depth shaders cull back faces.
    Mesh* FrontQuadMesh()
    {
        Mesh* front = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(front);
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f n[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
        front->SetVertices(v, 4);
        front->SetNormals(n, 4);
        const UInt32 indices[6] = {0, 2, 1, 2, 3, 1};
        front->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        front->RecalculateBounds();
        return front;
    }
    // An opaque ("RenderType" "Opaque") unlit green material without deferred passes, at that queue.
    Material* OpaqueGreen(int queue)
    {
        Shader* opaque = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Assets.push_back(opaque);
        EXPECT_TRUE(opaque->SetScriptText(
            "Shader \"Tests/OpaqueGreen\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Cull Off "
            "Lighting Off Color (0,1,0,1) } } }"));
        Material* green = Material::CreateMaterial(opaque, 0);
        green->SetCustomRenderQueue(queue);
        m_Assets.push_back(green);
        return green;
    }
    // A quad of half size 0.7 whose four normals are `normal`.
    MeshRenderer* LitQuad(const char* name, const Vector3f& position, const Vector3f& normal, Material* material)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(mesh);
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f n[4] = {normal, normal, normal, normal};
        mesh->SetVertices(v, 4);
        mesh->SetNormals(n, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        MeshRenderer* renderer = MakeQuad(name, position, 0.7f, material);
        static_cast<MeshFilter*>(FindComponentOfClass(renderer->GetGameObject(), MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }
    Light* MakeLight(const char* name, int type, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject* go = MakeObject(name, position, false);
        go->QueryTransform()->SetRotation(rotation);
        Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
        light->SetType(type);
        go->Activate();
        light->OnAfterLoad(kDidLoadFromDisk);
        return light;
    }
    // Every channel of every pixel of b within `tolerance` of a's.
    static void ExpectFramesWithin(const TestFrame& a, const TestFrame& b, int tolerance)
    {
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int ch = 0; ch < 3; ++ch)
                {
                    const int d = std::abs(a.At(x, y)[ch] - b.At(x, y)[ch]);
                    if (d > worst)
                    {
                        worst = d;
                        worstX = x;
                        worstY = y;
                    }
                }
        EXPECT_LE(worst, tolerance) << "at " << worstX << ", " << worstY << ": " << PixelText(a.At(worstX, worstY))
                                    << " against " << PixelText(b.At(worstX, worstY));
    }

    // A 32 x 32 clamped spot cookie: 1 inside the disc of 0.8 times the texture's half size, 0
    // outside it (the outer texels dark, so that nothing beyond the cone is lit).
    Texture2D* DiscCookie()
    {
        Texture2D* cookie =
            static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(cookie);
        cookie->ResetDefaults();
        EXPECT_TRUE(cookie->InitTexture(32, 32, kTexFormatAlpha8, 0));
        cookie->GetSettings().m_WrapMode = 1;
        UInt8* texels = cookie->GetRawImageData();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const float dx = (x + 0.5f) / 16.0f - 1.0f, dy = (y + 0.5f) / 16.0f - 1.0f;
                texels[y * 32 + x] = dx * dx + dy * dy < 0.64f ? 255 : 0;
            }
        cookie->Apply(false, false);
        return cookie;
    }
    // A white material of the lit test shader.
    Material* LitWhite()
    {
        Shader* lit = LoadTestShader("Lit.shader");
        m_Assets.push_back(lit);
        Material* white = Material::CreateMaterial(lit, 0);
        m_Assets.push_back(white);
        return white;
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
    bool m_UnsetDeferredManagers = false;
    bool m_UnsetQuality = false;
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

// A final filter blitting through the inverting material turns the blue clear yellow; two filters
// on one game object run in component order (one added later on an earlier component runs
// first) and invert twice; an after-opaque filter runs before the transparent quad is drawn.
TEST_F(DrawTest, ImageFiltersRunInComponentOrderAfterTheCamera)
{
    Shader* invert = LoadDataShader("InvertFilter.shader");
    m_Assets.push_back(invert);
    g_FilterMaterial = Material::CreateMaterial(invert, 0);
    m_Assets.push_back(g_FilterMaterial);
    g_FilterRuns.clear();
    // The chain's plain copy finds "Hidden/BlitCopy" through the shader name map.
    Shader* copy = LoadDataShader("BlitCopy.shader");
    m_Assets.push_back(copy);
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    mapper->AddShader(copy, "Hidden/BlitCopy");
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;
    ConsoleCapture console;

    Camera* camera = BlueCamera();
    GameObject& go = camera->GetGameObject();
    Component* first = Quarn::AddComponentByClassID(go, MessageProbe::kClassID, nullptr, nullptr, 0);
    Component* second = Quarn::AddComponentByClassID(go, MessageProbe::kClassID, nullptr, nullptr, 0);
    ASSERT_LT(go.GetComponentIndex(first), go.GetComponentIndex(second));

    AddCameraImageFilter(*camera, FilterOf(second));
    Frame();
    const TestFrame once = Shot("draw_filter_invert");
    EXPECT_TRUE(RGBNear(once.At(32, 32), 255, 255, 0, 1)) << PixelText(once.At(32, 32));
    EXPECT_TRUE(RGBNear(once.At(0, 63), 255, 255, 0, 1)) << PixelText(once.At(0, 63));
    ASSERT_EQ(1u, g_FilterRuns.size());

    g_FilterRuns.clear();
    AddCameraImageFilter(*camera, FilterOf(first));
    Frame();
    const TestFrame twice = Shot("draw_filter_twice");
    EXPECT_TRUE(RGBNear(twice.At(32, 32), 0, 0, 255, 1)) << PixelText(twice.At(32, 32));
    ASSERT_EQ(2u, g_FilterRuns.size());
    EXPECT_EQ(first, g_FilterRuns[0]);
    EXPECT_EQ(second, g_FilterRuns[1]);

    // After opaque geometry: the red quad is inverted to cyan, the transparent green one drawn
    // over it afterwards stays as drawn (half green over cyan).
    RemoveCameraImageFilter(*camera, FilterOf(first));
    RemoveCameraImageFilter(*camera, FilterOf(second));
    ImageFilter opaque = FilterOf(first);
    opaque.afterOpaque = true;
    AddCameraImageFilter(*camera, opaque);
    MakeQuad("red", Vector3f(0, 0, 5), 2.0f, Colour(ColorRGBAf(1, 0, 0, 1), 2000));
    MakeQuad("green", Vector3f(0, 0, 4), 1.0f, Colour(ColorRGBAf(0, 1, 0, 0.5f), 3000));
    g_FilterRuns.clear();
    Frame();
    const TestFrame opaqueFrame = Shot("draw_filter_after_opaque");
    EXPECT_EQ(1u, g_FilterRuns.size());
    EXPECT_TRUE(RGBNear(opaqueFrame.At(32, 50), 0, 255, 255, 1)) << PixelText(opaqueFrame.At(32, 50));
    EXPECT_TRUE(RGBNear(opaqueFrame.At(32, 32), 0, 255, 127, 2)) << PixelText(opaqueFrame.At(32, 32));
    EXPECT_TRUE(RGBNear(opaqueFrame.At(0, 0), 255, 255, 0, 1)) << PixelText(opaqueFrame.At(0, 0));
    RemoveCameraImageFilter(*camera, opaque);
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
}

// Lights through the forward loop's lit test shader: ambient 0.2 grey and a white directional
// light (intensity 1) along (0, -0.866, 0.5). Quad A faces the camera
// (N.L 0.5), B and C lean so that N.L is 0; a red point light of render mode 1 in front of C
// adds C's additive pass and reaches neither A nor B. On the vertex-lit path the fixed-function
// pass lights A brighter than B.
TEST_F(DrawTest, LightsThroughTheForwardAndVertexLitLoops)
{
    // The point light's fall-off is the built-in attenuation texture, which lives on the context it
    // was made on: a process of its own, whose built-in set is made on this context.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ASSERT_NE(nullptr, GetAttenuationTexture());
    Material* white = LitWhite();
    RenderSettings* settings =
        static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetDefaults();
    settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    m_Assets.push_back(settings);
    SetManagerAt(kRenderSettingsManager, settings);
    settings->OnAfterLoad(kDidLoadFromDisk);
    struct Unset
    {
        ~Unset() { SetManagerAt(kRenderSettingsManager, nullptr); }
    } unset;

    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    auto litQuad = [&](const char* name, const Vector3f& position, const Vector3f& normal) {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Assets.push_back(mesh);
        const Vector3f v[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(1, 1, 0)};
        const Vector3f n[4] = {normal, normal, normal, normal};
        mesh->SetVertices(v, 4);
        mesh->SetNormals(n, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        MeshRenderer* renderer = MakeQuad(name, position, 0.7f, white);
        static_cast<MeshFilter*>(FindComponentOfClass(renderer->GetGameObject(), MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    };
    litQuad("A", Vector3f(-1.8f, 0, 5), facing);
    litQuad("B", Vector3f(0, 0, 5), leaning);
    litQuad("C", Vector3f(1.8f, 0, 5), leaning);

    auto makeLight = [&](const char* name, int type, const Vector3f& position, const Quaternionf& rotation) {
        GameObject* go = MakeObject(name, position, false);
        go->QueryTransform()->SetRotation(rotation);
        Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
        light->SetType(type);
        go->Activate();
        light->OnAfterLoad(kDidLoadFromDisk);
        return light;
    };
    // Turned 60 degrees about x: forward (0, -0.866, 0.5).
    Light* sun = makeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);
    ASSERT_NEAR(0.5f, sun->GetForward().z, 1e-4f);
    ASSERT_NEAR(-0.866f, sun->GetForward().y, 1e-3f);

    Camera* camera = BlueCamera();
    Frame();
    const TestFrame forward = Shot("draw_lit_forward");
    const unsigned char* a = forward.At(12, 32);
    const unsigned char* b = forward.At(32, 32);
    EXPECT_TRUE(RGBNear(a, 178, 178, 178, 2)) << PixelText(a);
    EXPECT_TRUE(RGBNear(b, 51, 51, 51, 2)) << PixelText(b);

    Light* red = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetRange(1.0f);
    red->SetRenderMode(1);
    Frame();
    const TestFrame added = Shot("draw_lit_forward_add");
    // Pixel (52, 31) sees C at (1.849, -0.045, 5), 0.581 from the light (range 1): the squared
    // distance over the squared range is 0.338, below 0.64, so the fall-off is
    // 1 / (1 + 25 x 0.338) = 0.106; N.L 0.994; red gains 0.105 x 255 = 26.8 over the ambient 51.
    const unsigned char* c = added.At(52, 31);
    EXPECT_NEAR(26.8, c[0] - c[1], 2) << PixelText(c);
    EXPECT_NEAR(51, c[1], 1) << PixelText(c);
    // Near C's top right corner, 1.07 from the light, beyond its range: the ambient alone.
    EXPECT_TRUE(RGBNear(added.At(57, 37), 51, 51, 51, 2)) << PixelText(added.At(57, 37));
    EXPECT_TRUE(RGBNear(added.At(12, 32), 178, 178, 178, 2)) << PixelText(added.At(12, 32));
    EXPECT_TRUE(RGBNear(added.At(32, 32), 51, 51, 51, 2)) << PixelText(added.At(32, 32));

    camera->SetRenderingPath(kRenderPathVertex);
    Frame();
    const TestFrame vertexLit = Shot("draw_lit_vertex");
    EXPECT_GT(vertexLit.At(12, 32)[1], vertexLit.At(32, 32)[1] + 40)
        << PixelText(vertexLit.At(12, 32)) << " against " << PixelText(vertexLit.At(32, 32));
}

// The loops hand equal consecutive draws to the batcher: three small quads of one material draw
// with one call through the dynamic batch, and the picture is the one drawn quad by quad (a
// second material splits the run).
TEST_F(DrawTest, EqualNeighboursDrawAsOneDynamicBatch)
{
    BlueCamera();
    Material* red = Colour(ColorRGBAf(1, 0, 0, 1), 2000);
    MakeQuad("left", Vector3f(-2, 0, 6), 0.6f, red);
    MakeQuad("middle", Vector3f(0, 0, 6), 0.6f, red);
    MakeQuad("right", Vector3f(2, 0, 6), 0.6f, red);
    Frame();  // buffers made
    {
        GLCallRecorder calls;
        Frame();
        EXPECT_EQ(1, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    }
    const TestFrame batched = Shot("draw_batched");
    for (int x : {12, 32, 52})
        EXPECT_TRUE(RGBNear(batched.At(x, 32), 255, 0, 0, 0)) << x << ": " << PixelText(batched.At(x, 32));
    EXPECT_TRUE(RGBNear(batched.At(22, 32), 0, 0, 255, 0)) << PixelText(batched.At(22, 32));

    MakeQuad("green", Vector3f(0, 2, 6), 0.6f, Colour(ColorRGBAf(0, 1, 0, 1), 2000));
    Frame();
    GLCallRecorder calls;
    Frame();
    EXPECT_EQ(2, calls.Count("glDrawElements") + calls.Count("glDrawArrays"));
    const TestFrame two = Shot("draw_batched_two_materials");
    EXPECT_TRUE(RGBNear(two.At(32, 52), 0, 255, 0, 0)) << PixelText(two.At(32, 52));
    EXPECT_TRUE(RGBNear(two.At(52, 32), 255, 0, 0, 0)) << PixelText(two.At(52, 32));
}

// A camera asking for both depth textures draws them before itself with the "RenderType"
// subshaders of the built-in depth shaders: inside its render the depth-normals texture holds the
// opaque quad (a normal towards the camera, a small depth) over its clear; both go back to the
// pool after the render.
TEST_F(DrawTest, DepthTexturesAreDrawnBeforeTheCamera)
{
    Material* white = LitWhite();
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    for (const char* file : {"CameraDepthTexture.shader", "CameraDepthNormalTexture.shader"})
    {
        Shader* shader = LoadDataShader(file);
        m_Assets.push_back(shader);
        mapper->AddShader(shader, shader->GetName());
    }
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;

    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera->SetDepthTextureMode(3);
    Mesh* front = FrontQuadMesh();
    MeshRenderer* quad = MakeQuad("quad", Vector3f(0, 0, 5), 1.0f, white);
    static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
        ->SetSharedMesh(PPtr<Mesh>(front));

    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    TestFrame normals;
    bool hadDepth = false;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message != "OnPostRender")
            return;
        CameraRenderLoop& loop = camera->GetRenderLoop();
        hadDepth = loop.depthTexture != nullptr;
        if (loop.depthNormalsTexture == nullptr)
            return;
        RenderTexture* active = RenderTexture::GetActive();
        RenderTexture::SetActive(loop.depthNormalsTexture);
        normals = Shot("draw_depth_normals");
        RenderTexture::SetActive(active);
    };
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    EXPECT_TRUE(hadDepth);
    ASSERT_FALSE(normals.rgba.empty());
    const unsigned char* centre = normals.At(32, 32);
    EXPECT_TRUE(std::abs(centre[0] - 128) <= 1 && std::abs(centre[1] - 128) <= 1 && centre[2] < 8) << PixelText(centre);
    EXPECT_TRUE(RGBNear(normals.At(1, 1), 128, 128, 255, 1)) << PixelText(normals.At(1, 1));
    EXPECT_EQ(nullptr, camera->GetRenderLoop().depthTexture);
    EXPECT_EQ(nullptr, camera->GetRenderLoop().depthNormalsTexture);
    // The camera's own picture is unchanged by them.
    const TestFrame screen = Shot("draw_depth_camera");
    EXPECT_TRUE(RGBNear(screen.At(1, 1), 0, 0, 255, 0)) << PixelText(screen.At(1, 1));
}

// The deferred path on the lights scene draws the forward path's frame: ambient 0.2, a white
// directional light, lit quads A, B and C, a red always-pixel point light of range 1 in front of
// C and a yellow always-pixel spot light shining straight at B, whose cone ends inside B; an
// object whose shader has no deferred passes draws through the forward loop after the deferred
// ones. Both frames hold the point light's fall-off and the spot light's cone and fall-off.
TEST_F(DrawTest, DeferredLightingMatchesTheForwardFrame)
{
    // The lights sample the built-in attenuation texture, which lives on the context it was made
    // on: the test runs in a process of its own, whose built-in set is made on this context.
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    GetRenderSettingsPtr()->SetSpotCookie(PPtr<Texture2D>(DiscCookie()));
    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    LitQuad("A", Vector3f(-1.8f, 0, 5), facing, white);
    LitQuad("B", Vector3f(0, 0, 5), leaning, white);
    LitQuad("C", Vector3f(1.8f, 0, 5), leaning, white);
    // A leftover: the unlit shader has no deferred passes.
    MakeQuad("green", Vector3f(0, 1.6f, 5), 0.3f, Colour(ColorRGBAf(0, 1, 0, 1), -1));
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);
    Light* red = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetRange(1.0f);
    red->SetRenderMode(1);
    // One unit in front of B's centre along B's normal, turned -30 degrees about x so that it
    // shines along (0, 0.5, 0.866), against the normal.
    Light* spot = MakeLight("spot", kLightSpot, Vector3f(0, -0.5f, 5 - 0.8660254f), Quaternionf(-0.2588190f, 0, 0, 0.9659258f));
    spot->SetColor(ColorRGBAf(1, 1, 0, 1));
    spot->SetRange(6.0f);
    spot->SetSpotAngle(60.0f);
    spot->SetRenderMode(1);
    spot->OnAfterLoad(kDidLoadFromDisk);
    ASSERT_NEAR(0.5f, spot->GetForward().y, 1e-4f);

    Camera* camera = BlueCamera();
    Frame();
    const TestFrame forward = Shot("draw_deferred_forward");
    camera->SetRenderingPath(kRenderPathPrePass);
    ASSERT_EQ(kRenderPathPrePass, camera->CalculateRenderingPath());
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    const TestFrame deferred = Shot("draw_deferred");
    ExpectFramesWithin(forward, deferred, 4);

    for (const TestFrame* frame : {&forward, &deferred})
    {
        SCOPED_TRACE(frame == &forward ? "forward" : "deferred");
        // A: ambient 0.2 and the sun at N.L 0.5, 0.7 x 255.
        EXPECT_TRUE(RGBNear(frame->At(12, 32), 178, 178, 178, 3)) << PixelText(frame->At(12, 32));
        // Pixel (52, 31) sees C at (1.849, -0.045, 5), 0.581 from the red light (range 1): the
        // squared distance over the squared range is 0.338, below 0.64, so the fall-off is
        // 1 / (1 + 25 x 0.338) = 0.106; N.L 0.994; red gains 0.105 x 255 = 26.8 over the ambient 51.
        const unsigned char* c = frame->At(52, 31);
        EXPECT_NEAR(26.8, c[0] - c[1], 2) << PixelText(c);
        EXPECT_NEAR(51, c[1], 1) << PixelText(c);
        // Pixel (32, 31) sees B at (0.045, -0.045, 5), 0.979 from the spot light (range 6) and 0.106
        // of the cone's half-width off its axis, inside the cookie's disc (1): the fall-off is
        // 1 / (1 + 25 x 0.979^2 / 36) = 0.600 at N.L 0.998, so red and green read
        // (0.2 + 0.599) x 255 = 203.8 and blue the ambient 51.
        EXPECT_TRUE(RGBNear(frame->At(32, 31), 204, 204, 51, 3)) << PixelText(frame->At(32, 31));
        // B's bottom and sides lie outside the cone (1.25 and 1.15 of its half-width off the axis,
        // the cookie's disc ends at 0.8): the ambient 51 alone.
        for (const auto& xy : {std::make_pair(32, 25), std::make_pair(39, 32), std::make_pair(24, 32)})
            EXPECT_TRUE(RGBNear(frame->At(xy.first, xy.second), 51, 51, 51, 2))
                << xy.first << ", " << xy.second << ": " << PixelText(frame->At(xy.first, xy.second));
        EXPECT_TRUE(RGBNear(frame->At(32, 50), 0, 255, 0, 0)) << PixelText(frame->At(32, 50));
    }
    // The sun is drawn as a quad, the point light as a sphere, the spot light as the pyramid.
    const DeferredLoopRecord& record = GetDeferredLoopRecord();
    int quads = 0, spheres = 0, pyramids = 0;
    for (int v : record.volumes)
        (v == 3 ? quads : v == 2 ? pyramids : spheres) += 1;
    EXPECT_EQ(1, quads);
    EXPECT_EQ(1, spheres);
    EXPECT_EQ(1, pyramids);
}

// Cookies shape a light alike on both paths: a dim white directional light through a cookie of
// stripes one texel wide (repeating every 10 units, the light's default cookie size), and the red
// point light through a cube map cookie whose +z face is dark on its -x half. Each case is drawn
// forward and deferred under the sun; every pixel agrees within 4 levels and the named points
// read the cookie's light or its shadow.
TEST_F(DrawTest, CookiesShapeTheLightAlikeOnBothPaths)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    const Vector3f facing(0, 0, -1), leaning(0, -0.5f, -0.8660254f);
    LitQuad("A", Vector3f(-1.8f, 0, 5), facing, white);
    LitQuad("B", Vector3f(0, 0, 5), leaning, white);
    LitQuad("C", Vector3f(1.8f, 0, 5), leaning, white);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    sun->SetIntensity(1.0f);

    // Stripes: texel columns 0, 2, 4, ... lit, the others dark; repeating.
    Texture2D* stripes =
        static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(stripes);
    stripes->ResetDefaults();
    ASSERT_TRUE(stripes->InitTexture(16, 16, kTexFormatAlpha8, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            stripes->GetRawImageData()[y * 16 + x] = x % 2 == 0 ? 255 : 0;
    stripes->Apply(false, false);
    // The cube: every face lit but +z (the fifth), dark where its s is below one half (towards -x).
    Cubemap* cube = CreateCubemap();
    m_Assets.push_back(cube);
    ASSERT_TRUE(cube->InitCubemap(16, 16, kTexFormatAlpha8, 0));
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                cube->GetRawImageData()[face * 256 + y * 16 + x] = face == 4 && x < 8 ? 0 : 255;
    cube->Apply(false, false);

    struct Point
    {
        int x, y, r, g, b;
    };
    struct Case
    {
        const char* name;
        std::function<Light*()> make;
        std::vector<Point> points;
    };
    const Case cases[] = {
        {"directional_cookie",
         [&] {
             // Shining along +z: N.L 1 on A, 0.866 on B and C; intensity 0.25.
             Light* light = MakeLight("striped", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf::identity());
             light->SetColor(ColorRGBAf(1, 1, 1, 1));
             light->SetIntensity(0.25f);
             light->SetRenderMode(1);
             light->SetCookie(PPtr<Texture>(stripes));
             light->OnAfterLoad(kDidLoadFromDisk);
             return light;
         },
         // The cookie is read at x / 10 + 0.5 (texel column 16 (x / 10 + 0.5) - 0.5): pixel 35
         // sees B at x 0.316, column 8.01 (lit 0.995), so B gains 0.995 x 0.25 x 0.866 x 255 =
         // 54.9 over the ambient 51; pixel 28 sees x -0.316, column 6.99 (lit 0.005), and keeps
         // 51. Pixel 14 sees A at x -1.579, column 4.97 (lit 0.026): the sun's 178.5 and 1.7.
         {{35, 31, 106, 106, 106}, {28, 31, 51, 51, 51}, {14, 31, 180, 180, 180}}},
        {"point_cookie",
         [&] {
             Light* light = MakeLight("red", kLightPoint, Vector3f(1.8f, -0.3f, 4.48f), Quaternionf::identity());
             light->SetColor(ColorRGBAf(1, 0, 0, 1));
             light->SetRange(1.0f);
             light->SetRenderMode(1);
             light->SetCookie(PPtr<Texture>(cube));
             light->OnAfterLoad(kDidLoadFromDisk);
             return light;
         },
         // Pixel (52, 31) sees C at x 1.849, on the lit half of the +z face: the fall-off alone,
         // 26.8 more red (as without the cookie). Pixel (49, 31) sees x 1.579, 0.221 towards -x
         // at 0.52 along z: s 0.29, on the dark half, the ambient 51.
         {{52, 31, 78, 51, 51}, {49, 31, 51, 51, 51}}},
    };
    Camera* camera = BlueCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light* light = c.make();
        ASSERT_TRUE(light->HasCookie());
        camera->SetRenderingPath(kRenderPathForward);
        Frame();
        const TestFrame forward = Shot(std::string("draw_cookie_forward_") + c.name);
        camera->SetRenderingPath(kRenderPathPrePass);
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const TestFrame deferred = Shot(std::string("draw_cookie_deferred_") + c.name);
        ExpectFramesWithin(forward, deferred, 4);
        for (const TestFrame* frame : {&forward, &deferred})
            for (const Point& p : c.points)
                EXPECT_TRUE(RGBNear(frame->At(p.x, p.y), p.r, p.g, p.b, 3))
                    << (frame == &forward ? "forward " : "deferred ") << p.x << ", " << p.y << ": "
                    << PixelText(frame->At(p.x, p.y));
        light->SetEnabled(false);
    }
}

// A deferred camera with a partial viewport draws only inside it, as the forward path does: a
// full-screen red camera below, a camera on the right half (and another on the top-left quarter)
// drawing a lit quad under the sun.
TEST_F(DrawTest, DeferredCameraKeepsToItsViewport)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1), white);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
    sun->SetColor(ColorRGBAf(1, 1, 1, 1));
    Camera* under = MakeCamera("under", -1, false);
    under->SetClearFlags(kCameraClearSolidColor);
    under->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    under->SetCullingMask(0);
    struct Case
    {
        Rectf viewport;
        int insideX, insideY, outsideX, outsideY;
    };
    int shot = 0;
    for (const Case& c : {Case{Rectf(0.5f, 0, 0.5f, 1), 48, 32, 16, 32}, Case{Rectf(0, 0.5f, 0.5f, 0.5f), 16, 48, 48, 16}})
    {
        Camera* camera = BlueCamera();
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetRenderingPath(kRenderPathForward);
        Frame();
        const std::string name = "draw_deferred_viewport" + std::to_string(++shot);
        const TestFrame forward = Shot(name + "_forward");
        camera->SetRenderingPath(kRenderPathPrePass);
        Frame();
        const TestFrame deferred = Shot(name);
        ExpectFramesWithin(forward, deferred, 4);
        EXPECT_TRUE(RGBNear(deferred.At(c.outsideX, c.outsideY), 255, 0, 0, 0))
            << PixelText(deferred.At(c.outsideX, c.outsideY));
        // The quad's centre is lit by the sun (N.L 0.5) and the ambient 0.2: 178.
        EXPECT_TRUE(RGBNear(deferred.At(c.insideX, c.insideY), 178, 178, 178, 3))
            << PixelText(deferred.At(c.insideX, c.insideY));
        Destroy(camera->GetGameObjectPtr());
    }
}

// A deferred camera asked for depth and normals (mode 2) publishes its loop's combined texture:
// the deferred quad's and, drawn into it after their forward pass, the leftover quad's normal and
// depth; pixels nothing drew hold the empty value.
TEST_F(DrawTest, DeferredDepthNormalsHoldTheLeftovers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    Shader* depthNormals = LoadDataShader("CameraDepthNormalTexture.shader");
    m_Assets.push_back(depthNormals);
    GetScriptMapperPtr()->AddShader(depthNormals, depthNormals->GetName());
    // Opaque, unlit and without deferred passes: a leftover the depth-normals shader draws.
    Material* green = OpaqueGreen(-1);
    Mesh* front = FrontQuadMesh();
    for (auto [name, x, material] : {std::tuple<const char*, float, Material*>{"lit", -1.5f, white},
                                     std::tuple<const char*, float, Material*>{"leftover", 1.5f, green}})
    {
        MeshRenderer* quad = MakeQuad(name, Vector3f(x, 0, 5), 0.7f, material);
        static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(front));
    }
    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetRenderingPath(kRenderPathPrePass);
    camera->SetDepthTextureMode(2);
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    TestFrame normals;
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        RenderTexture* texture = GetDeferredLoopRecord().depthNormalsTexture;
        if (message != "OnPostRender" || texture == nullptr)
            return;
        RenderTexture* active = RenderTexture::GetActive();
        RenderTexture::SetActive(texture);
        normals = Shot("draw_deferred_depth_normals");
        RenderTexture::SetActive(active);
    };
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
    ASSERT_FALSE(normals.rgba.empty());
    EXPECT_EQ(1, GetDeferredLoopRecord().depthNormalsAfterPass);
    // Both quads face the camera 5 units away: normal (0, 0) in red and green, depth 5 / far in
    // blue and alpha.
    for (int x : {12, 52})
    {
        const unsigned char* p = normals.At(x, 32);
        EXPECT_TRUE(std::abs(p[0] - 128) <= 1 && std::abs(p[1] - 128) <= 1 && p[2] < 8) << x << ": " << PixelText(p);
    }
    EXPECT_TRUE(RGBNear(normals.At(32, 60), 128, 128, 255, 1)) << PixelText(normals.At(32, 60));
}

// What the deferred loop draws for one light or camera setting (the loop's own record): without
// any deferred-capable shader every object is a leftover and the light buffer is a 16 x 16 one of
// (1, 1, 1, 1); a point light taller than a quarter of the screen draws the finer sphere, a smaller
// one the icosahedron after marking its volume; a spot whose volume encloses the camera culls front
// faces with the depth test greater; a camera that does not clear keeps depth and stencil.
TEST_F(DrawTest, DeferredLoopDrawsEachLightAsItsCaseAsks)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    struct Case
    {
        const char* name;
        bool lit;          // the quad's shader has deferred passes
        int lightType;     // -1: none
        Vector3f position; // of the light
        float range;
        int clearFlags;
        int volume;        // of the last light draw (0 icosahedron, 1 icosphere, 2 pyramid), -1 none
        int markings;
        int inside;        // the last draw culls front faces with the depth test greater
    };
    const Case cases[] = {
        {"no deferred shader", false, -1, Vector3f(0, 0, 0), 1, kCameraClearSolidColor, -1, 0, 0},
        {"tall point", true, kLightPoint, Vector3f(0, 0, 4), 2.5f, kCameraClearSolidColor, 1, 1, 0},
        {"small point", true, kLightPoint, Vector3f(0.5f, 0, 4.8f), 0.3f, kCameraClearSolidColor, 0, 1, 0},
        {"spot around the camera", true, kLightSpot, Vector3f(0, 0, 0), 20, kCameraClearSolidColor, 2, 0, 1},
        {"no clear", true, kLightPoint, Vector3f(0, 0, 4), 2.5f, kCameraClearNothing, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshRenderer* quad = LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1),
                                     c.lit ? white : Colour(ColorRGBAf(0, 1, 0, 1), 2000));
        Light* light = nullptr;
        if (c.lightType >= 0)
        {
            light = MakeLight("light", c.lightType, c.position, Quaternionf::identity());
            light->SetRange(c.range);
            light->SetSpotAngle(60);
            light->SetRenderMode(1);
        }
        Camera* camera = MakeCamera("camera", 0, true);
        camera->SetClearFlags(c.clearFlags);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera->SetRenderingPath(kRenderPathPrePass);
        MessageProbe* probe =
            static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
        TestFrame lightBuffer;
        int bufferWidth = 0, bufferHeight = 0;
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            RenderTexture* texture = GetDeferredLoopRecord().lightBuffer;
            if (message != "OnPostRender" || texture == nullptr)
                return;
            bufferWidth = texture->GetWidth();
            bufferHeight = texture->GetHeight();
            RenderTexture* active = RenderTexture::GetActive();
            RenderTexture::SetActive(texture);
            lightBuffer = ReadTestFrame(std::min(bufferWidth, 64), std::min(bufferHeight, 64));
            RenderTexture::SetActive(active);
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        ASSERT_FALSE(lightBuffer.rgba.empty());
        EXPECT_EQ(!c.lit, record.lightBufferFallback);
        if (!c.lit)
        {
            EXPECT_EQ(16, bufferWidth);
            EXPECT_EQ(16, bufferHeight);
            EXPECT_TRUE(record.volumes.empty());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_TRUE(RGBNear(lightBuffer.At(x, y), 255, 255, 255, 0) && lightBuffer.At(x, y)[3] == 255)
                        << x << ", " << y << ": " << PixelText(lightBuffer.At(x, y));
        }
        else
        {
            EXPECT_EQ(64, bufferWidth);
            // Where the light reaches the quad the buffer holds exp2(-light), below 1.
            int darkest = 255;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    darkest = std::min(darkest, (int)lightBuffer.At(x, y)[0]);
            EXPECT_LT(darkest, 250);
            ASSERT_FALSE(record.volumes.empty());
            EXPECT_EQ(c.volume, record.volumes.back());
            ASSERT_FALSE(record.insideCamera.empty());
            EXPECT_EQ(c.inside, record.insideCamera.back());
        }
        EXPECT_EQ(c.markings, record.markings);
        EXPECT_EQ(c.clearFlags == kCameraClearNothing ? 1u : 7u, record.baseClearBits);
        Destroy(camera->GetGameObjectPtr());
        if (light != nullptr)
            Destroy(light->GetGameObjectPtr());
        Destroy(quad->GetGameObjectPtr());
    }
}

// The base pass's stencil reference of each object: drawn and neither lightmapped nor probe-lit
// (192); beyond the shadow distance as well (224); on a layer a light leaves out, that layer's bit
// (layer 3 is the only one left out: bit 3, 200).
TEST_F(DrawTest, DeferredBasePassMarksShadowDistanceAndLeftOutLayers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    SetQualityShadows(1, 10);
    LitQuad("near", Vector3f(-1, 0, 5), Vector3f(0, 0, -1), white);
    MeshRenderer* far = LitQuad("far", Vector3f(0, 0, 30), Vector3f(0, 0, -1), white);
    far->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    MeshRenderer* leftOut = LitQuad("left out", Vector3f(1, 0, 5), Vector3f(0, 0, -1), white);
    leftOut->GetGameObject().SetLayer(3);
    Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf::identity());
    sun->SetCullingMask(~(1u << 3));
    Camera* camera = BlueCamera();
    camera->SetRenderingPath(kRenderPathPrePass);
    Frame();
    std::vector<int> refs(GetDeferredLoopRecord().baseReferences.begin(), GetDeferredLoopRecord().baseReferences.end());
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(std::vector<int>({192, 200, 224}), refs);
}

// Baked lights and shadow receivers (the loop's record): a light baked as well as real-time
// (lightmapping 1) draws once, reference 192 (only objects neither lightmapped nor probe-lit), in
// single-lightmap mode, and twice (192, then 128 for objects within the shadow distance) with dual
// lightmaps; a shadow-casting sun asks for its map over a deferred object (every one drawn counts
// as a receiver) but not when the only object is a leftover that receives no shadows (empty
// receiver bounds).
TEST_F(DrawTest, DeferredBakedLightsAndShadowReceivers)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    SetQualityShadows(1, 50);
    LightmapSettings* lightmaps = static_cast<LightmapSettings*>(
        CreateObjectOfClass(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(lightmaps);
    SetManagerAt(kLightmapSettingsManager, lightmaps);
    struct Unset
    {
        ~Unset() { SetManagerAt(kLightmapSettingsManager, nullptr); }
    } unset;
    struct Case
    {
        const char* name;
        bool baked;  // a baked point light; else a shadow-casting sun
        int lightmapsMode;
        bool receives;
        std::vector<int> references, readMasks;
        int shadowMaps;
    };
    const Case cases[] = {
        {"baked, single lightmaps", true, 0, true, {192}, {192}, 0},
        {"baked, dual lightmaps", true, 1, true, {192, 128}, {192, 224}, 0},
        {"shadowed sun over a deferred object", false, 0, true, {128}, {128}, 1},
        {"shadowed sun, no receiver", false, 0, false, {128}, {128}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        lightmaps->SetLightmapsMode(c.lightmapsMode);
        // Without receivers the quad is a leftover (no deferred passes) that receives no shadows.
        MeshRenderer* quad = LitQuad("quad", Vector3f(0, 0, 5), Vector3f(0, 0, -1),
                                     c.receives ? white : Colour(ColorRGBAf(0, 1, 0, 1), 2000));
        quad->SetReceiveShadows(c.receives);
        Light* light;
        if (c.baked)
        {
            light = MakeLight("baked", kLightPoint, Vector3f(0.5f, 0, 4.8f), Quaternionf::identity());
            light->SetRange(0.3f);
            light->SetRenderMode(1);
            light->SetLightmappingMode(kLightmappingAuto);
            light->SetActuallyLightmapped(true);
        }
        else
        {
            light = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
            light->GetWritableShadows().m_Type = 1;
        }
        Camera* camera = BlueCamera();
        camera->SetRenderingPath(kRenderPathPrePass);
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        EXPECT_EQ(c.references, std::vector<int>(record.references.begin(), record.references.end()));
        EXPECT_EQ(c.readMasks, std::vector<int>(record.readMasks.begin(), record.readMasks.end()));
        EXPECT_EQ(0, record.markings);
        EXPECT_EQ(c.shadowMaps, record.shadowMapRenders);
        Destroy(camera->GetGameObjectPtr());
        Destroy(light->GetGameObjectPtr());
        Destroy(quad->GetGameObjectPtr());
    }
}

// Two neighbours of one static batch whose LOD fades differ by 0.001 continue the batch in the
// base pass (tolerance 0.0625) but not in the final pass (1e-6); equal fades batch in both.
TEST_F(DrawTest, DeferredStaticBatchKeepsEachPassLODFadeTolerance)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    MeshRenderer* quads[2] = {LitQuad("left", Vector3f(-1, 0, 5), Vector3f(0, 0, -1), white),
                              LitQuad("right", Vector3f(1, 0, 5), Vector3f(0, 0, -1), white)};
    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetRenderingPath(kRenderPathPrePass);
    Frame();
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    struct Case
    {
        float secondFade;
        int base, final;
    };
    for (const Case& c : {Case{0.501f, 1, 0}, Case{0.5f, 1, 1}})
    {
        int base = -1, final = -1;
        // The loop run by hand on the camera's render state, inside its render, on a list of the
        // two quads as one static batch.
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            if (message != "OnPreRender")
                return;
            VisibleNode nodes[2];
            RenderObjectList objects(kMemTempAlloc);
            for (int i = 0; i < 2; ++i)
            {
                static_cast<TransformInfo&>(nodes[i]) = quads[i]->GetTransformInfo();
                nodes[i].renderer = quads[i];
                nodes[i].lodFade = i == 0 ? 0.5f : c.secondFade;
                RenderObject& object = objects.emplace_back();
                object.material = white;
                object.shader = white->GetShader();
                object.queue = 2000;
                object.lightmapIndex = 255;
                object.staticBatchIndex = 7;
                object.sortDistance = -25.0f - (float)i;
                object.cameraDepth = 5.0f;
                object.visibleNode = &nodes[i];
            }
            CameraRenderLoop& loop = camera->GetRenderLoop();
            loop.PrepareFrame(false, false);
            RenderObjectList leftovers(kMemTempAlloc);
            RenderTexture *normals = nullptr, *depthNormals = nullptr, *shadowMap = nullptr;
            bool flag = true;
            RenderDeferredLoop(loop, objects, leftovers, normals, depthNormals, shadowMap, nullptr, false, flag);
            EXPECT_TRUE(leftovers.empty());
            EXPECT_FALSE(flag);
            base = GetDeferredLoopRecord().baseBatched;
            final = GetDeferredLoopRecord().finalBatched;
            loop.ReleaseTemporaryTextures();
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        EXPECT_EQ(c.base, base) << c.secondFade;
        EXPECT_EQ(c.final, final) << c.secondFade;
    }
}

// The leftovers' depth joins the normals buffer (and the target's depth) before lighting: all of
// them when the camera asks for depth (mode 1), which also adds the opaque-tagged objects of the
// transparent queues after their pass; without the depth bit only under a shadow-casting sun, and
// then only shadow receivers. The loop publishes its target's depth as "_CameraDepthTexture".
TEST_F(DrawTest, DeferredLeftoversJoinTheNormalsBufferDepth)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    Material* white = InstallDeferredResources();
    ASSERT_NE(nullptr, white);
    Shader* depthNormals = LoadDataShader("CameraDepthNormalTexture.shader");
    m_Assets.push_back(depthNormals);
    GetScriptMapperPtr()->AddShader(depthNormals, depthNormals->GetName());
    Mesh* front = FrontQuadMesh();
    Material* green = OpaqueGreen(-1);
    Material* lateGreen = OpaqueGreen(3000);
    struct Case
    {
        const char* name;
        int depthMode;
        bool shadowedSun, receives;
        int drawn;
    };
    const Case cases[] = {
        {"depth asked", 1, false, true, 2},
        {"nothing asks", 0, false, true, 0},
        {"shadowed sun, receiver", 0, true, true, 1},
        {"shadowed sun, no receiver", 0, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> quads;
        for (auto [name, x, y, material] :
             {std::tuple<const char*, float, float, Material*>{"lit", -1.5f, 0, white},
              std::tuple<const char*, float, float, Material*>{"leftover", 1.5f, 0, green},
              std::tuple<const char*, float, float, Material*>{"late", 0, 1.8f, lateGreen}})
        {
            MeshRenderer* quad = MakeQuad(name, Vector3f(x, y, 5), 0.7f, material);
            static_cast<MeshFilter*>(FindComponentOfClass(quad->GetGameObject(), MeshFilter::kClassID))
                ->SetSharedMesh(PPtr<Mesh>(front));
            quad->SetReceiveShadows(c.receives);
            quads.push_back(quad);
        }
        Light* sun = MakeLight("sun", kLightDirectionalType, Vector3f(0, 0, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
        sun->GetWritableShadows().m_Type = c.shadowedSun ? 1 : 0;
        Camera* camera = MakeCamera("camera", 0, true);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetRenderingPath(kRenderPathPrePass);
        camera->SetDepthTextureMode(c.depthMode);
        MessageProbe* probe =
            static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
        TestFrame normals;
        probe->onMessage = [&](MessageProbe&, const std::string& message) {
            RenderTexture* texture = GetDeferredLoopRecord().normalsBuffer;
            if (message != "OnPostRender" || texture == nullptr)
                return;
            RenderTexture* active = RenderTexture::GetActive();
            RenderTexture::SetActive(texture);
            normals = Shot(std::string("draw_deferred_normals_") + std::to_string(c.depthMode) +
                           (c.shadowedSun ? "_sun" : "") + (c.receives ? "" : "_off"));
            RenderTexture::SetActive(active);
        };
        ConsoleCapture console;
        Frame();
        EXPECT_EQ(0, console.MessageCount()) << (console.MessageCount() ? console.Texts()[0] : "");
        const DeferredLoopRecord& record = GetDeferredLoopRecord();
        EXPECT_EQ(c.drawn, record.depthIntoNormals);
        EXPECT_TRUE(record.publishedDepth);
        ASSERT_FALSE(normals.rgba.empty());
        // The deferred quad's pixel holds its normal (0, 0) and depth 5 / far; the leftover's the
        // same when its depth was drawn, else the buffer's clear (0, 0, 0, 0).
        const unsigned char* lit = normals.At(17, 32);
        EXPECT_TRUE(std::abs(lit[0] - 128) <= 1 && std::abs(lit[1] - 128) <= 1 && lit[2] < 8) << PixelText(lit);
        const unsigned char* leftover = normals.At(47, 32);
        const bool holdsDepth =
            std::abs(leftover[0] - 128) <= 1 && std::abs(leftover[1] - 128) <= 1 && leftover[2] < 8;
        const bool cleared = RGBNear(leftover, 0, 0, 0, 0) && leftover[3] == 0;
        EXPECT_TRUE(c.drawn > 0 ? holdsDepth : cleared) << PixelText(leftover);
        Destroy(camera->GetGameObjectPtr());
        Destroy(sun->GetGameObjectPtr());
        for (MeshRenderer* quad : quads)
            Destroy(quad->GetGameObjectPtr());
    }
}

// The stencil table of the layers lights leave out and the base pass's references.
TEST(DeferredStencil, LayerBitsAndReferences)
{
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, (1u << 2) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 30));
    EXPECT_EQ(3, table.bit[2]);
    EXPECT_EQ(2, table.bit[5]);
    EXPECT_EQ(1, table.bit[8]);
    EXPECT_EQ(0, table.bit[9]);
    EXPECT_EQ(-1, table.bit[30]);
    EXPECT_EQ(-1, table.bit[0]);
    EXPECT_EQ(4, table.count);
    struct Case
    {
        bool within, lit;
        int bit, ref;
    };
    for (Case c : {Case{true, true, -1, 128}, Case{true, false, -1, 192}, Case{false, false, -1, 224},
                   Case{false, true, 3, 168}, Case{true, true, 0, 129}})
        EXPECT_EQ(c.ref, DeferredBaseStencilRef(c.within, c.lit, c.bit)) << c.within << c.lit << c.bit;
}

// The light volumes enclose their light's reach: the spheres have inradius 1, the pyramid its apex
// at the origin and its base corners at (+-1, +-1, 1).
TEST(DeferredVolumes, MeshesEncloseTheLight)
{
    for (int kind : {0, 1})
    {
        Mesh* mesh = GetLightVolumeMesh(kind);
        ASSERT_NE(nullptr, mesh);
        const AABB bounds = mesh->GetBounds();
        EXPECT_GE(bounds.GetExtent().x, 1.0f) << kind;
        EXPECT_LT(bounds.GetExtent().x, 1.3f) << kind;
    }
    EXPECT_GT(GetLightVolumeMesh(1)->GetVertexCount(), GetLightVolumeMesh(0)->GetVertexCount());
    const AABB pyramid = GetLightVolumeMesh(2)->GetBounds();
    EXPECT_NEAR(0.5f, pyramid.GetCenter().z, 1e-5f);
    EXPECT_NEAR(1.0f, pyramid.GetExtent().x, 1e-5f);
}

// A light's halo on screen: a white point light of range 2 ten units ahead of a 90-degree camera,
// halo strength 0.5 (size 1, colour 128): only pixels 29-34 of the centre row and column brighten,
// the centre by the colour times the fall-off texture's centre texel; the rest is the clear colour.
TEST_F(DrawTest, LightHaloDrawsAroundTheLight)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    Shader* haloShader = LoadDataShader("Internal-Halo.shader");
    m_Assets.push_back(haloShader);
    mapper->AddShader(haloShader, haloShader->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    RenderSettings* settings =
        static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetDefaults();
    m_Assets.push_back(settings);
    SetManagerAt(kRenderSettingsManager, settings);
    settings->OnAfterLoad(kDidLoadFromDisk);
    HaloManager* halos =
        static_cast<HaloManager*>(CreateObjectOfClass(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerAt(kHaloManager, halos);
    halos->OnAfterLoad(kDidLoadFromDisk);
    struct Unset
    {
        HaloManager* halos;
        ~Unset()
        {
            SetManagerAt(kHaloManager, nullptr);
            DeleteObject(halos);
            SetManagerAt(kRenderSettingsManager, nullptr);
            SetManagerAt(kScriptMapperManager, nullptr);
        }
    } unset{halos};

    GameObject* go = MakeObject("light", Vector3f(0, 0, 10), false);
    Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
    light->SetType(kLightPoint);
    light->SetRange(2.0f);
    light->SetDrawHalo(true);
    go->Activate();
    light->OnAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, halos->GetHalos().size());
    EXPECT_FLOAT_EQ(1.0f, halos->GetHalos()[0].size);
    EXPECT_EQ(128, halos->GetHalos()[0].colour[0]);

    Camera* camera = MakeCamera("camera", 0, false);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera->SetFieldOfView(90.0f);
    Frame();
    const TestFrame frame = Shot("draw_halo");
    int brightened = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const unsigned char* p = frame.At(x, y);
            const bool inside = x >= 29 && x <= 34 && y >= 29 && y <= 34;
            if (!inside)
            {
                EXPECT_TRUE(RGBNear(p, 0, 0, 0, 0)) << x << ", " << y << ": " << PixelText(p);
            }
            brightened += p[0] > 0;
        }
    EXPECT_GT(brightened, 4);
    // The halo is 3.2 pixels wide each way; the pixel nearest the centre lies half a pixel off it
    // in x and y, where the fall-off 1 - r² is 1 - 2 x (0.5 / 3.2)² of the halo colour 128.
    const int expected = (int)std::lround(128.0 * (1.0 - 2.0 * (0.5 / 3.2) * (0.5 / 3.2)));
    for (int y : {31, 32})
        for (int x : {31, 32})
            EXPECT_TRUE(RGBNear(frame.At(x, y), expected, expected, expected, 3)) << PixelText(frame.At(x, y));

    // Every halo in one draw of 21 vertices each; nothing under a replacement shader or without
    // the halo shader.
    const int second = halos->AddHalo();
    const uint8_t grey[4] = {64, 64, 64, 255};
    halos->UpdateHalo(second, Vector3f(2, 0, 10), grey, 1.0f, 1);
    ScriptMapper* empty =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(empty);
    GetCameraManager().SetCurrentCamera(camera);
    struct DrawCase
    {
        const char* what;
        bool replaced, withShader;
        int draws;
    };
    for (const DrawCase& c : {DrawCase{"two halos", false, true, 1}, DrawCase{"replacement shader", true, true, 0},
                              DrawCase{"no halo shader", false, false, 0}})
    {
        CullResults results;
        results.replacementShader = c.replaced ? haloShader : nullptr;
        SetManagerAt(kScriptMapperManager, c.withShader ? mapper : empty);
        GetGfxDevice().ResetFrameStats();
        halos->RenderRenderable(results);
        EXPECT_EQ(c.draws, GetGfxDevice().GetFrameStats().drawCalls) << c.what;
        if (c.draws == 1)
        {
            EXPECT_EQ(2 * HaloManager::kVerticesPerHalo, GetGfxDevice().GetFrameStats().vertices) << c.what;
        }
    }
    SetManagerAt(kScriptMapperManager, mapper);
    GetCameraManager().SetCurrentCamera(nullptr);
    halos->DeleteHalo(second);

    // Switching the halo off removes its record.
    light->SetDrawHalo(false);
    light->UpdateHalo();
    EXPECT_TRUE(halos->GetHalos().empty());
}

// A lens flare drawn after the camera: one point flare ten units straight ahead with one white
// element at position 1 of size 20 and the white texture, through a 90-degree camera: pixels
// 26-37 of the centre row are white, 25 and 38 keep the clear colour.
TEST_F(DrawTest, LensFlareDrawsItsElementAtTheScreenCentre)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ASSERT_NE(nullptr, GetWhiteTexture());
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Assets.push_back(mapper);
    Shader* flareShader = LoadDataShader("Internal-Flare.shader");
    m_Assets.push_back(flareShader);
    mapper->AddShader(flareShader, flareShader->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    struct Unset
    {
        ~Unset() { SetManagerAt(kScriptMapperManager, nullptr); }
    } unset;

    FlareAsset flare;
    flare.texture = PPtr<Texture>(static_cast<Texture*>(GetWhiteTexture()));
    FlareElement element;
    element.position = 1.0f;
    element.size = 20.0f;
    flare.elements.push_back(element);
    FlareManager& flares = GetFlareManager();
    const int handle = flares.AddFlare();
    flares.UpdateFlare(handle, &flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1, 6);

    Camera* camera = MakeCamera("camera", 0, true);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    camera->SetFieldOfView(90.0f);
    flares.RegisterCamera(*camera);
    MessageProbe* probe =
        static_cast<MessageProbe*>(FindComponentOfClass(camera->GetGameObject(), MessageProbe::kClassID));
    probe->onMessage = [&](MessageProbe&, const std::string& message) {
        if (message == "OnPostRender")
            flares.RenderFlares();
    };
    Frame();
    const TestFrame frame = Shot("draw_flare");
    for (int x = 26; x <= 37; ++x)
        EXPECT_TRUE(RGBNear(frame.At(x, 32), 255, 255, 255, 0)) << x << ": " << PixelText(frame.At(x, 32));
    for (int x : {25, 38})
        EXPECT_TRUE(RGBNear(frame.At(x, 32), 0, 0, 255, 0)) << x << ": " << PixelText(frame.At(x, 32));

    // Without a texture nothing is drawn.
    flare.texture = PPtr<Texture>();
    Frame();
    const TestFrame none = Shot("draw_flare_no_texture");
    EXPECT_TRUE(RGBNear(none.At(32, 32), 0, 0, 255, 0)) << PixelText(none.At(32, 32));
    flares.UnregisterCamera(*camera);
    flares.DeleteFlare(handle);
}

// A target without a depth surface with stencil cannot hold the base pass's depth and stencil: a
// camera drawing into it renders forward.
TEST_F(DrawTest, DeferredNeedsATargetWithDepth)
{
    ASSERT_TRUE(gGraphicsCaps.hasDeferredLighting);
    EXPECT_TRUE(CanRenderDeferred(nullptr));
    for (int depth : {0, 1, 2})
    {
        RenderTexture* target =
            static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        target->ChangeWidth(16);
        target->ChangeHeight(16);
        target->ChangeDepthFormat(depth);
        ASSERT_TRUE(target->Create());
        EXPECT_EQ(depth == 2, CanRenderDeferred(target)) << depth;
        DeleteObject(target);
    }
    const bool saved = gGraphicsCaps.hasDeferredLighting;
    gGraphicsCaps.hasDeferredLighting = false;
    EXPECT_FALSE(CanRenderDeferred(nullptr));
    gGraphicsCaps.hasDeferredLighting = saved;
}

// What the engine makes for itself (the built-in textures, the default and empty materials, the
// loops' hidden materials) is destroyed by the classes' clean-up, while the allocators it came from
// still exist: nothing of it is left in the object map after CleanupAllClasses.
TEST(EngineCleanup, TheClassesCleanUpDestroysTheEnginesOwnObjects)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InitBuiltinTextures();
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Shader* halo = LoadDataShader("Internal-Halo.shader");
    mapper->AddShader(halo, halo->GetName());
    SetManagerAt(kScriptMapperManager, mapper);
    static PPtr<Material> s_Kept;
    Material* hidden = GetHiddenShaderMaterial(halo->GetName(), s_Kept);
    ASSERT_NE(nullptr, hidden);

    const std::pair<const char*, Object*> owned[] = {
        {"white texture", GetWhiteTexture()},        {"attenuation texture", GetAttenuationTexture()},
        {"default cubemap", GetDefaultCubemap()},    {"default material", Material::GetDefaultMaterial()},
        {"empty material", Material::GetEmptyMaterial()}, {"hidden material", hidden},
    };
    std::vector<std::pair<const char*, int>> ids;
    for (const auto& entry : owned)
    {
        ASSERT_NE(nullptr, entry.second) << entry.first;
        ids.emplace_back(entry.first, entry.second->GetInstanceID());
    }

    CleanupAllClasses();
    for (const auto& entry : ids)
        EXPECT_EQ(nullptr, FindObjectInIDMap(entry.second)) << entry.first;
    EXPECT_EQ(nullptr, s_Kept.Dereference());
    EXPECT_EQ(nullptr, GetWhiteTexture());

    SetManagerAt(kScriptMapperManager, nullptr);
    DeleteObject(mapper);
    DeleteObject(halo);
}
