// Natives of QuarnEngine.RegularFile: a small file read only when it is a regular file
// (platform/host/HostRegularFile.h), so that a named pipe or a device in its place is refused at
// once instead of blocking or reading forever.
#include <cstring>
#include <string>

#include "platform/host/HostRegularFile.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"

namespace
{
// The managed RegularFile.Result values.
enum ManagedResult
{
    kRead = 0,
    kMissing = 1,
    kFolder = 2,
    kNamedPipe = 3,
    kDevice = 4,
    kNotRegular = 5,
    kTooLarge = 6,
    kFailed = 7,
};

int ManagedResultOf(HostFileRead read, const std::string& kind)
{
    switch (read)
    {
    case HostFileRead::kRead:
        return kRead;
    case HostFileRead::kMissing:
        return kMissing;
    case HostFileRead::kNotRegular:
        if (kind == "a folder")
            return kFolder;
        if (kind == "a named pipe")
            return kNamedPipe;
        if (kind == "a device")
            return kDevice;
        return kNotRegular;
    case HostFileRead::kTooLarge:
        return kTooLarge;
    case HostFileRead::kFailed:
        break;
    }
    return kFailed;
}

// The file's bytes (an empty array for an empty file), or null with the reason in `result`.
ScriptingArrayPtr RegularFile_CUSTOM_INTERNAL_Read(ScriptingStringPtr path, int maxBytes, int* result)
{
    *result = kFailed;
    if (path == nullptr || maxBytes < 0)
        return nullptr;
    const EngineString text = ScriptingStringToUTF8(path);
    std::string bytes, kind;
    const HostFileRead read = ReadHostRegularFile(std::string(text.data(), text.size()), (size_t)maxBytes, &bytes, &kind);
    *result = ManagedResultOf(read, kind);
    if (read != HostFileRead::kRead)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().byteClass, bytes.size());
    if (array == nullptr)
    {
        *result = kFailed;
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(GetScriptingArrayElementAddress(array, 0, 1), bytes.data(), bytes.size());
    return array;
}
}

void RegisterRegularFileBindings()
{
    RegisterInternalCall("QuarnEngine.RegularFile::INTERNAL_Read", &RegularFile_CUSTOM_INTERNAL_Read);
}
