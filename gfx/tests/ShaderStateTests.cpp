/*
 * Parses small shader texts for the GLES20 renderer and checks the run-time state and vertex
 * program sets built from them. A test wraps a pass body in a shader, takes the parsed pass and
 * hands its state to ShaderState::BuildFrom; it then reads the resolved blend, depth, stencil and
 * raster descriptions, or applies the state and asks the device. The program tests add keyword
 * variants to the pass and build a reference-counted set that a ShaderState can share. The parse
 * errors collect in one member of the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderParser.h"
#include "gfx/shader/ShaderProgram.h"
#include "gfx/shader/ShaderState.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
using namespace Glimmer;

struct ParsedShaderDeleter
{
    // A parsed shader goes back through the parser's own destroy function, so the pointer type
    // carries this deleter in place of plain delete.
    void operator()(ParserShader* s) const { DestroyParserShader(s); }
};
typedef std::unique_ptr<ParserShader, ParsedShaderDeleter> ParsedShaderPtr;

const char* kProgramText =
    "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n"
    "#endif\n#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n#endif\n";
// The vertex half uses an undeclared name, so it fails in the GLSL compiler, while the text still
// parses as a shader. The fragment half is valid.
const char* kBrokenProgramText =
    "!!GLES\n#ifdef VERTEX\nvoid main() {\n  gl_Position = undefinedThing;\n}\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n#endif\n";

class ShaderStateTest : public GLES20DeviceTest
{
protected:
    // EXPECT is used because ASSERT cannot return from a function with a result. A failed parse
    // therefore comes back as null, and the caller has to cope with it.
    ParsedShaderPtr Parse(const std::string& body)
    {
        std::string text = "Shader \"S\" { " + body + " }";
        ParsedShaderPtr s(ParseShader(text.data(), (unsigned)text.size(), kRendererGLES20, m_Errors));
        EXPECT_NE(nullptr, s) << body;
        return s;
    }
    // The cast is unchecked: the pass must really be a ParserPass. A wrong index throws from at()
    // and does not read past the vector.
    const ParserPass& PassAt(const ParserShader& s, size_t sub, size_t pass)
    {
        return static_cast<const ParserPass&>(*s.subShaders.at(sub)->passes.at(pass));
    }
    // Builds the run-time state of the first pass of `passBody` (inside one SubShader).
    std::unique_ptr<ShaderState> Build(const std::string& passBody)
    {
        // The parsed shader dies when this function returns, so callers use the state after its
        // parse tree is gone.
        ParsedShaderPtr s = Parse("SubShader { Pass { " + passBody + " } }");
        std::unique_ptr<ShaderState> state(new ShaderState());
        // After a failed parse the state comes back unbuilt; Parse has already recorded the
        // failure.
        if (s)
            state->BuildFrom(PassAt(*s, 0, 0).state);
        return state;
    }
    ShaderErrors m_Errors;
};

void ExpectBlend(const GfxBlendState& b, int src, int dst, int srcA, int dstA)
{
    EXPECT_EQ(src, b.srcBlend);
    EXPECT_EQ(dst, b.dstBlend);
    EXPECT_EQ(srcA, b.srcBlendAlpha);
    EXPECT_EQ(dstA, b.dstBlendAlpha);
}

TEST_F(ShaderStateTest, InheritedBlendAndDepth)
{
    // The first pass has no commands and takes One One from the Category; the second overrides it
    // with Blend Off, which reads as source 1, destination 0. The third changes depth only.
    ParsedShaderPtr s = Parse("Category { Blend One One SubShader { Pass { } Pass { Blend Off } "
                        "Pass { ZTest Always ZWrite Off } } }");
    ShaderState first, second, third;
    first.BuildFrom(PassAt(*s, 0, 0).state);
    second.BuildFrom(PassAt(*s, 0, 1).state);
    third.BuildFrom(PassAt(*s, 0, 2).state);
    ExpectBlend(first.GetDeviceStates(0, nullptr).blend->sourceState, 1, 1, 1, 1);
    ExpectBlend(second.GetDeviceStates(0, nullptr).blend->sourceState, 1, 0, 1, 0);
    const GfxDepthState& depth = third.GetDeviceStates(0, nullptr).depth->sourceState;
    EXPECT_EQ(8, depth.depthFunc);
    EXPECT_EQ(0, depth.depthWrite);
    // A pass without ZTest gets comparison 4, so the third pass's Always (8) has not leaked into
    // its sibling.
    EXPECT_EQ(4, first.GetDeviceStates(0, nullptr).depth->sourceState.depthFunc);
    // The first state was asked twice with hash 0 and no sheet, and both requests share one entry.
    EXPECT_EQ(1, first.GetCacheSize());
}

TEST_F(ShaderStateTest, StencilFaceFollowsCulling)
{
    // With default culling the front faces are drawn, so Comp Equal (3) goes to the front and the
    // back keeps 8, which passes always.
    std::unique_ptr<ShaderState> back = Build("Stencil { Ref 2 Comp Equal }");
    const GfxStencilState& s = back->GetDeviceStates(0, nullptr).stencil->sourceState;
    EXPECT_EQ(1, s.stencilEnable);
    EXPECT_EQ(3, s.stencilFuncFront);
    EXPECT_EQ(0, s.stencilPassOpFront);
    EXPECT_EQ(8, s.stencilFuncBack);

    // Cull Front leaves the back faces visible, so the same commands now land on the back fields:
    // comparison 3 and Replace as operation 2.
    std::unique_ptr<ShaderState> front = Build("Cull Front Stencil { Ref 2 Comp Equal Pass Replace }");
    const GfxStencilState& f = front->GetDeviceStates(0, nullptr).stencil->sourceState;
    EXPECT_EQ(8, f.stencilFuncFront);
    EXPECT_EQ(3, f.stencilFuncBack);
    EXPECT_EQ(2, f.stencilPassOpBack);

    // A reference value and a read mask alone do not turn the stencil test on, yet the mask is
    // still stored.
    std::unique_ptr<ShaderState> none = Build("Stencil { Ref 2 ReadMask 7 }");
    const GfxStencilState& n = none->GetDeviceStates(0, nullptr).stencil->sourceState;
    EXPECT_EQ(0, n.stencilEnable);
    EXPECT_EQ(7, n.readMask);
}

TEST_F(ShaderStateTest, OffsetBecomesBiasAndSlope)
{
    // The first number is the slope factor and the second the constant bias, so -1, -2 gives a
    // slope of -1 and a bias of -2.
    std::unique_ptr<ShaderState> state = Build("Offset -1, -2 Cull Off");
    const GfxRasterState& r = state->GetDeviceStates(0, nullptr).raster->sourceState;
    EXPECT_EQ(-2.0f, r.depthBias);
    EXPECT_EQ(-1.0f, r.slopeScaledDepthBias);
    EXPECT_EQ(0, r.cullMode);
}

TEST_F(ShaderStateTest, PropertyValuesAreResolvedAndClamped)
{
    struct Case
    {
        const char* commands;
        float src, dst, mask;
        // The second row is out of range on purpose: 12 comes down to 10, -3 up to 0 and the mask
        // 20 down to 15.
        int expectSrc, expectDst, expectMask;
    } cases[] = {
        {"Blend [_Src] [_Dst] ColorMask [_M]", 5, 10, 14, 5, 10, 14},
        {"Blend [_Src] [_Dst] ColorMask [_M]", 12, -3, 20, 10, 0, 15},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ShaderState> state = Build(c.commands);
        // The sheet is reference counted and created on the heap; the Release at the end of the
        // loop body gives up the test's reference.
        PropertySheet* sheet = new PropertySheet();
        sheet->SetFloat(FastPropertyName("_Src"), c.src);
        sheet->SetFloat(FastPropertyName("_Dst"), c.dst);
        sheet->SetFloat(FastPropertyName("_M"), c.mask);
        std::vector<int> ids;
        // Three distinct property names give three IDs, and once they are collected the state no
        // longer asks for a rehash.
        state->CollectPropertyIDs(sheet, ids);
        EXPECT_EQ(3u, ids.size());
        EXPECT_FALSE(state->NeedsRehash());
        const ShaderState::DeviceStates& e = state->GetDeviceStates(7, sheet);
        // The command names two factors, so the alpha pair repeats the colour pair.
        ExpectBlend(e.blend->sourceState, c.expectSrc, c.expectDst, c.expectSrc, c.expectDst);
        EXPECT_EQ((UInt32)c.expectMask, e.blend->sourceState.renderTargetWriteMask);
        // One lookup with hash 7 leaves two entries: the new one and one that was there before it.
        EXPECT_EQ(2, state->GetCacheSize());
        // The same hash finds the entry again.
        EXPECT_EQ(&e, &state->GetDeviceStates(7, sheet));
        sheet->Release();
    }
}

TEST_F(ShaderStateTest, BlendSupportOnThisDevice)
{
    struct Case
    {
        // A logical operation makes the state unsupported even when it is given for alpha alone,
        // as the last row shows.
        const char* commands;
        bool supported;
    } cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha", true},
        {"BlendOp RevSub", true},
        {"BlendOp LogicalAnd", false},
        {"BlendOp Add, LogicalXor", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.supported, Build(c.commands)->IsSupported()) << c.commands;
}

TEST_F(ShaderStateTest, ApplySetsTheDeviceState)
{
    std::unique_ptr<ShaderState> state = Build("Blend One One ZWrite Off Fog { Mode Linear Range 1, 5 }");
    // With no program attached there are no channel assignments to return, but the fixed state
    // still reaches the device.
    EXPECT_EQ(nullptr, state->Apply(0, nullptr));
    EXPECT_EQ(1, m_Device->GetFogParams().mode);
    EXPECT_EQ(5.0f, m_Device->GetFogParams().end);
    std::unique_ptr<ShaderState> plain = Build("");
    // Applying a pass without fog must reset the mode to 0; otherwise the linear fog of the
    // previous pass would stay on.
    plain->Apply(0, nullptr);
    EXPECT_EQ(0, m_Device->GetFogParams().mode);
}

// Program sets: built from the variants of a "vp" block.
class ProgramSetTest : public ShaderStateTest
{
protected:
    // The parsed shader is kept in m_Shader, so it outlives the call; the next call replaces it.
    // The caller owns one reference to the returned set and must release it.
    Program* BuildVertexSet(const std::string& variants)
    {
        m_Shader = Parse("SubShader { Pass { Program \"vp\" { " + variants + " } } }");
        // Holds back the build messages until the function returns, as some tests compile broken
        // text on purpose.
        ConsoleCapture quiet;
        return BuildProgram(*PassAt(*m_Shader, 0, 0).programs[1], m_Errors, nullptr);
    }
    std::string Variant(const char* keywords, const char* text = kProgramText)
    {
        // The program text is placed between double quotes, so it must not contain one itself. The
        // keywords arrive already quoted.
        return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"" + text + "\" } ";
    }
    ParsedShaderPtr m_Shader;
};

TEST_F(ProgramSetTest, ChoosesByScoreAndCachesTheChoice)
{
    Program* set = BuildVertexSet(Variant("") + Variant("\"SET_A\"") + Variant("\"SET_A\" \"SET_B\""));
    // ASSERT, because the indices 0 to 2 are used below.
    ASSERT_EQ(3, set->GetCount());
    EXPECT_TRUE(set->IsSupported());
    const uint64_t a = (uint64_t)1 << GetShaderKeywordIndex("SET_A");
    const uint64_t b = (uint64_t)1 << GetShaderKeywordIndex("SET_B");
    EXPECT_EQ(set->GetSubProgram(1), set->GetMatchingSubProgram(a));
    EXPECT_EQ(set->GetSubProgram(0), set->GetMatchingSubProgram(0));
    EXPECT_EQ(set->GetSubProgram(2), set->GetMatchingSubProgram(a | b));
    // Three different masks have been looked up, so scoring ran three times. Repeating a | b must
    // not raise the count.
    EXPECT_EQ(3, set->GetScoringCount());
    EXPECT_EQ(set->GetSubProgram(2), set->GetMatchingSubProgram(a | b));
    EXPECT_EQ(3, set->GetScoringCount());
    // Only B on: {} scores 0, {A} -16, {A, B} -15.
    EXPECT_EQ(set->GetSubProgram(0), set->GetMatchingSubProgram(b));
    set->Release();
}

TEST_F(ProgramSetTest, UnsupportedVariantsAndShadowSamplers)
{
    // Both variants carry the same keyword; the one that fails to compile is dropped and the other
    // keeps the set usable.
    Program* kept = BuildVertexSet(Variant("\"SET_A\"", kBrokenProgramText) + Variant("\"SET_A\""));
    EXPECT_EQ(1, kept->GetCount());
    EXPECT_TRUE(kept->IsSupported());
    kept->Release();

    Program* broken = BuildVertexSet(Variant("", kBrokenProgramText));
    EXPECT_EQ(0, broken->GetCount());
    EXPECT_TRUE(broken->HadUnsupported());
    EXPECT_FALSE(broken->IsSupported());
    ShaderState state;
    state.SetProgram(1, broken);
    // The unsupported set is not kept in the slot, but the state remembers the failure and reports
    // itself unsupported.
    EXPECT_EQ(nullptr, state.GetProgram(1));
    EXPECT_FALSE(state.IsSupported());
    broken->Release();

    ASSERT_FALSE(gGraphicsCaps.hasShadowSamplers);
    Program* shadows = BuildVertexSet(Variant("\"SHADOWS_NATIVE\""));
    EXPECT_EQ(0, shadows->GetCount());
    // Unlike a variant that failed to compile, a native-shadow variant on a device without shadow
    // samplers does not even count as having been there.
    EXPECT_FALSE(shadows->HadSubPrograms());
    EXPECT_FALSE(shadows->IsSupported());
    shadows->Release();
}

TEST_F(ProgramSetTest, AttachedSetIsChosenOnApply)
{
    Program* set = BuildVertexSet(Variant(""));
    ShaderState state;
    state.SetProgram(1, set);
    // One reference belongs to the test and one to the state. After the test releases its own, the
    // state's reference keeps the set alive for Apply.
    EXPECT_EQ(2, set->GetRefCount());
    set->Release();
    const ChannelAssigns* channels = state.Apply(0, nullptr);
    ASSERT_NE(nullptr, channels);
    // The vertex program reads a position attribute, so the source map cannot be empty.
    EXPECT_NE(0u, channels->GetSourceMap());
    state.ReleasePrograms();
    EXPECT_EQ(nullptr, state.GetProgram(1));
}
}
