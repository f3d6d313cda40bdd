/*
 * Runs the fog patching of GLSL sources and the text helpers it can be built on, using short
 * shader texts instead of a GL compiler. PatchShaderForFog rewrites the vertex and fragment
 * strings it is given, so the tests load both again before each call. A last argument of 1 gives
 * the variant that passes a premultiplied colour and a fog value between the stages, and 0 the one
 * that passes a single factor. Expected texts are compared down to spaces and line ends, so a
 * change in the layout of the inserted code fails here as well.
 */
#include <gtest/gtest.h>

#include "foundation/GlslFogPatch.h"

namespace
{
const char* kVertex =
    "attribute vec4 _glesVertex;\n"
    "void main() {\n"
    "  gl_Position = _glesVertex;\n"
    "}\n";
const char* kFragment =
    "void main() {\n"
    "  gl_FragColor = vec4(1.0);\n"
    "}\n";
}

TEST(GlslFogPatch, VersionDirectiveAndPreprocessorSkip)
{
    // The version counts only when its directive comes first: after an #extension line the result
    // is 0, though both lines are still skipped. White space is skipped along with directives. In
    // the third case 13 characters of #version, 12 of #define, an empty line and two spaces make
    // 28.
    struct Case
    {
        const char* text;
        int version;
        size_t skipped;
    } cases[] = {
        {"void main(){}", 0, 0},
        {"  #  version 300 es\nvoid", 300, 20},
        {"#version 100\n#define X 1\n\n  code", 100, 28},
        {"#extension foo\n#version 300\nx", 0, 28},
        {"#", 0, 1},
        {"", 0, 0},
        {"#versio", 0, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetGLSLVersion(c.text, 0), c.version) << c.text;
        EXPECT_EQ(SkipPreprocessorLines(c.text, 0), c.skipped) << c.text;
    }
}

TEST(GlslFogPatch, StatementAdvanceAndReplace)
{
    std::string text = "a = 1;\n\nb = 2;";
    size_t p = 0;
    EXPECT_TRUE(AdvancePastStatement(text, p));
    // The six characters of "a = 1;" and the two line ends after it: p stops on the "b".
    EXPECT_EQ(p, 8u);
    EXPECT_FALSE(AdvancePastStatement(text, p));  // nothing follows the last ";"
    // A false result still moves the position, here to the end of the text.
    EXPECT_EQ(p, text.size());
    p = 0;
    std::string none = "no statement";
    EXPECT_FALSE(AdvancePastStatement(none, p));

    // The search starts at index 1, so the first "a" stays and the other two are doubled.
    std::string r = "aXaXa";
    ReplaceAllInString(r, "a", "aa", 1);  // continues after each replacement: no endless growth
    EXPECT_EQ(r, "aXaaXaa");
    ReplaceAllInString(r, "", "zz", 0);
    EXPECT_EQ(r, "aXaaXaa");
}

TEST(GlslFogPatch, DeclarationsFollowVersionOfTheStage)
{
    std::string vs = kVertex, fs = kFragment;
    ASSERT_TRUE(PatchShaderForFog(vs, fs, 1, 1));
    EXPECT_EQ(vs.find("uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nvarying lowp vec4 "
                      "_quarn_FogColorPreMul;\nvarying lowp vec4 _quarn_FogVar;\n"),
              0u);
    EXPECT_EQ(fs.find("varying lowp vec4 _quarn_FogColorPreMul;"), 0u);

    // Version 300 after white space: in/out, and the declarations follow the directive lines.
    vs = std::string("  #version 300 es\n#define A 1\n") + kVertex;
    // The two stages carry the same version here; the next block gives it to the fragment stage
    // alone.
    fs = std::string("#version 300 es\n") + kFragment;
    ASSERT_TRUE(PatchShaderForFog(vs, fs, 2, 1));
    EXPECT_NE(vs.find("#define A 1\nuniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nout lowp "
                      "vec4 _quarn_FogColorPreMul;\nout lowp vec4 _quarn_FogVar;\n"),
              std::string::npos);
    EXPECT_NE(fs.find("#version 300 es\nin lowp vec4 _quarn_FogColorPreMul;\nin lowp vec4 _quarn_FogVar;\n"),
              std::string::npos);

    // The factor variant takes the fragment stage's version.
    vs = kVertex;
    fs = std::string("#version 300 es\n") + kFragment;
    // The vertex text has no #version line, yet its varying is declared with "out", to match the
    // "in" of the fragment stage.
    ASSERT_TRUE(PatchShaderForFog(vs, fs, 1, 0));
    EXPECT_NE(vs.find("out lowp float _quarn_FogVar;"), std::string::npos);
    EXPECT_NE(fs.find("uniform lowp vec4 _quarn_FogColor;\nin lowp float _quarn_FogVar;\n"), std::string::npos);
}

