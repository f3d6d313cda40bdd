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
//
// The software rasteriser draws on the target's own thread (LP_NUM_THREADS=0, which the driver
// reads as it starts). By default it starts threads of its own, two for each processor the process
// may run on, and each makes a few small allocations as it first runs, at a moment of its own among
// the main thread's allocations of the context's setup. Which blocks the main thread was given from
// then on followed that schedule, and the engine's heap allocators record their blocks in tables
// keyed by address (PointerTable): on a loaded machine two runs of one corpus covered otherwise,
// and traced comparisons of those addresses steered other mutations. With the driver's work on
// this thread no other thread allocates, and the same inputs get the same addresses in every run.
// Called before any thread exists (LLVMFuzzerInitialize), where setting the environment is safe.
inline void StartFuzzGLContext(int width, int height)
{
    setenv("LP_NUM_THREADS", "0", 1);
    static HeadlessGLContext context;
    if (!context.Create(width, height))
    {
        std::fprintf(stderr, "no GL context: %s\n", context.GetError());
        std::abort();
    }
}
