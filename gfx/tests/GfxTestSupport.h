#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"

// Captures console output (the log and PrintConsole) while it lives; nothing reaches stdout.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        Lines().clear();
        SetConsolePrintHook(&Hook);
    }
    ~ConsoleCapture() { SetConsolePrintHook(nullptr); }

    // Number of captured outputs that contain `text`.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    int Total() const { return (int)Lines().size(); }
    void Clear() { Lines().clear(); }
    const std::vector<std::string>& All() const { return Lines(); }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static int Hook(int, const char* format, va_list args)
    {
        char buffer[8192];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        Lines().push_back(buffer);
        return 0;
    }
};

// A headless GLES 2 context of 64 × 64 pixels and the device made on it, installed globally.
// Device creation prints the GL strings; they are kept out of the test output.
class GLES20DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        CreateDevice();
    }
    void TearDown() override
    {
        DestroyDevice();
        m_Context.Destroy();
    }
    void CreateDevice()
    {
        ConsoleCapture quiet;
        m_Device = CreateGfxDeviceGLES20();
        SetGfxDevice(m_Device);
    }
    void DestroyDevice()
    {
        SetGfxDevice(nullptr);
        if (m_Device)
        {
            m_Device->~GfxDeviceGLES20();
            FreeWithLabel(m_Device, kMemGfxDevice);
            m_Device = nullptr;
        }
    }

    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
};

// Draw state for picture tests: no depth test or write, no culling, the whole 64 × 64 target as
// viewport, cleared to opaque black.
inline void SetPlainDrawState(GfxDeviceGLES20& device)
{
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = 0;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    device.SetViewport(0, 0, 64, 64);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
}
