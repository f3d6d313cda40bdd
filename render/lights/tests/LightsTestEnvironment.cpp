// Starts a headless GL context and the OpenGL ES 2.0 device, then the engine runtime with every
// class registered and initialised and the message table built, once per test process.
#include "render/lights/tests/LightsTestSupport.h"

#include <new>

#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "foundation/Memory.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "player/PlayerSettings.h"

namespace
{
void RegisterLitBox()
{
    RegisterObjectClass(LitBoxRenderer::kClassID, Renderer::kClassID, "LitBoxRenderer", sizeof(LitBoxRenderer),
                        &ProduceObject<LitBoxRenderer>, false);
}

void RegisterTestClasses()
{
    // Hands over only a registration callback; the other callback slots stay null for this class.
    RegisterClassCallbacks(LitBoxRenderer::kClassID, &RegisterLitBox, nullptr, nullptr, nullptr);
}

HeadlessGLContext g_Context;
LightsTestDevice* g_Device = nullptr;
Glimmer::PropertySheet* g_GlobalSheet = nullptr;

class LightsTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A failed assertion returns from SetUp at once. The context has to come first because the
        // capability query and the device below both work through GL.
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        // As at the player's start-up: the colour space comes from the player settings.
        SetActiveColorSpaceQuery(&GetActiveColorSpace);
        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterTestClasses;
        options.initMessageTable = true;
        options.initializeClasses = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        // Captures console messages from the rest of the set-up until this function returns.
        ConsoleCapture quiet;
        InitGraphicsCapsGLES20(gGraphicsCaps);
        // The memory comes from the labelled allocator and the device is constructed in place, so
        // a plain delete would not match this allocation.
        void* memory = AllocateForNewWithLabel(sizeof(LightsTestDevice), kMemGfxDevice, false, 16, "", __LINE__);
        g_Device = new (memory) LightsTestDevice();
        SetGfxDevice(g_Device);
        g_GlobalSheet = new Glimmer::PropertySheet();
        Glimmer::SetGlobalPropertySheet(g_GlobalSheet);
    }

    void TearDown() override
    {
        // The global pointer is cleared before the sheet is freed so that it never dangles. The
        // runtime then stops while the device is still set, and the GL context goes last.
        Glimmer::SetGlobalPropertySheet(nullptr);
        delete g_GlobalSheet;
        StopEngineRuntime();
        SetGfxDevice(nullptr);
        g_Context.Destroy();
    }
};

// The initialiser registers the environment before main runs. GoogleTest takes ownership of it, so
// it must not be deleted here.
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new LightsTestEnvironment());
}  // namespace

LightsTestDevice& TestDevice()
{
    // Valid only once the environment's SetUp has succeeded; the pointer is null until then.
    return *g_Device;
}

void LightsTest::TearDown()
{
    for (GameObject* go : m_GameObjects)
    {
        // Goes backwards so that deleting a component does not shift the ones still to be visited.
        // The light, added last, goes before the Transform it follows.
        for (int i = go->GetComponentCount() - 1; i >= 0; --i)
            DeleteObject(go->GetComponentPtrAtIndex(i));
        DeleteObject(go);
    }
    for (Object* object : m_Objects)
        DeleteObject(object);
}

Light* LightsTest::MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    m_GameObjects.push_back(go);
    Transform* t = static_cast<Transform*>(Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0));
    t->SetPosition(position);
    t->SetRotation(rotation);
    Light* light = static_cast<Light*>(Quarn::AddComponentByClassID(*go, Light::kClassID, nullptr, nullptr, 0));
    light->SetType(type);
    // Activation comes after the type and pose are set, so the light becomes active with its final
    // values.
    go->Activate();
    light->OnAfterLoad(kDidLoadFromDisk);
    return light;
}

ScopedLinearColorSpace::ScopedLinearColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
    {
        settings = static_cast<PlayerSettings*>(
            CreateObjectOfClass(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerAt(kPlayerSettingsManager, settings);
        // Remembered only when the settings were made here, which tells the destructor whether to
        // delete them.
        m_Made = settings;
    }
    m_Old = settings->m_ActiveColorSpace;
    settings->m_ActiveColorSpace = 1;
    SetLinearColorSpaceSupported(true);
}

ScopedLinearColorSpace::~ScopedLinearColorSpace()
{
    // The settings are found through the manager slot, so the old value has to be restored before
    // the slot is emptied.
    GetPlayerSettingsPtr()->m_ActiveColorSpace = m_Old;
    if (m_Made != nullptr)
    {
        SetManagerAt(kPlayerSettingsManager, nullptr);
        DeleteObject(m_Made);
    }
}
