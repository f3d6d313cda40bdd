/*
 * Runs the GLES 2.0 device against a live GL context and checks its texture units, texture
 * parameters, texgen state, combiners and immediate-mode geometry. The tests drive m_Device and
 * then compare three views of the result: the GL calls counted by a GLCallRecorder, the device's
 * cached state from GetState, and values read back from GL itself. The cache decides whether a
 * bind is issued, so the order of SetTexture, DeleteTexture and SetTextureParams calls matters
 * within a test. Immediate tests go through ImmediateBegin, the vertex calls and ImmediateEnd,
 * then look at draw counts, frame statistics, uploaded bytes or pixels.
 */
#include <cmath>
#include <vector>

#include "gfx/device/TextureBinding.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
class GLES20Textures : public GLES20DeviceTest
{
protected:
    // Reserves an ID and gives it a GL name. Without the second call the ID has no name, and
    // SetTexture ignores such a texture, as TextureWithoutNameChangesNothing shows.
    TextureID NewTexture()
    {
        TextureID id = m_Device->CreateTextureID();
        m_Device->GetOrCreateNativeTexture(id);
        return id;
    }
};

TEST_F(GLES20Textures, BindingTheSameTextureTwiceBindsOnce)
{
    const TextureID texture = NewTexture();
    // Recording starts after the texture exists, so GL calls made while creating it are not
    // counted.
    GLCallRecorder calls;
    m_Device->SetTexture(0, 0, 0, texture, kTexDim2D, 0.0f);
    m_Device->SetTexture(0, 0, 0, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(1, calls.Count("glBindTexture"));
    calls.Reset();
    m_Device->SetTexture(0, 3, 3, texture, kTexDim2D, 0.0f);
    // Unit 0 was used last, so binding on unit 3 has to switch the active unit first, and the
    // order of the two calls matters.
    EXPECT_EQ("glActiveTexture glBindTexture", calls.SequenceText());
    // The count is the highest unit in use plus one: unit 3 gives 4, although units 1 and 2 hold
    // nothing.
    EXPECT_EQ(4, m_Device->GetState().textureCount);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE3, active);
}

TEST_F(GLES20Textures, TextureWithoutNameChangesNothing)
{
    GLCallRecorder calls;
    // The ID is fresh and has no native texture, so neither GL nor the unit count may change.
    m_Device->SetTexture(0, 1, 1, m_Device->CreateTextureID(), kTexDim2D, 0.0f);
    EXPECT_EQ(0, calls.Total());
    EXPECT_EQ(0, m_Device->GetState().textureCount);
    calls.Reset();
    m_Device->DeleteTexture(m_Device->CreateTextureID());
    EXPECT_EQ(0, calls.Total());
}

TEST_F(GLES20Textures, DeletedBoundTextureForcesTheNextBind)
{
    const TextureID first = NewTexture();
    m_Device->SetTexture(0, 0, 0, first, kTexDim2D, 0.0f);
    // The name has to be read before the delete, because the query answers 0 afterwards.
    const GLuint name = m_Device->QueryNativeTexture(first);
    m_Device->DeleteTexture(first);
    EXPECT_EQ(0u, m_Device->QueryNativeTexture(first));
    EXPECT_EQ(-1, m_Device->GetState().textures[0].texID);

    // GL may hand the freed name out again: the unit must still bind it.
    const TextureID second = m_Device->CreateTextureID();
    // Puts the freed name under a new ID. A cache that still remembered the old binding on unit 0
    // could take it for the same texture and skip the bind.
    m_Device->RegisterNativeTexture(second, name);
    GLCallRecorder calls;
    m_Device->SetTexture(0, 0, 0, second, kTexDim2D, 0.0f);
    EXPECT_EQ(1, calls.Count("glBindTexture"));
}

