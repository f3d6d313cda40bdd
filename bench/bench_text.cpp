// The text layout cache and the dynamic glyph packer, each against the least the same work needs:
// 200 labels looked up in the cache per frame against a linear scan that only compares their
// texts with memcmp; 2,000 (character, size) glyphs rasterised and packed into a font texture
// against FreeType rendering the same glyphs alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include <freetype/freetype.h>

#include "bench/BenchEngineSupport.h"
#include "core/Object.h"
#include "foundation/Log.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/HeadlessGLContext.h"
#include "textures/Texture2D.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"
#include "text/layout/TextLayout.h"

namespace
{
// Two pairs of timed loops, each setting engine work beside a bare baseline that reports the same
// number of items per iteration, so items per second compare directly. The engine loops start the
// headless engine and build a font from the file's bytes over a texture they own, and the
// baselines use neither. Labels and glyph lists come from shared builders, so both sides of a pair
// see the same input in the same order.
const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// No machine fonts: faces come from the benchmark's own font bytes.
void StartOnce()
{
    // Set ahead of the engine start, and again on every call; the call after it is the one that
    // does its work once.
    SetSystemFontFolders({});
    StartHeadlessEngineOnce();
}

// Gives an empty vector when the file cannot be opened.
std::vector<char> FontBytes()
{
    std::ifstream in(kFontPath, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The caller owns both the font and the texture, and deletes the font first since it refers to the
// texture.
Font* MakeFont(Texture2D* texture)
{
    const std::vector<char> data = FontBytes();
    Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault));
    font->ResetDefaults();
    font->m_ConvertCase = Font::kDynamicConvertCase;
    font->m_FontData.assign(data.begin(), data.end());
    font->m_FontNames = {EngineString("Arial")};
    font->m_FontSize = 16;
    font->m_Ascent = 15;
    font->m_LineSpacing = 19;
    font->m_Texture = texture;
    // Runs after the fields above are filled in, so loading sees the font bytes, names and
    // metrics.
    font->OnAfterLoad(kDefaultAwakeFromLoad);
    return font;
}

std::vector<Utf16Text> Labels()
{
    std::vector<Utf16Text> labels;
    for (int i = 0; i < 200; ++i)
        labels.emplace_back(("Score label " + std::to_string(i)).c_str());
    return labels;
}

void BM_CachedLabelsPerFrame(benchmark::State& state)
{
    StartOnce();
    Texture2D* texture = CreateTexture2D();
    Font* font = MakeFont(texture);
    const std::vector<Utf16Text> labels = Labels();
    const PackedColorRGBA white(255, 255, 255, 255);
    // An untimed pass with the same arguments as the timed one fills the cache, so the loop below
    // measures lookups rather than layout building.
    for (const Utf16Text& label : labels)
        GetTextLayout(label, font, 0, 0, 0, 16, 1, false, true, white, 0, 0);
    for (auto _ : state)
        for (const Utf16Text& label : labels)
            benchmark::DoNotOptimize(GetTextLayout(label, font, 0, 0, 0, 16, 1, false, true, white, 0, 0));
    state.SetItemsProcessed(state.iterations() * (int64_t)labels.size());
    // The cached layouts were made with this font, so they are flushed and purged before it is
    // deleted.
    FlushTextLayouts();
    TextLayoutCache::PurgeUnused();
    DeleteObject(font);
    DeleteObject(texture);
}
BENCHMARK(BM_CachedLabelsPerFrame);

void BM_MemcmpOfTheLabelTexts(benchmark::State& state)
{
    const std::vector<Utf16Text> labels = Labels();
    std::vector<Utf16Text> cached = labels;
    for (auto _ : state)
        for (const Utf16Text& label : labels)
        {
            const Utf16Text* found = nullptr;
            // Label i matches entry i, so the scan visits i + 1 entries: 200 * 201 / 2 = 20,100
            // per frame. The length test comes first, which keeps memcmp inside both texts and
            // limits it to entries with the same digit count, 9,200 calls per frame.
            for (const Utf16Text& entry : cached)
                if (entry.Length() == label.Length() &&
                    memcmp(entry.Units(), label.Units(), (size_t)label.Length() * 2) == 0)
                {
                    found = &entry;
                    break;
                }
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)labels.size());
}
BENCHMARK(BM_MemcmpOfTheLabelTexts);

// 2,000 glyphs: 250 characters at 8 sizes.
std::vector<std::pair<uint16_t, int>> Glyphs()
{
    std::vector<std::pair<uint16_t, int>> glyphs;
    for (int size : {10, 11, 12, 13, 14, 15, 17, 18})
        for (uint16_t c = 0x21; c < 0x21 + 250; ++c)
            glyphs.push_back({c >= 0x7F ? (uint16_t)(c + 0x22) : c, size});
    return glyphs;
}

void BM_PackGlyphs(benchmark::State& state)
{
    StartOnce();
    const auto glyphs = Glyphs();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new font and texture per iteration, so no glyph packed earlier is found again; making
        // and deleting them is left out of the time.
        Texture2D* texture = CreateTexture2D();
        Font* font = MakeFont(texture);
        font->m_TexWidth = font->m_TexHeight = 1024;  // room for all: measures packing, not rebuilds
        font->ResetDynamicTexture();
        state.ResumeTiming();
        // One request per size, as a label's text is requested.
        for (size_t first = 0; first < glyphs.size(); first += 250)
        {
            std::vector<uint16_t> text;
            for (size_t k = first; k < first + 250; ++k)
                text.push_back(glyphs[k].first);
            // The run's first glyph gives the size for all 250 characters.
            font->EnsureGlyphsForText(text.data(), (int)text.size(), glyphs[first].second, 0);
        }
        state.PauseTiming();
        DeleteObject(font);
        DeleteObject(texture);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)glyphs.size());
}
BENCHMARK(BM_PackGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeRasterOnly(benchmark::State& state)
{
    const auto glyphs = Glyphs();
    const std::vector<char> data = FontBytes();
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    // FreeType reads the face from this buffer without copying it, so data must outlive the face.
    FT_New_Memory_Face(library, (const FT_Byte*)data.data(), (FT_Long)data.size(), 0, &face);
    for (auto _ : state)
        for (const auto& glyph : glyphs)
        {
            // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 10 passes 640 and
            // gives 10 pixels.
            FT_Set_Char_Size(face, 0, glyph.second * 64, 72, 72);
            FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph.first), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)glyphs.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRasterOnly)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