TEST(GlslFogPatch, FactorVariantRewritesEveryColourWrite)
{
    std::string vs = kVertex;
    std::string fs =
        "void main() {\n"
        "  gl_FragColor = vec4(0.5);\n"
        "  gl_FragColor.a = 1.0;\n"
        "}\n";
    ASSERT_TRUE(PatchShaderForFog(vs, fs, 3, 0));
    // Both writes, the whole colour and the alpha alone, go to a local variable. The real output
    // is written once, after the last of them, when the fog colour has been mixed in. Mixing at
    // the first write would leave the later one outside the result.
    EXPECT_EQ(fs,
              "uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;\n"
              "void main() {\nlowp vec4 _patchFragColor;\n\n"
              "  _patchFragColor = vec4(0.5);\n"
              "  _patchFragColor.a = 1.0;"
              "\n  _patchFragColor.rgb = mix (_quarn_FogColor.rgb, _patchFragColor.rgb, _quarn_FogVar); "
              "gl_FragColor = _patchFragColor;\n"
              "\n}\n");
    // The fog code needs the finished position, so it follows the gl_Position statement. Mode 3
    // squares the scaled depth before exp2: a scaled depth of 1 gives a factor of 0.5, and 0 gives
    // 1, which leaves the colour as it was.
    EXPECT_NE(vs.find("  gl_Position = _glesVertex;\n"
                      "  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
                      "  _quarn_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n}"),
              std::string::npos);
}

TEST(GlslFogPatch, RefusesTextsItCannotRewrite)
{
    struct Case
    {
        const char* vs;
        const char* fs;
    } cases[] = {
        {"void main() { x = 1.0; }", kFragment},                      // no gl_Position
        {"void main() { gl_Position = v", kFragment},                 // no end of statement
        {"void main() { gl_Position = v; }", "void main() { }"},      // no colour output
        {"void main() { gl_Position = v; }", "gl_FragColor = c;"},    // no main
    };
    for (const Case& c : cases)
    {
        // The patch takes strings it can change, so each case works on copies of its literals.
        std::string vs = c.vs, fs = c.fs;
        EXPECT_FALSE(PatchShaderForFog(vs, fs, 1, 0)) << c.vs << " / " << c.fs;
    }
}

TEST(GlslFogPatch, VaryingRoomAndArrayNames)
{
    std::string five, seven;
    for (int i = 0; i < 5; ++i)
        five += "varying vec4 v;\n";
    seven = five + "varying vec4 a;\nvarying vec4 b;\n";
    // Five varyings of eight leave three free and seven leave one, while the premultiplied variant
    // declares two.
    EXPECT_TRUE(HasRoomForFogVaryings(five, 8));
    EXPECT_FALSE(HasRoomForFogVaryings(seven, 8));

    // A name counts as an array either by its "[0]" ending, even with a size of 1, or by a size
    // above 1 without that ending. The ending alone, with no name before it, is refused. The flag
    // tells whether the ending was found, and null may be passed for it.
    bool suffix = true;
    EXPECT_TRUE(IsArrayUniformName("a[0]", 4, 1, &suffix));
    EXPECT_TRUE(suffix);
    EXPECT_FALSE(IsArrayUniformName("[0]", 3, 1, &suffix));
    EXPECT_FALSE(suffix);
    EXPECT_TRUE(IsArrayUniformName("abc", 3, 2, &suffix));
    EXPECT_FALSE(suffix);
    EXPECT_FALSE(IsArrayUniformName("abcd", 4, 1, nullptr));
}
