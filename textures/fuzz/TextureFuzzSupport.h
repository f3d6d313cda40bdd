#pragma once

// Brings up what a texture needs once per fuzzing process: the engine runtime with every class
// registered and a GLES 2 device on a headless context (textures take a GPU name at construction
// and LoadImage uploads).
#include <cstdio>
#include <cstdlib>

#include "core/EngineRuntime.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/tests/TestGLDevice.h"

inline int QuietConsole(int, const char*, va_list)
{
    return 0;
}

inline void StartTextureFuzzing()
{
    StartFuzzGLContext(64, 64);
    SetConsolePrintHook(&QuietConsole);
    StartEngineRuntime(EngineRuntimeOptions());
    SetGfxDevice(CreateGfxDeviceGLES20());
}
