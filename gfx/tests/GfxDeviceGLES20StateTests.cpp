#include <functional>

#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
class GLES20State : public GLES20DeviceTest
{
protected:
    GLboolean IsEnabled(GLenum cap) { return gGL.IsEnabled(cap); }
    GLint GetInt(GLenum name)
    {
        GLint v = -12345;
        gGL.GetIntegerv(name, &v);
        return v;
    }
};

TEST_F(GLES20State, ClearRedReadsBackRed)
{
    m_Device->SetViewport(0, 0, 64, 64);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    UInt8 pixel[4] = {};
    ASSERT_TRUE(m_Device->ReadPixelsRGBA(10, 20, 1, 1, pixel));
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
}

TEST_F(GLES20State, ClearColorForcesFullColorMaskAndForgetsBlendObject)
{
    GfxBlendState desc;
    desc.renderTargetWriteMask = 8;  // red only
    DeviceBlendState* redOnly = m_Device->CreateBlendState(desc);
    m_Device->SetBlendState(redOnly, 0.0f);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    UInt8 pixel[4] = {};
    m_Device->ReadPixelsRGBA(0, 0, 1, 1, pixel);
    EXPECT_EQ(255, pixel[1]) << "the clear wrote green despite the red-only blend state";

    GLCallRecorder calls;
    m_Device->SetBlendState(redOnly, 0.0f);
    EXPECT_EQ(1, calls.Count("glColorMask")) << "the blend object must be re-applied after a clear";
}

TEST_F(GLES20State, SecondIdenticalBlendStateIssuesNoCalls)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendSrcAlpha;
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    DeviceBlendState* alphaBlend = m_Device->CreateBlendState(desc);
    EXPECT_EQ(alphaBlend, m_Device->CreateBlendState(desc)) << "equal descriptions give one object";

    GLCallRecorder calls;
    m_Device->SetBlendState(alphaBlend, 0.5f);
    EXPECT_GT(calls.Total(), 0);
    EXPECT_EQ(1, calls.Count("glBlendFuncSeparate"));
    EXPECT_EQ(1, calls.Count("glEnable"));
    calls.Reset();
    m_Device->SetBlendState(alphaBlend, 0.5f);
    EXPECT_EQ(0, calls.Total());
    EXPECT_TRUE(IsEnabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, GetInt(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, GetInt(GL_BLEND_DST_RGB));
}

TEST_F(GLES20State, OpaqueBlendStateDisablesBlendingWithoutBlendFunction)
{
    DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
    GLCallRecorder calls;
    m_Device->SetBlendState(opaque, 0.0f);
    EXPECT_EQ(1, calls.Count("glDisable"));
    EXPECT_EQ(0, calls.Count("glBlendFuncSeparate"));
    EXPECT_EQ(0, calls.Count("glBlendEquationSeparate"));
    EXPECT_FALSE(IsEnabled(GL_BLEND));
}

TEST_F(GLES20State, ChangingOnlyAlphaReferenceReevaluatesAlphaTest)
{
    GfxBlendState desc;
    desc.alphaTest = kFuncGreater;
    DeviceBlendState* state = m_Device->CreateBlendState(desc);
    m_Device->SetBlendState(state, 0.25f);
    EXPECT_EQ(kFuncGreater, m_Device->GetAlphaTestFunction());
    EXPECT_FLOAT_EQ(0.25f, m_Device->GetAlphaTestReference());
    GLCallRecorder calls;
    m_Device->SetBlendState(state, 0.75f);
    EXPECT_EQ(0, calls.Total()) << "only the program-side alpha test changes";
    EXPECT_FLOAT_EQ(0.75f, m_Device->GetAlphaTestReference());
}

// A null state object is accepted and changes nothing (the raster one forgets its cache).
TEST_F(GLES20State, NullStateObjectsIssueNothing)
{
    GLCallRecorder calls;
    m_Device->SetBlendState(nullptr, 0.0f);
    m_Device->SetDepthState(nullptr);
    m_Device->SetStencilState(nullptr, 0);
    m_Device->SetRasterState(nullptr);
    EXPECT_EQ(0, calls.Total());
}

TEST_F(GLES20State, DepthDisabledAndNeverBothDisableTheDepthTest)
{
    for (int func : {kFuncDisabled, kFuncNever})
    {
        GfxDepthState on;
        on.depthFunc = kFuncLEqual;
        m_Device->SetDepthState(m_Device->CreateDepthState(on));
        ASSERT_TRUE(IsEnabled(GL_DEPTH_TEST));
        GfxDepthState off;
        off.depthFunc = func;
        m_Device->SetDepthState(m_Device->CreateDepthState(off));
        EXPECT_FALSE(IsEnabled(GL_DEPTH_TEST)) << "function " << func;
    }
}

