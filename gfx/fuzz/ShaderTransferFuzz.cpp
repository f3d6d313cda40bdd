// Arbitrary bytes as a stored shader asset: the read transfer must refuse what does not describe
// a shader, and whatever text it accepts is built (parse, programs, fallback and UsePass look-ups
// through the read dependency list) and drawn once, then destroyed, without touching memory it
// does not own.
#include <cstddef>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestGLDevice.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzGLContext(16, 16);
    SetConsolePrintHook(&QuietConsole);
    StartEngineRuntime(EngineRuntimeOptions());
    SetGfxDevice(CreateGfxDeviceGLES20());
    InitBuiltinParamNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    shader->SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    if (!error)
    {
        shader->OnAfterLoad(kDidLoadFromDisk);
        Glimmer::PropertySheet* sheet = shader->MakeProperties();
        for (int pass = 0; pass < shader->GetPassCount(); ++pass)
            shader->ApplyPass(shader->GetActiveSubShaderIndex(), pass, 0, sheet);
        if (sheet)
            sheet->Release();
        shader->MainThreadCleanup();
    }
    DeleteObject(shader);
    return 0;
}