TEST_F(GLES20Textures, TextureParamsSetFiltersAndWrap)
{
    struct Case
    {
        int filter;
        bool mips;
        GLint mag, min;
    };
    // Without mips the minification filter must not be a mipmap one, so trilinear falls back to
    // GL_LINEAR. With mips, bilinear picks the nearest level while trilinear blends between
    // levels.
    const Case cases[] = {
        {kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
        {kTexFilterTrilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {kTexFilterBilinear, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        {kTexFilterNearest, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {kTexFilterNearest, false, GL_NEAREST, GL_NEAREST},
    };
    for (const Case& c : cases)
    {
        const TextureID texture = m_Device->CreateTextureID();
        m_Device->SetTextureParams(texture, kTexDim2D, c.filter, kTexWrapClamp, 4, c.mips, 0);
        ASSERT_NE(0u, m_Device->QueryNativeTexture(texture)) << "a name is created on demand";
        GLint mag = 0, min = 0, wrap = 0;
        // These queries read whatever texture is bound on the active unit, so they rely on
        // SetTextureParams having left this one bound there.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(c.mag, mag) << "filter " << c.filter << " mips " << c.mips;
        EXPECT_EQ(c.min, min) << "filter " << c.filter << " mips " << c.mips;
        EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap);
    }
}

// A unit other than 0 may be active while unit 0 already holds the texture: the parameters must
// still reach that texture, not the one on the active unit.
TEST_F(GLES20Textures, TextureParamsReachTheTextureWhenAnotherUnitIsActive)
{
    const TextureID target = NewTexture();
    const TextureID other = NewTexture();
    m_Device->SetTexture(0, 0, 0, target, kTexDim2D, 0.0f);
    // Leaves unit 1 active with the other texture on it, while unit 0 still holds the target.
    m_Device->SetTexture(0, 1, 1, other, kTexDim2D, 0.0f);
    // Nearest differs from GL's default magnification filter, GL_LINEAR, so parameters sent to the
    // wrong texture would show up in both checks below.
    m_Device->SetTextureParams(target, kTexDim2D, kTexFilterNearest, kTexWrapRepeat, 1, false, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Device->QueryNativeTexture(target));
    GLint mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(GL_NEAREST, mag);
    glBindTexture(GL_TEXTURE_2D, m_Device->QueryNativeTexture(other));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(GL_LINEAR, mag) << "the texture on unit 1 kept GL's default";
}

TEST_F(GLES20Textures, TextureTransformSetsTexGenNeedsAndProjection)
{
    const TextureID texture = NewTexture();
    m_Device->SetTexture(0, 0, 0, texture, kTexDim2D, 0.0f);
    m_Device->SetTexture(0, 1, 1, texture, kTexDim2D, 0.0f);
    Matrix4x4f projective;
    projective.SetIdentity();
    // Element 11 lies in the bottom row of a column-major matrix, so w now depends on the third
    // coordinate and the transform is a projective one.
    projective[11] = 1.0f;
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, false, projective);
    // Passes the same projective matrix but flags it as identity. The flag has to win, so unit 1
    // stores an identity matrix and is not marked as projected.
    m_Device->SetTextureTransform(1, kTexDim2D, kTexGenCubeReflect, true, projective);
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen(0));
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen(0));
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen(1));
    // Without a unit argument the question covers all units: unit 0 supplies the need for
    // positions and unit 1 the need for normals.
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen());
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen(5)) << "unit not in use";
    EXPECT_TRUE(m_Device->GetState().textures[0].projectedTexture);
    EXPECT_FALSE(m_Device->GetState().textures[1].projectedTexture) << "identity flag wins";
    EXPECT_TRUE(m_Device->GetState().textures[1].matrix.IsIdentity());
}

TEST_F(GLES20Textures, CombinersRefusedWhenAttributesRunOut)
{
    Glimmer::TextureBinding stages[2];
    // GLES 2.0 guarantees at least 8 vertex attributes, so this count is at least 5 while stages
    // holds 2. The refusal must therefore come before the stages are read.
    EXPECT_EQ(nullptr, m_Device->CreateTextureCombiners(gGraphicsCaps.maxVertexAttribs - 3, stages, nullptr, false,
                                                        false));
    TextureCombinersHandle* set = m_Device->CreateTextureCombiners(2, stages, nullptr, false, false);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(2, set->count);
    // The handle is passed in a way that lets the call clear the caller's pointer, which the next
    // check depends on.
    m_Device->DeleteTextureCombiners(set);
    EXPECT_EQ(nullptr, set);
}

