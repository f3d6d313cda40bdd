// Arbitrary UTF-16 text with rich text on, laid out with the built-in font's set-up: the markup
// parser, the style stack, the glyph requests and the line breaking must stay inside the text and
// the layout's vertex and caret arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "text/fuzz/TextFuzzSupport.h"
#include "text/layout/TextLayout.h"

namespace
{
Font* g_Font = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartTextFuzzing();
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g_Font = MakeDynamicFont(data.data(), data.size(), CreateTexture2D());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t settings = data[0];
    std::vector<uint16_t> units((size - 1) / 2);
    if (!units.empty())
        memcpy(units.data(), data + 1, units.size() * 2);
    Utf16Text text(units.data(), (int)units.size());
    const float wrap = (settings & 3) == 0 ? 0.0f : (float)(settings & 0x3F);
    TextLayout* layout = GetTextLayout(text, g_Font, settings % 10, (settings >> 4) % 4, wrap, 16, 1, true,
                                       (settings & 0x80) != 0, PackedColorRGBA(255, 255, 255, 255), 0, 0);
    const Rectf place(0, 0, 100, 50);
    layout->GetCharacterIndexAt(place, Vector2f(10, 10));
    layout->GetCaretPosition(place, (int)units.size());
    // Flushed layouts are freed by the next purge: nothing of this input stays alive.
    FlushTextLayouts();
    TextLayoutCache::PurgeUnused();
    return 0;
}
