// Arbitrary bytes as a dynamic font's embedded font file: the face load must refuse or accept
// them, and glyph requests over whatever loaded must rasterise and pack inside the texture.
#include <cstddef>
#include <cstdint>

#include "text/fuzz/TextFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2D* texture = CreateTexture2D();
    Font* font = MakeDynamicFont(data, size, texture);
    static const uint16_t kText[] = {'H', 'e', 'l', 'l', 'o', ',', ' ', 'W', 0x2014, 0xE9, 'g', 0x4E00};
    font->EnsureGlyphsForText(kText, (int)(sizeof(kText) / sizeof(kText[0])), 0, 0);
    font->EnsureGlyphsForText(kText, 4, 40, 3);
    DeleteObject(font);
    DeleteObject(texture);
    return 0;
}
