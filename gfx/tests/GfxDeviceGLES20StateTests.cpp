/*
 * Drives the OpenGL ES 2.0 device through state setters, clears and draws, and checks both which
 * GL calls were issued and what GL or the pixels then hold. A typical test brings the device to a
 * known state, starts or resets a call recorder, repeats or changes one thing and looks at the
 * calls. InvalidateState makes the device forget what it assumes GL holds, so the next set has to
 * go through. Separate fixtures cover plain state, matrix uniforms kept per program, and depth
 * clears and depth tests that are put off or left out.
 */
#include <functional>
#include <string>

#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"

namespace
{
class GLES20State : public GLES20DeviceTest
{
protected:
    GLboolean IsEnabled(GLenum cap) { return gGL.IsEnabled(cap); }
    GLint GetInt(GLenum name)
    {
        // GL leaves the output alone when it rejects a query, so this odd start value makes such a
        // failure show up instead of reading as a plausible 0.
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
    // The clear had to open the colour mask for all channels, so GL no longer holds what the
    // red-only object asks for. If the device still took that object as current, it would skip
    // this set and later draws would write every channel.
    EXPECT_EQ(1, calls.Count("glColorMask")) << "the blend object must be re-applied after a clear";
}

// A camera clears every frame with the same values: only a value that changed reaches GL, and the
// depth mask only when a depth state object turned depth writes off.
TEST_F(GLES20State, ClearIssuesOnlyTheClearValuesThatChanged)
{
    GfxDepthState noWriteDesc;
    noWriteDesc.depthWrite = 0;
    DeviceDepthState* noWrite = m_Device->CreateDepthState(noWriteDesc);
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        // A case starts from a grey clear with depth 1 and stencil 0, runs `before`, and then
        // records one clear with the values given here.
        const char* name;
        std::function<void()> before;
        UInt32 flags;
        ColorRGBAf color;
        float depth;
        int stencil;
        const char* issued;  // the calls besides glClear, in order
    };
    const Case cases[] = {
        {"the same clear again", [] {}, kGfxClearAll, grey, 1.0f, 0, ""},
        {"another colour", [] {}, kGfxClearAll, red, 1.0f, 0, "glClearColor"},
        {"another depth", [] {}, kGfxClearAll, grey, 0.5f, 0, "glClearDepthf"},
        {"another stencil", [] {}, kGfxClearAll, grey, 1.0f, 1, "glClearStencil"},
        {"after a depth state writing no depth", [&] { m_Device->SetDepthState(noWrite); }, kGfxClearAll, grey, 1.0f,
         0, "glDepthMask"},
        {"colour only after a depth state writing no depth", [&] { m_Device->SetDepthState(noWrite); },
         kGfxClearColor, grey, 1.0f, 0, ""},
        {"after InvalidateState", [&] { m_Device->InvalidateState(); }, kGfxClearAll, grey, 1.0f, 0,
         "glColorMask glClearColor glDepthMask glClearDepthf glClearStencil"},
    };
    m_Device->SetViewport(0, 0, 64, 64);
    for (const Case& c : cases)
    {
        // Puts the baseline values into GL and into the cache, so the outcome of a case does not
        // depend on the one before it.
        m_Device->Clear(kGfxClearAll, grey, 1.0f, 0);
        c.before();
        // The recorder starts only after `before`, which keeps the calls of SetDepthState or
        // InvalidateState out of the list.
        GLCallRecorder calls;
        m_Device->Clear(c.flags, c.color, c.depth, c.stencil);
        std::string issued;
        // glClear is left out of the text and counted on its own below, so the expected strings
        // name just the state calls around it.
        for (int index : calls.Sequence())
            if (std::string(GetGLFunctionName(index)) != "glClear")
                issued += (issued.empty() ? "" : " ") + std::string(GetGLFunctionName(index));
        EXPECT_EQ(issued, c.issued) << c.name;
        EXPECT_EQ(1, calls.Count("glClear")) << c.name;
    }
    // The cached values are the ones GL holds.
    m_Device->Clear(kGfxClearAll, red, 1.0f, 0);
    // This second clear repeats the red values, so it relies on what the first one left in GL; the
    // pixel shows that the skipped calls were really not needed.
    m_Device->Clear(kGfxClearAll, red, 1.0f, 0);
    UInt8 pixel[4] = {};
    ASSERT_TRUE(m_Device->ReadPixelsRGBA(3, 3, 1, 1, pixel));
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
}

// After a clear the depth state object is applied again only when the clear turned depth writes on.
TEST_F(GLES20State, ClearReappliesADepthStateThatWritesNoDepth)
{
    GfxDepthState noWriteDesc;
    noWriteDesc.depthWrite = 0;
    DeviceDepthState* noWrite = m_Device->CreateDepthState(noWriteDesc);
    m_Device->SetDepthState(noWrite);
    // Clearing depth needs depth writes on, so the device has to override the mask that the object
    // had turned off.
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GLCallRecorder calls;
    m_Device->SetDepthState(noWrite);
    EXPECT_EQ(1, calls.Count("glDepthMask"));
    // Starts as GL_TRUE, the opposite of the expected answer, so a query that wrote nothing would
    // fail the test.
    GLboolean mask = GL_TRUE;
    gGL.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(GL_FALSE, mask);
}

TEST_F(GLES20State, SecondIdenticalBlendStateIssuesNoCalls)
{
    GfxBlendState desc;
    desc.srcBlend = kBlendSrcAlpha;
    desc.dstBlend = kBlendOneMinusSrcAlpha;
    DeviceBlendState* alphaBlend = m_Device->CreateBlendState(desc);
    // Both calls pass the same description, and the second has to find the object made by the
    // first.
    EXPECT_EQ(alphaBlend, m_Device->CreateBlendState(desc)) << "equal descriptions give one object";

    GLCallRecorder calls;
    m_Device->SetBlendState(alphaBlend, 0.5f);
    EXPECT_GT(calls.Total(), 0);
    EXPECT_EQ(1, calls.Count("glBlendFuncSeparate"));
    EXPECT_EQ(1, calls.Count("glEnable"));
    calls.Reset();
    m_Device->SetBlendState(alphaBlend, 0.5f);
    EXPECT_EQ(0, calls.Total());
    // Skipping the second set is right only if GL still has the first one's values, so they are
    // read back from GL itself.
    EXPECT_TRUE(IsEnabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, GetInt(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, GetInt(GL_BLEND_DST_RGB));
}

TEST_F(GLES20State, OpaqueBlendStateDisablesBlendingWithoutBlendFunction)
{
    // A default description means no blending. The factors and equation have no effect while
    // GL_BLEND is off, so sending them would be wasted calls.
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
    // The object is the same as before and only the reference differs, so a check of the object
    // alone would miss the change. OpenGL ES 2.0 has no fixed alpha test, which is why no GL call
    // goes with it.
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
        // The test is switched on first with a less-or-equal state, so each of the two functions
        // has to cause a real change from on to off.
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
    // Makes the texture's native side exist before anything is recorded, so the counted calls are
    // those of setting it.
    m_Device->GetOrCreateNativeTexture(texture);

    struct Setter
    {
        const char* name;
        std::function<void()> set;
    };
    // Each entry repeats exactly the same arguments whenever it is called. The state objects are
    // captured by reference and outlive the table's use.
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
        // Invalidating before each entry makes its first set count as new, whatever the setup or
        // the entries before it had set.
        m_Device->InvalidateState();
        GLCallRecorder calls;
        s.set();
        // Setters issue different numbers of calls, so only zero against more than zero is
        // compared.
        EXPECT_GT(calls.Total(), 0) << s.name << ": first set";
        calls.Reset();
        s.set();
        EXPECT_EQ(0, calls.Total()) << s.name << ": second set issued " << calls.SequenceText();
        m_Device->InvalidateState();
        // Reset comes after InvalidateState, so calls made by the invalidation are not mistaken
        // for those of the setter.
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
    // The reference value 7 is not part of the description: it is passed along with the object, so
    // one object can serve several references.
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
    // With culling off and both bias values back at zero, the new object has to switch off the two
    // capabilities the first one enabled, not just leave them alone.
    rasterDesc.cullMode = kCullOff;
    rasterDesc.depthBias = 0.0f;
    rasterDesc.slopeScaledDepthBias = 0.0f;
    m_Device->SetRasterState(m_Device->CreateRasterState(rasterDesc));
    EXPECT_FALSE(IsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(IsEnabled(GL_POLYGON_OFFSET_FILL));
}

// The winding depends on whether the two flags differ. Equal flags, both off or both on, give
// GL_CW; exactly one set gives GL_CCW. The steps walk through all four combinations.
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

// The viewport and the scissor rectangle are GL state of the context like the others: a repeat
// makes no call, whatever was bound or switched in between, and only an invalidation forgets them.
TEST_F(GLES20State, ViewportAndScissorAreIssuedOnlyWhenTheyChange)
{
    struct Case
    {
        const char* name;
        std::function<void()> before;
        std::function<void()> set;
        const char* issued;
    };
    // Both helpers return a function instead of setting at once, so the table can hold the call
    // and the loop can run it inside the recording. Only x varies, which is enough to make the
    // rectangle differ.
    auto viewport = [&](int x) { return [this, x] { m_Device->SetViewport(x, 2, 30, 40); }; };
    auto scissor = [&](int x) { return [this, x] { m_Device->SetScissorRect(x, 4, 5, 6); }; };
    const Case cases[] = {
        {"the same viewport again", [] {}, viewport(1), ""},
        {"another viewport", [] {}, viewport(7), "glViewport"},
        {"the same viewport after InvalidateState", [&] { m_Device->InvalidateState(); }, viewport(1), "glViewport"},
        {"the same viewport after the back buffer was bound again",
         [&] {
             // Binds the surfaces of the back buffer again: setting a render target must not cost
             // the device its knowledge of the viewport.
             RenderSurfaceHandle color = m_Device->GetBackBufferColorSurface();
             m_Device->SetRenderTargets(1, &color, m_Device->GetBackBufferDepthSurface(), 0, -1);
         },
         viewport(1), ""},
        {"the same scissor rectangle again", [] {}, scissor(3), ""},
        {"another scissor rectangle", [] {}, scissor(9), "glScissor"},
        {"the same rectangle after the scissor was switched off", [&] { m_Device->DisableScissor(); }, scissor(3),
         "glEnable"},
        {"the same rectangle after InvalidateState", [&] { m_Device->InvalidateState(); }, scissor(3),
         "glEnable glScissor"},
    };
    for (const Case& c : cases)
    {
        // The baseline leaves viewport 1 and scissor 3 set with the scissor test on. That is why
        // switching the scissor off in between costs only glEnable afterwards: the rectangle
        // itself is still held by GL.
        viewport(1)();
        scissor(3)();
        c.before();
        GLCallRecorder calls;
        c.set();
        EXPECT_EQ(c.issued, calls.SequenceText()) << c.name;
    }

    // What GL holds is what the device answers.
    m_Device->SetViewport(1, 2, 30, 40);
    m_Device->SetScissorRect(3, 4, 5, 6);
    // The repeats are skipped by the cache, so the comparison with GL below also covers the state
    // after a skipped call.
    m_Device->SetViewport(1, 2, 30, 40);
    m_Device->SetScissorRect(3, 4, 5, 6);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    EXPECT_TRUE(IsEnabled(GL_SCISSOR_TEST));
    int rect[4], held[4];
    m_Device->GetScissorRect(rect);
    gGL.GetIntegerv(GL_SCISSOR_BOX, held);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rect[i], held[i]) << "scissor " << i;
    m_Device->GetViewport(rect);
    gGL.GetIntegerv(GL_VIEWPORT, held);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rect[i], held[i]) << "viewport " << i;
    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    EXPECT_FALSE(IsEnabled(GL_SCISSOR_TEST));
}

// The matrices a draw sends go through its program's uniform cache: a draw whose matrix equals the
// one its program last got sends nothing, another program's draws in between change nothing (GL
// keeps uniform values per program), and a newly linked program starts with nothing known.
class GLES20UniformCache : public GLES20DeviceTest
{
protected:
    // One source holds both stages, picked by the VERTEX and FRAGMENT defines. Its only uniform is
    // one matrix, so a draw sends either no glUniformMatrix4fv or exactly one.
    const char* kMatrixProgram =
        "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

