// Arbitrary bytes as the stored fields of a sprite kit font (SkBitmapFont: glyph table, glyph map
// lists, kerning, flags, texel size) followed by those of a label mesh (SkLabelMesh: its legacy
// settings and its data record), read with the script-object read; the label then wakes, is
// changed and is flushed through its commit queue (drivers/SkLabelDriver.cs). A managed exception
// fails the input, a hang times out.
#include <cstddef>
#include <cstdint>

#include "scripting/fuzz/ScriptFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptFuzzHost();
    WriteSeedsIfAsked("SkLabelDriver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingObjectPtr holder = CallFuzzDriver("SkLabelDriver", "Create", nullptr);
    ScriptingObjectPtr objects[] = {CallFuzzDriver("SkLabelDriver", "FontOf", holder),
                                    CallFuzzDriver("SkLabelDriver", "LabelOf", holder)};
    ReadScriptFields(data, size, objects, 2);
    CallFuzzDriver("SkLabelDriver", "Exercise", holder);
    return 0;
}
