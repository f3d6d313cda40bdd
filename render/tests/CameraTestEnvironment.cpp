// The engine runtime of the render tests: a headless GL context with the OpenGL ES 2.0 device,
// every class registered and initialised, the message table built with the test classes' handlers.
#include "core/ClassRegistry.h"
#include "core/EngineMessages.h"
#include "core/EngineRuntime.h"
#include "core/MessageHandler.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "player/GameObjectUtility.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// Handler shared by all the messages InitializeProbe registers; messageIndex tells them apart, and
// the name looked up from it becomes the second half of the log entry.
void Record(void* receiver, int messageIndex, MessageData&)
{
    // A void pointer may only be cast back to the type it was made from, so it goes to Behaviour
    // first and then down to the probe.
    MessageProbe* probe = static_cast<MessageProbe*>(static_cast<Behaviour*>(receiver));
    const std::string message = GetMessageHandlerTable()->GetMessageName(messageIndex);
    // Logged before the action runs, so entries keep the order of arrival even if the action sets
    // off further messages or destroys the probe.
    MessageProbe::Log().push_back(std::string(probe->GetName()) + " " + message);
    // The action may destroy the probe (its game object or itself): it runs from a copy.
    if (const std::function<void(MessageProbe&, const std::string&)> action = probe->onMessage)
        action(*probe, message);
}

void RegisterProbe()
{
    RegisterObjectClass(MessageProbe::kClassID, Behaviour::kClassID, "MessageProbe", sizeof(MessageProbe),
                        &ProduceObject<MessageProbe>, false);
}

void InitializeProbe()
{
    for (const EngineMessage* message :
         {&kPreCull, &kWillRenderObject, &kBecameVisible, &kBecameInvisible, &kPreRender, &kPostRender})
        RegisterMessageHandler(MessageProbe::kClassID, *message, &Record, 0);
}

void RegisterBoxRenderer()
{
    RegisterObjectClass(BoxRenderer::kClassID, Renderer::kClassID, "BoxRenderer", sizeof(BoxRenderer),
                        &ProduceObject<BoxRenderer>, false);
}

void RegisterTestClasses()
{
    // The probe has an initialise step because its handlers must be registered; BoxRenderer
    // handles no messages and passes null there.
    RegisterClassCallbacks(MessageProbe::kClassID, &RegisterProbe, &InitializeProbe, nullptr, nullptr);
    RegisterClassCallbacks(BoxRenderer::kClassID, &RegisterBoxRenderer, nullptr, nullptr, nullptr);
}

HeadlessGLContext g_Context;

class RenderTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // On failure ASSERT_TRUE leaves SetUp at once, so neither the runtime nor the device is
        // started without a GL context.
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterTestClasses;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        // Lives to the end of SetUp, so it spans the device installation.
        ConsoleCapture quiet;
        m_Device = InstallTestGLDevice();
    }
    void TearDown() override
    {
        // The classes' clean-up frees GPU names through the device, and the device's memory goes
        // back before the runtime takes the allocators down; StopEngineRuntime finds the classes
        // already cleaned up.
        CleanupAllClasses();
        DestroyTestGLDevice(m_Device);
        StopEngineRuntime();
        // Goes last, because the clean-up and device destruction above still need the GL context.
        g_Context.Destroy();
    }

private:
    GfxDeviceGLES20* m_Device = nullptr;
};

// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS;
// googletest owns the object and deletes it.
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new RenderTestEnvironment());
}

std::vector<std::string>& MessageProbe::Log()
{
    // One log for all probes, built on first use; the fixture empties it around each test.
    static std::vector<std::string> log;
    return log;
}

void CameraTest::SetUp()
{
    MessageProbe::Log().clear();
    GetCameraManager().SetWindowRect(Rectf(0, 0, 640, 480));
}

void CameraTest::TearDown()
{
    // IDs are looked up again instead of keeping pointers: an object the test already destroyed is
    // no longer found and is skipped.
    for (int id : m_Objects)
        if (Object* go = FindObjectInIDMap(id))
            DestroyObjectImmediate(go);
    m_Objects.clear();
    // The renderer scene outlives the test, so work left pending by the destruction is finished
    // here and not carried into the next test.
    Renderer::UpdatePendingRenderers();
    GetRendererScene().ApplyPendingRemovals();
    GetRendererScene().ClearFrameList();
    MessageProbe::Log().clear();
}

// Pass active as false to add components before the object is activated; the caller must then call
// Activate itself.
GameObject* CameraTest::MakeObject(const char* name, const Vector3f& position, bool active)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    go->SetName(name);
    Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
    go->QueryTransform()->SetPosition(position);
    if (active)
        go->Activate();
    m_Objects.push_back(go->GetInstanceID());
    return go;
}

// Depth and probe are in place before activation. Cameras of equal depth keep the order of these
// calls: depths 1, 0, 0 for c1, c2, c3 cull as c2, c3, c1.
Camera* CameraTest::MakeCamera(const char* name, float depth, bool withProbe)
{
    GameObject* go = MakeObject(name, Vector3f(0, 0, 0), false);
    Camera* camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*go, Camera::kClassID, nullptr, nullptr, 0));
    camera->SetDepth(depth);
    if (withProbe)
        Quarn::AddComponentByClassID(*go, MessageProbe::kClassID, nullptr, nullptr, 0);
    go->Activate();
    return camera;
}

BoxRenderer* CameraTest::MakeRenderer(const char* name, const Vector3f& position, bool withProbe, int layer)
{
    GameObject* go = MakeObject(name, position, false);
    go->SetLayer(layer);
    BoxRenderer* renderer =
        static_cast<BoxRenderer*>(Quarn::AddComponentByClassID(*go, BoxRenderer::kClassID, nullptr, nullptr, 0));
    if (withProbe)
        Quarn::AddComponentByClassID(*go, MessageProbe::kClassID, nullptr, nullptr, 0);
    go->Activate();
    // Handles the new renderer's pending update now, so the caller need not run Frame first.
    Renderer::UpdatePendingRenderers();
    return renderer;
}

void CameraTest::Destroy(Object* object)
{
    DestroyObjectImmediate(object);
}

// NotifyBecameInvisible comes before both camera walks, so it works from the culls of earlier
// frames, not from those of this one.
void CameraTest::Frame()
{
    GetRendererScene().NotifyBecameInvisible();
    RenderManager::UpdateAllRenderers();
    GetCameraManager().RenderOffscreenCameras();
    GetCameraManager().RenderCameras();
    GetRendererScene().ClearFrameList();
}

// Compares whole entries: "box OnBecameVisible" does not count one logged by "box2".
int CameraTest::CountLog(const std::string& entry)
{
    int n = 0;
    for (const std::string& s : MessageProbe::Log())
        n += s == entry ? 1 : 0;
    return n;
}

// Culls directly, without rendering or the other steps of Frame. The names are copied out because
// the results die on return; the list is empty if nothing is visible.
std::vector<std::string> CameraTest::VisibleNames(Camera& camera)
{
    CullResults results;
    camera.Cull(results);
    std::vector<std::string> names;
    for (const VisibleNode& node : results.nodes)
        names.push_back(static_cast<Renderer*>(node.renderer)->GetName());
    return names;
}
