// Starts a headless GL context and the recording device, then the engine runtime with every
// class registered and initialised (which installs the textures' seams), for every test process.
#include <memory>

#include "core/EngineRuntime.h"
#include "foundation/File.h"
#include "foundation/Memory.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/image/ImageBuffer.h"
#include "textures/ImageCodecs.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
HeadlessGLContext g_Context;
RecordingDevice* g_Device = nullptr;

class TextureTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(g_Context.Create(64, 64)) << g_Context.GetError();
        EngineRuntimeOptions options;
        options.initializeClasses = true;
        StartEngineRuntime(options);
        LogCapture quiet;
        InitGraphicsCapsGLES20(gGraphicsCaps);
        void* memory = AllocateForNewWithLabel(sizeof(RecordingDevice), kMemGfxDevice, false, 16, "", __LINE__);
        g_Device = new (memory) RecordingDevice();
        SetGfxDevice(g_Device);
    }

    void TearDown() override
    {
        // Textures still alive keep their names; the process ends here.
        StopEngineRuntime();
        SetGfxDevice(nullptr);
        g_Context.Destroy();
    }
};

const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new TextureTestEnvironment());
}

RecordingDevice& TestDevice()
{
    return *g_Device;
}

std::string SaveTestFrame(const char* name, const UInt8* rgba, int width, int height)
{
    // Under the test's working folder (the build tree's textures/ folder).
    CreateDirectory(EngineString("test-frames"));
    const std::string path = std::string("test-frames/") + name + ".png";
    ImageView view(width, height, width * 4, kTexFormatRGBA32, (void*)rgba);
    WritePNGFile(view, EngineString(path.c_str()));
    return path;
}
