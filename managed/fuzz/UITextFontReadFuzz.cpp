// Arbitrary bytes as the stored fields of a UI kit font (UITextFont: its glyph table with glyphs,
// kerning lists and sequence sprites, spacing, sizes, references), read with the script-object
// read; the font then lays out and prints a fixed text, alone and through a label
// (drivers/UITextFontDriver.cs). A managed exception fails the input, a hang times out.
#include <cstddef>
#include <cstdint>

#include "managed/fuzz/ScriptFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptFuzzHost();
    WriteSeedsIfAsked("UITextFontDriver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingObjectPtr font = CallFuzzDriver("UITextFontDriver", "Create", nullptr);
    ReadScriptFields(data, size, &font, 1);
    CallFuzzDriver("UITextFontDriver", "Exercise", font);
    return 0;
}
