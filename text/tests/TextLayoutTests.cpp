/*
 * Checks text layout, the layout cache, UTF-16 text holders and rich text parsing against exact
 * numbers. Layout tests build their own font object, request layouts and compare bounds, carets,
 * vertices and indices with the values for that font. The cache is global and not part of a font,
 * so the font object empties it when a test ends and cache counts start from nothing. Tests that
 * replace a global hook or manager undo that before they finish.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "foundation/tests/ConsoleCapture.h"
#include "textures/Texture2D.h"
#include "core/GameManager.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "text/fonts/Font.h"
#include "text/layout/RichText.h"
#include "text/layout/TextLayout.h"

namespace
{
// Makes unique_ptr end an engine object through DeleteObject, which a plain delete would bypass.
struct LayoutObjectDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};

// The built-in font's set-up: DejaVu Sans at 16 px, ascent 15, line spacing 19.
struct BuiltinLikeFont
{
    std::unique_ptr<Texture2D, LayoutObjectDeleter> texture{CreateTexture2D()};
    std::unique_ptr<Font, LayoutObjectDeleter> font;
    BuiltinLikeFont()
    {
        std::ifstream in(QUARN_DEJAVU_SANS, std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        font.reset(static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemFont, kCreateObjectDefault)));
        font->ResetDefaults();
        font->m_ConvertCase = Font::kDynamicConvertCase;
        font->m_FontData.assign(data.begin(), data.end());
        font->m_FontNames = {EngineString("Arial")};
        font->m_FontSize = 16;
        font->m_Ascent = 15;
        font->m_LineSpacing = 19;
        // The font gets a raw pointer, so the texture has to outlive it: members are destroyed in
        // reverse order, the font first. The fields are filled in before OnAfterLoad so that the
        // load step sees them.
        font->m_Texture = texture.get();
        font->OnAfterLoad(kDefaultAwakeFromLoad);
    }
    // The body runs before the members are destroyed, so cached layouts go while the font still
    // exists. The flush empties the cache and the purge then frees what the flush set aside.
    ~BuiltinLikeFont() { FlushTextLayouts(); TextLayoutCache::PurgeUnused(); }
};

Utf16Text Text(const std::u16string& s)
{
    return Utf16Text((const uint16_t*)s.data(), (int)s.size());
}

const PackedColorRGBA kWhite(255, 255, 255, 255);

TextLayout* Layout(Font* font, const std::u16string& s, int anchor, int alignment, float wrap = 0,
                   bool rich = false)
{
    return GetTextLayout(Text(s), font, anchor, alignment, wrap, 16, 1, rich, true, kWhite, 0, 0);
}

std::vector<RichTextTag> Parse(const std::u16string& s)
{
    std::vector<RichTextTag> tags;
    ParseRichText((const uint16_t*)s.data(), (int)s.size(), tags);
    return tags;
}
}

TEST(TextLayout, HelloWorldOnOneLineAndWrapped)
{
    BuiltinLikeFont f;
    TextLayout* one = Layout(f.font.get(), u"Hello, World", 0, 0);
    EXPECT_EQ(one->bounds, Rectf(0, 0, 97, 19));
    // 'H' spans (1, 3)-(11, 15) in y-down layout space.
    EXPECT_EQ(one->vertices[0].position, Vector3f(1, 3, 0));
    EXPECT_EQ(one->vertices[2].position, Vector3f(11, 15, 0));
    // Two triangles take 6 indices per drawn character: 12 characters minus the space give 66.
    EXPECT_EQ(one->indices[0].size(), 11u * 6);  // the space draws nothing

    TextLayout* wrapped = Layout(f.font.get(), u"Hello, World", 0, 0, 60);
    // Caret 7 stands before 'W', which starts the second line at x 0, one line spacing of 19 down.
    // The bounds then cover two lines, 38 high.
    EXPECT_EQ(wrapped->carets[7], Vector2f(0, 19));
    EXPECT_EQ(wrapped->bounds, Rectf(0, 0, 47, 38));
    TextLayout* centred = Layout(f.font.get(), u"Hello, World", 1, 1, 60);
    EXPECT_EQ(centred->bounds, Rectf(-23, 0, 47, 38));
    // Line 1 ("Hello,", 45 wide) is centred on 0: 'H' (x 1 in its cell) starts at -22 + 1 (rounded).
    EXPECT_EQ(centred->carets[0].x, -22 - 1 + 1);

    // Empty text still gets one slot of four vertices and the height of one line, but no
    // triangles.
    TextLayout* empty = Layout(f.font.get(), u"", 0, 0);
    EXPECT_EQ(empty->vertices.size(), 4u);
    EXPECT_EQ(empty->bounds.height, 19);
    EXPECT_TRUE(empty->indices[0].empty());
}

// Anchor 9 and alignment 3 both end up as 0 in the finished layout.
TEST(TextLayout, AnchorNineWithAlignmentThreeLaysOutLeft)
{
    BuiltinLikeFont f;
    TextLayout* layout = Layout(f.font.get(), u"Hi", 9, 3);
    EXPECT_EQ(layout->alignment, 0);
    EXPECT_EQ(layout->anchor, 0);
}

// A size of 0 used as a divisor would show up as infinite or NaN positions, hence the check for
// finite values.
TEST(TextLayout, DynamicFontWithSizeZeroDoesNotDivide)
{
    BuiltinLikeFont f;
    f.font->m_FontSize = 0;
    f.font->m_FontSize = 0;
    TextLayout* layout = GetTextLayout(Text(u"Hi"), f.font.get(), 0, 0, 0, 16, 1, false, false, kWhite, 0, 0);
    for (const TextLayout::Vertex& v : layout->vertices)
    {
        EXPECT_TRUE(std::isfinite(v.position.x));
        EXPECT_TRUE(std::isfinite(v.position.y));
    }
    EXPECT_EQ(layout->carets[0], Vector2f(0, 0));
}

TEST(TextLayout, CacheReusesPurgesAndFlushesSafely)
{
    BuiltinLikeFont f;
    TextLayout* a = Layout(f.font.get(), u"abc", 0, 0);
    EXPECT_EQ(Layout(f.font.get(), u"abc", 0, 0), a);
    EXPECT_EQ(Layout(f.font.get(), u"abc", 9, 3), a);  // anchor 9 accepts any
    // Colour takes part in the match: red text gets a second entry, so four requests leave a count
    // of 2.
    TextLayout* red = GetTextLayout(Text(u"abc"), f.font.get(), 0, 0, 0, 16, 1, false, true,
                                    PackedColorRGBA(255, 0, 0, 255), 0, 0);
    EXPECT_NE(red, a);
    EXPECT_EQ(TextLayoutCache::CachedCount(), 2);

    // A flush keeps the layouts a caller holds valid until the next purge.
    FlushTextLayouts();
    EXPECT_EQ(TextLayoutCache::CachedCount(), 0);
    EXPECT_EQ(a->text.Length(), 3);  // still readable (ASan checks)
    // Ends the grace period of the flushed layouts, so a must not be read from here on. The new
    // layout is not compared with it, since freed memory may be handed out again at the same
    // address.
    TextLayoutCache::PurgeUnused();
    TextLayout* b = Layout(f.font.get(), u"abc", 0, 0);
    EXPECT_EQ(TextLayoutCache::CachedCount(), 1);
    (void)b;
}

// Memory pressure drops every cached layout and gives back every unused pooled render texture
// (age 0), through the hooks the subsystems install.
TEST(TextLayout, MemoryPressureFlushesTheCacheAndEmptiesThePool)
{
    BuiltinLikeFont f;
    Layout(f.font.get(), u"abc", 0, 0);
    ASSERT_EQ(TextLayoutCache::CachedCount(), 1);
    // A lambda that converts to a plain function pointer cannot capture, so the value goes through
    // a static. Starting at -1 tells a hook that was never called from one called with age 0.
    static int s_MaxAge = -1;
    void (*kept)(int) = GetPlayerServices().releaseUnusedRenderTextures;
    GetPlayerServices().releaseUnusedRenderTextures = [](int maxAge) { s_MaxAge = maxAge; };
    ReleaseMemoryUnderPressure();
    GetPlayerServices().releaseUnusedRenderTextures = kept;
    EXPECT_EQ(TextLayoutCache::CachedCount(), 0);
    EXPECT_EQ(s_MaxAge, 0);
    TextLayoutCache::PurgeUnused();
}

TEST(TextLayout, GlyphTextureRebuildFlushesTheCache)
{
    BuiltinLikeFont f;
    Layout(f.font.get(), u"abc", 0, 0);
    EXPECT_EQ(TextLayoutCache::CachedCount(), 1);
    std::u16string many;
    // The 479 characters from 0x21 to 0x1FF are enough to make the font rebuild its glyph texture.
    for (char16_t c = 0x21; c < 0x200; ++c)
        many += c;
    ASSERT_TRUE(f.font->EnsureGlyphsForText((const uint16_t*)many.data(), (int)many.size(), 0, 0));
    EXPECT_EQ(TextLayoutCache::CachedCount(), 0);
}

TEST(Utf16Text, FromUtf8AndViews)
{
    Utf16Text abc("abc");
    EXPECT_EQ(abc.Length(), 3);
    EXPECT_TRUE(abc.Owns());
    Utf16Text empty("");
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_FALSE(empty.Owns());
    Utf16Text accented("\xc3\xa9\xff");  // é then an invalid byte
    ASSERT_EQ(accented.Length(), 2);
    // The bytes C3 A9 decode to the single unit E9, and the invalid byte still takes up one unit,
    // hence the length of 2.
    EXPECT_EQ(accented.Units()[0], 0xE9);
    const uint16_t units[] = {'x', 'y'};
    Utf16Text view;
    view.View(units, 2);
    EXPECT_FALSE(view.Owns());
    // A copy of a view owns its units, so it no longer depends on the array the view points to.
    Utf16Text copy = view;
    EXPECT_TRUE(copy.Owns());
    EXPECT_TRUE(copy.Equals(view));
}

// A tag's length includes its brackets, and a closing tag's slash adds one more. Names match in
// either case but only as a whole, and wrongly nested tags, a lone bracket or a closing quad tag
// give an empty list.
TEST(RichText, TagCases)
{
    const std::vector<RichTextTag> bold = Parse(u"<b>word</b>");
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_EQ(bold[0].kind, kTagBold);
    EXPECT_EQ(bold[0].length, 3);
    EXPECT_EQ(bold[1].kind, kTagBold | kTagClosing);
    EXPECT_EQ(bold[1].length, 4);
    EXPECT_EQ(Parse(u"<B>x</b>").size(), 2u);
    EXPECT_TRUE(Parse(u"<bold>x</bold>").empty());
    EXPECT_TRUE(Parse(u"<b><i>x</b></i>").empty());
    EXPECT_TRUE(Parse(u"x<").empty());
    EXPECT_TRUE(Parse(u"</quad>").empty());

    // Short forms double each digit (a becomes 0xaa), a colour without alpha digits gets 255,
    // quotes are dropped and an unknown name gives white.
    const struct
    {
        const char* value;
        PackedColorRGBA color;
    } kColors[] = {{"#ff000080", {255, 0, 0, 128}}, {"'red'", {255, 0, 0, 255}}, {"#abc", {0xaa, 0xbb, 0xcc, 255}},
                   {"#abcd", {0xaa, 0xbb, 0xcc, 0xdd}}, {"nonsense", {255, 255, 255, 255}},
                   {"#00ff00", {0, 255, 0, 255}}};
    for (const auto& row : kColors)
    {
        std::u16string text = u"<color=";
        for (const char* c = row.value; *c; ++c)
            text += (char16_t)*c;
        text += u">x</color>";
        const std::vector<RichTextTag> tags = Parse(text);
        ASSERT_EQ(tags.size(), 2u) << row.value;
        const PackedColorRGBA got = TagColor(tags[0].color);
        EXPECT_TRUE(got.r == row.color.r && got.g == row.color.g && got.b == row.color.b && got.a == row.color.a) << row.value;
    }
}

// A value above 500 comes back as 500 and a negative one as 0; the tag itself is still accepted.
TEST(RichText, SizeIsClampedToFiveHundred)
{
    const struct
    {
        const char16_t* text;
        int size;
    } kSizes[] = {{u"<size=40>x</size>", 40}, {u"<size=100000>x</size>", 500}, {u"<size=-5>x</size>", 0}};
    for (const auto& row : kSizes)
    {
        const std::vector<RichTextTag> tags = Parse(row.text);
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].size, row.size);
    }
}

TEST(RichText, BoldWordIsDrawnBoldWithCollapsedTagSlots)
{
    BuiltinLikeFont f;
    TextLayout* layout = Layout(f.font.get(), u"<b>H</b>", 0, 0, 0, true);
    EXPECT_EQ(layout->indices[0].size(), 6u);  // only 'H'
    // The glyph exists in style 1, so the bold tag reached the glyph request and not just the
    // parsed list.
    EXPECT_TRUE(f.font->HasGlyph(u'H', 0, 1));
    EXPECT_EQ(layout->carets[1], Vector2f(0, 0));  // tag characters keep (0, 0)
}

TEST(RichText, QuadAndMaterialLimit)
{
    BuiltinLikeFont f;
    TextLayout* quad = Layout(f.font.get(), u"<quad material=1 x=0.5 y=0 width=0.5 height=1>", 0, 0, 0, true);
    EXPECT_EQ(quad->subMeshCount, 2);
    ASSERT_EQ(quad->indices[1].size(), 6u);
    // Each character slot has four consecutive vertices, so an index divided by 4 gives the slot.
    // Its vertices 0 and 2 are the top left and bottom right corners.
    const int slot = quad->indices[1][2] / 4;
    const Vector3f& tl = quad->vertices[(size_t)slot * 4].position;
    const Vector3f& br = quad->vertices[(size_t)slot * 4 + 2].position;
    EXPECT_FLOAT_EQ(br.y - tl.y, 15);          // the ascent
    EXPECT_FLOAT_EQ(br.x - tl.x, 8);           // half as wide (rounded)
    EXPECT_FLOAT_EQ(br.y, 15);                 // standing on the baseline

    // Has to exist before the layout is built to catch the message. Text with material 9 is still
    // drawn, through index list 0.
    ConsoleCapture console;
    TextLayout* nine = Layout(f.font.get(), u"<material=9>x</material>", 0, 0, 0, true);
    EXPECT_EQ(console.CountMessage("Only 8 materials are allowed per TextMesh."), 1);
    EXPECT_EQ(nine->subMeshCount, 1);
    EXPECT_EQ(nine->indices[0].size(), 6u);
}

TEST(TextLayout, UsedAtFrame100KeptAt105PurgedAt106)
{
    BuiltinLikeFont f;
    TimeManager* manager =
        static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
    SetManagerAt(kTimeManager, manager);
    TimeManager& time = *manager;
    while (time.GetFrameCount() < 100)
        time.Update();
    ASSERT_EQ(time.GetFrameCount(), 100);
    TextLayout* created = Layout(f.font.get(), u"label", 0, 0);
    EXPECT_EQ(created->lastUsedFrame, 0);  // a new layout counts as unused
    // This first reuse is what stamps the current frame on the layout.
    EXPECT_EQ(Layout(f.font.get(), u"label", 0, 0), created);
    EXPECT_EQ(created->lastUsedFrame, 100);
    // An age of 5 frames (105 - 100) is still kept; one more update makes it 6 and the purge
    // removes the layout.
    while (time.GetFrameCount() < 105)
        time.Update();
    TextLayoutCache::PurgeUnused();
    EXPECT_EQ(TextLayoutCache::CachedCount(), 1);
    time.Update();
    TextLayoutCache::PurgeUnused();
    EXPECT_EQ(TextLayoutCache::CachedCount(), 0);
    // The slot is cleared before the manager is deleted, because the font object's destructor
    // purges the cache after this and must not reach a deleted manager.
    SetManagerAt(kTimeManager, nullptr);
    DeleteObject(manager);
}
