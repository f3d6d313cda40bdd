/*
 * Runs GLSL program code against a real headless GL context, from splitting the text to reading
 * back pixels. Program text goes through Create to the device, which fills a GpuProgramCreateInfo
 * with parameters and vertex channels. Tests then turn a property sheet into a byte buffer with
 * PrepareValues, apply it together with the matching parameter set, and check the outcome through
 * GL queries, recorded calls, console text or drawn frames. gGraphicsCaps is global and outlives a
 * test, so tests that change its limits save the old value and put it back. Programs are deleted
 * in the test bodies, while the fixture's device still exists.
 */
#include <cstring>

#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"

namespace
{
// The vertex stage passes the position through untouched, so the z given to DrawQuad arrives as
// clip depth. The text has no fog code of its own; whatever fog shows up in a frame comes from a
// variant built out of this text.
const char* kColorProgram =
    "!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "void main() {\n"
    "  gl_Position = _glesVertex;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform lowp vec4 _Color;\n"
    "void main() {\n"
    "  gl_FragColor = _Color;\n"
    "}\n"
    "#endif\n";

// Adds the built-in parameter names and two helpers to the device fixture. Each test gets a fresh
// context and device, so device state such as enabled fog does not carry over to the next one.
class GlslPrograms : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        // The context and device come first, then the names; both are in place before a test body
        // creates its first program and has its uniforms reflected.
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
    }

    // The caller owns the result and deletes it. A null from the device passes through the cast
    // unchanged, so callers check for it. A failed compile is not null: it gives an object whose
    // IsSupported() is false.
    GlslGpuProgramGLES20* Create(const char* text, GpuProgramCreateInfo& info)
    {
        GpuProgram* program = m_Device->CreateGpuProgram(text, info);
        return static_cast<GlslGpuProgramGLES20*>(program);
    }

    // A screen-filling quad at clip depth z through immediate geometry.
    void DrawQuad(float z)
    {
        // The corners run counter-clockwise from (-1, -1) to (1, 1), which is the whole of clip
        // space in x and y, so every pixel of the viewport is covered at one constant depth.
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateVertex(-1, -1, z);
        m_Device->ImmediateVertex(1, -1, z);
        m_Device->ImmediateVertex(1, 1, z);
        m_Device->ImmediateVertex(-1, 1, z);
        m_Device->ImmediateEnd();
    }


};

TEST(GlslProgramText, SplitKeepsNestedBlocksInTheVertexBody)
{
    std::string vs, fs;
    // The splitter has to count nesting: the #endif after B; closes #ifdef X, not the VERTEX
    // block. Stopping at the first #endif would lose C; from the vertex source.
    SplitGlslProgramText("shared;\n#ifdef VERTEX\nA;\n#ifdef X\nB;\n#endif\nC;\n#endif\n#ifdef FRAGMENT\nF;\n#endif\n",
                         vs, fs);
    EXPECT_EQ("shared;\n\nA;\n#ifdef X\nB;\n#endif\nC;\n", vs);
    EXPECT_EQ("shared;\n\nF;\n", fs);

    // No VERTEX block: the shared text alone is the vertex source; an unclosed block stays shared.
    SplitGlslProgramText("only shared\n#ifdef FRAGMENT\nF\n", vs, fs);
    // The FRAGMENT block has no #endif, so its directive line and body stay as plain text in both
    // outputs. The strings still hold the previous split, so this also shows that results are
    // replaced and not appended.
    EXPECT_EQ("only shared\n#ifdef FRAGMENT\nF\n", vs);
    EXPECT_EQ(vs, fs);
}