TEST_F(GLES20Textures, ThreadableCombinersApplyUnitsAndTrimTheRest)
{
    const TextureID texture = NewTexture();
    for (int unit = 0; unit < 4; ++unit)
        m_Device->SetTexture(0, unit, unit, texture, kTexDim2D, 0.0f);
    // Gives unit 3 a position-based texgen, so its bit is in the mask before the combiners cut the
    // units down to two.
    m_Device->SetTextureTransform(3, kTexDim2D, kTexGenObject, true, Matrix4x4f());

    Glimmer::TextureBinding stages[2];
    stages[1].colorCombiner = 0x02010200u;
    TextureCombinersHandle* set = m_Device->CreateTextureCombiners(2, stages, nullptr, false, false);
    PreparedTexEnv envs[2];
    for (PreparedTexEnv& e : envs)
    {
        e.textureID = texture;
        // The dimension sits in the lowest bits, the texgen mode starts at bit 4, and bit 8
        // carries one more flag.
        e.flags = kTexDim2D | (kTexGenSphereMap << 4) | (1u << 8);
    }
    const Vector4f colors[2] = {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, 1)};
    m_Device->SetTextureCombinersThreadable(set, envs, colors);
    const DeviceStateGLES20& s = m_Device->GetState();
    EXPECT_EQ(2, s.textureCount);
    EXPECT_EQ(0x02010200, s.textures[1].colorCombiner);
    EXPECT_TRUE(m_Device->GetTextureUnitColor(1) == colors[1]);
    EXPECT_EQ(0u, s.positionTexGen) << "unit 3 left the masks";
    // Sphere mapping needs normals on units 0 and 1, so the mask is 1 | 2 = 3.
    EXPECT_EQ(3u, s.normalTexGen);
    EXPECT_EQ(0, s.activeTextureUnit);
    m_Device->DeleteTextureCombiners(set);
}

// ----- Immediate geometry

class GLES20Immediate : public GLES20DeviceTest
{
protected:
    // Adds both kinds of draw call, since quads go out through glDrawElements and other primitives
    // may use glDrawArrays.
    int Draws(const GLCallRecorder& calls) { return calls.Count("glDrawArrays") + calls.Count("glDrawElements"); }
};

TEST_F(GLES20Immediate, ColorChannelsAreClampedAndTruncated)
{
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    m_Device->ImmediateColor(1.5f, -0.2f, 0.5f, 1.0f);
    m_Device->ImmediateVertex(0, 0, 0);
    // The vertex array is private; read the bytes back through a draw's vertex buffer.
    std::vector<UInt8> bytes(124);
    // The replacement below is a lambda without captures, as a plain function pointer requires, so
    // it can reach the byte buffer and the original function only through statics.
    static std::vector<UInt8>* s_Bytes;
    s_Bytes = &bytes;
    static decltype(gGL.BufferData) s_Real;
    s_Real = gGL.BufferData;
    gGL.BufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        // Uploads without data, or shorter than the 124 bytes copied, are passed on unread.
        if (target == GL_ARRAY_BUFFER && data && size >= 124)
            std::memcpy(s_Bytes->data(), data, 124);
        s_Real(target, size, data, usage);
    };
    // The upload happens in here, so the hook has to be in place before this call and is taken out
    // right after it.
    m_Device->ImmediateEnd();
    gGL.BufferData = s_Real;
    // The first vertex's colour starts at byte 24. Red 1.5 clamps to 255 and green -0.2 to 0,
    // while blue 0.5 × 255 = 127.5 is cut to 127, where rounding would give 128.
    EXPECT_EQ(255, bytes[24]);
    EXPECT_EQ(0, bytes[25]);
    EXPECT_EQ(127, bytes[26]);
    EXPECT_EQ(255, bytes[27]);
}

TEST_F(GLES20Immediate, LargeBlocksSplitOnPrimitiveBoundaries)
{
    struct Case
    {
        PrimitiveType type;
        int vertices;
        int draws;
    };
    // Neighbouring sizes straddle the split: 2044 and 2048 vertices are 511 and 512 quads, 2046
    // and 2049 are 682 and 683 triangles. The larger of each pair needs a second draw.
    const Case cases[] = {
        {kPrimitiveQuads, 2044, 1},
        {kPrimitiveQuads, 2048, 2},
        {kPrimitiveTriangles, 2046, 1},
        {kPrimitiveTriangles, 2049, 2},
        {kPrimitiveTriangleStrip, 2048, 2},
    };
    for (const Case& c : cases)
    {
        GLCallRecorder calls;
        m_Device->ResetFrameStats();
        m_Device->ImmediateBegin(c.type);
        for (int i = 0; i < c.vertices; ++i)
            m_Device->ImmediateVertex((float)i, 0, 0);
        m_Device->ImmediateEnd();
        EXPECT_EQ(c.draws, Draws(calls)) << "type " << c.type << ", " << c.vertices << " vertices";
        EXPECT_EQ(c.draws, m_Device->GetFrameStats().drawCalls);
        // The total equals the vertices submitted even when the block is split, so a split may not
        // count a vertex twice.
        EXPECT_EQ(c.vertices, m_Device->GetFrameStats().vertices);
        EXPECT_EQ(0, m_Device->GetImmediateVertexCount());
    }
}