    // Owns the program and keeps the parameter info and value buffer that Draw passes on by
    // pointer, so it has to stay alive while its program is in use. It is handed round by
    // reference or pointer, since a copy would delete the program twice.
    struct Program
    {
        GpuProgramCreateInfo info;
        GlslGpuProgramGLES20* program = nullptr;
        std::vector<UInt8> values;
        ~Program() { delete program; }
    };

    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
    }
    void Make(Program& p)
    {
        p.program = static_cast<GlslGpuProgramGLES20*>(m_Device->CreateGpuProgram(kMatrixProgram, p.info));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(nullptr, p.program);
        ASSERT_TRUE(p.program->IsSupported());
        // The extra byte keeps the vector from being empty, so data() gives a real address even
        // when the program has no parameter values.
        p.values.resize((size_t)p.info.GetParameters().GetValuesSize() + 1);
    }
    // Binds the program (null: the generated fixed-function one) and prepares a draw with `world`.
    void Draw(Program* p, const Matrix4x4f& world)
    {
        // Only slot 1 of the six is filled; for a null Program all slots stay null, which selects
        // the generated program.
        GpuProgram* programs[6] = {nullptr, p ? p->program : nullptr};
        const GpuProgramParameters* params[6] = {nullptr, p ? &p->info.GetParameters() : nullptr};
        const UInt8* buffers[6] = {nullptr, p ? p->values.data() : nullptr};
        m_Device->SetShadersThreadable(programs, params, buffers);
        m_Device->SetWorldMatrix(world);
        // Comes last because this step works from the programs and world matrix set just before;
        // no geometry is drawn.
        m_Device->ApplyFixedFunctionState(false);
    }
    static Matrix4x4f Translation(float x, float y)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, y, 0.0f));
        return m;
    }
};