TEST_F(GlslPrograms, PrecisionFollowsTheDirectiveLines)
{
    // GLSL ES wants #version ahead of everything but comments and white space, so the precision
    // line goes below the leading directives and not at the very top.
    EXPECT_EQ("#version 100\n#define FOO 1\nprecision mediump float;\nvoid main() {}",
              AddFragmentPrecision("#version 100\n#define FOO 1\nvoid main() {}"));
    {
        // The device is made anew while the override is active, so that it starts up seeing this
        // renderer string. The expected precision then changes from mediump to highp.
        ScopedGLStringOverride renderer(GL_RENDERER, "Adreno (TM) 225");
        DestroyDevice();
        CreateDevice();
        // Leading blanks stay in front of the inserted line: two spaces, the precision statement,
        // a line break, then x.
        EXPECT_EQ("  precision highp float;\nx", AddFragmentPrecision("  x"));
    }
    // The override has ended with its scope. Another new device keeps anything derived from the
    // substituted renderer name from staying behind.
    DestroyDevice();
    CreateDevice();
}

TEST_F(GlslPrograms, CompileFailureIsLoggedWithItsSourceAndUnsupported)
{
    // Capturing has to start before Create, since the compile log is written during creation.
    ConsoleCapture console;
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(
        "!!GLES\n#ifdef VERTEX\nvoid main() {\n  gl_Position = undefinedThing;\n}\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
        info);
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(1, console.CountContaining("-------- failed compiling vertex program:"));
    EXPECT_EQ(1, console.CountContaining("  gl_Position = undefinedThing;\n"));
    EXPECT_EQ(1, console.CountContaining("-------- GLSL error: "));
    EXPECT_EQ(0, program->GetGLProgram(0)) << "a failed program keeps no GL objects";
    // Applying a failed program must be harmless even with a null value buffer; it returns 0.
    EXPECT_EQ(0, program->ApplyGpuProgramES20(info.GetParameters(), nullptr));
    delete program;
}

TEST_F(GlslPrograms, ReflectionSplitsArraysAndFillsBuiltinSlots)
{
    GpuProgramCreateInfo info;
    PropertyNamesSet used;
    info.usedNames = &used;
    // Each declared uniform is read by the shader, since a GL linker may drop unused ones and
    // their locations would then be -1. That is why all four light colours are summed.
    GlslGpuProgramGLES20* program = Create(
        "!!GLES\n#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
        "uniform mat4 glstate_matrix_mvp;\nuniform vec4 quarn_LightColor[4];\n"
        "uniform vec4 _ReflA;\nuniform vec2 _ReflB;\nuniform mat4 _ReflM;\n"
        "varying vec4 c;\n"
        "void main() {\n"
        "  gl_Position = glstate_matrix_mvp * _ReflM * _glesVertex;\n"
        "  c = _glesColor * (quarn_LightColor[0] + quarn_LightColor[1] + quarn_LightColor[2] + quarn_LightColor[3])"
        " + _ReflA + vec4(_ReflB, 0.0, 0.0);\n"
        "}\n#endif\n"
        "#ifdef FRAGMENT\nvarying lowp vec4 c;\nuniform sampler2D _ReflTex;\n"
        "void main() { gl_FragColor = c * texture2D(_ReflTex, vec2(0.5)); }\n#endif\n",
        info);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const GLuint gl = program->GetGLProgram(0);
    const GpuProgramParameters& params = info.GetParameters();

    // A built-in matrix is recorded in its fixed slot by enum, while the other uniforms are looked
    // up by name.
    EXPECT_EQ(glGetUniformLocation(gl, "glstate_matrix_mvp"), params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex);
    for (int i = 0; i < 4; ++i)
    {
        // GL calls an element quarn_LightColor[2], but the parameter list knows it as
        // quarn_LightColor2. Each element has its own entry, and both names must lead to the same
        // location.
        const std::string name = "quarn_LightColor" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* p = params.FindValueParam(FastPropertyName(name.c_str()));
        ASSERT_NE(nullptr, p) << name;
        const std::string element = "quarn_LightColor[" + std::to_string(i) + "]";
        EXPECT_EQ(glGetUniformLocation(gl, element.c_str()), p->index) << name;
        EXPECT_EQ(4, p->colCount);
    }
    // Four light colours, two vectors and one 4x4: 4 * 16 + 100 bytes, plus one texture.
    EXPECT_EQ(64 + 100 + 80, params.GetValuesSize());
    ASSERT_EQ(1u, params.GetTextureParams().size());
    EXPECT_EQ(0, params.GetTextureParams()[0].index);
    EXPECT_EQ(-1, params.GetTextureParams()[0].samplerIndex);
    EXPECT_EQ(4u, used.names.size()) << "built-in names are not collected; _ReflA, _ReflB, _ReflM, _ReflTex are";

    // Attributes at their fixed places, their channels bound to the program inputs.
    EXPECT_EQ(0, glGetAttribLocation(gl, "_glesVertex"));
    EXPECT_EQ(1, glGetAttribLocation(gl, "_glesColor"));
    // The channel map says which mesh data feeds which input. It has to agree with the attribute
    // locations checked above, or the shader would read the wrong stream.
    ASSERT_NE(nullptr, info.channels);
    EXPECT_EQ(kShaderChannelVertex, info.channels->GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelColor, info.channels->GetSourceForTarget(kVertexCompColor));
    delete program;
}

