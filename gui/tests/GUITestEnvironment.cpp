// Starts a headless GL context, the engine runtime with every class registered and initialised
// (GUILayer's initialisation makes the element set and installs the camera hook) and the OpenGL
// ES 2.0 device, for every test process. Registers the recording element of the layer tests.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"
#include "gui/tests/GUITestSupport.h"
#include "text/fonts/SystemFonts.h"

namespace
{
void RegisterRecordingElement()
{
    RegisterObjectClass(RecordingElement::kClassID, GUIElement::kClassID, "RecordingElement",
                        sizeof(RecordingElement), &ProduceObject<RecordingElement>, false);
}

void RegisterTestClasses()
{
    RegisterClassCallbacks(RecordingElement::kClassID, &RegisterRecordingElement, nullptr, nullptr, nullptr);
}

HeadlessGLContext g_Context;

class GUITestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        SetSystemFontFolders({});
        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterTestClasses;
        options.initializeClasses = true;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        ConsoleCapture quiet;
        m_Device = InstallTestGLDevice();
    }
    void TearDown() override
    {
        // The device goes before the runtime, as the player's shutdown takes it down: objects the
        // class cleanups destroy afterwards find no device and skip giving their GPU names back.
        DestroyTestGLDevice(m_Device);
        StopEngineRuntime();
        g_Context.Destroy();
    }

private:
    GfxDeviceGLES20* m_Device = nullptr;
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GUITestEnvironment());
}

std::vector<std::string>& RecordingElement::Log()
{
    static std::vector<std::string> log;
    return log;
}