TEST_F(GLES20UniformCache, ADrawSendsOnlyTheMatricesItsProgramDoesNotHold)
{
    Program a, b;
    Make(a);
    Make(b);
    const Matrix4x4f base = Translation(0.25f, 0.0f), other = Translation(0.0f, 0.5f);
    Matrix4x4f view;
    // The view shift changes the combined matrix while the world matrix stays the same, so a cache
    // that compared only world matrices would wrongly skip the upload.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -0.125f));
    struct Case
    {
        const char* name;
        Program* program;  // null: the fixed-function program
        std::function<void()> between;
        Matrix4x4f world;
        int sent;  // glUniformMatrix4fv
    };
    const Case cases[] = {
        {"the same matrix again", &a, [] {}, base, 0},
        {"another world matrix", &a, [] {}, other, 1},
        {"another program drew another matrix in between", &a, [&] { Draw(&b, other); }, base, 0},
        {"another view matrix", &a, [&] { m_Device->SetViewMatrix(view); }, base, 1},
        {"the fixed-function program, the same matrix", nullptr, [] {}, base, 0},
        {"the fixed-function program, another matrix", nullptr, [] {}, other, 1},
    };
    Matrix4x4f identity;
    identity.SetIdentity();
    for (const Case& c : cases)
    {
        // One of the cases leaves its own view matrix behind, and every case has to start from
        // identity.
        m_Device->SetViewMatrix(identity);
        Draw(c.program, base);
        c.between();
        // The upload of the other program in `between` happens before the recorder exists, so only
        // the second draw of the tested program is counted.
        GLCallRecorder calls;
        Draw(c.program, c.world);
        EXPECT_EQ(c.sent, calls.Count("glUniformMatrix4fv")) << c.name;
    }

    // What GL holds is the matrix of the last draw, whichever were skipped.
    m_Device->SetViewMatrix(identity);
    // The third draw repeats the first with another program in between, so nothing is sent for it
    // and the value read below comes from the first.
    Draw(&a, other);
    Draw(&b, base);
    Draw(&a, other);
    const GLuint glProgram = a.program->GetGLProgram(0);
    GLfloat held[16] = {};
    gGL.GetUniformfv(glProgram, gGL.GetUniformLocation(glProgram, "glstate_matrix_mvp"), held);
    Matrix4x4f expected;
    // The view matrix is identity here, so projection times world is the whole product. The values
    // are compared exactly, since GL should return the floats it was sent.
    GfxMultiplyMatrices(m_Device->GetProjectionMatrix(), other, expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.GetPtr()[i], held[i]) << i;

    // A program linked anew knows nothing yet, whatever the matrix.
    Program fresh;
    // A new GL program has its own uniforms, which start at zero. Using the matrix that was sent
    // last shows that the cache does not carry over from program `a`.
    Make(fresh);
    GLCallRecorder calls;
    Draw(&fresh, other);
    EXPECT_EQ(1, calls.Count("glUniformMatrix4fv"));
}

