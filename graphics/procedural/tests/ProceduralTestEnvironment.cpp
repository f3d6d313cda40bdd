// The headless GL context, the recording device and the engine runtime for the procedural tests.
#include "core/EngineRuntime.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "graphics/procedural/tests/ProceduralTestSupport.h"

namespace
{
HeadlessGLContext g_Context;
ProceduralDevice* g_Device = nullptr;

class ProceduralTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Comes before the capabilities are read, which needs a GL context; a failure here returns
        // at once and leaves g_Device null.
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        EngineRuntimeOptions options;
        options.initializeClasses = true;
        StartEngineRuntime(options);
        LogCapture quiet;
        InitGraphicsCapsGLES20(gGraphicsCaps);
        void* memory = AllocateForNewWithLabel(sizeof(ProceduralDevice), kMemGfxDevice, false, 16, "", __LINE__);
        g_Device = new (memory) ProceduralDevice();
        SetGfxDevice(g_Device);
    }

    void TearDown() override
    {
        // The runtime shuts down while the device and the GL context still exist, so its teardown
        // can still use them.
        StopEngineRuntime();
        SetGfxDevice(nullptr);
        g_Context.Destroy();
    }
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new ProceduralTestEnvironment());
}

// Usable only after SetUp has run, since g_Device is null until then.
ProceduralDevice& ProceduralTestDevice()
{
    return *g_Device;
}

RecordingDevice& TestDevice()
{
    return *g_Device;
}
