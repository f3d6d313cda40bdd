#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"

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
        m_Device = InstallTestGLDevice();
    }
    void DestroyDevice() { DestroyTestGLDevice(m_Device); }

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