TEST_F(GLES20State, UseProgramCachedSkipsTheSameProgram)
{
    GLCallRecorder calls;
    m_Device->UseProgramCached(0);
    m_Device->UseProgramCached(0);
    EXPECT_EQ(1, calls.Count("glUseProgram"));
    m_Device->InvalidateState();
    m_Device->UseProgramCached(0);
    // The recorder is not reset, so 2 is the running total: one call from the first pair and one
    // after the invalidation.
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
    // The function is the same as in the first state and only the write flag differs. A device
    // that still believed the test to be on would see no change of function and leave it off.
    other.depthFunc = kFuncLess;
    other.depthWrite = 0;
    m_Device->SetDepthState(m_Device->CreateDepthState(other));
    EXPECT_TRUE(IsEnabled(GL_DEPTH_TEST));
}

// The depth test is left off for draws it cannot reject anything of (the target cleared to the far
// plane where they land, depth writes off, less-or-equal or always), and kept wherever it can: each
// case draws a green quad over the whole 64 x 64 target at window depth 0.75 (or a line, or at the
// far plane) and reads the picture, which must be what the depth test gives.
class GLES20DepthAtFarPlane : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
        ClearFixedFunctionCaches(true);
        // Clears count as whole-target clears only while the scissor state is known.
        m_Device->DisableScissor();
        SetPlainDrawState(*m_Device);
    }
    void TearDown() override
    {
        // Cached programs are dropped before the base fixture is torn down, so none is carried
        // over into the next test.
        ClearFixedFunctionCaches(true);
        GLES20DeviceTest::TearDown();
    }

