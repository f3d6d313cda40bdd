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
#include "textures/RenderTexture.h"
#include "textures/TempRenderTexturePool.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "player/GameObjectUtility.h"
#include "render/imagefilters/ImageFilters.h"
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
        // A table test tears down and sets up again between its cases.
        m_Assets.clear();
        DeleteObject(m_Quad);
        m_Quad = nullptr;
        DestroyTestGLDevice(m_Device, m_SavedDevice);
        m_Device = nullptr;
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
    MeshRenderer* MakeQuad(const char* name, const Vector3f& position, float halfSize, Material* material,
                           int layer = 0, bool withProbe = false)
    {
        GameObject* go = MakeObject(name, position, false);
        go->SetLayer(layer);
        if (withProbe)
            Quarn::AddComponentByClassID(*go, MessageProbe::kClassID, nullptr, nullptr, 0);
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

// Two cameras side by side over a grey screen: "left" (depth 0, the left half) clears red and sees
// a green quad on layer 8, "right" (depth 1, the right half) clears blue and sees a yellow quad on
// layer 9. Each quad sits in the middle of its camera's half.
class TwoCameraFrameTest : public CameraFrameTest
{
protected:
    void SetUp() override
    {
        CameraFrameTest::SetUp();
        m_Left = ClearingCamera("left", 0, ColorRGBAf(1, 0, 0, 1));
        m_Left->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
        m_Left->SetCullingMask(1u << 8);
        m_Right = ClearingCamera("right", 1, ColorRGBAf(0, 0, 1, 1));
        m_Right->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
        m_Right->SetCullingMask(1u << 9);
        Shader* green = NewShader("Shader \"Tests/FrameGreen\" { SubShader { Pass { Cull Off Lighting Off Color (0,1,0,1) } } }");
        Shader* yellow = NewShader("Shader \"Tests/FrameYellow\" { SubShader { Pass { Cull Off Lighting Off Color (1,1,0,1) } } }");
        m_GreenQuad = MakeQuad("green", Vector3f(0, 0, 5), 0.5f, NewMaterial(green), 8, true);
        MakeQuad("yellow", Vector3f(0, 0, 5), 0.5f, NewMaterial(yellow), 9);
        m_LeftID = m_Left->GetInstanceID();
        m_LeftObjectID = m_Left->GetGameObject().GetInstanceID();
    }

    // A frame over a grey screen, written as frame_<name>.png.
    TestFrame GreyFrame(const std::string& name)
    {
        RenderTexture::SetActive(nullptr);
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, 64, 64);
        GraphicsHelper::ClearActiveTarget(7, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f, 0);
        Frame();
        return Shot("frame_" + name);
    }

    struct Expect
    {
        const char* what;
        int x, y, r, g, b;
    };
    static void ExpectPixels(const TestFrame& frame, std::initializer_list<Expect> points, const std::string& context)
    {
        for (const Expect& p : points)
            EXPECT_TRUE(Near(frame.At(p.x, p.y), p.r, p.g, p.b, 2))
                << context << ": " << p.what << " at " << p.x << "," << p.y << ": " << PixelText(frame.At(p.x, p.y));
    }
    // The right camera's picture: blue with the yellow quad in its middle.
    static void ExpectRightHalf(const TestFrame& frame, const std::string& context)
    {
        ExpectPixels(frame, {{"right clear", 40, 5, 0, 0, 255}, {"right clear", 62, 60, 0, 0, 255},
                             {"yellow quad", 48, 32, 255, 255, 0}},
                     context);
    }
    static void ExpectLeftGrey(const TestFrame& frame, const std::string& context)
    {
        ExpectPixels(frame, {{"left untouched", 5, 5, 128, 128, 128}, {"left untouched", 16, 32, 128, 128, 128},
                             {"left untouched", 30, 60, 128, 128, 128}},
                     context);
    }
    static void ExpectLeftDrawn(const TestFrame& frame, const std::string& context)
    {
        ExpectPixels(frame, {{"left clear", 5, 5, 255, 0, 0}, {"green quad", 16, 32, 0, 255, 0}}, context);
    }
    bool LeftGone() const
    {
        return FindObjectInIDMap(m_LeftID) == nullptr;
    }

    Camera* m_Left = nullptr;
    Camera* m_Right = nullptr;
    MeshRenderer* m_GreenQuad = nullptr;
    int m_LeftID = 0;
    int m_LeftObjectID = 0;
};

