// Natives of QuarnEngine.TextAsset: its content as text or as bytes.
#include <cstring>

#include "scripting/InternalCalls.h"
#include "scripting/ScriptingManager.h"
#include "core/TextAsset.h"

namespace
{
// The content as zero-terminated UTF-8: the text ends at the first zero byte; content that is not
// valid UTF-8 gives an empty string.
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    TextAsset* asset = ScriptingObjectToObject<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    return ScriptingStringFromUTF8(asset->GetScript().c_str());
}

// A new byte array holding a copy of every content byte (empty, not null, for no content).
ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    TextAsset* asset = ScriptingObjectToObject<TextAsset>(self);
    if (asset == nullptr)
        return nullptr;
    const EngineString& content = asset->GetScript();
    ScriptingArrayPtr bytes = CreateScriptingArray(GetScriptingManager().GetCommonClasses().byteClass, content.size());
    if (bytes != nullptr && !content.empty())
        std::memcpy(GetScriptingArrayElementAddress(bytes, 0, 1), content.data(), content.size());
    return bytes;
}
}

void RegisterTextAssetBindings()
{
    RegisterInternalCall("QuarnEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText);
    RegisterInternalCall("QuarnEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes);
}