TEST_F(GLES20Immediate, QuadsDrawThroughTheQuadIndexBuffer)
{
    GLCallRecorder calls;
    m_Device->ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 8; ++i)
        m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(1, calls.Count("glDrawElements"));
    // Eight vertices are two quads, and each quad is drawn as two triangles.
    EXPECT_EQ(4, m_Device->GetFrameStats().triangles);
    calls.Reset();
    m_Device->ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
        m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(0, calls.Count("glGenBuffers")) << "the element buffer is made once";
    EXPECT_EQ(1, calls.Count("glBufferSubData")) << "smaller vertex data reuses the streamed buffer";
}

TEST_F(GLES20Immediate, LineStripsAndPointsDrawNothingAndEmptyBlocksDoNothing)
{
    GLCallRecorder calls;
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    m_Device->ImmediateEnd();
    EXPECT_EQ(0, calls.Total());
    for (PrimitiveType type : {kPrimitiveLineStrip, kPrimitivePoints})
    {
        m_Device->ImmediateBegin(type);
        m_Device->ImmediateVertex(0, 0, 0);
        m_Device->ImmediateVertex(1, 0, 0);
        m_Device->ImmediateEnd();
    }
    EXPECT_EQ(0, Draws(calls));
    EXPECT_EQ(0, m_Device->GetFrameStats().drawCalls);
}

TEST_F(GLES20Immediate, TexCoordUnitOutsideZeroToSevenIsLogged)
{
    // The two values lie just past either end of the valid range 0 to 7.
    for (int unit : {8, -1})
    {
        ConsoleCapture console;
        m_Device->ImmediateTexCoord(unit, 1, 2, 3);
        EXPECT_EQ(1, console.CountContaining("Invalid unit for texcoord")) << unit;
        EXPECT_EQ(1, console.size());
    }
}

TEST_F(GLES20Immediate, ShapesEmitTheirVertices)
{
    GLCallRecorder calls;
    m_Device->ResetFrameStats();
    m_Device->ImmediateShape(1.0f, 2.0f, 3.0f, 1.0f, 1);
    // 108 vertices for 36 triangles is three each, so no vertex is shared between triangles.
    EXPECT_EQ(108, m_Device->GetFrameStats().vertices);
    EXPECT_EQ(36, m_Device->GetFrameStats().triangles);
    m_Device->ImmediateShape(0, 0, 0, 1.0f, 0);
    // The statistics are not reset between shapes, so the second shape's 24 vertices add to the
    // first 108. The unknown kind below must leave that total at 132.
    EXPECT_EQ(108 + 24, m_Device->GetFrameStats().vertices);
    ConsoleCapture console;
    m_Device->ImmediateShape(0, 0, 0, 1.0f, 2);
    EXPECT_EQ(1, console.CountContaining("Unknown ImmediateShape"));
    EXPECT_EQ(108 + 24, m_Device->GetFrameStats().vertices);
}

// Immediate vertices drawn with a program that reads the device's attribute layout
// (position at location 0, colour at location 1) reach the back buffer.
TEST_F(GLES20Immediate, QuadReachesTheBackBufferWithTheDeviceLayout)
{
    const char* vs = "attribute vec4 pos; attribute vec4 col; varying vec4 c;"
                     "void main() { gl_Position = pos; c = col; }";
    const char* fs = "precision mediump float; varying vec4 c; void main() { gl_FragColor = c; }";
    GLuint program = glCreateProgram();
    for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    // Attribute locations take effect only at the next link, so both must be bound before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "pos");
    glBindAttribLocation(program, 1, "col");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    m_Device->UseProgramCached(program);
    m_Device->SetViewport(0, 0, 64, 64);
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Depth testing and culling are switched off, so neither the quad's depth nor its winding can
    // keep it from the back buffer.
    m_Device->SetDepthState(m_Device->CreateDepthState([] {
        GfxDepthState d;
        d.depthFunc = kFuncDisabled;
        return d;
    }()));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    m_Device->SetRasterState(m_Device->CreateRasterState(noCull));

    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
    // The shader uses positions as clip coordinates. In a 64-pixel viewport, -1 to 0 maps to
    // pixels 0 to 32, so (10, 10) lies inside the quad and (50, 50) outside.
    m_Device->ImmediateVertex(-1, -1, 0);
    m_Device->ImmediateVertex(0, -1, 0);
    m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateVertex(-1, 0, 0);
    m_Device->ImmediateEnd();

    UInt8 inside[4] = {}, outside[4] = {};
    m_Device->ReadPixelsRGBA(10, 10, 1, 1, inside);
    m_Device->ReadPixelsRGBA(50, 50, 1, 1, outside);
    EXPECT_EQ(255, inside[2]);
    EXPECT_EQ(0, inside[0]);
    EXPECT_EQ(0, outside[2]);
    glDeleteProgram(program);
}
}
