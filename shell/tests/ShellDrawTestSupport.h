#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/EngineRuntime.h"
#include "core/GameManager.h"
#include "foundation/Memory.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "render/camera/CameraManager.h"

inline bool RGBNear(const unsigned char* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// A drawing test of the shell in a process of its own (the engine runtime's start runs every
// start callback once per process): the runtime, a 64 × 64 headless context with an OpenGL ES 2.0
// device of the test's own (other suites make and destroy theirs), the camera manager, and the
// engine's "Hidden/BlitCopy" shader in the script mapper (the display's copy to the screen).
class ShellDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RanInAFreshChildProcess())
            GTEST_SKIP() << "ran in a process of its own";
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        {
            ConsoleCapture quiet;
            m_Device = CreateGfxDeviceGLES20();
        }
        ASSERT_NE(m_Device, nullptr);
        m_SavedDevice = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
        CreateCameraManager();

        std::ifstream in(QUARN_BUILTIN_DIR "/shaders/BlitCopy.shader", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        m_Shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        ASSERT_TRUE(m_Shader->SetScriptText(text.str().c_str()));
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mapper->AddShader(m_Shader, "Hidden/BlitCopy");
        SetManagerAt(kScriptMapperManager, m_Mapper);
    }

    void TearDown() override
    {
        if (m_Mapper != nullptr)
        {
            SetManagerAt(kScriptMapperManager, nullptr);
            DeleteObject(m_Mapper);
        }
        if (m_Shader != nullptr)
            DeleteObject(m_Shader);
        if (m_Device != nullptr)
        {
            SetGfxDevice(m_SavedDevice);
            m_Device->~GfxDevice();
            FreeWithLabel(m_Device, kMemGfxDevice);
        }
        m_Context.Destroy();
    }

    HeadlessGLContext m_Context;
    GfxDevice* m_Device = nullptr;
    GfxDevice* m_SavedDevice = nullptr;
    Shader* m_Shader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};