public:
    // The helpers are public because the case tables hold lambdas that reach them through a
    // fixture reference, which protected access does not allow from the derived test class.
    GLboolean IsEnabledGL(GLenum cap) { return gGL.IsEnabled(cap); }
    void SetDepth(CompareFunction function, bool write)
    {
        GfxDepthState d;
        d.depthFunc = function;
        d.depthWrite = write ? 1 : 0;
        m_Device->SetDepthState(m_Device->CreateDepthState(d));
    }
    // A quad over the whole target in one colour at depth z (-1 near, 1 far).
    void DrawQuad(float r, float g, float b, float z)
    {
        // With the default depth range, window depth is (z + 1) / 2: z = 0 lands at 0.5, z = 0.5
        // at 0.75 and z = 1 at the far plane.
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(r, g, b, 1.0f);
        m_Device->ImmediateVertex(-1, -1, z);
        m_Device->ImmediateVertex(1, -1, z);
        m_Device->ImmediateVertex(1, 1, z);
        m_Device->ImmediateVertex(-1, 1, z);
        m_Device->ImmediateEnd();
    }
    void DrawLine(float z)
    {
        m_Device->ImmediateBegin(kPrimitiveLines);
        m_Device->ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
        // In the 32 pixel high viewport this y lies at (1 - 0.6875) / 2 * 32 = 5, well below the
        // sampled pixel (10, 10), so the line colours neither of the two pixels.
        m_Device->ImmediateVertex(-1, -0.6875f, z);
        m_Device->ImmediateVertex(1, -0.6875f, z);
        m_Device->ImmediateEnd();
    }
};

