#pragma once

#include <cstdint>
#include <vector>

#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "text/layout/RichText.h"

class Font;

// UTF-16 code units held (owned copy) or viewed (storage owned elsewhere).
class Utf16Text
{
public:
    Utf16Text() = default;
    explicit Utf16Text(const char* utf8);
    Utf16Text(const uint16_t* units, int length);  // owned copy
    Utf16Text(const Utf16Text& other);
    Utf16Text& operator=(const Utf16Text& other);
    ~Utf16Text();
    // Points at storage owned elsewhere (a managed string's characters).
    void View(const uint16_t* units, int length);

    const uint16_t* Units() const { return m_Units; }
    int Length() const { return m_Length; }
    bool Owns() const { return m_Owns; }
    bool Equals(const Utf16Text& other) const;

private:
    void Free();
    uint16_t* m_Units = nullptr;
    int m_Length = 0;
    bool m_Owns = false;
};

// The laid-out text: one quad slot per character plus one for the end (4 vertices each:
// top-left, top-right, bottom-right, bottom-left, y down), up to eight index lists, the caret of
// every character and the bounds. Built once; its parameters are the cache key.
class TextLayout
{
public:
    static constexpr int kMaxCharacters = 16382;
    static constexpr int kMaxMaterials = 8;

    struct Vertex
    {
        Vector3f position;
        PackedColorRGBA color;
        Vector2f uv;
    };

    // Parameters.
    int fontInstanceID = 0;
    int anchor = 0;
    int alignment = 0;
    float wrapWidth = 0;
    float tabSize = 16;
    float lineSpacing = 1;
    bool richText = false;
    bool pixelCorrect = false;
    PackedColorRGBA color{255, 255, 255, 255};
    int size = 0;
    int style = 0;
    Utf16Text text;
    int lastUsedFrame = 0;

    // Results.
    Rectf bounds{0, 0, 0, 0};
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices[kMaxMaterials];
    int subMeshCount = 1;
    std::vector<Vector2f> carets;

    void Build();
    Font* GetFont() const;
    Vector2f GetBlockOffset(const Rectf& r) const;
    Vector2f GetCaretPosition(const Rectf& r, int index) const;
    int GetCharacterIndexAt(const Rectf& r, const Vector2f& point) const;
};

// The layout for these parameters: cached (found again by all parameters) or built now. A missing
// font is the built-in "Arial.ttf"; alignment 3 follows the anchor; anchor 9 matches any cached
// anchor and alignment. The pointer is valid until the next purge.
TextLayout* GetTextLayout(const Utf16Text& text, Font* font, int anchor, int alignment, float wrapWidth,
                          float tabSize, float lineSpacing, bool richText, bool pixelCorrect, PackedColorRGBA color,
                          int size, int style);

namespace TextLayoutCache
{
// Once per frame: layouts unused for more than five frames are deleted, and so are those flushed
// since the last purge.
void PurgeUnused();
int CachedCount();
}
// Takes every cached layout out of the cache; their memory is freed at the next purge, so that
// layouts callers hold this frame stay valid.
void FlushTextLayouts();
// Frees everything, flushed layouts too (shutdown).
void ShutdownTextLayouts();
// Installs the font's flush hook and the player loop's per-frame purge (run at start).
void InstallTextLayoutHooks();
