#pragma once

// The OpenGL ES 2.0 device the tests and the fuzz targets draw through, made on a headless context.
// No test framework here: the fuzz targets include it too.
#include <cstdio>
#include <cstdlib>

#include "foundation/Memory.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"

// Makes the device on the current context (reading its caps first) and installs it.
inline GfxDeviceGLES20* InstallTestGLDevice()
{
    GfxDeviceGLES20* device = CreateGfxDeviceGLES20();
    SetGfxDevice(device);
    return device;
}

// Installs `next` (no device by default) in place of the device, then gives back the device's
// memory; the pointer is null afterwards.
inline void DestroyTestGLDevice(GfxDeviceGLES20*& device, GfxDevice* next = nullptr)
{
    SetGfxDevice(next);
    if (device != nullptr)
    {
        device->~GfxDeviceGLES20();
        FreeWithLabel(device, kMemGfxDevice);
        device = nullptr;
    }
}

// A fuzz target's context, kept for the whole process: without one the target cannot run, so it
// says why and stops.
inline void StartFuzzGLContext(int width, int height)
{
    static HeadlessGLContext context;
    if (!context.Create(width, height))
    {
        std::fprintf(stderr, "no GL context: %s\n", context.GetError());
        std::abort();
    }
}
