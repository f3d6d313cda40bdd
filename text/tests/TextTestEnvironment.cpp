// Starts a headless GL context and the OpenGL ES 2.0 device, then the engine runtime with every class
// registered and initialised (which starts the font engine), for every test process.
#include <gtest/gtest.h>

#include "core/EngineRuntime.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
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
        InitGraphicsCapsGLES20(gGraphicsCaps);
        void* memory = AllocateForNewWithLabel(sizeof(GfxDeviceGLES20), kMemGfxDevice, false, 16, "", __LINE__);
        g_Device = new (memory) GfxDeviceGLES20();
        SetGfxDevice(g_Device);
    }

    void TearDown() override
    {
        // The device goes before the runtime: stopping it takes down the allocators the device's
        // memory came from. Objects the class cleanups destroy afterwards find no device and skip
        // giving their GPU names back (the context goes with them).
        SetGfxDevice(nullptr);
        if (g_Device != nullptr)
        {
            g_Device->~GfxDeviceGLES20();
            FreeWithLabel(g_Device, kMemGfxDevice);
            g_Device = nullptr;
        }
        StopEngineRuntime();
        g_Context.Destroy();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new TextTestEnvironment());
}