// A clear's depth and stencil part waits for a draw that can tell: one that neither tests nor
// writes depth (nor uses the stencil) leaves it waiting, the next clear takes its place, and a draw
// that tests depth gets it first, in the scissor rectangle it was asked with. Each case starts
// from depth 0.5 (window) everywhere and draws green at window depth 0.75 after the clear.
TEST_F(GLES20DepthAtFarPlane, ADepthClearWaitsForADrawThatCanTellIt)
{
    struct Case
    {
        const char* name;
        bool scissored;           // the clear asked inside the lower-left 32 x 32 corner
        bool clearTwice;          // a second clear (the next frame's) before the draw
        CompareFunction drawTest; // the draw's depth test (no depth write)
        const char* clearCalls;   // the calls of the last clear, in order
        int drawClears;           // glClear calls the draw makes
        bool greenInside;         // pixel (10, 10)
        bool greenOutside;        // pixel (50, 50)
    };
    const Case cases[] = {
        {"a draw that tests nothing of it", false, false, kFuncLEqual, "glClear", 0, true, true},
        {"a draw that tests depth", false, false, kFuncLess, "glClear", 1, true, true},
        {"the next clear takes its place", false, true, kFuncLess, "glClear", 1, true, true},
        {"asked in a scissor rectangle, drawn with the scissor off", true, false, kFuncLess, "glClear", 1, true,
         false},
    };
    // With the stencil off, only the depth part of a waiting clear can matter to the draws below.
    GfxStencilState noStencil;
    m_Device->SetStencilState(m_Device->CreateStencilState(noStencil), 0);
    for (const Case& c : cases)
    {
        // Writes depth 0.5 over the whole target. The colour clear that follows removes the red
        // and leaves that depth in place, so green at 0.75 passes a less test only where the new
        // clear has really arrived.
        SetDepth(kFuncAlways, true);
        DrawQuad(1, 0, 0, 0.0f);
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        SetDepth(kFuncLEqual, false);  // the sprites' state: the old clear turned depth writes on for itself
        if (c.scissored)
            m_Device->SetScissorRect(0, 0, 32, 32);
        if (c.clearTwice)
            m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        {
            GLCallRecorder clearCalls;
            m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            // A lone glClear shows that the depth part was put off: made at once, it would also
            // have needed glDepthMask, as depth writes are off here.
            EXPECT_EQ(c.clearCalls, clearCalls.SequenceText()) << c.name;
        }
        EXPECT_EQ((GLbitfield)(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT), m_Device->GetPendingClearBits()) << c.name;
        // The scissor goes off between the clear and the draw, so the waiting clear has to bring
        // its own rectangle. In the scissored case depth becomes 1 only in the corner; outside it
        // stays 0.5, where 0.75 fails the test.
        m_Device->DisableScissor();
        SetDepth(c.drawTest, false);
        {
            GLCallRecorder drawCalls;
            DrawQuad(0, 1, 0, 0.5f);
            // A less-or-equal test against the waiting depth of 1 cannot reject anything, so that
            // draw makes no clear. A less test could, and so it does. Two clears in a row still
            // cost only one here, as the later replaced the earlier.
            EXPECT_EQ(c.drawClears, drawCalls.Count("glClear")) << c.name;
        }
        // The bits are gone exactly when the draw made the clear; otherwise they go on waiting for
        // a later draw.
        EXPECT_EQ(c.drawClears == 0, m_Device->GetPendingClearBits() != 0) << c.name;
        EXPECT_FALSE(IsEnabledGL(GL_SCISSOR_TEST)) << c.name << ": the scissor is back as the draw set it";
        GLboolean mask = GL_TRUE;
        gGL.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(GL_FALSE, mask) << c.name << ": the depth mask is back as the draw set it";
        UInt8 inside[4] = {}, outside[4] = {};
        m_Device->ReadPixelsRGBA(10, 10, 1, 1, inside);
        m_Device->ReadPixelsRGBA(50, 50, 1, 1, outside);
        EXPECT_EQ(c.greenInside ? 255 : 0, inside[1]) << c.name;
        EXPECT_EQ(c.greenOutside ? 255 : 0, outside[1]) << c.name;
    }

    // A change of target, a read of it and an invalidation each make the waiting clear first.
    const std::function<void()> makers[] = {
        [&] {
            // Keeps the colour surface but drops the depth surface, which is a change of target:
            // the waiting clear belongs to the old depth surface and would be lost after the
            // switch.
            RenderSurfaceHandle color = m_Device->GetBackBufferColorSurface();
            m_Device->SetRenderTargets(1, &color, RenderSurfaceHandle(), 0, -1);
        },
        [&] { m_Device->InvalidateState(); },
    };
    for (const std::function<void()>& make : makers)
    {
        // Stencil and scissor are set anew in each round, since the maker before may have changed
        // what the device knows about them.
        m_Device->SetStencilState(m_Device->CreateStencilState(noStencil), 0);
        m_Device->DisableScissor();
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        // Without a waiting clear the counts below would prove nothing.
        ASSERT_NE(0u, m_Device->GetPendingClearBits());
        GLCallRecorder calls;
        make();
        EXPECT_EQ(1, calls.Count("glClear"));
        EXPECT_EQ(0u, m_Device->GetPendingClearBits());
    }
}

