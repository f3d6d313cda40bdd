/*
 * Runs the scanner without the grammar and checks tokens, line numbers and directive messages.
 * Describe turns one token into short text and ScanToText joins these with spaces, so a whole
 * token stream can be compared as a single string. Tests that also need lines or messages call
 * Scan directly and keep the error list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/shader/ShaderParser.h"

namespace
{
using Glimmer::ScannedToken;
using Glimmer::ShaderErrors;

std::vector<ScannedToken> Scan(const std::string& text, ShaderErrors& errors)
{
    return Glimmer::ScanShaderTokens(text.data(), (unsigned)text.size(), errors);
}

// Writes a token as "KIND" plus its value: "NUMBER:-0.5", "IDENTIFIER:e3", "BLEND_FACTOR=1".
std::string Describe(const ScannedToken& t)
{
    // %g drops needless zeros, so "2." prints as 2 and "-.5" as -0.5.
    if (t.kind == "NUMBER")
    {
        char buffer[32];
        snprintf(buffer, sizeof(buffer), "NUMBER:%g", t.number);
        return buffer;
    }
    if (t.kind == "IDENTIFIER" || t.kind == "STRING" || t.kind == "BRACKET_NAME")
        return t.kind + ":" + t.text;
    // Kinds whose number is part of the expected text. A kind not listed here prints its name
    // alone, so a wrong value in it would go unnoticed; add new valued kinds to this list.
    static const char* const kValued[] = {"CULL_MODE", "BLEND_FACTOR", "BLEND_OPERATION",
                                          "TEXTURE_DIMENSION", "COMPARE_FUNCTION",
                                          "STENCIL_OPERATION", "TEXGEN_MODE", "COLOR_MASK_BITS",
                                          "CHANNEL", "FOG_MODE", "COMBINER_SOURCE",
                                          "COLOR_MATERIAL_MODE"};
    for (const char* v : kValued)
        if (t.kind == v)
            return t.kind + "=" + std::to_string(t.intValue);
    return t.kind;
}

// The messages collected here are discarded, so a test that uses this helper checks tokens alone.
std::string ScanToText(const std::string& text)
{
    ShaderErrors errors;
    std::string out;
    for (const ScannedToken& t : Scan(text, errors))
        out += (out.empty() ? "" : " ") + Describe(t);
    return out;
}

// The same word can give different tokens, because some keywords switch the scanner's mode.
// ColorMask takes one value and then leaves its mode, so in "ColorMask A A" the second A is a
// plain identifier. ZTest stays in its mode after Off, so Less is still a comparison, but a
// following Pass ends it.
TEST(ShaderScanner, TokensByModeAndLongestMatch)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"shader SHADER Shader Shaders", "SHADER_KW SHADER_KW SHADER_KW IDENTIFIER:Shaders"},
        {"Blending Blend", "IDENTIFIER:Blending BLEND_KW"},
        {"[_MainTex] [_Color (alpha)]", "BRACKET_NAME:_MainTex BRACKET_NAME:_Color (alpha)"},
        {"[ _X]", "[ IDENTIFIER:_X ]"},
        {"-1 -.5 2. .25", "NUMBER:-1 NUMBER:-0.5 NUMBER:2 NUMBER:0.25"},
        {"1e3", "NUMBER:1 IDENTIFIER:e3"},
        {"- 1", "- NUMBER:1"},
        {"Blend One One", "BLEND_KW BLEND_FACTOR=1 BLEND_FACTOR=1"},
        {"SetTexture [_T] { Combine texture * primary double }",
         "SET_TEXTURE_KW BRACKET_NAME:_T { TX_COMBINE COMBINER_SOURCE=1 * COMBINER_SOURCE=3 "
         "TX_DOUBLE }"},
        {"SetTexture [_T] { Combine texture alpha, previous  alpha } One",
         "SET_TEXTURE_KW BRACKET_NAME:_T { TX_COMBINE COMBINER_SOURCE=5 , COMBINER_SOURCE=0 "
         "IDENTIFIER:alpha } BLEND_FACTOR=1"},
        {"ColorMask RGB", "COLOR_MASK_KW COLOR_MASK_BITS=14"},
        {"ColorMask 0", "COLOR_MASK_KW COLOR_MASK_BITS=0"},
        {"ColorMask A A", "COLOR_MASK_KW COLOR_MASK_BITS=1 IDENTIFIER:A"},
        {"ColorMask [_M] rgba", "COLOR_MASK_KW BRACKET_NAME:_M COLOR_MASK_BITS=15"},
        {"ZTest LEqual Less", "ZTEST_KW COMPARE_FUNCTION=4 IDENTIFIER:Less"},
        {"ZTest Off Less", "ZTEST_KW OFF_VALUE COMPARE_FUNCTION=2"},
        {"ZTest Off Pass Less", "ZTEST_KW OFF_VALUE PASS_KW IDENTIFIER:Less"},
        {"ColorMaterial  AmbientAndDiffuse Emission",
         "COLOR_MATERIAL_KW COLOR_MATERIAL_MODE=2 EMISSION_KW"},
        {"ColorMaterial x{}Emission", "COLOR_MATERIAL_KW COLOR_MATERIAL_MODE=1"},
        {"Stencil { Pass Replace Comp Always } Pass",
         "STENCIL_KW { ST_PASS STENCIL_OPERATION=2 ST_COMP COMPARE_FUNCTION=8 } PASS_KW"},
        {"Fog { Mode Exp2 Color (1,1,1,1) } Color",
         "FOG_KW { FOG_MODE_KW FOG_MODE=3 FOG_COLOR ( NUMBER:1 , NUMBER:1 , NUMBER:1 , NUMBER:1 ) } "
         "COLOR_KW"},
        {"Bind \"color\", color Color", "BIND_KW STRING:color , CHANNEL=2 COLOR_KW"},
        {"Bind \"x\", texcoord7 Bind \"y\", ATTR15",
         "BIND_KW STRING:x , CHANNEL=12 BIND_KW STRING:y , CHANNEL=28"},
        {"2D Bind Color", "TEXTURE_DIMENSION=2 BIND_KW IDENTIFIER:Color"},
        {"SetTexture TexGen CubeNormal Combine", "SET_TEXTURE_KW TX_TEXGEN TEXGEN_MODE=5 TX_COMBINE"},
        {"Cull Front Back Off On True False",
         "CULL_KW CULL_MODE=1 CULL_MODE=2 OFF_VALUE ON_VALUE ON_VALUE OFF_VALUE"},
        {"BlendOp LogicalOrInverted RevSub", "BLEND_OP_KW BLEND_OPERATION=20 BLEND_OPERATION=2"},
        {"/* a /* b */ c */ x // y\nz", "IDENTIFIER:x IDENTIFIER:z"},
        {"/* a **/ x", "IDENTIFIER:x"},
        {"\"multi\nline\"", "STRING:multi\nline"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, ScanToText(c.text)) << c.text;
}

