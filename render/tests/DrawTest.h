// The drawing tests' fixture (DrawTests.cpp, DrawLightTests.cpp, DrawDeferredTests.cpp,
// DrawHaloFlareTests.cpp): a 64 x 64 headless context and GLES 2.0 device of the test's own, the
// test shaders, quads, lights and materials the tests build their scenes from, and the frames'
// comparison.
#pragma once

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
#include "textures/RenderTexture.h"
#include "render/imagefilters/ImageFilters.h"
#include "render/lights/Light.h"
#include "render/lights/RenderSettings.h"
#include "render/loops/DeferredRenderLoop.h"
#include "render/loops/RenderLoop.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "textures/BuiltinTextures.h"
#include "textures/Cubemap.h"
#include "textures/LightmapSettings.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/tests/TestGLDevice.h"
#include "textures/Texture2D.h"
#include "player/QualitySettings.h"
#include "render/flare/FlareManager.h"
#include "render/halo/HaloManager.h"
#include "render/loops/Skybox.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "render/tests/CameraTestSupport.h"

// A shader from the text file at folder/file.
inline Shader* LoadShaderFile(const std::string& folder, const char* file)
{
    std::ifstream in(folder + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file;
    return shader;
}

// The test shaders (data/tests/draw/shaders) and the engine's own (builtin/shaders).
inline Shader* LoadTestShader(const char* file)
{
    return LoadShaderFile(QUARN_DRAW_TEST_DATA "/shaders", file);
}

inline Shader* LoadDataShader(const char* file)
{
    return LoadShaderFile(QUARN_BUILTIN_DIR "/shaders", file);
}

inline bool RGBNear(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// What the test filters did: the components in the order their filters ran, and the material
// they blit through.
inline std::vector<Component*> g_FilterRuns;
inline Material* g_FilterMaterial = nullptr;

inline void InvertingFilter(Component* component, RenderTexture* source, RenderTexture* destination)
{
    g_FilterRuns.push_back(component);
    Graphics::Blit(source, destination, g_FilterMaterial, -1, true);
}

inline ImageFilter FilterOf(Component* component)
{
    ImageFilter filter;
    filter.component = component;
    filter.callback = &InvertingFilter;
    return filter;
}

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