// The left camera destroys itself or its game object in one of its rendering messages. It hears
// nothing after that message and leaves the lists; it clears and draws only when the message came
// after its picture ("OnPostRender"); the right camera's picture is whole in that frame and the
// next, where nothing touches the left half any more.
TEST_F(TwoCameraFrameTest, ACameraDestroyedInItsOwnMessageNeitherClearsNorDrawsAfterIt)
{
    struct Case
    {
        const char* message;
        bool wholeObject;
        bool drewFirst;
    };
    const Case cases[] = {{"OnPreCull", false, false},    {"OnPreCull", true, false},
                          {"OnPreRender", false, false},  {"OnPreRender", true, false},
                          {"OnPostRender", false, true},  {"OnPostRender", true, true}};
    const std::vector<std::string> order = {"OnPreCull", "OnPreRender", "OnPostRender"};
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        const std::string context = std::string(c.message) + (c.wholeObject ? ", game object" : ", camera");
        const bool wholeObject = c.wholeObject;
        const std::string message = c.message;
        const int leftID = m_LeftID, objectID = m_LeftObjectID;
        ProbeOf(m_Left)->onMessage = [=](MessageProbe&, const std::string& heard) {
            if (heard == message)
                DestroyObjectImmediate(FindObjectInIDMap(wholeObject ? objectID : leftID));
        };
        const TestFrame first = GreyFrame(std::string("destroyed_") + (c.wholeObject ? "object_" : "camera_") + c.message);
        ASSERT_TRUE(LeftGone()) << context;
        if (c.drewFirst)
            ExpectLeftDrawn(first, context);
        else
            ExpectLeftGrey(first, context);
        ExpectRightHalf(first, context);
        std::vector<std::string> heard;
        for (const std::string& m : order)
        {
            heard.push_back(m);
            if (m == message)
                break;
        }
        // With the camera alone destroyed the probe stays and hears nothing more of it.
        EXPECT_EQ(heard, LogOf("left")) << context;
        EXPECT_EQ(order, LogOf("right")) << context;
        EXPECT_EQ((std::vector<PPtr<Camera>>{PPtr<Camera>(m_Right)}),
                  std::vector<PPtr<Camera>>(GetCameraManager().GetScreenCameras().begin(),
                                            GetCameraManager().GetScreenCameras().end()))
            << context;
        EXPECT_EQ(m_Right, GetCameraManager().GetCurrentCameraPtr()) << context;
        EXPECT_EQ(0, GetTempRenderTexturePool()->GetTakenCount()) << context;

        const TestFrame next = GreyFrame("after_destroyed");
        ExpectLeftGrey(next, context + ", next frame");
        ExpectRightHalf(next, context + ", next frame");
    }
}