// The first byte of a non-ASCII character acts as the end of the text, so the b behind it yields
// no token.
TEST(ShaderScanner, HighBytesEndTheInput)
{
    ShaderErrors errors;
    EXPECT_EQ("IDENTIFIER:a", ScanToText("a \xC3\xA9 b"));
}

TEST(ShaderScanner, LineCounting)
{
    struct Case
    {
        const char* text;
        // Line of the last token. #LINE gives the number of the line after it, and digits split by
        // a space are joined, so "4 0" means 40. A number too large is held at 2147483647, and
        // later line breaks must not push it past that into overflow.
        int lastLine;
    } cases[] = {
        {"a\r\nb\n\rc\rd\ne", 5},
        {"a\n\nb", 3},
        {"\"x\ny\nz\" w", 3},
        {"/* \n \r\n */ w", 3},
        {"#LINE 40\nw", 40},
        {"#LINE 4 0\nw", 40},
        {"#line 99999999999999999999\nw", 2147483647},
        {"#line 99999999999999999999\n\n\"a\nb\"\n/*\n*/ w", 2147483647},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        std::vector<ScannedToken> tokens = Scan(c.text, errors);
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(c.lastLine, tokens.back().line) << c.text;
        EXPECT_TRUE(errors.GetEntries().empty()) << c.text;
    }
}

// A directive needs both text and a line end. With both, its text is logged, trailing space
// included, and scanning goes on. If either is absent, an error is logged and no further tokens
// come out, which is why "#error \nb" yields none.
TEST(ShaderScanner, DirectivesAndUnterminatedInput)
{
    struct Case
    {
        const char* text;
        const char* message;
        int line;
        // False for "#warning text" without a line end: a badly formed warning is itself reported
        // as an error.
        bool warning;
        const char* tokens;
    } cases[] = {
        {"a\n#warning Upgrade \nb", "Upgrade ", 2, true, "IDENTIFIER:a IDENTIFIER:b"},
        {"#error Broken\nb", "Broken", 1, false, "IDENTIFIER:b"},
        {"a /* b", "Parse error: Block comment not closed (EOF in comment)", 1, false,
         "IDENTIFIER:a"},
        {"a\n#error", "Parse error: #error not terminated", 2, false, "IDENTIFIER:a"},
        {"#error \nb", "Parse error: #error not terminated", 1, false, ""},
        {"#warning text", "Parse error: #warning not terminated", 1, false, ""},
        {"#LINE 12", "Parse error: EOF in #LINE directive", 1, false, ""},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        std::string tokens;
        std::vector<ScannedToken> scanned = Scan(c.text, errors);
        for (const ScannedToken& t : scanned)
            tokens += (tokens.empty() ? "" : " ") + Describe(t);
        EXPECT_EQ(c.tokens, tokens) << c.text;
        // Exactly one entry, so a broken directive must not log its own text as well.
        ASSERT_EQ(1u, errors.GetEntries().size()) << c.text;
        EXPECT_EQ(c.message, errors.GetEntries()[0].message) << c.text;
        EXPECT_EQ(c.line, errors.GetEntries()[0].line) << c.text;
        EXPECT_EQ(c.warning, errors.GetEntries()[0].warning) << c.text;
    }
    // The warning's following line is one more than the directive's.
    ShaderErrors errors;
    std::vector<ScannedToken> tokens = Scan("#warning Upgrade\nb", errors);
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(2, tokens[0].line);
}
}
