// Arbitrary bytes as the stored fields of a sprite kit font (SkBitmapFont: glyph table, glyph map
// lists, kerning, flags, texel size), then those of a label mesh (SkLabelMesh: its legacy settings
// and its data record), then those of a static batcher (SkStaticMeshBatcher: version, flags,
// records, label data), read with the script-object read; the label then wakes, is changed and
// is flushed through its commit queue, and the batcher wakes and is rebuilt under its flags
// (drivers/SkLabelDriver.cs). A managed exception fails the input, a hang times out.
#include <cstddef>
#include <cstdint>

#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "scripting/ScriptingWrapper.h"
#include "managed/fuzz/ScriptFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptFuzzHost();
    // The host loads no shaders: the batcher's sprites draw with one material of the default
    // shader, made once for the process.
    Material* material = Material::CreateMaterial(Shader::GetDefault(), 0);
    CallFuzzDriver("SkLabelDriver", "UseMaterial", GetOrCreateScriptingWrapper(material));
    WriteSeedsIfAsked("SkLabelDriver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingObjectPtr holder = CallFuzzDriver("SkLabelDriver", "Create", nullptr);
    ScriptingObjectPtr objects[] = {CallFuzzDriver("SkLabelDriver", "FontOf", holder),
                                    CallFuzzDriver("SkLabelDriver", "LabelOf", holder),
                                    CallFuzzDriver("SkLabelDriver", "BatcherOf", holder)};
    ReadScriptFields(data, size, objects, 3);
    CallFuzzDriver("SkLabelDriver", "Exercise", holder);
    return 0;
}