// Scripts of other objects destroy a camera during the walk: the right camera from the left's
// "OnPreRender" (it is skipped, the left half is whole), the left camera from the right's
// "OnPreCull" (it has drawn already) and the left camera from its green quad's "OnWillRenderObject"
// and "OnBecameVisible", which its cull sends (it draws nothing).
TEST_F(TwoCameraFrameTest, ACameraDestroyedByAnotherObjectsMessageIsSkipped)
{
    struct Case
    {
        const char* object;
        const char* message;
        bool destroyRight;
        bool leftDrawn, rightDrawn;
    };
    const Case cases[] = {{"left", "OnPreRender", true, true, false},
                          {"right", "OnPreCull", false, true, true},
                          {"green", "OnWillRenderObject", false, false, true},
                          {"green", "OnBecameVisible", false, false, true}};
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        const std::string context = std::string(c.object) + " " + c.message;
        const std::string object = c.object;
        MessageProbe* probe =
            object == "green"
                ? static_cast<MessageProbe*>(FindComponentOfClass(m_GreenQuad->GetGameObject(), MessageProbe::kClassID))
                : ProbeOf(object == "left" ? m_Left : m_Right);
        ASSERT_NE(nullptr, probe) << context;
        const int victim = c.destroyRight ? m_Right->GetGameObject().GetInstanceID() : m_LeftObjectID;
        const std::string message = c.message;
        probe->onMessage = [=](MessageProbe&, const std::string& heard) {
            if (heard == message)
                DestroyObjectImmediate(FindObjectInIDMap(victim));
        };
        const TestFrame frame = GreyFrame("destroyed_by_" + std::string(c.object) + "_" + c.message);
        EXPECT_EQ(nullptr, FindObjectInIDMap(victim)) << context;
        if (c.leftDrawn)
            ExpectLeftDrawn(frame, context);
        else
            ExpectLeftGrey(frame, context);
        if (c.rightDrawn)
            ExpectRightHalf(frame, context);
        else
            ExpectPixels(frame, {{"right untouched", 40, 5, 128, 128, 128}, {"right untouched", 48, 32, 128, 128, 128}},
                         context);
        EXPECT_EQ(1u, GetCameraManager().GetScreenCameras().size()) << context;
        EXPECT_EQ(0, GetTempRenderTexturePool()->GetTakenCount()) << context;
    }
}

namespace
{
std::function<void(Component*)> g_FilterAction;

// An image filter that only runs the test's action.
void FilterAction(Component* component, RenderTexture*, RenderTexture*)
{
    if (g_FilterAction)
        g_FilterAction(component);
}
}  // namespace

// The left camera's image filter (after opaque geometry, or after the whole camera) destroys the
// camera's game object: the chain and the render stop, the filters' textures go back to the pool,
// and the right camera renders its picture into the back buffer.
TEST_F(TwoCameraFrameTest, ACameraDestroyedByItsImageFilterEndsItsRender)
{
    ASSERT_NE(nullptr, GetTempRenderTexturePool());
    for (const bool afterOpaque : {true, false})
    {
        TearDown();
        SetUp();
        const std::string context = afterOpaque ? "after opaque" : "final";
        const int objectID = m_LeftObjectID;
        g_FilterAction = [objectID](Component*) { DestroyObjectImmediate(FindObjectInIDMap(objectID)); };
        ImageFilter filter;
        filter.component = ProbeOf(m_Left);
        filter.callback = &FilterAction;
        filter.afterOpaque = afterOpaque;
        AddCameraImageFilter(*m_Left, filter);
        const TestFrame frame = GreyFrame(std::string("destroyed_by_filter_") + (afterOpaque ? "opaque" : "final"));
        g_FilterAction = nullptr;
        EXPECT_TRUE(LeftGone()) << context;
        ExpectRightHalf(frame, context);
        EXPECT_EQ(nullptr, RenderTexture::GetActive()) << context;
        EXPECT_EQ(0, GetTempRenderTexturePool()->GetTakenCount()) << context;
    }
}

// A texture camera's script destroys the camera's target texture in "OnPreRender": the render goes
// on without the texture, and the screen camera after it draws its picture.
TEST_F(TwoCameraFrameTest, ATargetTextureDestroyedInPreRenderLeavesTheNextCameraWhole)
{
    RenderTexture* target = CreateRenderTexture(32, 64, 0, 0);
    m_Left->SetTargetTexture(target);
    ASSERT_EQ(1u, GetCameraManager().GetTextureCameras().size());
    const int targetID = target->GetInstanceID();
    ProbeOf(m_Left)->onMessage = [targetID](MessageProbe&, const std::string& heard) {
        if (heard == "OnPreRender")
            DestroyObjectImmediate(FindObjectInIDMap(targetID));
    };
    const TestFrame frame = GreyFrame("target_destroyed_in_prerender");
    EXPECT_EQ(nullptr, FindObjectInIDMap(targetID));
    ExpectRightHalf(frame, "after the texture camera");
    EXPECT_EQ((std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}), LogOf("left"));
    EXPECT_EQ(0, GetTempRenderTexturePool()->GetTakenCount());
}
