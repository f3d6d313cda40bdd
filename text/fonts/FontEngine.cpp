// The engine's layer over FreeType: the process's library handle, faces of fonts and of system
// font files, face lookup by family and style, and rasterisation of one character into 8-bit
// coverage with the metrics the glyph packer needs.
#include <ft2build.h>
#include <freetype/freetype.h>
#include <freetype/ftbitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "player/BuiltinResourceRegistry.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"
#include "text/layout/TextLayout.h"

namespace
{
FT_Library g_Library = nullptr;
bool g_Initialized = false;
FT_Bitmap g_ConversionBitmap;
bool g_HasConversionBitmap = false;
// Maps family and style to a file path and a face index within that file. It stays null until
// LookUpFace first needs it.
std::map<FaceKey, std::pair<EngineString, int>>* g_SystemFaceIndex = nullptr;

// FreeType has italic in bit 0 and bold in bit 1; the font code has them the other way round, so
// the bits are mapped one by one. FreeType flags 2 (bold) give style 1.
int StyleFromFlags(FT_Long styleFlags)
{
    int style = 0;
    if (styleFlags & FT_STYLE_FLAG_BOLD)
        style |= 1;
    if (styleFlags & FT_STYLE_FLAG_ITALIC)
        style |= 2;
    return style;
}

const char* CanonicalStyleName(int style)
{
    static const char* const kNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}

// Files scalable faces under their family and style. The first face found for a key stays unless a
// later one bears the plain name of that style: Helvetica Neue Light and Helvetica Neue Regular
// both have style 0, and Regular ends up in the map whichever comes first.
void BuildSystemFaceIndex()
{
    g_SystemFaceIndex = new std::map<FaceKey, std::pair<EngineString, int>>();
    for (const EngineString& path : ListSystemFontFiles())
    {
        // Starts at 1 so that face 0 is tried. ReadFaceDescription raises it for a collection that
        // it opens; a file answered from the known-font table stays at 1.
        int faceCount = 1;
        for (int i = 0; i < faceCount; ++i)
        {
            FaceDescription description;
            if (!ReadFaceDescription(path.c_str(), i, faceCount, description))
                continue;
            if (!(description.faceFlags & FT_FACE_FLAG_SCALABLE))
                continue;
            FaceKey key{description.familyName, StyleFromFlags(description.styleFlags)};
            auto it = g_SystemFaceIndex->find(key);
            if (it == g_SystemFaceIndex->end())
                g_SystemFaceIndex->emplace(key, std::make_pair(path, i));
            else if ((it->second.first != path || it->second.second != i) &&
                     description.styleName == CanonicalStyleName(key.style))
                it->second = std::make_pair(path, i);
        }
    }
}
}

bool IsFontEngineInitialized()
{
    return g_Initialized && g_Library != nullptr;
}

