/*
 * Tests the font code from rasterizing and packing glyphs into a dynamic texture to storing fonts
 * and listing system ones. DynamicFont owns a font with its texture and loads the face in its
 * constructor; a test then requests text, which fills the texture, and queries advances,
 * rectangles or pixels. Two of the baked-font tests fill the character table by hand instead.
 * Write and Read turn an object into bytes and back in memory, so stored data can be altered in
 * between. The rebuild hook and the system font folders are global state, so the tests that set
 * them also reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "foundation/tests/ConsoleCapture.h"
#include "textures/Texture2D.h"
#include "text/fonts/Font.h"
#include "text/fonts/SystemFonts.h"

namespace
{
// Lets unique_ptr release engine objects through DeleteObject, the counterpart of the engine's own
// creation calls, instead of plain delete.
struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};
using FontPtr = std::unique_ptr<Font, ObjectDeleter>;
using TexturePtr = std::unique_ptr<Texture2D, ObjectDeleter>;
using Bytes = std::vector<uint8_t>;

// A file that can't be opened gives an empty vector, not an error, so a wrong path shows up only
// later, when the font is loaded or used.
std::vector<char> ReadFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A dynamic font set up like the built-in one: DejaVu Sans at 16 px, ascent 15, line spacing 19.
struct DynamicFont
{
    // Declared before the font because members are destroyed in reverse order: the font keeps a
    // raw pointer to this texture and must go first.
    TexturePtr texture{CreateTexture2D()};
    FontPtr font;

    // Fields are set after ResetDefaults, so that it can't overwrite them, and before OnAfterLoad,
    // which loads the face from m_FontData. A test that changes the size later has to reset the
    // texture itself if it wants to start from an empty one.
    explicit DynamicFont(const std::vector<char>& data)
    {
        Object* object = CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault);
        font.reset(static_cast<Font*>(object));
        font->ResetDefaults();
        font->m_ConvertCase = Font::kDynamicConvertCase;
        font->m_FontData.assign(data.begin(), data.end());
        font->m_FontNames = {EngineString("Arial")};
        font->m_FontSize = 16;
        font->m_Ascent = 15;
        font->m_LineSpacing = 19;
        font->m_CharacterSpacing = 1;
        font->m_CharacterPadding = 0;
        font->m_Texture = texture.get();
        font->OnAfterLoad(kDefaultAwakeFromLoad);
    }
    DynamicFont() : DynamicFont(ReadFileBytes(QUARN_DEJAVU_SANS)) {}

    // Size 0 stands for the font's own size. The length passed on counts UTF-16 units, not
    // characters.
    bool Request(const std::u16string& text, int size = 0, int style = 0)
    {
        return font->EnsureGlyphsForText((const uint16_t*)text.data(), (int)text.size(), size, style);
    }
};

// Serializes the object into the writer's memory blocks, then joins them into one contiguous
// array.
Bytes Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    Bytes bytes(writer.GetFileLength());
    // The last block is usually only partly used, so the copy is cut to what remains: a length of
    // two and a half blocks takes three copies, the last of half a block.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
               std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// Returns false if the cursor met an error. The bytes are taken by value because the buffer is
// padded here, and the caller's copy has to stay as it was.
bool Read(Object& object, Bytes bytes)
{
    const size_t size = bytes.size();
    // Rounds up to a multiple of 4: 10 bytes give a 12-byte block. The reader is still told the
    // real size, so the padding doesn't count as data.
    const size_t blockSize = (size + 3) & ~size_t(3);
    bytes.resize(blockSize);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks reader(&block, size, blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, size);
    object.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    transfer.GetCursor().Finish();
    return !error;
}

// Counts calls of the rebuild hook. The hook is a plain function pointer with no user data, so the
// count has to be a global, and a test must zero it before use.
int g_RebuildCalls = 0;
void CountRebuild(Font&)
{
    ++g_RebuildCalls;
}
}

TEST(FontEngine, BuiltinFontAdvancesAndTheFirstGlyph)
{
    DynamicFont f;
    ASSERT_TRUE(f.Request(u"Hello, World"));
    Font& font = *f.font;
    // The fixture named the font "Arial", so this shows that the name was replaced by the family
    // name of the loaded face.
    EXPECT_EQ(font.m_FontNames.front(), "DejaVu Sans");
    EXPECT_EQ(font.m_PageSize, 128u);
    const struct
    {
        char16_t c;
        float advance;
    } kAdvances[] = {{u'H', 12}, {u'e', 10}, {u'l', 4}, {u'o', 10}, {u',', 5},
                     {u' ', 5},  {u'W', 16}, {u'r', 7}, {u'd', 10}};
    for (const auto& row : kAdvances)
        EXPECT_EQ(font.GetAdvance(row.c, 0, 0), row.advance) << (char)row.c;
    // Repeated letters count each time: 12+10+4+4+10+5 for "Hello,", 5 for the space and
    // 16+10+7+4+10 for "World" make 97.
    float total = 0;
    for (char16_t c : std::u16string(u"Hello, World"))
        total += font.GetAdvance(c, 0, 0);
    EXPECT_EQ(total, 97);
    EXPECT_EQ(font.GetLineHeight(0), 19);

    // 'H' is the first glyph: placed at the page origin, 10 × 12, its top 3 below the line top.
    Rectf vert, uv;
    bool flipped = true;
    // The text was requested with size 0 and is looked up with 16, the font's own size; both must
    // find the same glyph.
    font.GetGlyphRects(u'H', 16, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(1, -3, 10, -12));
    EXPECT_FLOAT_EQ(uv.x, 0);
    // The rectangle starts at row 12 and has height -12, so it covers rows 0 to 12 of the
    // 256-pixel texture with its vertical direction reversed.
    EXPECT_FLOAT_EQ(uv.y, 12.0f / 256);
    EXPECT_FLOAT_EQ(uv.width, 10.0f / 256);
    EXPECT_FLOAT_EQ(uv.height, -12.0f / 256);
    EXPECT_FALSE(flipped);

    // Its stem is in the texture: column 1 of the glyph (x 1 in the texture) is covered.
    Texture2D* texture = f.texture.get();
    const UInt8* pixels = texture->GetRawImageData();
    ASSERT_NE(pixels, nullptr);
    // One byte per pixel and 256 per row: this is row 5, column 1, within the 10 × 12 cell of 'H'.
    EXPECT_GT(pixels[5 * 256 + 1], 200);
    EXPECT_EQ(pixels[5 * 256 + 100], 0);
}

TEST(FontEngine, SpaceHasAnAdvanceAndNoPixels)
{
    DynamicFont f;
    // The sizes start at 1 so that the zeros checked below must have been written by the call.
    unsigned w = 1, h = 1, pitch = 1;
    Rectf vert;
    float advance = 0;
    EXPECT_EQ(f.font->RasterizeGlyph(w, h, pitch, vert, advance, u' ', 0, 0), nullptr);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(advance, 5);
}

TEST(FontEngine, MonoRenderingGivesFullCoverageBytes)
{
    DynamicFont f;
    f.font->m_FontRenderingMode = 2;
    unsigned w = 0, h = 0, pitch = 0;
    Rectf vert;
    float advance = 0;
    const uint8_t* pixels = f.font->RasterizeGlyph(w, h, pitch, vert, advance, u'W', 0, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch % 4, 0u);
    // Without this flag a completely blank bitmap would pass, since 0 is an allowed value.
    bool seenFull = false;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
        {
            // Rows are pitch bytes apart, not w, because each row is padded to a multiple of 4.
            const uint8_t v = pixels[y * pitch + x];
            EXPECT_TRUE(v == 0 || v == 255) << (int)v;
            seenFull |= v == 255;
        }
    EXPECT_TRUE(seenFull);
}

TEST(FontEngine, SyntheticBoldStretchesAPlainFace)
{
    DynamicFont f;
    unsigned w = 0, h = 0, pitch = 0, bw = 0, bh = 0;
    Rectf vert;
    float advance = 0, boldAdvance = 0;
    f.font->RasterizeGlyph(w, h, pitch, vert, advance, u'H', 0, 0);
    f.font->RasterizeGlyph(bw, bh, pitch, vert, boldAdvance, u'H', 0, 1);
    EXPECT_GT(bw, w);
    EXPECT_EQ(bh, h);
    EXPECT_EQ(boldAdvance, advance);  // the advance is the face's, untransformed
}

TEST(FontEngine, TruncatedFontDataIsReportedAndLeavesNoOwnFace)
{
    std::vector<char> data = ReadFileBytes(QUARN_DEJAVU_SANS);
    data.resize(64);
    // Capturing has to start before the font is constructed, since the constructor loads the face
    // and so logs the message.
    ConsoleCapture console;
    DynamicFont f(data);
    EXPECT_EQ(console.CountMessage("Failed to load font from memory"), 1);
    EXPECT_TRUE(f.font->m_Faces.empty());
    // No own face, no system fonts and no built-in font: the glyph is empty but still takes a cell.
    ASSERT_TRUE(f.Request(u"H"));
    // A successful request doesn't promise a visible glyph: a character without any face passes
    // the request, yet reads as missing with advance 0.
    EXPECT_TRUE(f.font->HasGlyph(u'H', 0, 0) == false);
    EXPECT_EQ(f.font->GetAdvance(u'H', 0, 0), 0);
}

TEST(FontPacking, WideGlyphIsStoredTurned)
{
    DynamicFont f;
    f.font->m_FontSize = 40;
    // The fixture was loaded at size 16, so the texture is set up again for size 40 before the
    // first glyph is requested.
    f.font->ResetDynamicTexture();
    // An em dash is far wider than tall.
    ASSERT_TRUE(f.Request(u"\u2014"));
    Rectf vert, uv;
    bool flipped = false;
    f.font->GetGlyphRects(0x2014, 0, 0, vert, uv, flipped);
    EXPECT_TRUE(flipped);
    // Heights are negative here, hence the minus sign. The quad keeps the glyph's shape while the
    // cell swaps its sides, so the cell's width equals the quad's height.
    EXPECT_GT(vert.width, -vert.height);           // the quad stays wide
    EXPECT_LT(uv.width * 256, -uv.height * 256);   // its cell stands tall
    EXPECT_EQ(uv.width * 256, -vert.height);
}

TEST(FontPacking, SecondGlyphLandsRightOfTheFirst)
{
    DynamicFont f;
    // The repeated 'H' must take only one cell; a second one would push 'e' from x 11 to 22.
    // Requesting 'e' separately fixes the packing order.
    ASSERT_TRUE(f.Request(u"HH"));
    ASSERT_TRUE(f.Request(u"e"));
    Rectf vert, uv;
    bool flipped;
    f.font->GetGlyphRects(u'e', 0, 0, vert, uv, flipped);
    EXPECT_FLOAT_EQ(uv.x * 256, 10 + 1);  // 'H' width + spacing
}

TEST(FontPacking, OverflowRebuildsThenGrowsOnceAndCallsBackOnce)
{
    DynamicFont f;
    g_RebuildCalls = 0;
    Font::s_TextureRebuiltHook = &CountRebuild;
    // 94 characters from 0x21 to 0x7E and 351 from 0xA1 to 0x1FF, 445 in all, are too many for 256
    // × 256 at this size but fit once the height doubles.
    std::u16string text;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        text += c;
    for (char16_t c = 0xA1; c < 0x200; ++c)
        text += c;
    ASSERT_TRUE(f.Request(text));
    // The hook is static and would otherwise go on counting for fonts in later tests.
    Font::s_TextureRebuiltHook = nullptr;
    EXPECT_EQ(f.font->m_TexWidth, 256u);
    EXPECT_EQ(f.font->m_TexHeight, 512u);
    EXPECT_EQ(f.texture->PixelDataHeight(), 512);
    EXPECT_EQ(g_RebuildCalls, 1);
    // Growing must not lose glyphs that were packed before the texture overflowed.
    for (char16_t c : text)
        EXPECT_TRUE(f.font->HasGlyph(c, 0, 0)) << (int)c;
}

TEST(FontPacking, TextureBeyondTheLimitFailsWithTheMessage)
{
    DynamicFont f;
    // Forces a starting width above the 4096 limit, so the failure path runs without having to
    // fill a texture. Afterwards the size must be back within the limit and square.
    f.font->m_TexWidth = 8192;
    ConsoleCapture console;
    EXPECT_FALSE(f.font->ResetDynamicTexture());
    EXPECT_EQ(console.CountMessage("Failed to generate dynamic font texture, because all the needed characters do "
                                   "not fit onto a single texture. Try using less text or a smaller font size."),
              1);
    EXPECT_LE(f.font->m_TexWidth, 4096u);
    EXPECT_EQ(f.font->m_TexWidth, f.font->m_TexHeight);
}

TEST(FontPacking, ControlCharactersNeverEnterTheTexture)
{
    DynamicFont f;
    ASSERT_TRUE(f.Request(u"\t\n"));
    EXPECT_TRUE(f.font->m_CharacterRects.empty());
}

TEST(FontAsset, GlyphTableQueries)
{
    FontPtr font(CreateFont("baked"));
    font->m_AsciiStartOffset = 32;
    CharacterInfo a;
    // No entry names a real character, so a hit can come only from its position: code minus start
    // offset, 65 - 32 = 33 for 'A'.
    a.index = 0xFFFFFFFFu;
    a.width = 7;
    a.vert = Rectf(0, 0, 7, -9);
    dynamic_array<CharacterInfo> rects;
    for (int i = 0; i < 34; ++i)
    {
        CharacterInfo info = a;
        info.width = i == 33 ? 7 : 0;
        rects.push_back(info);
    }
    font->SetCharacterRects(rects);
    EXPECT_TRUE(font->HasGlyph('A', 0, 0));       // entry 33
    EXPECT_FALSE(font->HasGlyph('@', 0, 0));      // entry 32, width 0: missing
    Rectf vert, uv;
    bool flipped;
    font->GetGlyphRects('@', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 7, -9));          // still copied
    // 'a' would be entry 97 - 32 = 65, past the 34 entries, so it can be found only by being
    // converted to 'A'.
    font->m_ConvertCase = 1;
    EXPECT_TRUE(font->HasGlyph('a', 0, 0));
    EXPECT_EQ(font->GetAdvance('a', 0, 0), 7);

    ConsoleCapture console;
    // The unsupported size is reported but doesn't fail the query, which still answers from the
    // baked entry.
    EXPECT_EQ(font->GetAdvance('A', 12, 0), 7);
    EXPECT_EQ(console.CountMessage("Font size and style overrides are only supported for dynamic fonts."), 1);
    font->SetFamilyNames({EngineString("X")});
    EXPECT_EQ(console.CountMessage("Font.names can only be set for dynamic fonts."), 1);
    font->m_LineSpacing = 20;
    EXPECT_EQ(font->GetLineHeight(40), 20);  // m_FontSize 0
}

TEST(FontAsset, DuplicateEntriesTableKeepsLaterListKeepsEarlier)
{
    FontPtr font(CreateFont("dups"));
    dynamic_array<CharacterInfo> rects;
    CharacterInfo e;
    e.index = 65;
    e.width = 1;
    rects.push_back(e);
    e.width = 2;
    rects.push_back(e);
    e.index = 300;
    e.width = 3;
    rects.push_back(e);
    e.width = 4;
    rects.push_back(e);
    // Both codes are stored twice. For 65 the later width, 2, replaces the earlier one; for 300
    // the first match wins, giving 3.
    font->SetCharacterRects(rects);
    EXPECT_EQ(font->GetAdvance(65, 0, 0), 2);
    EXPECT_EQ(font->GetAdvance(300, 0, 0), 3);
}

TEST(FontAsset, SizeRoundTripsAndBadStoredSizesReadZero)
{
    DynamicFont f;
    ASSERT_TRUE(f.Request(u"Hi"));
    f.font->m_FontSize = 12;
    Bytes bytes = Write(*f.font);
    FontPtr copy(static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault)));
    ASSERT_TRUE(Read(*copy, bytes));
    EXPECT_EQ(copy->m_FontSize, 12);
    EXPECT_TRUE(copy->m_CharacterRects.empty());  // a dynamic font stores no glyphs
    EXPECT_EQ(copy->m_FontData.size(), f.font->m_FontData.size());

    // m_FontSize sits 16 bytes before the end (size, ascent, default style, names count... ) —
    // find it by writing a marker size.
    f.font->m_FontSize = 0x1234;
    const Bytes marked = Write(*f.font);
    // The size is stored as a float, so the search compares the bit pattern of 4660.0, not that of
    // the integer.
    const float marker = (float)0x1234;
    size_t at = std::string::npos;
    // Steps through 4-byte positions and keeps the last match, so a chance match in the font data
    // before it isn't taken for the size.
    for (size_t i = 0; i + 4 <= marked.size(); i += 4)
        if (memcmp(&marked[i], &marker, 4) == 0)
            at = i;
    ASSERT_NE(at, std::string::npos);
    // 12.9 is cut to 12. NaN and values beyond the int range have no defined conversion in C++,
    // and the reader must turn them into 0.
    for (float stored : {12.9f, std::nanf(""), 1e20f, -1e20f})
    {
        Bytes changed = marked;
        memcpy(&changed[at], &stored, 4);
        FontPtr read(static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault)));
        ASSERT_TRUE(Read(*read, changed));
        EXPECT_EQ(read->m_FontSize, stored == 12.9f ? 12 : 0) << stored;
    }
}

TEST(SystemFonts, FixtureFolderListsByExtensionAndKnownNames)
{
    const EngineString folder(QUARN_SOURCE_DIR "/data/tests/fonts/system");
    SetSystemFontFolders({folder});
    const std::vector<EngineString> files = ListSystemFontFiles();
    // Cleared before the first assertion, so a failure can't leave the fixture folder set for
    // other tests.
    SetSystemFontFolders({});
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], folder + "/ArialBold.ttf");
    EXPECT_EQ(files[1], folder + "/Unknown.TTF");

    // Garbage named like a known font is described from the table, never opened.
    FaceDescription description;
    // An arbitrary value that must survive the call: a description taken from the table leaves the
    // face count alone.
    int faceCount = 7;
    ASSERT_TRUE(ReadFaceDescription(files[0].c_str(), 0, faceCount, description));
    EXPECT_EQ(description.familyName, "Arial");
    EXPECT_EQ(description.styleName, "Bold");
    EXPECT_EQ(description.styleFlags, 2);
    EXPECT_EQ(faceCount, 7);
    EXPECT_FALSE(ReadFaceDescription(files[1].c_str(), 0, faceCount, description));

    const std::vector<EngineString>& fallback = GetFallbackFamilyNames();
    ASSERT_EQ(fallback.size(), 11u);
    EXPECT_EQ(fallback.front(), "Arial");
    EXPECT_EQ(fallback.back(), "LastResort");
}

// The stored-font seed of the fuzz corpus is read by the reader as the baked font it describes.
TEST(FontAsset, ReadsTheBakedSeedLayout)
{
    std::ifstream in(QUARN_SOURCE_DIR "/text/fuzz/corpus/FontTransferFuzz/baked.bin", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    FontPtr font(static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault)));
    ASSERT_TRUE(Read(*font, bytes));
    EXPECT_STREQ(font->GetName(), "f");
    EXPECT_EQ(font->m_LineSpacing, 19);
    ASSERT_EQ(font->m_CharacterRects.size(), 1u);
    EXPECT_TRUE(font->m_CharacterRects[0].flipped);
    ASSERT_EQ(font->m_KerningValues.pairs.size(), 1u);
    EXPECT_EQ(font->m_KerningValues.pairs[0].second, -1);
    EXPECT_EQ(font->m_FontSize, 16);
    EXPECT_EQ(font->m_FontNames.size(), 1u);
    // Fields are checked as read; the advance is queried only after this step, which completes
    // loading.
    font->OnAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(font->GetAdvance('A', 0, 0), 12);
    // Writing the loaded font must give back the seed byte for byte, so a change to the stored
    // layout also needs a new seed file.
    EXPECT_EQ(Write(*font), bytes);
}
