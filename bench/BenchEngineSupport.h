#pragma once

#include <cstdarg>

#include "core/EngineRuntime.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"

// Starts, once per benchmark process, the engine runtime with a quiet console and a GLES 2 device
// on a headless context (textures take GPU names at construction).
inline void StartHeadlessEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static HeadlessGLContext context;
    context.Create(64, 64);
    SetConsolePrintHook([](int, const char*, va_list) { return 0; });
    StartEngineRuntime(EngineRuntimeOptions());
    SetGfxDevice(CreateGfxDeviceGLES20());
}

// Starts the engine runtime with the message table built and makes the GLES 2 device current on
// the caller's context: the start of the benchmarks that draw.
inline void StartEngineWithGLES20Device()
{
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    SetGfxDevice(CreateGfxDeviceGLES20());
}

// Starts, once per benchmark process, the engine runtime with the message table built, for the
// benchmarks whose components must receive their messages and that draw nothing.
inline void StartBenchRuntimeWithMessages()
{
    static const bool started = [] {
        EngineRuntimeOptions options;
        options.initMessageTable = true;
        options.buildMessageTable = true;
        StartEngineRuntime(options);
        return true;
    }();
    (void)started;
}