void InitializeFontEngine()
{
    // Started once until the matching clean-up: a second start would lose the first FreeType
    // library and the system font index with it.
    if (g_Initialized)
        return;
    InitializeSystemFonts();
    InstallTextLayoutHooks();
    if (FT_Init_FreeType(&g_Library) != 0)
    {
        g_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set even when FreeType failed, so the start is not repeated before a clean-up;
    // IsFontEngineInitialized still gives false then, as it also checks the library.
    g_Initialized = true;
}

void CleanupFontEngine()
{
    ShutdownTextLayouts();
    // The bitmap's buffer was allocated through the library, so it goes first. FT_Done_FreeType
    // also frees faces that are still open, hence fonts must have run CloseFaces before this
    // point.
    if (g_HasConversionBitmap && g_Library != nullptr)
        FT_Bitmap_Done(g_Library, &g_ConversionBitmap);
    g_HasConversionBitmap = false;
    if (g_Initialized && g_Library != nullptr)
        FT_Done_FreeType(g_Library);
    g_Library = nullptr;
    g_Initialized = false;
    delete g_SystemFaceIndex;
    g_SystemFaceIndex = nullptr;
    CleanupSystemFonts();
}

// A known file name is answered without opening the file or touching faceCount. Otherwise
// faceCount is set before the family name is checked, so a nameless face gives false but the
// caller still goes on to the next index.
bool ReadFaceDescription(const char* path, int faceIndex, int& faceCount, FaceDescription& out)
{
    if (LookUpKnownFont(path, out))
        return true;
    if (g_Library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(g_Library, path, faceIndex, &face) != 0)
        return false;
    faceCount = (int)face->num_faces;
    bool described = false;
    if (face->family_name != nullptr)
    {
        out.familyName = face->family_name;
        out.styleName = face->style_name != nullptr ? face->style_name : "";
        out.styleFlags = (int)face->style_flags;
        out.faceFlags = (int)face->face_flags;
        described = true;
    }
    FT_Done_Face(face);
    return described;
}

// Bits 16 to 19 of the result hold FreeType's render mode, which RasterizeGlyph shifts out again:
// mode 2 renders in monochrome, the others in grey levels.
int RenderingModeToLoadFlags(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// Null entries are remembered failures and are skipped. Faces made from m_FontData read that
// buffer in place, so it may be changed or freed only after this.
void Font::CloseFaces()
{
    for (auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

void Font::LoadFaceFromFontData()
{
    if (m_FontData.empty() || g_Library == nullptr)
        return;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(g_Library, (const FT_Byte*)m_FontData.data(), (FT_Long)m_FontData.size(), 0, &face) != 0)
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    EngineString family = face->family_name != nullptr ? face->family_name : "Unreadeable font name.";
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = StyleFromFlags(face->style_flags);
    FaceKey key{family, style};
    auto it = m_Faces.find(key);
    if (it != m_Faces.end() && it->second != nullptr)
        FT_Done_Face(it->second);
    m_Faces[key] = face;
    // A bold or italic file is also filed as plain, so that a request for style 0 finds it. It
    // gets a second handle because CloseFaces closes each entry, and a shared handle would be
    // closed twice.
    if (style != 0)
    {
        FT_Face plain = nullptr;
        if (FT_New_Memory_Face(g_Library, (const FT_Byte*)m_FontData.data(), (FT_Long)m_FontData.size(), 0, &plain) ==
            0)
        {
            FaceKey plainKey{family, 0};
            auto old = m_Faces.find(plainKey);
            if (old != m_Faces.end() && old->second != nullptr)
                FT_Done_Face(old->second);
            m_Faces[plainKey] = plain;
        }
    }
}

// Searches this font's faces, then those of the fallbacks, then the system index. A fallback's
// face is lent and not stored here, since its owner closes it.
FT_Face Font::LookUpFace(const FaceKey& key, const std::vector<PPtr<Font>>& fallbacks)
{
    auto own = m_Faces.find(key);
    if (own != m_Faces.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback;
        if (font == nullptr)
            continue;
        auto it = font->m_Faces.find(key);
        if (it != font->m_Faces.end())
            return it->second;
    }
    if (g_SystemFaceIndex == nullptr)
        BuildSystemFaceIndex();
    auto sys = g_SystemFaceIndex->find(key);
    if (sys != g_SystemFaceIndex->end() && !sys->second.first.empty())
    {
        FT_Face face = nullptr;
        if (g_Library == nullptr || FT_New_Face(g_Library, sys->second.first.c_str(), sys->second.second, &face) != 0)
            face = nullptr;
        // A failed open is stored as null too, so the next lookup ends at the font's own faces
        // instead of trying the file again.
        m_Faces[key] = face;
        return face;
    }
    return nullptr;
}

// Glyph index 0 is FreeType's sign for a missing character. If the styled face lacks the
// character, only the plain face is tried next: bold italic does not fall back to bold.
// RasterizeGlyph then imitates the style.
FT_Face Font::FindFaceWithGlyph(const FaceKey& key, const std::vector<PPtr<Font>>& fallbacks, unsigned character)
{
    FT_Face face = LookUpFace(key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    if (key.style != 0)
    {
        FaceKey plain{key.family, 0};
        face = LookUpFace(plain, fallbacks);
        if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
            return face;
    }
    return nullptr;
}

FT_Face Font::FindFace(const std::vector<EngineString>& names, const std::vector<PPtr<Font>>& fallbacks, int style,
                       unsigned character)
{
    for (const EngineString& name : names)
    {
        if (FT_Face face = FindFaceWithGlyph(FaceKey{name, style}, fallbacks, character))
            return face;
        // The style may be part of the name: Arial Bold with style 0 becomes Arial with style 1.
        // The full name was tried first because some families really contain the word, such as
        // Arial Rounded MT Bold.
        EngineString derived = name;
        int derivedStyle = style;
        size_t at = derived.find(" Bold");
        if (at != EngineString::npos)
        {
            derived.erase(at, 5);
            derivedStyle |= 1;
        }
        at = derived.find(" Italic");
        if (at != EngineString::npos)
        {
            derived.erase(at, 7);
            derivedStyle |= 2;
        }
        if (FT_Face face = FindFaceWithGlyph(FaceKey{derived, derivedStyle}, fallbacks, character))
            return face;
    }
    for (const EngineString& name : GetFallbackFamilyNames())
        if (FT_Face face = FindFaceWithGlyph(FaceKey{name, style}, fallbacks, character))
            return face;
    return nullptr;
}

// Null stands for a failure and for a blank glyph alike; a blank such as a space still reports its
// advance, while a failure leaves the outputs at zero. The pixels lie in FreeType's glyph slot or
// in the shared conversion bitmap, which is why the next call may overwrite them.
const uint8_t* Font::RasterizeGlyph(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance,
                                    unsigned character, int size, int style)
{
    width = height = pitch = 0;
    vert = Rectf(0, 0, 0, 0);
    advance = 0;
    if (g_Library == nullptr)
        return nullptr;
    if (size == 0)
        size = m_FontSize;
    FT_Face face = FindFace(m_FontNames, m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinResource<Font>("Arial.ttf");
        if (builtin == nullptr)
            return nullptr;
        face = builtin->FindFace(m_FontNames, builtin->m_FallbackFonts, style, character);
        if (face == nullptr)
            return nullptr;
    }
    FT_Matrix matrix;
    // In 16.16 fixed point 0x14000 is 1.25 and 0x4000 is 0.25: a missing bold becomes a horizontal
    // stretch, a missing italic a slant. With both, the point (8, 12) moves to x = 8 * 1.25 + 12 *
    // 0.25 = 13. The matrix is set on each call because the face keeps it and serves other styles
    // and fonts too.
    matrix.xx = ((style & 1) && !(face->style_flags & FT_STYLE_FLAG_BOLD)) ? 0x14000 : 0x10000;
    matrix.xy = ((style & 2) && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    // At 72 dpi a point equals a pixel, and the size is given in 64ths: 16 becomes 1024.
    FT_Set_Char_Size(face, 0, (FT_F26Dot6)((float)size * 64.0f), 72, 72);
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    if (glyphIndex == 0)
        return nullptr;
    const int loadFlags = RenderingModeToLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, (FT_Render_Mode)((loadFlags >> 16) & 15)) != 0)
        return nullptr;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_HasConversionBitmap)
        {
            FT_Bitmap_Init(&g_ConversionBitmap);
            g_HasConversionBitmap = true;
        }
        if (FT_Bitmap_Convert(g_Library, bitmap, &g_ConversionBitmap, 4) != 0)
            return nullptr;
        bitmap = &g_ConversionBitmap;
        // Spreads the levels over 0 to 255. Monochrome has 2 levels, so 1 becomes 255; with 4
        // levels the factor is 85 and level 2 becomes 170.
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            const float scale = 1.0f / (float)(bitmap->num_grays - 1) * 255.0f;
            const size_t bytes = (size_t)bitmap->rows * (size_t)std::abs(bitmap->pitch);
            // The rows' padding beyond the width holds whatever the buffer held before: held
            // to 255 like a full level, so no value leaves the byte's range.
            for (size_t i = 0; i < bytes; ++i)
                bitmap->buffer[i] = (uint8_t)std::min(255.0f, scale * (float)bitmap->buffer[i]);
        }
    }
    width = bitmap->width;
    height = bitmap->rows;
    pitch = (unsigned)std::abs(bitmap->pitch);
    // bitmap_top counts up from the baseline; subtracting m_Ascent makes it relative to the line's
    // top. With an ascent of 14, a top of 11 and 11 rows, y is -3 and the quad ends at -14, on the
    // baseline.
    vert = Rectf((float)slot->bitmap_left, (float)slot->bitmap_top - m_Ascent, (float)bitmap->width,
                 -(float)bitmap->rows);
    advance = std::floor((float)slot->metrics.horiAdvance / 64.0f + 0.5f);
    return (width * height != 0) ? bitmap->buffer : nullptr;
}