TEST_F(GlslPrograms, TangentsTakeTheFirstFreeInputAndAttributesStopAtTheLimit)
{
    const char* tangentProgram =
        "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
        "attribute vec4 _glesTANGENT;\n"
        "void main() { gl_Position = _glesVertex + _glesMultiTexCoord0 + _glesTANGENT; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(tangentProgram, info);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // Two halves of one binding: the channel map sends tangents to the third texture coordinate
    // target, and the linked attribute must sit at location 5 to receive them.
    EXPECT_EQ(kShaderChannelTangent, info.channels->GetSourceForTarget(kVertexCompTexCoord2));
    EXPECT_EQ(5, glGetAttribLocation(program->GetGLProgram(0), "_glesTANGENT"));
    delete program;

    // Mentioned once only (a comment): no tangent slot.
    GpuProgramCreateInfo once;
    program = Create("!!GLES\n#ifdef VERTEX\n// TANGENT\nattribute vec4 _glesVertex;\n"
                     "void main() { gl_Position = _glesVertex; }\n#endif\n"
                     "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
                     once);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(kShaderChannelNone, once.channels->GetSourceForTarget(kVertexCompTexCoord2));
    delete program;

    // With two attribute locations the texture coordinates do not fit: logged, still built.
    const int savedAttribs = gGraphicsCaps.maxVertexAttribs;
    gGraphicsCaps.maxVertexAttribs = 2;
    ConsoleCapture console;
    GpuProgramCreateInfo limited;
    program = Create(tangentProgram, limited);
    // Put back right after Create and ahead of the ASSERT, because a failing ASSERT returns from
    // the test and would leave the limit at 2 for later ones.
    gGraphicsCaps.maxVertexAttribs = savedAttribs;
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(1, console.CountContaining("Shader uses too many vertex attributes for this platform"));
    EXPECT_EQ(kShaderChannelNone, limited.channels->GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNone, limited.channels->GetSourceForTarget(kVertexCompTexCoord2));
    // Only the engine's own limit was lowered, not the driver's, so linking still succeeds while
    // the channels that do not fit are left unmapped.
    EXPECT_TRUE(program->IsSupported());
    delete program;
}

