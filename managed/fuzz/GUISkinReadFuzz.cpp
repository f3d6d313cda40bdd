// Arbitrary bytes as the stored fields of a GUI skin (GUISkin: its font reference, the twenty
// built-in styles, the custom styles and the text-editing settings), read with the script-object
// read, which hands each style to the engine's own style read; the skin is then indexed again and
// every style it holds is found by name and measured (drivers/GUISkinDriver.cs). A managed
// exception fails the input, a hang times out.
#include <cstddef>
#include <cstdint>

#include "managed/fuzz/ScriptFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptFuzzHost();
    WriteSeedsIfAsked("GUISkinDriver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingObjectPtr skin = CallFuzzDriver("GUISkinDriver", "Create", nullptr);
    ReadScriptFields(data, size, &skin, 1);
    CallFuzzDriver("GUISkinDriver", "Exercise", skin);
    return 0;
}
