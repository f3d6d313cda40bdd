// Starts a headless GL context and the OpenGL ES 2.0 device, then the engine runtime with every class
// registered and initialised (which starts the font engine), for every test process.
#include <gtest/gtest.h>

#include "core/EngineRuntime.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "text/fonts/SystemFonts.h"

namespace
{
HeadlessGLContext g_Context;
GfxDeviceGLES20* g_Device = nullptr;

class TextTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        // No machine fonts: faces come from the fonts' own data unless a test lists a folder.
        SetSystemFontFolders({});
        EngineRuntimeOptions options;
        options.initializeClasses = true;
        StartEngineRuntime(options);
        g_Device = InstallTestGLDevice();
    }

    void TearDown() override
    {
        // The device goes before the runtime: stopping it takes down the allocators the device's
        // memory came from. Objects the class cleanups destroy afterwards find no device and skip
        // giving their GPU names back (the context goes with them).
        DestroyTestGLDevice(g_Device);
        StopEngineRuntime();
        g_Context.Destroy();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new TextTestEnvironment());
}