TEST_F(GLES20DepthAtFarPlane, TheTestIsLeftOffOnlyWhereItCannotReject)
{
    struct Case
    {
        const char* name;
        std::function<void(GLES20DepthAtFarPlane&)> draw;
        bool depthTestOn;     // GL_DEPTH_TEST after the last draw
        bool greenInside;     // pixel (10, 10), inside the lower-left 32 x 32 corner
        bool greenOutside;    // pixel (50, 50)
    };
    // The lambdas take the fixture as an argument and cannot reach its protected m_Device through
    // it, so the ones that need the device capture this copy.
    GfxDevice* const device = m_Device;
    const Case cases[] = {
        {"cleared to the far plane, less-or-equal, no write",
         [](GLES20DepthAtFarPlane& t) {
             // The depth buffer holds 1 and the quad lies at 0.75, so no pixel could fail and the
             // test is not needed.
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         false, true, true},
        {"always, no write",
         [](GLES20DepthAtFarPlane& t) {
             t.SetDepth(kFuncAlways, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         false, true, true},
        {"at the far plane itself, less-or-equal",
         [](GLES20DepthAtFarPlane& t) {
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 1.0f);
         },
         false, true, true},
        {"at the far plane itself, less: rejected",
         [](GLES20DepthAtFarPlane& t) {
             // At the far plane 1 < 1 is false, so every pixel has to be rejected. Here leaving
             // the test off would change the picture.
             t.SetDepth(kFuncLess, false);
             t.DrawQuad(0, 1, 0, 1.0f);
         },
         true, false, false},
        {"behind a quad that wrote depth",
         [](GLES20DepthAtFarPlane& t) {
             // The red quad writes depth 0.5, which ends the knowledge that the target is at the
             // far plane, and green at 0.75 is hidden behind it.
             t.SetDepth(kFuncLEqual, true);
             t.DrawQuad(1, 0, 0, 0.0f);
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         true, false, false},
        {"cleared nearer than the quad",
         [device](GLES20DepthAtFarPlane& t) {
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.5f, 0);
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         true, false, false},
        {"only a scissored corner at the far plane, whole viewport",
         [device](GLES20DepthAtFarPlane& t) {
             // Leaves depth 0.5 everywhere except in the corner, which is at 1. The viewport
             // covers both, so the test has to stay on to reject the part outside the corner.
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.5f, 0);
             device->SetScissorRect(0, 0, 32, 32);
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             device->DisableScissor();
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         true, true, false},
        {"only a scissored corner at the far plane, viewport inside it",
         [device](GLES20DepthAtFarPlane& t) {
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.5f, 0);
             device->SetScissorRect(0, 0, 32, 32);
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             device->DisableScissor();
             // Limits the quad to the corner that is at the far plane, so the test can go off.
             // Pixel (50, 50) stays without green because of the viewport, not because of depth.
             device->SetViewport(0, 0, 32, 32);
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         false, true, false},
        {"a line over a scissored corner (lines may leave the viewport)",
         [device](GLES20DepthAtFarPlane& t) {
             device->SetScissorRect(0, 0, 32, 32);
             device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
             device->DisableScissor();
             device->SetViewport(0, 0, 32, 32);
             t.SetDepth(kFuncLEqual, false);
             t.DrawLine(0.5f);
         },
         true, false, false},
        {"a frame ended since the clear",
         [device](GLES20DepthAtFarPlane& t) {
             // What is known of the depth contents does not outlast the frame, so the test stays
             // on even though nothing was drawn in between and the picture comes out the same.
             device->EndFrame();
             device->BeginFrame();
             t.SetDepth(kFuncLEqual, false);
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         true, true, true},
        {"state invalidated since the clear",
         [device](GLES20DepthAtFarPlane& t) {
             device->InvalidateState();
             t.SetDepth(kFuncLEqual, false);
             // The invalidation also forgets the raster state, so culling is switched off
             // explicitly before the quad is drawn.
             GfxRasterState noCull;
             noCull.cullMode = kCullOff;
             device->SetRasterState(device->CreateRasterState(noCull));
             t.DrawQuad(0, 1, 0, 0.5f);
         },
         true, true, true},
    };
    for (const Case& c : cases)
    {
        // Earlier cases may leave a scissor or a small viewport behind. The scissor goes first, so
        // that it cannot limit what the plain state sets up for the whole target.
        m_Device->DisableScissor();
        SetPlainDrawState(*m_Device);
        m_Device->SetViewport(0, 0, 64, 64);
        c.draw(*this);
        EXPECT_EQ(c.depthTestOn, (bool)IsEnabledGL(GL_DEPTH_TEST)) << c.name;
        const TestFrame frame = ReadTestFrame(64, 64);
        EXPECT_EQ(c.greenInside, frame.At(10, 10)[1] == 255) << c.name << ": " << PixelText(frame.At(10, 10));
        EXPECT_EQ(c.greenOutside, frame.At(50, 50)[1] == 255) << c.name << ": " << PixelText(frame.At(50, 50));
    }
}

// A depth-writing draw after the test was left off turns it on again before drawing, though the
// same depth state object stays set; the next far-plane clear lets it go off again.
TEST_F(GLES20DepthAtFarPlane, AWritingDrawTurnsTheTestBackOn)
{
    SetDepth(kFuncLEqual, false);
    DrawQuad(0, 0, 1, 0.5f);
    ASSERT_FALSE(IsEnabledGL(GL_DEPTH_TEST));
    SetDepth(kFuncLEqual, true);
    // GL writes no depth while GL_DEPTH_TEST is disabled, so leaving the test off here would lose
    // the red quad's depth and not just its comparison.
    DrawQuad(1, 0, 0, 0.0f);
    EXPECT_TRUE(IsEnabledGL(GL_DEPTH_TEST));
    SetDepth(kFuncLEqual, false);
    DrawQuad(0, 1, 0, 0.5f);
    // The target now holds 0.5 instead of the far plane, so the test stays on for a draw that
    // writes nothing, and green at 0.75 is rejected.
    EXPECT_TRUE(IsEnabledGL(GL_DEPTH_TEST));
    EXPECT_EQ(255, ReadTestFrame(64, 64).At(32, 32)[0]) << "the green quad behind the red one was drawn";

    GLCallRecorder calls;
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    SetDepth(kFuncLEqual, false);
    DrawQuad(0, 1, 0, 0.5f);
    EXPECT_FALSE(IsEnabledGL(GL_DEPTH_TEST));
    // The test was still on from the draws above, so letting it go off takes exactly one
    // glDisable.
    EXPECT_EQ(1, calls.Count("glDisable")) << calls.SequenceText();
    calls.Reset();
    DrawQuad(0, 1, 0, 0.5f);
    EXPECT_EQ(0, calls.Count("glDisable") + calls.Count("glEnable")) << "set only when it changes";
}
}