// Every cached setter: the first set issues its calls, an identical second set issues none, and
// after InvalidateState the same set issues its calls again.
TEST_F(GLES20State, EveryCachedStateSkipsRedundantSetsUntilInvalidated)
{
    GfxDepthState depthDesc;
    depthDesc.depthFunc = kFuncLEqual;
    depthDesc.depthWrite = 0;
    DeviceDepthState* depth = m_Device->CreateDepthState(depthDesc);
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = 1;
    stencilDesc.stencilFuncFront = kFuncEqual;
    DeviceStencilState* stencil = m_Device->CreateStencilState(stencilDesc);
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullFront;
    rasterDesc.depthBias = 1.0f;
    DeviceRasterState* raster = m_Device->CreateRasterState(rasterDesc);
    GfxBlendState blendDesc;
    blendDesc.srcBlend = kBlendOne;
    blendDesc.dstBlend = kBlendOne;
    DeviceBlendState* blend = m_Device->CreateBlendState(blendDesc);
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->GetOrCreateNativeTexture(texture);

    struct Setter
    {
        const char* name;
        std::function<void()> set;
    };
    const Setter setters[] = {
        {"blend", [&] { m_Device->SetBlendState(blend, 0.0f); }},
        {"depth", [&] { m_Device->SetDepthState(depth); }},
        {"stencil", [&] { m_Device->SetStencilState(stencil, 3); }},
        {"raster", [&] { m_Device->SetRasterState(raster); }},
        {"texture", [&] { m_Device->SetTexture(0, 2, 2, texture, kTexDim2D, 0.0f); }},
        {"scissor off", [&] { m_Device->DisableScissor(); }},
        {"backface", [&] { m_Device->SetUserBackfaceMode(true); }},
        {"world scale flags", [&] { m_Device->SetWorldScaleFlags(1, true); }},
    };
    for (const Setter& s : setters)
    {
        m_Device->InvalidateState();
        GLCallRecorder calls;
        s.set();
        EXPECT_GT(calls.Total(), 0) << s.name << ": first set";
        calls.Reset();
        s.set();
        EXPECT_EQ(0, calls.Total()) << s.name << ": second set issued " << calls.SequenceText();
        m_Device->InvalidateState();
        calls.Reset();
        s.set();
        EXPECT_GT(calls.Total(), 0) << s.name << ": set after InvalidateState";
    }
}

TEST_F(GLES20State, StateObjectsReachGL)
{
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = 1;
    stencilDesc.stencilFuncFront = kFuncEqual;
    stencilDesc.stencilPassOpFront = kStencilOpReplace;
    stencilDesc.writeMask = 0x0F;
    m_Device->SetStencilState(m_Device->CreateStencilState(stencilDesc), 7);
    EXPECT_TRUE(IsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GL_EQUAL, GetInt(GL_STENCIL_FUNC));
    EXPECT_EQ(7, GetInt(GL_STENCIL_REF));
    EXPECT_EQ(GL_REPLACE, GetInt(GL_STENCIL_PASS_DEPTH_PASS));
    EXPECT_EQ(0x0F, GetInt(GL_STENCIL_WRITEMASK));

    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullFront;
    rasterDesc.depthBias = 2.0f;
    rasterDesc.slopeScaledDepthBias = 1.0f;
    m_Device->SetRasterState(m_Device->CreateRasterState(rasterDesc));
    EXPECT_TRUE(IsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_FRONT, GetInt(GL_CULL_FACE_MODE));
    EXPECT_TRUE(IsEnabled(GL_POLYGON_OFFSET_FILL));
    rasterDesc.cullMode = kCullOff;
    rasterDesc.depthBias = 0.0f;
    rasterDesc.slopeScaledDepthBias = 0.0f;
    m_Device->SetRasterState(m_Device->CreateRasterState(rasterDesc));
    EXPECT_FALSE(IsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(IsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GLES20State, FrontFaceFollowsOddNegativeScaleAndUserBackface)
{
    EXPECT_EQ(GL_CW, GetInt(GL_FRONT_FACE));
    m_Device->SetWorldScaleFlags(0, true);
    EXPECT_EQ(GL_CCW, GetInt(GL_FRONT_FACE));
    m_Device->SetUserBackfaceMode(true);
    EXPECT_EQ(GL_CW, GetInt(GL_FRONT_FACE)) << "both flags set: they cancel";
    m_Device->SetWorldScaleFlags(0, false);
    EXPECT_EQ(GL_CCW, GetInt(GL_FRONT_FACE));
}

TEST_F(GLES20State, ViewportAndScissorAreAlwaysIssued)
{
    GLCallRecorder calls;
    m_Device->SetViewport(1, 2, 30, 40);
    m_Device->SetViewport(1, 2, 30, 40);
    EXPECT_EQ(2, calls.Count("glViewport"));
    m_Device->SetScissorRect(3, 4, 5, 6);
    m_Device->SetScissorRect(3, 4, 5, 6);
    EXPECT_EQ(2, calls.Count("glScissor"));
    EXPECT_EQ(1, calls.Count("glEnable"));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    int rect[4];
    m_Device->GetScissorRect(rect);
    EXPECT_EQ(5, rect[2]);
    m_Device->GetViewport(rect);
    EXPECT_EQ(40, rect[3]);
    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    EXPECT_FALSE(IsEnabled(GL_SCISSOR_TEST));
}

TEST_F(GLES20State, UseProgramCachedSkipsTheSameProgram)
{
    GLCallRecorder calls;
    m_Device->UseProgramCached(0);
    m_Device->UseProgramCached(0);
    EXPECT_EQ(1, calls.Count("glUseProgram"));
    m_Device->InvalidateState();
    m_Device->UseProgramCached(0);
    EXPECT_EQ(2, calls.Count("glUseProgram"));
}

TEST_F(GLES20State, DisableDepthTestCachedMakesTheNextDepthStateReenable)
{
    GfxDepthState desc;
    desc.depthFunc = kFuncLess;
    DeviceDepthState* less = m_Device->CreateDepthState(desc);
    m_Device->SetDepthState(less);
    m_Device->DisableDepthTestCached();
    EXPECT_FALSE(IsEnabled(GL_DEPTH_TEST));
    GfxDepthState other;
    other.depthFunc = kFuncLess;
    other.depthWrite = 0;
    m_Device->SetDepthState(m_Device->CreateDepthState(other));
    EXPECT_TRUE(IsEnabled(GL_DEPTH_TEST));
}
}