TEST_F(GlslPrograms, UniformCacheSkipsUnchangedVectorsAndTruncatesInts)
{
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(
        "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform vec4 _CacheV;\nuniform ivec2 _CacheI;\n"
        "void main() { gl_Position = _glesVertex + _CacheV + vec4(float(_CacheI.x + _CacheI.y)); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
        info);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& params = info.GetParameters();
    Glimmer::PropertySheet sheet;
    sheet.SetVector(FastPropertyName("_CacheV"), Vector4f(1, 2, 3, 4));
    // One positive and one negative fraction tell truncation from rounding down: 2.7 becomes 2
    // either way, but -2.7 becomes -2 when truncated and -3 when floored.
    sheet.SetVector(FastPropertyName("_CacheI"), Vector4f(2.7f, -2.7f, 0, 0));
    std::vector<UInt8> values((size_t)params.GetValuesSize());
    params.PrepareValues(&sheet, values.data());

    // Recording starts after creation, so only calls made by applying the program are counted. The
    // first apply sends one call per uniform, the second none.
    GLCallRecorder calls;
    EXPECT_EQ(0, program->ApplyGpuProgramES20(params, values.data()));
    EXPECT_EQ(1, calls.Count("glUniform4fv"));
    EXPECT_EQ(1, calls.Count("glUniform2iv"));
    calls.Reset();
    program->ApplyGpuProgramES20(params, values.data());
    EXPECT_EQ(0, calls.Count("glUniform4fv")) << "the same vector again makes no call";
    EXPECT_EQ(0, calls.Count("glUniform2iv"));

    GLint ints[2] = {};
    glGetUniformiv(program->GetGLProgram(0), glGetUniformLocation(program->GetGLProgram(0), "_CacheI"), ints);
    EXPECT_EQ(2, ints[0]);
    EXPECT_EQ(-2, ints[1]);

    // A location outside the cache (GL's -1 included) is skipped, not written.
    UniformCache cache;
    cache.Create(params, -1, -1);
    const float v[4] = {1, 1, 1, 1};
    calls.Reset();
    cache.Set(-1, 4, 0, v);
    // GetCount() is one past the last slot, so this probes the upper edge as -1 probes the lower.
    // Neither may reach GL.
    cache.Set(cache.GetCount(), 4, 0, v);
    EXPECT_EQ(0, calls.Total());
    delete program;
}

TEST_F(GlslPrograms, FogVariantsLinkWithBothFogUniforms)
{
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(kColorProgram, info);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    // Each fog mode needs its own parameter set, because uniform locations can differ from one
    // linked variant to the next.
    EXPECT_TRUE(info.perFogModeParameters);
    for (int mode = 1; mode <= 3; ++mode)
    {
        GpuProgramParameters fogParams;
        // The mode number comes back on success and 0 on failure, so 0 is also the answer for mode
        // 0 and for a null program below.
        EXPECT_EQ(mode, m_Device->CreateProgramFogVariant(program, mode, fogParams, info.GetChannels())) << mode;
        EXPECT_NE(0u, program->GetGLProgram(mode));
        EXPECT_GE(program->GetFogColorLocation(mode), 0) << mode;
        EXPECT_GE(program->GetFogParamsLocation(mode), 0) << mode;
        EXPECT_NE(nullptr, fogParams.FindValueParam(FastPropertyName("_Color")));
        EXPECT_EQ(mode, m_Device->CreateProgramFogVariant(program, mode, fogParams, info.GetChannels()))
            << "built once";
    }
    GpuProgramParameters unused;
    EXPECT_EQ(0, m_Device->CreateProgramFogVariant(program, 0, unused, info.GetChannels()));
    EXPECT_EQ(0, m_Device->CreateProgramFogVariant(nullptr, 1, unused, info.GetChannels()));
    delete program;

    // A vertex text without gl_Position cannot be patched: the variant fails once and for all.
    GpuProgramCreateInfo noPosition;
    GlslGpuProgramGLES20* flat = Create(
        "!!GLES\n#ifdef VERTEX\nvoid main() { gl_PointSize = 1.0; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
        noPosition);
    ASSERT_NE(nullptr, flat);
    GpuProgramParameters fogParams;
    EXPECT_EQ(0, flat->CreateFogVariant(1, fogParams, noPosition.GetChannels()));
    EXPECT_TRUE(flat->IsFogVariantFailed(1));
    delete flat;
}

