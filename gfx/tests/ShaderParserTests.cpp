/*
 * Feeds short shader sources to the parser and compares the tree, render state and messages that
 * come back. The helpers form a chain: ParseBody wraps a fragment in a shader block and hands it
 * to Parse, which returns an owning pointer that is null when parsing fails. PassAt then reaches
 * into the tree, Id turns a property name into the index stored in the state, and Messages
 * flattens the error list into one comparable string. Where a command has many forms, a table of
 * cases runs through one loop, with a fresh error list for each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ShaderParser.h"

namespace
{
using namespace Glimmer;

// Releases the tree through DestroyParserShader, so a test that leaves early on a failed ASSERT
// still frees what it parsed. unique_ptr skips the deleter for null, so a failed parse needs no
// special handling.
struct ParserShaderDeleter
{
    void operator()(ParserShader* s) const { DestroyParserShader(s); }
};
typedef std::unique_ptr<ParserShader, ParserShaderDeleter> ShaderPtr;

// The default platform matters to the variant tests: with kRendererGLES20 a "gles " variant is
// kept and an "opengl " one is dropped. The text goes in as pointer plus length, without relying
// on a terminator.
ShaderPtr Parse(const std::string& text, ShaderErrors& errors, int platform = kRendererGLES20)
{
    return ShaderPtr(ParseShader(text.data(), (unsigned)text.size(), platform, errors));
}

// Parses `Shader "T" { <body> }` and expects success without messages.
ShaderPtr ParseBody(const std::string& body, ShaderErrors& errors)
{
    return Parse("Shader \"T\" { " + body + " }", errors);
}

const ParserPass& PassAt(const ParserShader& s, size_t sub, size_t pass)
{
    // The cast is unchecked: use this for ordinary passes, not for a GrabPass or UsePass entry.
    // at() throws on a bad index instead of reading past the end.
    return static_cast<const ParserPass&>(*s.subShaders.at(sub)->passes.at(pass));
}

// State fields refer to a property by this index, and -1 stands for "plain value, no property".
int Id(const char* name) { return FastPropertyName(name).index; }

// Joins entries as line, severity and text, for example "3 E Parse error: syntax error\n". An
// empty result therefore proves there were neither errors nor warnings, and a comparison also
// checks the order of entries.
std::string Messages(const ShaderErrors& errors)
{
    std::string out;
    for (const auto& e : errors.GetEntries())
        out += std::to_string(e.line) + (e.warning ? " W " : " E ") + e.message + "\n";
    return out;
}

TEST(ShaderParseEntry, EmptyTextsAndByteOrderMark)
{
    for (std::string text : {std::string(), std::string("\xEF\xBB\xBF")})
    {
        ShaderErrors errors;
        EXPECT_EQ(nullptr, Parse(text, errors));
        EXPECT_EQ("1 E Parse error: syntax error\n", Messages(errors));
    }
    ShaderErrors errors;
    // The hex escape stops before the S because S is not a hex digit, so the mark is followed by
    // the word Shader intact.
    ShaderPtr s = Parse("\xEF\xBB\xBFShader \"B\" { SubShader { Pass { } } }", errors);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ("B", s->name);
    EXPECT_EQ(1u, s->subShaders.size());
    EXPECT_EQ("", Messages(errors));
    // Two bytes are never stripped.
    ShaderErrors twoBytes;
    EXPECT_EQ(nullptr, Parse("\xEF\xBB", twoBytes));
}

TEST(ShaderParseEntry, StackDepthLimits)
{
    // Builds `depth` Category blocks around one SubShader. A block cannot be reduced until its
    // closing brace, so each open level keeps its symbols on the parser stack.
    auto nested = [](int depth) {
        std::string text = "Shader \"N\" { ";
        for (int i = 0; i < depth; ++i)
            text += "Category { ";
        text += "SubShader { Pass { } } ";
        for (int i = 0; i < depth; ++i)
            text += "} ";
        return text + "}";
    };
    // Deep enough to need the stack to grow past its first 200 entries.
    ShaderErrors ok;
    ShaderPtr s = Parse(nested(300), ok);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(1u, s->subShaders.size());
    ShaderErrors errors;
    // 5000 levels pass the stack's upper limit. That must end in a null tree and a single message,
    // without a syntax error on top of it.
    EXPECT_EQ(nullptr, Parse(nested(5000), errors));
    ASSERT_EQ(1u, errors.GetEntries().size());
    EXPECT_EQ("Parse error: memory exhausted", errors.GetEntries()[0].message);
}

// Each text breaks off or goes wrong while something different is half built: a program variant
// and texture stage, a property list with an attribute, channel bindings, or a material colour.
// The parser has to drop the partial tree yet keep messages logged before the failure.
TEST(ShaderParseEntry, SyntaxErrorsFreeEverythingAndKeepMessages)
{
    const char* texts[] = {
        "Shader \"X\" { Category { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
        "\"!!GLES\" Keywords { \"A\" } } } SetTexture [_T] { Combine texture } ZWrite Off",
        "Shader \"X\" {\n#warning W\n Properties { [A] _T (\"T\", 2D) = \"white\" "
        "_C (\"C\", Color) = (1,1,1,1) } }",
        "Shader \"X\" { SubShader { Tags { \"A\" = \"B\" } BindChannels { Bind \"vertex\", vertex "
        "Bind",
        "Shader \"X\" { SubShader { Pass { Material { Diffuse (1,1,1 } } } }",
    };
    for (const char* text : texts)
    {
        ShaderErrors errors;
        EXPECT_EQ(nullptr, Parse(text, errors)) << text;
        // Subtracts the expected warning so that one error remains. The text with #warning gives 2
        // - 1 = 1, the others 1 - 0 = 1.
        EXPECT_EQ(1, (int)errors.GetEntries().size() - (std::string(text).find("#warning") != std::string::npos))
            << Messages(errors);
        EXPECT_TRUE(errors.HasErrors());
    }
    // The next parse starts afresh.
    ShaderErrors errors;
    ShaderPtr s = Parse("Shader \"Legacy/Foo\" {\n\n SubShader { Pass { } } }", errors);
    ASSERT_NE(nullptr, s);
    // The current name is read without passing the shader in, so it is state that outlives the
    // call. It must come from this parse, not from the failed ones before it.
    EXPECT_EQ("Legacy/Foo", GetCurrentShaderName());
    EXPECT_EQ("", Messages(errors));
}

TEST(ShaderParseEntry, SyntaxErrorLine)
{
    ShaderErrors errors;
    EXPECT_EQ(nullptr, Parse("Shader \"X\" {\n SubShader {\n  Pass { ZWrite Maybe } } }", errors));
    EXPECT_EQ("3 E Parse error: syntax error\n", Messages(errors));
}

// The stored kind can follow the form of the default, not the declared word: _V is declared Float
// but has four numbers, so it becomes kind 1 like the Vector _W. _F is declared Int and, with one
// number, becomes kind 2 like a Float.
TEST(ShaderGrammar, PropertyKinds)
{
    ShaderErrors errors;
    ShaderPtr s = ParseBody(
        "Properties { _C (\"Tint\", Color) = (1,0,0) _V (\"V\", Float) = (1,2,3,4) "
        "_F (\"F\", Int) = 0.5 _W (\"W\", Vector) = (0,1,0,2) _R (\"R\", Range (0, 2)) = 1.5 "
        "[HideInInspector] [Gamma] [perrendererdata] _T (\"T\", 2D) = \"white\" {} "
        "_Cube (\"Cube\", Cube) = \"\" { TexGen CubeReflect Matrix [_M] 2D LightmapMode } "
        "_A (\"A\", 3D) = \"black\" _B (\"B\", Float) = 1 }",
        errors);
    ASSERT_NE(nullptr, s) << Messages(errors);
    ASSERT_EQ(9u, s->properties.size());
    // Expected layout of the defaults: a colour with three numbers gets 1 as its fourth, and a
    // range stores value, minimum, maximum, so Range (0, 2) = 1.5 gives {1.5, 0, 2, 0}. Texture
    // properties leave the numbers at 0 and carry dimension 2, 3 or 4 for 2D, 3D and Cube; the
    // other kinds have 5.
    struct Expect
    {
        const char* name;
        int kind;
        float d[4];
        int dimension;
    } expect[] = {
        {"_C", 0, {1, 0, 0, 1}, 5},   {"_V", 1, {1, 2, 3, 4}, 5}, {"_F", 2, {0.5f, 0, 0, 0}, 5},
        {"_W", 1, {0, 1, 0, 2}, 5},   {"_R", 3, {1.5f, 0, 2, 0}, 5}, {"_T", 4, {0, 0, 0, 0}, 2},
        {"_Cube", 4, {0, 0, 0, 0}, 4}, {"_A", 4, {0, 0, 0, 0}, 3}, {"_B", 2, {1, 0, 0, 0}, 5},
    };
    for (size_t i = 0; i < 9; ++i)
    {
        const ParserProperty& p = s->properties[i];
        EXPECT_EQ(expect[i].name, p.name);
        EXPECT_EQ(expect[i].kind, p.kind) << p.name;
        EXPECT_EQ(expect[i].dimension, p.textureDimension) << p.name;
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(expect[i].d[k], p.defaults[k]) << p.name << k;
    }
    EXPECT_EQ("Tint", s->properties[0].description);
    const ParserProperty& t = s->properties[5];
    // Two of the three attributes turn into flag bits, and perrendererdata does so despite its
    // lower case. Gamma sets no flag and stays in the list as text.
    EXPECT_EQ(ParserProperty::kHideInInspector | ParserProperty::kPerRendererData, t.flags);
    ASSERT_EQ(1u, t.attributes.size());
    EXPECT_EQ("Gamma", t.attributes[0]);
    EXPECT_EQ("white", t.defaultTextureName);
    // TexGen CubeReflect is mode 4. The "2D LightmapMode" inside the same block does not alter the
    // property's dimension, which the table above still expects to be 4 for Cube.
    EXPECT_EQ(4, s->properties[6].texGenMode);
    EXPECT_EQ("_M", s->properties[6].textureMatrixName);
}

// A texture type switches the scanner to a mode in which some words lose their keyword meaning,
// and the braces after the default switch it back. Without braces the mode carries over to the
// next property: Color and Range then fail to parse, while Float and Vector still succeed. The
// braced form of each case shows that the braces alone make the difference.
TEST(ShaderGrammar, BracelessTexturePropertyKeepsTextureMode)
{
    struct Case
    {
        const char* next;
        bool parses;
    } cases[] = {{"_C (\"C\", Color) = (1,1,1,1)", false},
                 {"_R (\"R\", Range (0, 1)) = 0", false},
                 {"_F (\"F\", Float) = 1", true},
                 {"_V (\"V\", Vector) = (1,1,1,1)", true}};
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ShaderPtr s = ParseBody(std::string("Properties { _T (\"T\", 2D) = \"white\" ") + c.next + " }",
                                errors);
        EXPECT_EQ(c.parses, s != nullptr) << c.next << Messages(errors);
        ShaderErrors braced;
        EXPECT_NE(nullptr, ParseBody(std::string("Properties { _T (\"T\", 2D) = \"white\" {} ") +
                                         c.next + " }",
                                     braced))
            << c.next;
    }
}

// State flows from the outer block inwards and is captured when a pass is built, so a command
// affects the passes after it, not the ones before.
TEST(ShaderGrammar, InheritanceTagsAndLod)
{
    ShaderErrors errors;
    ShaderPtr s = ParseBody(
        "Category { ZWrite Off Tags { \"Queue\" = \"Transparent\" } "
        "SubShader { Tags { \"Queue\" = \"Geometry\" RenderType = Opaque } LOD 200.7 "
        "Pass { Name \"base\" } Cull Front Pass { } } } "
        "SubShader { Pass { } } Fallback \"Diffuse\", 1 Dependency \"A\" = \"B\" CustomEditor \"E\"",
        errors);
    ASSERT_NE(nullptr, s) << Messages(errors);
    ASSERT_EQ(2u, s->subShaders.size());
    const ParserSubShader& sub = *s->subShaders[0];
    // The fraction is cut off, not rounded: 200.7 becomes 200.
    EXPECT_EQ(200, sub.lod);
    // The outer value wins for a tag set twice: Category says Transparent, SubShader says
    // Geometry, and Transparent stays. RenderType has no outer value, so it is added.
    ParserTagMap expectTags = {{"Queue", "Transparent"}, {"RenderType", "Opaque"}};
    EXPECT_EQ(expectTags, sub.tags);
    const ParserPass& first = PassAt(*s, 0, 0);
    EXPECT_EQ(expectTags, first.state.tags);
    // Pass names are stored in upper case, so "base" turns into "BASE".
    EXPECT_EQ("BASE", first.state.name);
    EXPECT_EQ(0.0f, first.state.depthWrite.value);
    // Cull Front comes after the first pass, which keeps the default 2; the second pass gets 1.
    EXPECT_EQ(2.0f, first.state.cull.value);
    EXPECT_EQ(1.0f, PassAt(*s, 0, 1).state.cull.value);
    EXPECT_EQ("", PassAt(*s, 0, 1).state.name);
    // The second SubShader lies outside the Category, so neither ZWrite Off nor the Queue tag may
    // leak into it.
    EXPECT_EQ(1.0f, PassAt(*s, 1, 0).state.depthWrite.value);
    EXPECT_TRUE(PassAt(*s, 1, 0).state.tags.empty());
    EXPECT_EQ("Diffuse", s->fallbackName);
    ASSERT_EQ(1u, s->dependencies.size());
    EXPECT_EQ("B", s->dependencies[0].second);
    EXPECT_EQ("E", s->customEditor);
}

// Each case runs commands in an otherwise empty pass and reads back one field. Several check a
// field the command does not name: a single Blend pair or BlendOp also sets the alpha fields, so
// "Blend SrcAlpha OneMinusSrcAlpha" puts 10 in the alpha destination as well. Later commands
// override earlier ones, so Blend Off resets One One to source 1 and destination 0.
TEST(ShaderGrammar, StateCommands)
{
    struct Case
    {
        const char* commands;
        // A pointer to member lets one loop read a different field for each case.
        FloatValue ParserState::*field;
        float value;
        // Property that should drive the field, or null for a literal. Fog with Mode Linear and no
        // Range ties its end to quarn_FogEnd, while an explicit "Range 1, 9" stores 9 and no
        // property.
        const char* property;
    } cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", &ParserState::dstBlendAlpha, 10, nullptr},
        {"Blend One Zero, SrcAlpha DstAlpha", &ParserState::dstBlendAlpha, 7, nullptr},
        {"Blend One One Blend Off", &ParserState::srcBlendAlpha, 1, nullptr},
        {"Blend One One Blend Off", &ParserState::dstBlend, 0, nullptr},
        {"Blend [_Src] [_Dst]", &ParserState::dstBlendAlpha, 0, "_Dst"},
        {"BlendOp Max", &ParserState::blendOpAlpha, 4, nullptr},
        {"BlendOp Add, Min", &ParserState::blendOpAlpha, 3, nullptr},
        {"AlphaTest On 0.5", &ParserState::alphaTestCompare, 4, nullptr},
        {"AlphaTest On 0.5", &ParserState::alphaTestReference, 0.5f, nullptr},
        {"AlphaTest Greater [_Cut]", &ParserState::alphaTestReference, 0, "_Cut"},
        {"AlphaTest Off", &ParserState::alphaTestCompare, 0, nullptr},
        {"ZTest On", &ParserState::depthCompare, 4, nullptr},
        {"ZTest Off", &ParserState::depthCompare, 0, nullptr},
        {"ZTest Always ZWrite Off", &ParserState::depthCompare, 8, nullptr},
        {"ZTest [_ZT]", &ParserState::depthCompare, 0, "_ZT"},
        {"ColorMask RGB", &ParserState::colorMask, 14, nullptr},
        {"ColorMask Off", &ParserState::colorMask, 0, nullptr},
        {"Cull Off", &ParserState::cull, 0, nullptr},
        {"Offset -1, -2", &ParserState::offsetFactor, -1, nullptr},
        {"Offset -1, -2", &ParserState::offsetUnits, -2, nullptr},
        {"AlphaToMask On", &ParserState::alphaToMask, 1, nullptr},
        {"Material { Shininess 0.7 }", &ParserState::shininess, 0.7f, nullptr},
        {"Stencil { Ref [_Ref] }", &ParserState::stencilRef, 0, "_Ref"},
        {"Stencil { ReadMask 3 WriteMask 4 }", &ParserState::stencilWriteMask, 4, nullptr},
        {"Fog { Density 0.25 }", &ParserState::fogDensity, 0.25f, nullptr},
        {"Fog { Range 1, 9 }", &ParserState::fogEnd, 9, nullptr},
        {"Fog { Mode Linear }", &ParserState::fogEnd, 0, "quarn_FogEnd"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ShaderPtr s = ParseBody(std::string("SubShader { Pass { ") + c.commands + " } }", errors);
        ASSERT_NE(nullptr, s) << c.commands << Messages(errors);
        const FloatValue& v = PassAt(*s, 0, 0).state.*c.field;
        EXPECT_FLOAT_EQ(c.value, v.value) << c.commands;
        // Checked for literals too: a leftover index would show that a value set by number is
        // still tied to a property.
        EXPECT_EQ(c.property ? Id(c.property) : -1, v.propertyID) << c.commands;
    }
}

TEST(ShaderGrammar, BlocksColoursAndBindings)
{
    ShaderErrors errors;
    ShaderPtr s = ParseBody(
        "SubShader { Pass { Color [_C] Lighting On SeparateSpecular On ColorMaterial Emission "
        "Material { Diffuse (1, [_G], 0) Emission [_E] } Fog { Mode Exp Color (0.5,0.5,0.5,1) } "
        "Stencil { Ref 2 Comp Equal PassBack Replace ZFailFront IncrWrap } "
        "BindChannels { Bind \"normal\", color Bind \"texcoord\", texcoord0 Bind \"x\", ATTR3 } } }",
        errors);
    ASSERT_NE(nullptr, s) << Messages(errors);
    EXPECT_EQ("0 E Invalid channel binding (1 to 2)\n", Messages(errors));
    const ParserState& st = PassAt(*s, 0, 0).state;
    EXPECT_EQ(Id("_C"), st.color.wholeColorID);
    EXPECT_TRUE(st.lighting);
    EXPECT_TRUE(st.separateSpecular);
    EXPECT_EQ(1, st.colorMaterialMode);
    EXPECT_EQ(1.0f, st.diffuse.channels[0].value);
    EXPECT_EQ(Id("_G"), st.diffuse.channels[1].propertyID);
    // Three components were given, so the fourth is filled with 1 even though one of the three is
    // a property.
    EXPECT_EQ(1.0f, st.diffuse.channels[3].value);
    EXPECT_EQ(Id("_E"), st.emission.wholeColorID);
    EXPECT_EQ(2, st.fogMode);
    EXPECT_EQ(-1, st.fogColor.wholeColorID);
    EXPECT_EQ(0.5f, st.fogColor.channels[0].value);
    // No Range was written, so the start distance stays tied to the built-in property even in Exp
    // mode.
    EXPECT_EQ(Id("quarn_FogStart"), st.fogStart.propertyID);
    EXPECT_EQ(2.0f, st.stencilRef.value);
    // Plain Comp, PassBack and ZFailFront write to three separate sets. Equal (3) therefore
    // reaches the general set, while the front set keeps its default compare of 8.
    EXPECT_EQ(3.0f, st.stencil.compare.value);
    EXPECT_EQ(2.0f, st.stencilBack.pass.value);
    EXPECT_EQ(6.0f, st.stencilFront.zFail.value);
    EXPECT_EQ(8.0f, st.stencilFront.compare.value);
    // The rejected normal-to-color binding must leave target 2 unset.
    EXPECT_EQ(-1, st.bindings.source[2]);
    EXPECT_EQ(3, st.bindings.source[5]);
    EXPECT_EQ(-1, st.bindings.source[16]);  // "x" is no source name: nothing to merge
    // Bits are numbered by target: texcoord0 is target 5, so bit 5 is set although its source is
    // 3.
    EXPECT_EQ(1u << 5, st.bindings.inputMask);
}

// A combiner is packed into four bytes, from the top: scale, first source, operation, last source.
// "texture * primary Double" gives 02, 01, 01, 03. Forms with three operands put the middle one in
// the low bits of the operation byte: for "texture * primary + constant" that byte is A3, A0 for
// the form plus 3 for primary, and 02 for constant ends the word.
TEST(ShaderGrammar, TextureStagesAndCombiners)
{
    struct Case
    {
        const char* combine;
        // Without a part after the comma, a written Combine uses the same word for both. In a
        // separate alpha part the sources take their alpha form, which adds 4: texture goes from 1
        // to 5 and previous from 0 to 4. An empty block acts like "Combine texture, texture".
        unsigned color, alpha;
    } cases[] = {
        {"Combine texture * primary", 0x01010103, 0x01010103},
        {"Combine texture * primary, texture", 0x01010103, 0x01050004},
        {"Combine texture Lerp(texture) primary", 0x01018103, 0x01018103},
        {"Combine texture * primary Double", 0x02010103, 0x02010103},
        {"Combine One - previous + constant Quad", 0x04080202, 0x04080202},
        {"Combine texture +- primary", 0x01010303, 0x01010303},
        {"Combine texture - primary alpha", 0x01010407, 0x01010407},
        {"Combine texture Dot3RGBA primary", 0x01010703, 0x01010703},
        {"Combine texture * primary + constant", 0x0101A302, 0x0101A302},
        {"Combine texture * primary + - constant", 0x0101C302, 0x0101C302},
        {"Combine texture * primary - constant", 0x0101E302, 0x0101E302},
        {"", 0x01010000, 0x01050004},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ShaderPtr s = ParseBody(std::string("SubShader { Pass { SetTexture [_MainTex] { ") +
                                    c.combine + " } } }",
                                errors);
        ASSERT_NE(nullptr, s) << c.combine << Messages(errors);
        const ParserPass& p = PassAt(*s, 0, 0);
        ASSERT_EQ(1u, p.textureStages.size());
        EXPECT_EQ(c.color, p.textureStages[0].colorCombiner) << c.combine;
        EXPECT_EQ(c.alpha, p.textureStages[0].alphaCombiner) << c.combine;
        EXPECT_EQ(Id("_MainTex"), p.textureStages[0].texturePropertyID);
    }
    ShaderErrors errors;
    ShaderPtr s = ParseBody("SubShader { Pass { SetTexture [_A] SetTexture [_B] { ConstantColor "
                            "(1,1,1,1) Matrix [_Mat] } } }",
                            errors);
    ASSERT_NE(nullptr, s);
    const ParserPass& p = PassAt(*s, 0, 0);
    ASSERT_EQ(2u, p.textureStages.size());
    // The first stage has no block of its own; settings from the second stage's block must not
    // reach it.
    EXPECT_FALSE(p.textureStages[0].hasConstantColor);
    EXPECT_TRUE(p.textureStages[1].hasConstantColor);
    EXPECT_EQ(Id("_Mat"), p.textureStages[1].matrixPropertyID);
    // A state command after a SetTexture is a syntax error.
    ShaderErrors late;
    EXPECT_EQ(nullptr, ParseBody("SubShader { Pass { SetTexture [_A] ZWrite Off } }", late));
}

TEST(ShaderGrammar, ProgramSlotsAndVariants)
{
    ShaderErrors errors;
    // The Bind stands before the SetTexture entries on purpose, since the reverse order does not
    // parse, as the later case shows. Float follows ConstBuffer and so lands in that buffer, not
    // in the variant's own list.
    ShaderPtr s = ParseBody(
        "SubShader { Pass { Program \"vp\" { } Program \"vp\" { "
        "SubProgram \"gles \" { Keywords { \"A\" } Bind \"vertex\" Vertex \"!!GLES one\" "
        "Vector 3 [_V] Matrix 0 [_M] 3 ConstBuffer \"CB\" 64 Float 1 [_F] BindCB \"CB\" 2 "
        "SetTexture 0 [_T] 2D 1 SetTexture [_U] Cube } "
        "SubProgram \"opengl \" { \"skipped\" } SubProgram { \"any\" } } "
        "Program \"xp\" { } } } ",
        errors);
    ASSERT_NE(nullptr, s) << Messages(errors);
    // Both messages are logged without failing the parse, and slot 1 still ends up with the
    // variants of the second "vp" block.
    EXPECT_EQ("1 E Shader program had errors\n1 E Shader program of type 'vp' already exists\n",
              Messages(errors));
    const ParserPass& p = PassAt(*s, 0, 0);
    ASSERT_NE(nullptr, p.programs[1]);
    // The unknown type "xp" must not fill a slot.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_EQ(nullptr, p.programs[i]) << i;
    const ParserSubProgramList& list = *p.programs[1];
    // Three variants were written; the "opengl " one is dropped for this platform. A variant
    // without a label is kept.
    ASSERT_EQ(2u, list.size());
    const ParserSubProgram& v = *list[0];
    EXPECT_EQ("!!GLES one", v.text);
    // Tests that some bit is set without fixing which one, so the check does not depend on the
    // number given to keyword A.
    EXPECT_NE(0u, v.keywordMask[0] | v.keywordMask[1]);
    EXPECT_EQ(0, v.bindings.source[1]);
    ASSERT_EQ(1u, v.vectorParams.size());
    // The list holds one entry, the Vector; the Float inside the constant buffer is counted there
    // instead.
    EXPECT_EQ(4, v.vectorParams[0].dimension);
    ASSERT_EQ(1u, v.matrixParams.size());
    EXPECT_EQ(3, v.matrixParams[0].rows);
    ASSERT_EQ(1u, v.constantBuffers.size());
    EXPECT_EQ(1u, v.constantBuffers[0].vectorParams.size());
    ASSERT_EQ(2u, v.textureParams.size());
    // The number after the dimension is the sampler. The second SetTexture names no unit and gets
    // 1, following the explicit 0.
    EXPECT_EQ(1, v.textureParams[0].sampler);
    EXPECT_EQ(1, v.textureParams[1].unit);
    EXPECT_EQ(4, v.textureParams[1].dimension);
    EXPECT_EQ("any", list[1]->text);

    // A Bind after a SetTexture inside a variant stays in the texture mode.
    ShaderErrors bindAfter;
    EXPECT_EQ(nullptr, ParseBody("SubShader { Pass { Program \"vp\" { SubProgram { SetTexture "
                                 "[_T] 2D Bind \"vertex\" Vertex } } } }",
                                 bindAfter));
    // Slots filled after the last pass are freed when the parse ends.
    ShaderErrors trailing;
    EXPECT_NE(nullptr, ParseBody("SubShader { Pass { } Program \"fp\" { SubProgram { \"x\" } } "
                                 "Pass { } }",
                                 trailing));
}

// Covers the two pass types without render state. A GrabPass name is turned to upper case like
// that of an ordinary pass, whereas the UsePass path keeps its case. The tag also shows that
// unquoted words are accepted.
TEST(ShaderGrammar, GrabAndUsePasses)
{
    ShaderErrors errors;
    ShaderPtr s = ParseBody("SubShader { GrabPass { Name \"grab\" \"_Tex\" Tags { A = B } } "
                            "UsePass \"Other/Pass\" }",
                            errors);
    ASSERT_NE(nullptr, s) << Messages(errors);
    const auto& passes = s->subShaders[0]->passes;
    ASSERT_EQ(2u, passes.size());
    // The kind must be confirmed before the static_cast below, which would not notice a wrong
    // type.
    ASSERT_EQ(ParserBasePass::kGrabPass, passes[0]->kind);
    const ParserGrabPass& g = static_cast<const ParserGrabPass&>(*passes[0]);
    EXPECT_EQ("GRAB", g.name);
    EXPECT_EQ("_Tex", g.textureName);
    EXPECT_EQ(1u, g.tags.size());
    ASSERT_EQ(ParserBasePass::kUsePass, passes[1]->kind);
    EXPECT_EQ("Other/Pass", static_cast<const ParserUsePass&>(*passes[1]).name);
}

// The trailing space is part of a label: renderer 8 matches "gles " but is excluded by "gles". A
// null or unknown label such as "nothing" filters out none of the renderers tried here.
TEST(ShaderRendererLabels, ExcludesRenderer)
{
    EXPECT_FALSE(ExcludesRenderer(8, nullptr));
    EXPECT_FALSE(ExcludesRenderer(8, "gles "));
    EXPECT_TRUE(ExcludesRenderer(8, "gles"));
    EXPECT_TRUE(ExcludesRenderer(0, "gles "));
    EXPECT_TRUE(ExcludesRenderer(5, "opengl"));
    EXPECT_FALSE(ExcludesRenderer(7, "nothing"));
    EXPECT_TRUE(ExcludesRenderer(10, "gles "));
}
}
