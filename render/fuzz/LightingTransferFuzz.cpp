// Reads arbitrary bytes as the stored form of a light (first byte 0), render settings (1) or
// lightmap settings (2): whatever the read accepts must pass the class's checks and derived-value
// steps, and write and read again, without touching memory outside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "foundation/Log.h"
#include "textures/LightmapSettings.h"
#include "render/lights/Light.h"
#include "render/lights/RenderSettings.h"

namespace
{
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Reads as from a file (references as file and path IDs, which resolve to none here), or, for the
// second read, as a copy of what the first one kept.
void ReadInto(Object& object, const uint8_t* data, size_t size, uint32_t options)
{
    const size_t blockSize = (size + 3) & ~size_t(3);
    std::vector<uint8_t> bytes(blockSize, 0);
    std::copy(data, data + size, bytes.begin());
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    transfer.GetCursor().Finish();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsolePrintHook(&QuietConsole);
    EngineRuntimeOptions options;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int kClasses[3] = {Light::kClassID, RenderSettings::kClassID, LightmapSettings::kClassID};
    const int classID = kClasses[data[0] % 3];
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->ResetDefaults();
    ReadInto(*object, data + 1, size - 1, kReadWriteFromSerializedFile);
    object->CheckConsistency();
    if (classID == Light::kClassID)
    {
        Light& light = *static_cast<Light*>(object);
        light.UpdateDerivedValues();
        FixedFunctionLight record;
        light.BuildFixedFunctionLight(record);
        (void)light.HasUsableVolume();
    }
    else if (classID == RenderSettings::kClassID)
        (void)static_cast<RenderSettings*>(object)->CalcFogFactor(100.0f);
    else
        static_cast<LightmapSettings*>(object)->RefreshLightmapTextureIDs();

    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToVector(*object, again, 0);
    Object* copy = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    ReadInto(*copy, again.data(), again.size(), 0);
    DeleteObject(copy);
    DeleteObject(object);
    return 0;
}