// A quad at known depth under linear fog: mix(fog colour, colour, f) with f = (end - z) / (end - start).
TEST_F(GlslPrograms, LinearFogBlendsTowardsTheFogColour)
{
    const int savedVaryings = gGraphicsCaps.maxVaryingVectors;
    // The number of varyings available decides how fog is patched in, so both forms are drawn and
    // must give the same picture.
    for (int varyings : {32, 1})  // per-vertex premultiplied variant, then the one-factor variant
    {
        gGraphicsCaps.maxVaryingVectors = varyings;
        GpuProgramCreateInfo info;
        GlslGpuProgramGLES20* program = Create(kColorProgram, info);
        ASSERT_NE(nullptr, program);
        GpuProgramParameters fogParams;
        ASSERT_EQ(1, m_Device->CreateProgramFogVariant(program, 1, fogParams, info.GetChannels()));

        Glimmer::PropertySheet sheet;
        sheet.SetVector(FastPropertyName("_Color"), Vector4f(1, 0, 0, 1));
        std::vector<UInt8> values((size_t)fogParams.GetValuesSize());
        fogParams.PrepareValues(&sheet, values.data());
        // One program object holds both the vertex and the fragment stage, so a single slot is
        // filled. The three arrays run in parallel: index 1 names the program, its parameters and
        // its values.
        GpuProgram* programs[6] = {nullptr, program};
        const GpuProgramParameters* paramList[6] = {nullptr, &fogParams};
        const UInt8* buffers[6] = {nullptr, values.data()};

        SetPlainDrawState(*m_Device);
        GfxFogParams fog;
        fog.mode = kFogLinear;
        fog.start = 0.0f;
        fog.end = 1.0f;
        fog.color = ColorRGBAf(0, 0, 1, 1);
        m_Device->EnableFog(fog);
        m_Device->SetShadersThreadable(programs, paramList, buffers);
        DrawQuad(0.25f);

        const TestFrame frame = ReadTestFrame(64, 64);
        // A separate file name per variant keeps the second pass from overwriting the first
        // picture.
        WriteTestFrame(frame, varyings == 32 ? "glsl_linear_fog_per_vertex" : "glsl_linear_fog_factor");
        // f = 0.75: (0.75, 0, 0.25).
        const int points[2][2] = {{32, 32}, {5, 58}};
        // In bytes, red is 0.75 * 255 = 191.25 and blue 0.25 * 255 = 63.75, hence 191 and 64 with
        // a tolerance of 2. Depth is constant over the quad, so the centre and a point near a
        // corner must match.
        for (const auto& point : points)
            EXPECT_TRUE(PixelNear(frame.At(point[0], point[1]), 191, 0, 64, 255, 2))
                << varyings << " " << PixelText(frame.At(point[0], point[1]));

        // Without fog the fog-less program draws the plain colour, with the parameter set of mode 0
        // (locations differ between the variants).
        m_Device->DisableFog();
        std::vector<UInt8> plainValues((size_t)info.GetParameters().GetValuesSize());
        info.GetParameters().PrepareValues(&sheet, plainValues.data());
        const GpuProgramParameters* plainParams[6] = {nullptr, &info.GetParameters()};
        const UInt8* plainBuffers[6] = {nullptr, plainValues.data()};
        m_Device->SetShadersThreadable(programs, plainParams, plainBuffers);
        // No clear is needed in between: the depth test is off and the quad covers the target. Had
        // nothing been drawn, the fogged colour would still be there and the check would fail.
        DrawQuad(0.25f);
        const TestFrame plain = ReadTestFrame(64, 64);
        EXPECT_TRUE(PixelNear(plain.At(32, 32), 255, 0, 0, 255, 2)) << PixelText(plain.At(32, 32));

        // The slots are emptied before the delete, so the device is not left with a deleted
        // program selected.
        GpuProgram* none[6] = {};
        m_Device->SetShadersThreadable(none, paramList, buffers);
        delete program;
    }
    gGraphicsCaps.maxVaryingVectors = savedVaryings;
}

