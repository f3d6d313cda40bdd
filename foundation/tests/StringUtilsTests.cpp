/*
 * Pins the exact results of the string helpers: comparison values, number parsing, formatting
 * limits, hex conversion and version packing. The tests call free functions with literal input and
 * share no state. Expected values are exact differences, lengths and bit patterns, so a change
 * that keeps only the sign of a comparison fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/StringUtils.h"

TEST(StringUtils, BeginsWithMatchesPrefixesOnly)
{
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_TRUE(BeginsWith("", ""));
    EXPECT_TRUE(BeginsWith("library/quarn", "library/"));
    EXPECT_FALSE(BeginsWith("lib", "library"));
    EXPECT_FALSE(BeginsWith("Library", "library"));
    EXPECT_TRUE(BeginsWith(EngineString("level0"), "level"));
}

TEST(StringUtils, CompareStringsNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(0, CompareStringsNoCase("ABC", "abc"));
    EXPECT_EQ(0, CompareStringsNoCase("", ""));
    // '[' and '{' are 'Z'+1 and 'z'+1: folding letters must not make them equal.
    EXPECT_NE(0, CompareStringsNoCase("[", "{"));
    // The result is the byte difference, not just its sign: 91 - 123 = -32.
    EXPECT_EQ('[' - '{', CompareStringsNoCase("[", "{"));
    // The shorter text ends first, so its terminator 0 meets the folded 'D', which is 100: the
    // result is -100.
    EXPECT_EQ(0 - 'd', CompareStringsNoCase("abc", "ABCD"));
    EXPECT_EQ('d', CompareStringsNoCase("ABCD", "abc"));
    EXPECT_EQ('a' - 'b', CompareStringsNoCase("xA", "Xb"));
    // Bytes above 127 compare as signed chars.
    EXPECT_LT(CompareStringsNoCase("\xC4", "a"), 0);
    EXPECT_NE(0, CompareStringsNoCase("\xC4", "\xE4"));
}

TEST(StringUtils, CompareStringsIsSignedByteDifference)
{
    EXPECT_EQ(0, CompareStrings("same", "same"));
    EXPECT_EQ('a' - 'A', CompareStrings("a", "A"));
    EXPECT_EQ(0 - 'x', CompareStrings("ab", "abx"));
    // 0xFF as a signed char is -1, so the result is -1 - 97 = -98; unsigned bytes would give 158.
    EXPECT_EQ((signed char)0xFF - 'a', CompareStrings("\xFF", "a"));
}

TEST(StringUtils, NumberTexts)
{
    EXPECT_EQ(-42, StringToInt("-42xyz"));
    EXPECT_EQ(0, StringToInt("x"));
    EXPECT_EQ(17, StringToInt(EngineString("17")));
    EXPECT_EQ("-7", IntToString(-7));
    EXPECT_EQ("2147483647", IntToString(2147483647));
}

TEST(StringUtils, StringToFloatReadsSignDigitsAndFraction)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    // An exponent is not read, so 1e5 stops after the 1; a leading space or a lone sign consumes
    // nothing.
    const Case cases[] = {
        {"-12.5x", -12.5f, 5},
        {".5", 0.5f, 2},
        {"abc", 0.0f, 0},
        {"+3", 3.0f, 2},
        {"7.", 7.0f, 2},
        {"1e5", 1.0f, 1},
        {" 1", 0.0f, 0},
        {"-", 0.0f, 0},
        {"0.125", 0.125f, 5},
    };
    for (const Case& c : cases)
    {
        // Starts at -1, a count no case expects, so a call that leaves it unwritten fails.
        int consumed = -1;
        EXPECT_EQ(c.value, StringToFloat(c.text, &consumed)) << c.text;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
    EXPECT_EQ(2.25f, StringToFloat("2.25"));
}

TEST(StringUtils, ToLowerAndConcat)
{
    EXPECT_EQ("abc[z]{\xC4}", ToLower("AbC[Z]{\xC4}"));
    EXPECT_EQ("mainData.resS", ConcatStrings("mainData", ".resS"));
    EXPECT_EQ("", ConcatStrings("", ""));
}

TEST(StringUtils, FormatStringFormatsAndCapsAt10239Characters)
{
    EXPECT_EQ("level3 of 7: ok", FormatString("level%d of %i: %s", 3, 7, "ok"));

    EngineString full(10239, 'x');
    EXPECT_EQ(full, FormatString("%s", full.c_str()));
    EngineString longer(10240, 'y');
    EngineString cut = FormatString("%s", longer.c_str());
    EXPECT_EQ(10239u, cut.size());
    EXPECT_EQ(longer.substr(0, 10239), cut);
    EXPECT_EQ(10239u, FormatString("%s%s", full.c_str(), full.c_str()).size());
}

TEST(StringUtils, HexRoundTrip)
{
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    EXPECT_EQ("00abff", BytesToHexString(bytes, 3));
    // Nonzero start values show that the 00 byte is really written.
    uint8_t back[3] = {1, 2, 3};
    HexStringToBytes("00abff", 3, back);
    EXPECT_EQ(0, std::memcmp(bytes, back, 3));
    HexStringToBytes("00ABFF", 3, back);
    EXPECT_EQ(0, std::memcmp(bytes, back, 3));

    // Two bytes fill four digits; the # in the fifth place reveals a write past them.
    char out[5] = {'.', '.', '.', '.', '#'};
    const uint8_t two[] = {0x12, 0xE0};
    BytesToHex(two, 2, out);
    EXPECT_EQ(0, std::memcmp("12e0#", out, 5));  // no terminating zero written
    EXPECT_EQ("", BytesToHexString(bytes, 0));
}

TEST(StringUtils, ParseNumericVersionPacksVersionsInOrder)
{
    struct Case
    {
        const char* text;
        uint32_t value;
    };
    // Reading 0x04338001 from the left: two decimal digits of major, 04, then minor 3, patch 3, a
    // kind digit 8 and three decimal digits 001. The kind is 2 for d, 4 for a, 6 for b, 8 for f, R
    // or none, and 0 for x. A fourth digit is dropped, as in f1234.
    const Case cases[] = {
        {"", 0},
        {"4.3.3f1", 0x04338001u},
        {"4.3.3", 0x04338000u},
        {"4", 0x04008000u},
        {"4.", 0x04008000u},
        {"10.1.0b12", 0x10106012u},
        {"19.1.0f1", 0x19108001u},
        {"3.5.7a123", 0x03574123u},
        {"4.3.3d2", 0x04332002u},
        {"4.3.3R5", 0x04338005u},
        {"4.3.3x9", 0x04330009u},
        {"4.3.3f1234", 0x04338123u},
        {"4f1", 0x04008001u},
        {"4.3f", 0x04308000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseNumericVersion(c.text)) << c.text;

    EXPECT_LT(ParseNumericVersion("4.3.3b9"), ParseNumericVersion("4.3.3f1"));
    EXPECT_LT(ParseNumericVersion("4.3.3f1"), ParseNumericVersion("4.3.4a1"));
    // Ten packs as 0x10, above 0x09, so plain integer comparison holds: 0x09998009 < 0x10004001.
    EXPECT_LT(ParseNumericVersion("9.9.9f9"), ParseNumericVersion("10.0.0a1"));
}
