/*
 * Pins down the numbers given to property names and shader keywords, the hash and checksum beside
 * them, and the decoding of packed texture combiner words. Names and keywords are numbered in
 * process-wide tables in the order they are first asked for, so the order of calls within a test
 * is part of what it checks. Built-in names have fixed numbers; for other names the tests compare
 * IDs with each other.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Crc32.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/TexEnv.h"

namespace
{
// Constructing a FastPropertyName is what registers an unknown name. The index is a signed int, so
// built-in IDs with the top bit set are negative, hence the casts in the checks.
int Intern(const char* name)
{
    return FastPropertyName(name).index;
}

TEST(PropertyNames, BuiltinFamiliesNamedIDsAndReverseLookup)
{
    // The top two bits give the family and the rest the slot: 0x40000000 for vectors, 0x80000000
    // for matrices, 0xC0000000 for textures. _Time is thus vector 0x3F, or 63.
    EXPECT_EQ(0x4000003F, Intern("_Time"));
    EXPECT_EQ(0x4000004C, Intern("quarn_FogColor"));
    // Three spellings share matrix slot 5; going back from the ID yields the first of them.
    for (const char* alias : {"_World2Shadow", "quarn_World2Shadow", "quarn_World2Shadow0"})
        EXPECT_EQ((int)0x80000005u, Intern(alias)) << alias;
    EXPECT_STREQ("_World2Shadow", FastPropertyName((int)0x80000005u).GetName());
    EXPECT_EQ((int)0xC0000000u, Intern("white"));

    // Named IDs count up in order of first interning; a capitalised built-in name is no built-in.
    const int mainTex = Intern("_MainTex");
    EXPECT_GE(mainTex, 0);
    EXPECT_EQ(mainTex, Intern("_MainTex"));
    // The two names are interned back to back and must be new, otherwise the second would not get
    // the next number.
    const int before = Intern("_NamesTestProperty");
    EXPECT_EQ(before + 1, Intern("White"));
    EXPECT_STREQ("White", FastPropertyName(before + 1).GetName());
    EXPECT_STREQ("_MainTex", FastPropertyName(mainTex).GetName());

    // An unset index, a named ID not handed out yet and a vector slot past the table all give the
    // placeholder text, not a null pointer.
    EXPECT_STREQ("<noninit>", FastPropertyName(-1).GetName());
    EXPECT_STREQ("<noninit>", FastPropertyName(before + 1000).GetName());
    EXPECT_STREQ("<noninit>", FastPropertyName((int)(0x40000000u + 500)).GetName());
}

TEST(PropertyNames, NameHashAndFindByHash)
{
    EXPECT_EQ(0x052441C2u, PropertyNameHash("abc"));
    const int color = Intern("_HashedColor");
    EXPECT_EQ(color, FindPropertyByNameHash(PropertyNameHash("_HashedColor")));
    // Looking up an unknown hash answers -1, the same value as an unset index.
    EXPECT_EQ(-1, FindPropertyByNameHash(PropertyNameHash("_NeverInterned")));

    // After a release the old names are gone but new IDs keep counting.
    ReleasePropertyNames();
    EXPECT_EQ(-1, FindPropertyByNameHash(PropertyNameHash("_HashedColor")));
    // Numbers are not reused, so an index kept from before the release cannot come to mean a
    // different name.
    EXPECT_GT(Intern("_AfterRelease"), color);
    EXPECT_EQ(0x4000003F, Intern("_Time"));
}

TEST(PropertyNames, SharedCrcTableMatchesZlib)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int length : {0, 1, 3, 64, 1000, 4097})
    {
        std::vector<unsigned char> bytes((size_t)length);
        for (unsigned char& b : bytes)
            b = (unsigned char)random();
        // For length 0 data() may be null; zlib then answers 0, and ComputeCrc32 has to agree.
        EXPECT_EQ((uint32_t)crc32(0L, bytes.data(), (uInt)bytes.size()), ComputeCrc32(bytes.data(), bytes.size()))
            << length;
    }
    EXPECT_EQ(0x77073096u, kCrc32Table[1]);
}

// Each test runs in a process of its own: this one sees a fresh keyword map.
TEST(ShaderKeywords, BuiltinsFirstThenCountUpToTheLimit)
{
    // The first question asked is for number 6, so the built-ins must be in the map before any
    // lookup is answered. They fill 0 to 18.
    EXPECT_EQ(6, GetShaderKeywordIndex("SHADOWS_DEPTH"));
    EXPECT_EQ(0, GetShaderKeywordIndex("SPOT"));
    EXPECT_EQ(18, GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON"));
    EXPECT_EQ(19, GetShaderKeywordIndex("MY_KEYWORD"));
    EXPECT_EQ(19, GetShaderKeywordIndex("MY_KEYWORD"));
    // Case matters: "spot" is a new keyword and not the built-in 0.
    EXPECT_EQ(20, GetShaderKeywordIndex("spot"));
    for (int i = 21; i < 64; ++i)
        EXPECT_EQ(i, GetShaderKeywordIndex(("K" + std::to_string(i)).c_str()));
    // The mask has 64 bits, numbered 0 to 63. Once they are taken, a new name gets 64, which
    // stands for no keyword, while known names are still found.
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(64, GetShaderKeywordIndex("ONE_TOO_MANY"));
    EXPECT_EQ(63, GetShaderKeywordIndex("K63"));

    ShaderKeywordSet& enabled = GetEnabledShaderKeywords();
    enabled.Enable(63);
    // Enabling 64 must do nothing: a shift by 64 is undefined in C++ and could set some other
    // keyword's bit. What remains is bit 63 and bit 3, the 8 in the mask.
    enabled.Enable(GetShaderKeywordIndex("ONE_TOO_MANY"));
    enabled.Enable(3);
    EXPECT_EQ(((uint64_t)1 << 63) | 8u, enabled.GetMask());
    enabled.Disable(63);
    EXPECT_FALSE(enabled.IsEnabled(63));
    EXPECT_FALSE(enabled.IsEnabled(64));

    ReleaseShaderKeywordMap();
    EXPECT_EQ(19, GetShaderKeywordIndex("OTHER_AFTER_RELEASE"));
}

TEST(TextureCombiners, DecodesEveryOperandForm)
{
    // One packed word with the decoded result it should give. `signedAdd` is an input too: the
    // same word 0x0101C302 decodes as MultiplyAddSigned with it and as Lerp without it.
    struct Case
    {
        UInt32 word;
        bool signedAdd;
        int operation, scale;
        int sources[3], operands[3];
    };
    const Case cases[] = {
        // texture Lerp(texture) primary
        {0x01018103u, true, Glimmer::kCombinerLerp, 1, {1, 3, 1}, {0, 0, 1}},
        // texture * primary + constant Double
        {0x0201A302u, true, Glimmer::kCombinerMultiplyAdd, 2, {1, 2, 3}, {0, 0, 1}},
        // texture * primary +- constant, with and without signed add
        {0x0101C302u, true, Glimmer::kCombinerMultiplyAddSigned, 1, {1, 2, 3}, {0, 0, 1}},
        {0x0101C302u, false, Glimmer::kCombinerLerp, 1, {1, 2, 3}, {0, 0, 1}},
        // texture * One - primary - constant Quad: the middle operand keeps its one-minus
        {0x0401EB02u, true, Glimmer::kCombinerMultiplySubtract, 4, {1, 2, 3}, {0, 0, 3}},
        // One - texture
        {0x01090000u, true, Glimmer::kCombinerReplace, 1, {1, 0, 0}, {2, 0, 0}},
        // texture * primary, alpha word of two expressions
        {0x01050107u, true, Glimmer::kCombinerModulate, 1, {1, 3, 0}, {1, 1, 0}},
        {0x01010603u, true, Glimmer::kCombinerDot3, 1, {1, 3, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Everything starts at -1, which no row expects, so the decoder must write all three
        // slots, including the unused ones that should come out as 0.
        int operation = -1, scale = -1, sources[3] = {-1, -1, -1}, operands[3] = {-1, -1, -1};
        Glimmer::DecodeTextureCombiner(c.word, operation, sources, operands, scale, c.signedAdd);
        // Adds the word in hex to each failure below, which tells the rows apart.
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " signed " << c.signedAdd);
        EXPECT_EQ(c.operation, operation);
        EXPECT_EQ(c.scale, scale);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.sources[i], sources[i]) << "slot " << i;
            EXPECT_EQ(c.operands[i], operands[i]) << "slot " << i;
        }
    }
}
}