// These uniforms get their values from device state and not from the prepared buffer, so the test
// sets matrices on the device and reads the uniforms back without drawing.
TEST_F(GlslPrograms, InstanceMatricesFollowScaleNormalisationAndUnitsInUse)
{
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(
        "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
        "uniform mat3 _glesNormalMatrix;\nuniform mat4 glstate_matrix_texture0;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex + vec4(_glesNormalMatrix * _glesNormal, 0.0)"
        " + glstate_matrix_texture0 * vec4(1.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
        info);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& params = info.GetParameters();
    // The extra byte keeps the vector from being empty should the built-in uniforms need no room
    // in it; data() of an empty vector may be null.
    std::vector<UInt8> values((size_t)params.GetValuesSize() + 1);
    GpuProgram* programs[6] = {nullptr, program};
    const GpuProgramParameters* paramList[6] = {nullptr, &params};
    const UInt8* buffers[6] = {nullptr, values.data()};

    Matrix4x4f view, world, texture;
    view.SetIdentity();
    world.SetScale(Vector3f(2, 2, 2));
    texture.SetTranslate(Vector3f(5, 6, 7));
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    m_Device->SetWorldScaleFlags(1, false);
    // Matches the world scale: the world-view diagonal is 2, and 2 * 0.5 = 1, so normals keep
    // their length.
    m_Device->SetInverseScale(0.5f);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, false, texture);  // unit 0 is not in use
    m_Device->SetShadersThreadable(programs, paramList, buffers);
    // Must follow SetShadersThreadable, as the matrices are meant for the program selected there.
    m_Device->ApplyFixedFunctionState(false);

    const GLuint gl = program->GetGLProgram(0);
    float normal[9] = {}, tex[16] = {}, mvp[16] = {};
    glGetUniformfv(gl, glGetUniformLocation(gl, "_glesNormalMatrix"), normal);
    glGetUniformfv(gl, glGetUniformLocation(gl, "glstate_matrix_texture0"), tex);
    glGetUniformfv(gl, glGetUniformLocation(gl, "glstate_matrix_mvp"), mvp);
    // Entries 0, 4 and 8 are the diagonal of a 3x3 matrix; in the 4x4 below it is 0, 5, 10 and 15.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(i % 4 == 0 ? 1.0f : 0.0f, normal[i]) << "half of the scale-2 world-view, entry " << i;
    // Had the texture transform been passed on, its translation would show as 5, 6 and 7 in
    // entries 12 to 14.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(i % 5 == 0 ? 1.0f : 0.0f, tex[i]) << "a unit beyond those in use gets the identity " << i;
    EXPECT_FLOAT_EQ(2.0f, mvp[0]);
    EXPECT_FLOAT_EQ(1.0f, mvp[15]);
    GpuProgram* none[6] = {};
    m_Device->SetShadersThreadable(none, paramList, buffers);
    delete program;
}

TEST_F(GlslPrograms, UnbuiltFogVariantDrawsWithTheFoglessProgram)
{
    GpuProgramCreateInfo info;
    GlslGpuProgramGLES20* program = Create(kColorProgram, info);
    ASSERT_NE(nullptr, program);
    GfxFogParams fog;
    fog.mode = kFogExp;
    fog.density = 1.0f;
    // Fog is switched on, yet no variant is ever requested for this program, so applying it has to
    // fall back to the program of mode 0.
    m_Device->EnableFog(fog);
    std::vector<UInt8> values((size_t)info.GetParameters().GetValuesSize());
    // No property sheet is given, since the colour does not matter here; only the choice of GL
    // program is checked.
    info.GetParameters().PrepareValues(nullptr, values.data());
    EXPECT_EQ(0, program->ApplyGpuProgramES20(info.GetParameters(), values.data()));
    EXPECT_EQ((SInt64)program->GetGLProgram(0), m_Device->GetState().lastProgramUsed);
    delete program;
}
}
