#pragma once

#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"

// Shader assets on the 64 × 64 device: the engine runtime (class registry) started once per
// process, shaders made from text and deleted with the test, and the shared error shader dropped
// before the test's device goes (its passes hold that device's objects).
class ShaderTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        static const bool started = [] {
            EngineRuntimeOptions options;
            StartEngineRuntime(options);
            return true;
        }();
        (void)started;
        InitBuiltinParamNames();
        ClearFixedFunctionCaches(true);
        GetEnabledShaderKeywords().Reset();
        SetPlainDrawState(*m_Device);
    }
    void TearDown() override
    {
        for (Shader* shader : m_Shaders)
            DeleteObject(shader);
        m_Shaders.clear();
        GetEnabledShaderKeywords().Reset();
        Shader::DeleteErrorShader();
        ClearFixedFunctionCaches(true);
        GLES20DeviceTest::TearDown();
    }

    // A shader given `text` (none given for null); deleted at the end of the test. Build messages
    // are kept out of the test output.
    Shader* NewShader(const char* text, const std::vector<Shader*>& dependencies = {})
    {
        ConsoleCapture quiet;
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        for (Shader* d : dependencies)
            shader->GetDependencies().push_back(PPtr<Shader>(d));
        shader->SetShaderIsBaked(!dependencies.empty());
        if (text)
            shader->SetScriptText(text);
        return shader;
    }

    // Applies pass 0 of subshader 0 with `sheet`, draws a quad over the whole target, reads the
    // frame back and writes it as <name>.png.
    TestFrame DrawWith(Shader& shader, const Glimmer::PropertySheet* sheet, const std::string& name)
    {
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        shader.ApplyPass(0, 0, 0, sheet);
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
        // Clockwise: the engine's front faces.
        m_Device->ImmediateVertex(-1, -1, 0);
        m_Device->ImmediateVertex(-1, 1, 0);
        m_Device->ImmediateVertex(1, 1, 0);
        m_Device->ImmediateVertex(1, -1, 0);
        m_Device->ImmediateEnd();
        TestFrame frame = ReadTestFrame(64, 64);
        WriteTestFrame(frame, name);
        return frame;
    }

    std::vector<Shader*> m_Shaders;
};
