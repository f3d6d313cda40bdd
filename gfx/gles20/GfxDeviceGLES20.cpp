/*
 * Implements the graphics device on OpenGL ES 2.0 around m_State, a shadow of the GL context that
 * lets many setters skip calls that would change nothing. State objects are built once per
 * description and afterwards compared by pointer. A value of -1, or a Known flag that is false,
 * means the GL side is unknown, and InvalidateState puts the shadow into that condition. Depth and
 * stencil clears can wait in m_PendingClear until a draw or another operation needs them. Code
 * that changes GL without going through the device has to update or invalidate the shadow
 * afterwards.
 */
#include "gfx/gles20/GfxDeviceGLES20.h"

#include <cmath>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/gles20/RenderSurfaceGLES20.h"
#include "gfx/gles20/TextureUploadGLES20.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/gles20/VBOGLES20.h"
#include "gfx/gles20/VertexAttribsGLES20.h"

#ifndef GL_ALPHA_TEST_QCOM
#define GL_ALPHA_TEST_QCOM 0x0BC0
#endif

namespace
{
// AnnounceGfxDeviceGLES20 printed the next device's line (main thread).
bool g_DeviceAnnounced = false;

// Indices 0 and 1 both map to GL_NEVER. SetDepthState depends on this, because it reads GL_NEVER
// as a request to switch the depth test off.
const GLenum kCompareFuncGL[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// This table and its neighbours follow the order of the engine's enums, so a value inserted into
// an enum without its table entry shifts the mappings after it.
const GLenum kStencilOpGL[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                              GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendModeGL[kBlendCount] = {GL_ZERO,
                                          GL_ONE,
                                          GL_DST_COLOR,
                                          GL_SRC_COLOR,
                                          GL_ONE_MINUS_DST_COLOR,
                                          GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_COLOR,
                                          GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA,
                                          GL_SRC_ALPHA_SATURATE,
                                          GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOpGL[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};

// Guards the table lookups: an index outside the table yields the fallback instead of reading past
// the array. BlendOpGL(7), for instance, finds only five entries and returns GL_FUNC_ADD.
template <typename T>
T Pick(const T* table, int count, int index, T fallback)
{
    return index >= 0 && index < count ? table[index] : fallback;
}

GLenum CompareGL(int f)
{
    return Pick(kCompareFuncGL, kFuncCount, f, (GLenum)GL_NEVER);
}

GLenum StencilOpGL(int op)
{
    return Pick(kStencilOpGL, kStencilOpCount, op, (GLenum)GL_KEEP);
}

GLenum BlendGL(int mode)
{
    return Pick(kBlendModeGL, kBlendCount, mode, (GLenum)GL_ONE);
}

GLenum BlendOpGL(int op)
{
    // Logical operations do not exist on this device; they draw as Add.
    return Pick(kBlendOpGL, 5, op, (GLenum)GL_FUNC_ADD);
}

// Negative channels lie outside the usual colour range, so a comparison with an ordinary colour
// fails and the value counts as changed.
const ColorRGBAf kNotCachedColor(-1.0f, -1.0f, -1.0f, -1.0f);
}

// ---------------------------------------------------------------------------------------------
// Shadow state

void TextureUnitStateGLES20::Invalidate()
{
    texID = -1;
    texDim = -1;
    colorCombiner = -1;
    alphaCombiner = -1;
    color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    texGen = -1;
    matrix.SetIdentity();
    bias = 1.0e6f;
    identityMatrix = true;
    projectedTexture = false;
    posForTexGen = false;
    nrmForTexGen = false;
}

void DeviceStateGLES20::Invalidate()
{
    // Most sentinels here mean unknown and are not GL's defaults, because the context may have
    // been changed from outside; the next setter then finds a difference and issues its call. The
    // two backface flags get real values instead, which is why InvalidateState calls
    // ApplyFrontFace straight afterwards.
    depthFunc = -1;
    depthWrite = -1;
    depthTest = -1;
    depthAtFarPlane = false;
    depthFarWholeTarget = false;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    culling = -1;
    appBackfaceMode = false;
    userBackfaceMode = false;
    normalization = -1;
    scissor = -1;
    // The rectangles keep their last values (GetViewport answers them) but are issued again.
    viewportKnown = false;
    scissorRectKnown = false;
    lighting = false;
    separateSpecular = false;
    matDiffuse = matAmbient = matSpecular = matEmissive = ambient = kNotCachedColor;
    matShininess = -1.0f;
    colorMaterial = -1;
    offsetFactor = offsetUnits = -1000.0f;
    colorWriteMask = -1;
    color = kNotCachedColor;
    clearColorKnown = clearDepthKnown = clearStencilKnown = false;
    clearColor = kNotCachedColor;
    clearDepth = -1.0f;
    clearStencil = -1;
    for (TextureUnitStateGLES20& unit : textures)
        unit.Invalidate();
    textureCount = 0;
    activeTextureUnit = -1;
    positionTexGen = 0;
    normalTexGen = 0;
    vertexLightCount = 0;
    for (int& type : lightType)
        type = 1;
    worldMatrix.SetIdentity();
    projectionMatrix.SetIdentity();
    worldViewMatrix.SetIdentity();
    // Raises all three matrix bits: 1 is set by SetWorldMatrix, 1 and 2 together by SetViewMatrix,
    // 4 by SetProjectionMatrix.
    dirtyFlags = 7;
    activeProgram = nullptr;
    activeProgramParams = nullptr;
    lastProgramUsed = -1;
}

// ---------------------------------------------------------------------------------------------
// Creation

void AnnounceGfxDeviceGLES20()
{
    // Works in a pair with the constructor, which skips its own line when the flag is set and then
    // clears the flag. A device announced early is therefore announced once, and a later device
    // prints its line again.
    if (g_DeviceAnnounced)
        return;
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    g_DeviceAnnounced = true;
}

GfxDeviceGLES20* CreateGfxDeviceGLES20()
{
    // The capabilities are filled in before the device exists, so its methods can branch on
    // gGraphicsCaps from the first call on.
    InitGraphicsCapsGLES20(gGraphicsCaps);
    void* memory = AllocateForNewWithLabel(sizeof(GfxDeviceGLES20), kMemGfxDevice, false, 16, "", __LINE__);
    return new (memory) GfxDeviceGLES20();
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : m_CurrBlendState(nullptr), m_CurrBlendAlphaRef(-1.0f), m_CurrDepthState(nullptr), m_CurrStencilState(nullptr),
      m_CurrStencilRef(-1), m_CurrRasterState(nullptr), m_ProgramValues(kMemGfxDevice), m_DynamicVBO(nullptr),
      m_FFPrimitiveType(kPrimitiveTriangles), m_FFVertexColor(false), m_FFUnfedColor(false),
      m_CurrentLocations(nullptr)
{
    // Invalidate leaves both rectangles alone, so without these zeros GetViewport and
    // GetScissorRect would answer indeterminate values until the first set.
    std::memset(m_State.viewport, 0, sizeof(m_State.viewport));
    std::memset(m_State.scissorRect, 0, sizeof(m_State.scissorRect));
    // These names and the pending clear must be zero before InvalidateState runs further down: it
    // deletes a non-zero m_Imm.vertexBuffer and replays a clear whose bits are set, so leftover
    // memory would reach GL.
    m_HelperFBO[0] = m_HelperFBO[1] = 0;
    std::memset(&m_PendingClear, 0, sizeof(m_PendingClear));

    // Immediate-mode buffers: the quad index list is built once.
    m_Imm.vertices.set_label(kMemImmediateGeometry);
    m_Imm.clientVertices.set_label(kMemImmediateGeometry);
    std::memset(&m_Imm.current, 0, sizeof(m_Imm.current));
    m_Imm.mode = kPrimitiveTriangles;
    // Each quad takes six 16-bit indices, and 2048 * 6 * 2 gives 24576 bytes, so this size and the
    // count passed to FillQuadListIndices have to change together. With four vertices per quad the
    // highest index is 8191, which fits in UInt16.
    m_Imm.quadIndices = (UInt16*)AllocateWithLabel(24576, 16, kMemImmediateGeometry, 0, "", __LINE__);
    FillQuadListIndices(m_Imm.quadIndices, 2048);
    m_Imm.quadElementBuffer = 0;
    m_Imm.vertexBuffer = 0;
    m_Imm.vertexBufferSize = 0;

    TextureIDMapInitKeysOnce();
    if (!g_DeviceAnnounced)
        PrintConsole("Creating OpenGLES2.0 graphics device\n");
    g_DeviceAnnounced = false;
    m_Stats.ResetCounters();
    m_SavedStats.ResetCounters();
    // Issues GL calls, among them glFrontFace, so the context has to be current while the device
    // is constructed.
    InvalidateState();
    // A new context starts with every attribute array disabled.
    SetEnabledVertexAttributeMask(0);
    SetUnfedColorInputWhiteGLES20();
    m_Renderer = kGfxRendererOpenGLES20;
    m_RenderTexturesUpright = true;
    m_CurrBlendState = nullptr;
    m_CurrDepthState = nullptr;
    m_CurrStencilState = nullptr;
    m_CurrRasterState = nullptr;
    InitBackBufferSurfacesGLES20();
    m_BackBufferColor = RenderSurfaceHandle(GetBackBufferColorSurfaceGLES20());
    m_BackBufferDepth = RenderSurfaceHandle(GetBackBufferDepthSurfaceGLES20());
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // The generated programs belong to this device's context.
    ClearFixedFunctionCaches(true);
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    DeleteBufferGLES20(m_Imm.quadElementBuffer);
    DeleteBufferGLES20(m_Imm.vertexBuffer);
    FreeWithLabel(m_Imm.quadIndices, kMemImmediateGeometry);
    // Both names go in one call even when only one exists, since glDeleteFramebuffers ignores
    // zeros.
    if (m_HelperFBO[0] || m_HelperFBO[1])
        gGL.DeleteFramebuffers(2, m_HelperFBO);
}

// ---------------------------------------------------------------------------------------------
// Invalidation

void GfxDeviceGLES20::InvalidateState()
{
    m_FogParams.mode = -1;
    m_FogParams.color = ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    m_State.Invalidate();
    BuiltinShaderParamValues& params = m_BuiltinParamValues;
    // Camera matrices fall back to identity here, and the shadow above has just reset the world
    // matrix and the light count. After an invalidation a caller has to set matrices and lights
    // again, not only its state objects.
    params.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    params.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    params.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();
    ApplyFrontFace();

    // The streamed immediate vertex buffer is given up; the next immediate draw makes a new one.
    if (m_Imm.vertexBuffer)
    {
        gGL.DeleteBuffers(1, &m_Imm.vertexBuffer);
        m_Imm.vertexBuffer = 0;
        m_Imm.vertexBufferSize = 0;
    }
    // Buffer bindings and attribute pointers are issued again at their next use.
    InvalidateVertexInputStateGLES20();

    // Every cached state object is forgotten with the shadow, so the next set issues its calls.
    m_CurrBlendState = nullptr;
    m_CurrBlendAlphaRef = -1.0f;
    m_CurrDepthState = nullptr;
    m_CurrStencilState = nullptr;
    m_CurrStencilRef = -1;
    m_CurrRasterState = nullptr;

    const Vector4f one(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    // Fills the parameters as a range, so the enum must keep emission through shininess side by
    // side; a value inserted between them would be set to one as well.
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        params.SetVectorParam(i, one);
    params.SetVectorParam(kShaderVecFFAlphaTestRef, zero);
    params.SetVectorParam(kShaderVecFFFogColor, zero);
    params.SetVectorParam(kShaderVecFFFogParams, zero);
    params.SetVectorParam(kShaderVecFFColor, one);
    for (int i = 0; i < 8; ++i)
        params.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, zero);

    // A deferred clear is still owed to the target; with nothing known every call it needs is made.
    FlushPendingClear();
}

// ---------------------------------------------------------------------------------------------
// State objects

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    // Equal descriptions get the same pointer back, and that is what lets SetBlendState recognise
    // a repeated state by address alone. The device keeps such pointers in its m_Curr fields, so a
    // stored entry must neither move nor be erased while it can still be current. The other three
    // Create methods follow the same pattern.
    auto found = m_BlendStates.find(state);
    if (found != m_BlendStates.end())
        return &found->second;
    DeviceBlendStateGLES20 gl;
    gl.sourceState = state;
    gl.srcBlend = BlendGL(state.srcBlend);
    gl.dstBlend = BlendGL(state.dstBlend);
    gl.srcBlendAlpha = BlendGL(state.srcBlendAlpha);
    gl.dstBlendAlpha = BlendGL(state.dstBlendAlpha);
    gl.blendOp = BlendOpGL(state.blendOp);
    gl.blendOpAlpha = BlendOpGL(state.blendOpAlpha);
    gl.blendEnabled = !(state.srcBlend == kBlendOne && state.dstBlend == kBlendZero &&
                        state.srcBlendAlpha == kBlendOne && state.dstBlendAlpha == kBlendZero);
    // Worked out once here so that SetBlendState can hold back the equation where min and max
    // blending are missing; GL would reject the enum there.
    gl.usesMinMax = state.blendOp == kBlendOpMin || state.blendOp == kBlendOpMax ||
                    state.blendOpAlpha == kBlendOpMin || state.blendOpAlpha == kBlendOpMax;
    return &m_BlendStates.emplace(state, gl).first->second;
}

DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    auto found = m_DepthStates.find(state);
    if (found != m_DepthStates.end())
        return &found->second;
    DeviceDepthStateGLES20 gl;
    gl.sourceState = state;
    // An unknown function becomes GL_NEVER through CompareGL, which SetDepthState then treats as
    // depth testing switched off.
    gl.depthFunc = CompareGL(state.depthFunc);
    return &m_DepthStates.emplace(state, gl).first->second;
}

DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    auto found = m_StencilStates.find(state);
    if (found != m_StencilStates.end())
        return &found->second;
    DeviceStencilStateGLES20 gl;
    gl.sourceState = state;
    gl.funcFront = CompareGL(state.stencilFuncFront);
    gl.passFront = StencilOpGL(state.stencilPassOpFront);
    gl.failFront = StencilOpGL(state.stencilFailOpFront);
    gl.zfailFront = StencilOpGL(state.stencilZFailOpFront);
    gl.funcBack = CompareGL(state.stencilFuncBack);
    gl.passBack = StencilOpGL(state.stencilPassOpBack);
    gl.failBack = StencilOpGL(state.stencilFailOpBack);
    gl.zfailBack = StencilOpGL(state.stencilZFailOpBack);
    return &m_StencilStates.emplace(state, gl).first->second;
}

DeviceRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterState& state)
{
    auto found = m_RasterStates.find(state);
    if (found != m_RasterStates.end())
        return &found->second;
    DeviceRasterStateGLES20 gl;
    gl.sourceState = state;
    return &m_RasterStates.emplace(state, gl).first->second;
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!state)
        return;
    const DeviceBlendStateGLES20* gl = static_cast<const DeviceBlendStateGLES20*>(state);
    // The reference value is not part of the state object, so the same object with another
    // alphaRef has to pass. This early exit is also why Clear and SetRenderTargets null
    // m_CurrBlendState: the colour mask depends on the bound target and must be worked out again
    // even for an unchanged object.
    if (gl == m_CurrBlendState && alphaRef == m_CurrBlendAlphaRef)
        return;
    m_CurrBlendState = gl;
    m_CurrBlendAlphaRef = alphaRef;
    const GfxBlendState& desc = gl->sourceState;

    int mask = (int)(desc.renderTargetWriteMask & 15u);
    if (!CurrentTargetTakesColorGLES20())
        mask = 0;
    // Where the capability flag demands it, a partial mask on a multisampled target is widened
    // while blending is on: 14 (red, green and blue) becomes 15, so alpha is written too. A mask
    // of 0 stays 0, because nothing may be written then.
    if (gGraphicsCaps.needsFullColorMaskOnMSAA && gl->blendEnabled && mask != 0 && mask != 15 &&
        IsCurrentTargetMultisampledGLES20())
        mask = 15;
    if (mask != m_State.colorWriteMask)
    {
        // Red is bit 8, green 4, blue 2 and alpha 1, the reverse of counting channels up from the
        // lowest bit.
        gGL.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorWriteMask = mask;
    }

    // With blending off, factors and equation are not sent and their shadow is left alone. It
    // still describes what GL holds, so the comparison is right when blending is switched on
    // later.
    if (gl->blendEnabled)
    {
        if ((int)gl->srcBlend != m_State.srcBlend || (int)gl->dstBlend != m_State.destBlend ||
            (int)gl->srcBlendAlpha != m_State.srcBlendAlpha || (int)gl->dstBlendAlpha != m_State.destBlendAlpha)
        {
            gGL.BlendFuncSeparate(gl->srcBlend, gl->dstBlend, gl->srcBlendAlpha, gl->dstBlendAlpha);
            m_State.srcBlend = (int)gl->srcBlend;
            m_State.destBlend = (int)gl->dstBlend;
            m_State.srcBlendAlpha = (int)gl->srcBlendAlpha;
            m_State.destBlendAlpha = (int)gl->dstBlendAlpha;
        }
        // When min or max is asked for without support, GL and the shadow both keep the previous
        // equation, so the next supported operation is compared with what GL really uses.
        if (((int)gl->blendOp != m_State.blendOp || (int)gl->blendOpAlpha != m_State.blendOpAlpha) &&
            !(gl->usesMinMax && !gGraphicsCaps.hasBlendMinMax))
        {
            gGL.BlendEquationSeparate(gl->blendOp, gl->blendOpAlpha);
            m_State.blendOp = (int)gl->blendOp;
            m_State.blendOpAlpha = (int)gl->blendOpAlpha;
        }
        if (m_State.blending != 1)
        {
            gGL.Enable(GL_BLEND);
            m_State.blending = 1;
        }
    }
    else if (m_State.blending != 0)
    {
        gGL.Disable(GL_BLEND);
        m_State.blending = 0;
    }

    int alphaFunc = desc.alphaTest;
    // On these GPUs a test that would reject little beyond fully transparent pixels is dropped:
    // kFuncGreater with a reference of 0.01 or less counts as no test, while 0.02 keeps it.
    // Fragments with alpha 0 then reach blending instead of being discarded.
    if (gGraphicsCaps.isPowerVROrAdreno && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    if (gGraphicsCaps.hasQcomAlphaTest && (alphaFunc != m_State.alphaFunc || alphaRef != m_State.alphaValue))
    {
        if (alphaFunc != kFuncDisabled)
        {
            gGL.AlphaFuncQCOM(CompareGL(alphaFunc), alphaRef);
            gGL.Enable(GL_ALPHA_TEST_QCOM);
        }
        else
        {
            gGL.Disable(GL_ALPHA_TEST_QCOM);
        }
    }
    // Recorded even without the QCOM extension. No GL call has been made in that case, so the
    // shadow is the device's record of the test that is wanted.
    m_State.alphaFunc = alphaFunc;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* state)
{
    if (!state)
    {
        // Null changes nothing in GL. It only drops the pointer, so the next object is compared
        // field by field with the shadow, even if it is the same one as before.
        m_CurrRasterState = nullptr;
        return;
    }
    const DeviceRasterStateGLES20* gl = static_cast<const DeviceRasterStateGLES20*>(state);
    if (gl == m_CurrRasterState)
        return;
    m_CurrRasterState = gl;
    const GfxRasterState& desc = gl->sourceState;

    if (desc.cullMode != m_State.culling)
    {
        switch (desc.cullMode)
        {
            case kCullBack:
                gGL.CullFace(GL_BACK);
                gGL.Enable(GL_CULL_FACE);
                break;
            case kCullFront:
                gGL.CullFace(GL_FRONT);
                gGL.Enable(GL_CULL_FACE);
                break;
            default:
                gGL.Disable(GL_CULL_FACE);
                break;
        }
        m_State.culling = desc.cullMode;
    }

    if (desc.slopeScaledDepthBias != m_State.offsetFactor || desc.depthBias != m_State.offsetUnits)
    {
        // The values are sent even when both are zero and the offset gets disabled, which keeps GL
        // and the shadow equal for the next comparison.
        gGL.PolygonOffset(desc.slopeScaledDepthBias, desc.depthBias);
        if (desc.slopeScaledDepthBias == 0.0f && desc.depthBias == 0.0f)
            gGL.Disable(GL_POLYGON_OFFSET_FILL);
        else
            gGL.Enable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = desc.slopeScaledDepthBias;
        m_State.offsetUnits = desc.depthBias;
    }
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    if (!state)
        return;
    const DeviceDepthStateGLES20* gl = static_cast<const DeviceDepthStateGLES20*>(state);
    if (gl == m_CurrDepthState)
        return;
    m_CurrDepthState = gl;

    if ((int)gl->depthFunc != m_State.depthFunc)
    {
        // A function that maps to GL_NEVER is handled as no depth test, so such draws are not
        // rejected. GL also writes no depth while the test is disabled, whatever the depth mask
        // says, and the code that tracks the far plane builds on that.
        if (gl->depthFunc == GL_NEVER)
        {
            gGL.Disable(GL_DEPTH_TEST);
            m_State.depthTest = 0;
        }
        else
        {
            gGL.DepthFunc(gl->depthFunc);
            gGL.Enable(GL_DEPTH_TEST);
            // Kept apart from depthFunc because ApplyDepthTestForDraw may switch the test off for
            // a draw while the chosen function stays in force.
            m_State.depthTest = 1;
        }
        m_State.depthFunc = (int)gl->depthFunc;
    }
    const int write = gl->sourceState.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        gGL.DepthMask(write ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = write;
    }
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!state)
        return;
    const DeviceStencilStateGLES20* gl = static_cast<const DeviceStencilStateGLES20*>(state);
    // There is no finer shadow for stencil: past this check a new object or reference value sends
    // the whole group of calls again.
    if (gl == m_CurrStencilState && stencilRef == m_CurrStencilRef)
        return;
    // A deferred stencil clear takes the write mask it was asked with.
    if ((m_PendingClear.bits & GL_STENCIL_BUFFER_BIT) && gl != m_PendingClear.stencilState)
        FlushPendingClear();
    m_CurrStencilState = gl;
    m_CurrStencilRef = stencilRef;
    const GfxStencilState& desc = gl->sourceState;

    if (desc.stencilEnable)
        gGL.Enable(GL_STENCIL_TEST);
    else
        gGL.Disable(GL_STENCIL_TEST);
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        gGL.StencilFuncSeparate(GL_FRONT, gl->funcFront, stencilRef, desc.readMask);
        gGL.StencilOpSeparate(GL_FRONT, gl->failFront, gl->zfailFront, gl->passFront);
        gGL.StencilFuncSeparate(GL_BACK, gl->funcBack, stencilRef, desc.readMask);
        gGL.StencilOpSeparate(GL_BACK, gl->failBack, gl->zfailBack, gl->passBack);
    }
    else
    {
        // Without two-sided stencil the front settings serve both faces and the back settings of
        // the description have no effect.
        gGL.StencilFunc(gl->funcFront, stencilRef, desc.readMask);
        gGL.StencilOp(gl->failFront, gl->zfailFront, gl->passFront);
    }
    // Sent even when the stencil test is disabled, because glClear obeys the write mask regardless
    // of the test. That is also why a deferred stencil clear remembers its state object.
    gGL.StencilMask(desc.writeMask);
}

// ---------------------------------------------------------------------------------------------
// Clearing, viewport, scissor, front face

void GfxDeviceGLES20::Clear(UInt32 clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    EnsureBackBufferKnownGLES20();
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) && CurrentTargetTakesColorGLES20())
    {
        // glClear obeys the colour mask, so the mask is opened first. Dropping the blend state
        // makes the next SetBlendState put the wanted mask back, even if it is given the same
        // object.
        if (m_State.colorWriteMask != 15)
        {
            gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            m_CurrBlendState = nullptr;
        }
        // The clear values, like the masks, are GL state: issued only when they change.
        if (!m_State.clearColorKnown || m_State.clearColor.r != color.r || m_State.clearColor.g != color.g ||
            m_State.clearColor.b != color.b || m_State.clearColor.a != color.a)
        {
            gGL.ClearColor(color.r, color.g, color.b, color.a);
            m_State.clearColor = color;
            m_State.clearColorKnown = true;
        }
        // Colour is cleared before this call returns; only the depth and stencil bits can be
        // deferred.
        bits |= GL_COLOR_BUFFER_BIT;
    }
    GLbitfield depthStencil = 0;
    if (clearFlags & kGfxClearDepth)
        depthStencil |= GL_DEPTH_BUFFER_BIT;
    if (clearFlags & kGfxClearStencil)
        depthStencil |= GL_STENCIL_BUFFER_BIT;
    // The depth and stencil part waits for a draw that can tell, when the scissor it is asked with
    // is known and, for stencil, the write mask it takes.
    const bool defer = depthStencil != 0 && m_State.scissor != -1 &&
                       (!(depthStencil & GL_STENCIL_BUFFER_BIT) || m_CurrStencilState != nullptr);
    // Two clears may meet with no flush between them. The older is dropped when the new one can be
    // deferred, covers the same buffers, reaches as far and uses the same stencil mask; otherwise
    // it is made first. A pending depth clear followed by an unscissored depth clear disappears,
    // while pending depth and stencil followed by depth alone is flushed, as the stencil part
    // would be lost.
    if (m_PendingClear.bits)
    {
        const bool reachesAsFar =
            m_State.scissor == 0 ||
            (m_PendingClear.scissor == 1 && std::memcmp(m_PendingClear.scissorRect, m_State.scissorRect, sizeof(m_State.scissorRect)) == 0);
        if (defer && (depthStencil & m_PendingClear.bits) == m_PendingClear.bits && reachesAsFar &&
            ((depthStencil & GL_STENCIL_BUFFER_BIT) == 0 || m_CurrStencilState == m_PendingClear.stencilState))
            m_PendingClear.bits = 0;  // this clear takes its place
        else
            FlushPendingClear();
    }
    if (defer)
    {
        // Scissor and stencil state are captured with the clear values, because the setters may
        // change them before the clear is made. FlushPendingClear replays the request from this
        // record and not from the state of that later moment.
        m_PendingClear.bits = depthStencil;
        m_PendingClear.depth = depth;
        m_PendingClear.stencil = stencil;
        m_PendingClear.scissor = m_State.scissor;
        std::memcpy(m_PendingClear.scissorRect, m_State.scissorRect, sizeof(m_State.scissorRect));
        m_PendingClear.stencilState = m_CurrStencilState;
    }
    else if (depthStencil)
    {
        if (depthStencil & GL_DEPTH_BUFFER_BIT)
        {
            // glClear leaves depth untouched while the depth mask is closed, so the mask has to be
            // open before the call.
            if (m_State.depthWrite != 1)
            {
                gGL.DepthMask(GL_TRUE);
                m_State.depthWrite = 1;
                // The depth state object may write no depth: the next one set is applied again.
                m_CurrDepthState = nullptr;
            }
            if (!m_State.clearDepthKnown || m_State.clearDepth != depth)
            {
                gGL.ClearDepthf(depth);
                m_State.clearDepth = depth;
                m_State.clearDepthKnown = true;
            }
        }
        if (depthStencil & GL_STENCIL_BUFFER_BIT)
        {
            if (!m_State.clearStencilKnown || m_State.clearStencil != stencil)
            {
                gGL.ClearStencil(stencil);
                m_State.clearStencil = stencil;
                m_State.clearStencilKnown = true;
            }
        }
        bits |= depthStencil;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // The clear reaches the whole target, or only the scissor rectangle; with the scissor
        // state unknown nothing is assumed. A deferred clear counts as made.
        m_State.depthAtFarPlane = depth >= 1.0f && m_State.scissor != -1;
        // When depthAtFarPlane is true and this is false, the scissor was on, so depthFarRect
        // holds the rectangle that was really cleared. DepthTestRejectsNothing reads the rectangle
        // under exactly those conditions.
        m_State.depthFarWholeTarget = m_State.scissor == 0;
        std::memcpy(m_State.depthFarRect, m_State.scissorRect, sizeof(m_State.depthFarRect));
    }
    // A request whose parts were all deferred leaves no bits and makes no clear call here.
    if (bits)
        gGL.Clear(bits);
}

void GfxDeviceGLES20::FlushPendingClear()
{
    if (!m_PendingClear.bits)
        return;
    // The record is copied and emptied before the replay, so nothing called from here can issue
    // the same clear a second time.
    const PendingClear p = m_PendingClear;
    m_PendingClear.bits = 0;

    const int scissor = m_State.scissor;
    int scissorRect[4];
    std::memcpy(scissorRect, m_State.scissorRect, sizeof(scissorRect));
    // Applies the scissor of the moment the clear was requested. If it was off then and a
    // rectangle has been set since, the test is disabled for the clear and enabled again at the
    // end.
    if (p.scissor == 1)
        SetScissorRect(p.scissorRect[0], p.scissorRect[1], p.scissorRect[2], p.scissorRect[3]);
    else
        DisableScissor();

    // The mask is opened below without touching the shadow, since this saved value decides the way
    // back: 0 closes it again, and -1 leaves it open, records 1 and forgets the depth state so the
    // next one is applied afresh.
    const int depthWrite = m_State.depthWrite;
    if (p.bits & GL_DEPTH_BUFFER_BIT)
    {
        if (depthWrite != 1)
            gGL.DepthMask(GL_TRUE);
        if (!m_State.clearDepthKnown || m_State.clearDepth != p.depth)
        {
            gGL.ClearDepthf(p.depth);
            m_State.clearDepth = p.depth;
            m_State.clearDepthKnown = true;
        }
    }
    // The mask has to be switched when the current stencil object is not the one the clear was
    // asked with. InvalidateState leads to this: it nulls m_CurrStencilState before it flushes,
    // and there is then no mask to restore afterwards.
    const bool otherStencilMask = (p.bits & GL_STENCIL_BUFFER_BIT) && m_CurrStencilState != p.stencilState;
    if (p.bits & GL_STENCIL_BUFFER_BIT)
    {
        if (otherStencilMask)
            gGL.StencilMask(p.stencilState->sourceState.writeMask);
        if (!m_State.clearStencilKnown || m_State.clearStencil != p.stencil)
        {
            gGL.ClearStencil(p.stencil);
            m_State.clearStencil = p.stencil;
            m_State.clearStencilKnown = true;
        }
    }
    gGL.Clear(p.bits);

    // Back to the state the caller set (what was not known stays as the clear left it).
    if (otherStencilMask && m_CurrStencilState)
        gGL.StencilMask(m_CurrStencilState->sourceState.writeMask);
    if ((p.bits & GL_DEPTH_BUFFER_BIT) && depthWrite != 1)
    {
        if (depthWrite == 0)
            gGL.DepthMask(GL_FALSE);
        else
        {
            m_State.depthWrite = 1;
            m_CurrDepthState = nullptr;
        }
    }
    if (scissor == 1)
        SetScissorRect(scissorRect[0], scissorRect[1], scissorRect[2], scissorRect[3]);
    else if (scissor == 0)
        DisableScissor();
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    // GL keeps one viewport per context whatever the framebuffer bound, so only a change (or a
    // rectangle not known since the last invalidation) reaches it.
    if (m_State.viewportKnown && m_State.viewport[0] == x && m_State.viewport[1] == y &&
        m_State.viewport[2] == width && m_State.viewport[3] == height)
        return;
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    m_State.viewportKnown = true;
    gGL.Viewport(x, y, width, height);
}

void GfxDeviceGLES20::GetViewport(int* values) const
{
    // Answers from the shadow without a GL query. The caller must provide room for four ints: x,
    // y, width and height.
    std::memcpy(values, m_State.viewport, sizeof(m_State.viewport));
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        gGL.Enable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    // The enable and the rectangle are tracked apart, so switching the scissor off and on again
    // with an unchanged rectangle costs only the enable.
    if (m_State.scissorRectKnown && m_State.scissorRect[0] == x && m_State.scissorRect[1] == y &&
        m_State.scissorRect[2] == width && m_State.scissorRect[3] == height)
        return;
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    m_State.scissorRectKnown = true;
    gGL.Scissor(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        gGL.Disable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

void GfxDeviceGLES20::GetScissorRect(int* values) const
{
    std::memcpy(values, m_State.scissorRect, sizeof(m_State.scissorRect));
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    // Two reversals cancel out: with both flags equal the front is clockwise, with just one set it
    // is counter-clockwise. The call is issued unconditionally, so the setters check for a change
    // before they come here.
    gGL.FrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackfaceMode == enable)
        return;
    m_State.userBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetWorldScaleFlags(int normalizationMode, bool oddNegativeScale)
{
    m_State.normalization = normalizationMode;
    // A world matrix that mirrors reverses the winding of its triangles, so the front face has to
    // flip with it or culling would remove the wrong side.
    if (m_State.appBackfaceMode != oddNegativeScale)
    {
        m_State.appBackfaceMode = oddNegativeScale;
        ApplyFrontFace();
    }
}

void GfxDeviceGLES20::DisableDepthTestCached()
{
    // GL_NEVER is the value SetDepthState also records for a disabled test, so
    // ApplyDepthTestForDraw leaves the test off.
    m_State.depthFunc = GL_NEVER;
    m_State.depthTest = 0;
    gGL.Disable(GL_DEPTH_TEST);
}

namespace
{
bool RectInside(const int* inner, const int* outer)
{
    // Rectangles are x, y, width, height, and shared edges count as inside: {10, 10, 20, 20} fits
    // {0, 0, 30, 30} because 10 + 20 <= 30. The sums are formed in 64 bits so that large sizes
    // cannot overflow and pass by accident.
    return inner[0] >= outer[0] && inner[1] >= outer[1] && (SInt64)inner[0] + inner[2] <= (SInt64)outer[0] + outer[2] &&
           (SInt64)inner[1] + inner[3] <= (SInt64)outer[1] + outer[3];
}
}  // namespace

// Tells whether the depth test can be left off for the next draw without changing the picture. The
// depth buffer must still hold the far plane wherever the draw can reach, and the function must
// accept equal depth. The draw must also write no depth, since GL writes none with the test
// disabled; an unknown write mask counts as writing.
bool GfxDeviceGLES20::DepthTestRejectsNothing() const
{
    // Depth is clamped to [0, 1] before the test, so less-or-equal passes against the far plane.
    if (!m_State.depthAtFarPlane || m_State.depthWrite != 0 ||
        (m_State.depthFunc != GL_LEQUAL && m_State.depthFunc != GL_ALWAYS))
        return false;
    if (m_State.depthFarWholeTarget)
        return true;
    if (m_State.scissor == 1 && RectInside(m_State.scissorRect, m_State.depthFarRect))
        return true;
    // Points and lines may reach past the viewport by half their width.
    const bool triangles = m_FFPrimitiveType == kPrimitiveTriangles || m_FFPrimitiveType == kPrimitiveTriangleStrip ||
                           m_FFPrimitiveType == kPrimitiveQuads;
    // Triangles are clipped to the viewport, so a viewport inside the cleared rectangle is enough
    // even without a scissor. After a clear of {0, 0, 100, 100}, a triangle draw with viewport {0,
    // 0, 50, 50} qualifies, but a line draw does not.
    return triangles && RectInside(m_State.viewport, m_State.depthFarRect);
}

void GfxDeviceGLES20::ApplyDepthTestForDraw()
{
    const int func = m_State.depthFunc;
    if (m_PendingClear.bits)
    {
        // The deferred clear is made before a draw that tests depth against it or writes depth
        // (a test left off because it rejects nothing reads nothing), or may use the stencil.
        const bool depth = (m_PendingClear.bits & GL_DEPTH_BUFFER_BIT) && func != GL_NEVER &&
                           (func == -1 || m_State.depthWrite != 0 || !DepthTestRejectsNothing());
        const bool stencil = (m_PendingClear.bits & GL_STENCIL_BUFFER_BIT) &&
                             (m_CurrStencilState == nullptr || m_CurrStencilState->sourceState.stencilEnable);
        if (depth || stencil)
            FlushPendingClear();
    }
    if (func == -1)
    {
        // GL's depth state is not known: the draw may write depth.
        m_State.depthAtFarPlane = false;
        return;
    }
    if (func == GL_NEVER)
        return;  // the test is off, nothing is written
    // Only the enable is switched and depthFunc keeps the wanted function, so a later draw can
    // turn the test on again once the far-plane guarantee is gone.
    const int on = DepthTestRejectsNothing() ? 0 : 1;
    if (on != m_State.depthTest)
    {
        if (on)
            gGL.Enable(GL_DEPTH_TEST);
        else
            gGL.Disable(GL_DEPTH_TEST);
        m_State.depthTest = on;
    }
    // A draw that tests and may write can leave nearer depth behind, which ends the guarantee
    // until the next far clear. Draws that write nothing keep it, so a run of them can all go
    // without the test.
    if (on && m_State.depthWrite != 0)
        m_State.depthAtFarPlane = false;
}

void GfxDeviceGLES20::UseProgramCached(GLuint program)
{
    // Compared in 64 bits so that -1 (unknown) differs from any GLuint, 0 included; after an
    // invalidation even a request for program 0 reaches GL.
    if ((SInt64)program == m_State.lastProgramUsed)
        return;
    gGL.UseProgram(program);
    m_State.lastProgramUsed = (SInt64)program;
}

// ---------------------------------------------------------------------------------------------
// Matrices

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.worldMatrix = matrix;
    m_State.dirtyFlags |= 1u;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    // The order of calls matters: the view-projection product is formed from the projection stored
    // at this moment, so the projection has to be set before the view to be part of it. The world
    // matrix goes back to identity, so it has to be set after the view.
    m_State.dirtyFlags |= 3u;
    BuiltinShaderParamValues& params = m_BuiltinParamValues;
    params.SetMatrixParam(kShaderMatView, matrix);
    GfxMultiplyMatrices(params.GetMatrixParam(kShaderMatProj), matrix, params.GetWritableMatrixParam(kShaderMatViewProj));
    m_State.worldMatrix.SetIdentity();
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projectionMatrix = matrix;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    m_State.dirtyFlags |= 4u;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out)
{
    // The product of view and world is computed on demand, and several matrix changes between two
    // reads cost one multiplication. Only bits 1 and 2 are cleared: flags of 7 become 4, and the
    // projection bit stays for whoever consumes it.
    if (m_State.dirtyFlags & 3u)
    {
        GfxMultiplyMatrices(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_State.worldMatrix,
                            m_State.worldViewMatrix);
        m_State.dirtyFlags &= ~3u;
    }
    out = m_State.worldViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGLES20::GetProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

// ---------------------------------------------------------------------------------------------
// Fixed-function material, lights and fog

void GfxDeviceGLES20::SetFFLighting(bool lightingOn, bool separateSpecular, int colorMaterial)
{
    // OpenGL ES 2.0 has no lighting or material state, so these settings are only recorded and no
    // GL call follows.
    m_State.lighting = lightingOn;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES20::SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                  const ColorRGBAf& emissive, float shininess)
{
    // Ambient, specular and emissive get an alpha of 1; only diffuse keeps the alpha it was given.
    m_State.matAmbient = ColorRGBAf(ambient.r, ambient.g, ambient.b, 1.0f);
    m_State.matDiffuse = diffuse;
    m_State.matSpecular = ColorRGBAf(specular.r, specular.g, specular.b, 1.0f);
    m_State.matEmissive = ColorRGBAf(emissive.r, emissive.g, emissive.b, 1.0f);
    // Shininess arrives as 0 to 1 and is clamped before it is scaled to an exponent of 0 to 128:
    // 0.5 gives 64, 2.0 gives 128 and a negative value gives 0.
    float s = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess);
    m_State.matShininess = s * 128.0f;
}

void GfxDeviceGLES20::SetColor(const ColorRGBAf& color)
{
    m_State.color = color;
    ImmediateColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceGLES20::SetAmbient(const ColorRGBAf& ambient)
{
    m_State.ambient = ambient;
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void GfxDeviceGLES20::DisableLights(int startLight)
{
    // A negative start counts as 0: there is no light below index 0.
    int count = startLight < 0 ? 0 : startLight;
    if (count > gGraphicsCaps.maxLights)
        count = gGraphicsCaps.maxLights;
    m_State.vertexLightCount = count;
    BuiltinShaderParamValues& params = m_BuiltinParamValues;
    // Slots past the active lights turn black and get a neutral direction, so values of an earlier
    // light do not linger in the parameters. DisableLights(2) resets slots 2 and 3, provided
    // maxLights is at least 2.
    for (int i = count; i < 4; ++i)
    {
        params.SetVectorParam(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        params.SetVectorParam(kShaderVecLightPosition0 + i, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceGLES20::SetLight(int light, const GfxLight& data)
{
    // Only lights 0 to 3 exist; indices outside are ignored.
    if (light < 0 || light > 3)
        return;
    m_State.lightType[light] = data.type;
    BuiltinShaderParamValues& params = m_BuiltinParamValues;
    // Positions and directions are stored in view space using the view matrix of this moment.
    // Lights therefore have to be set after SetViewMatrix, and again whenever the view changes.
    const Matrix4x4f& view = params.GetMatrixParam(kShaderMatView);

    params.SetVectorParam(kShaderVecLightColor0 + light, Vector4f(data.color.r, data.color.g, data.color.b, data.color.a));
    const Vector3f p(data.position.x, data.position.y, data.position.z);
    if (data.type == kLightDirectional)
    {
        // For a directional light the position field carries a direction. It is turned by the view
        // matrix without translation and negated so that it points back towards the light, with w
        // = 0; other lights store a transformed point with w = 1.
        const Vector3f d = view.MultiplyVector3(p);
        params.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(-d.x, -d.y, -d.z, 0.0f));
    }
    else
    {
        const Vector3f v = view.MultiplyPoint3(p);
        params.SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(v.x, v.y, v.z, 1.0f));
    }

    const float rangeSq = data.range * data.range;
    if (data.spotAngle > 0.0f)
    {
        const Vector3f s = view.MultiplyVector3(Vector3f(data.spotDirection.x, data.spotDirection.y, data.spotDirection.z));
        params.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(-s.x, -s.y, -s.z, 0.0f));
        // The angle is the full cone in degrees, so c1 is the cosine at the cone's edge and c2 the
        // cosine halfway to it. For 90 degrees t is 1.571, c1 0.707 and c2 0.924, and the stored
        // scale is 1 / 0.217, about 4.61. With these, (cosine - c1) * scale runs from 0 at the
        // edge to 1 at the halfway angle.
        const float t = data.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float c1 = std::cos(t / 2.0f);
        const float c2 = std::cos(t / 4.0f);
        const float diff = c2 - c1;
        // For a very narrow cone both cosines can round to the same float; the scale is then 1
        // instead of a division by zero.
        params.SetVectorParam(kShaderVecLightAtten0 + light,
                              Vector4f(c1, diff != 0.0f ? 1.0f / diff : 1.0f, data.quadAtten, rangeSq));
    }
    else
    {
        params.SetVectorParam(kShaderVecSpotDirection0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        // A light without a cone gets the lowest possible cosine as its edge, so no direction
        // falls outside it.
        params.SetVectorParam(kShaderVecLightAtten0 + light, Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSq));
    }
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    // Only the mode and density change; colour, start and end keep their last values.
    if (m_FogParams.mode != kFogDisabled)
    {
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Programs

void GfxDeviceGLES20::DestroySubProgram(GpuProgram* subprogram)
{
    delete subprogram;
}

void GfxDeviceGLES20::SetShadersThreadable(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                                           UInt8 const* const paramsBuffer[6])
{
    // Slot 1 is the only one examined. A null entry or a program of another implementation leaves
    // no active program, and a draw then uses the fixed-function path. The parameter bytes are
    // copied into m_ProgramValues, so their buffer need not outlive the call, but program and
    // params are kept as pointers and must stay alive while active.
    GpuProgram* program = programs[1];
    if (program && program->GetImplType() == kShaderImplGLSLES20)
    {
        m_State.activeProgram = program;
        m_State.activeProgramParams = params[1];
        const int size = params[1] ? params[1]->GetValuesSize() : 0;
        m_ProgramValues.resize_uninitialized((size_t)size);
        if (size > 0 && paramsBuffer[1])
            std::memcpy(m_ProgramValues.data(), paramsBuffer[1], (size_t)size);
    }
    else
    {
        m_State.activeProgram = nullptr;
        m_State.activeProgramParams = nullptr;
        m_ProgramValues.resize_uninitialized(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Frames and resources

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    // The shell binds its framebuffer between frames: nothing is known of its depth.
    m_State.depthAtFarPlane = false;
    // On a tile-based GPU a full clear at the start of the frame spares the driver from loading
    // the old contents into tile memory. The flush has to precede the bind, because a waiting
    // clear belongs to the target bound before.
    if (gGraphicsCaps.isTileGPU)
    {
        FlushPendingClear();
        BindBackBufferGLES20();
        Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
}

void GfxDeviceGLES20::EndFrame()
{
    m_InsideFrame = false;
    m_State.depthAtFarPlane = false;
}

void GfxDeviceGLES20::PresentFrame()
{
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // Presenting is left to the hook; with none installed the frame is not shown from here.
    if (hooks.presentFrameToContext)
        hooks.presentFrameToContext();
}

void GfxDeviceGLES20::FinishRendering()
{
    gGL.Finish();
}

void GfxDeviceGLES20::ReloadResources()
{
    // The new context binds nothing yet, and its buffer names may repeat the old context's: the
    // buffers remade below must be bound for real. A clear owed to the old context's target is
    // gone with it.
    m_PendingClear.bits = 0;
    InvalidateVertexInputStateGLES20();
    SetUnfedColorInputWhiteGLES20();
    // Walks the list that CreateVBO links into, so a vertex buffer has to be on it to learn that
    // its GL objects are gone.
    for (VBO* vbo = m_VBOListHead; vbo; vbo = vbo->m_ListNext)
        vbo->MarkBuffersLost();
    if (m_DynamicVBO)
        m_DynamicVBO->Recreate();
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if (hooks.reloadAllTextures)
        hooks.reloadAllTextures(1, 1, nullptr);
    if (hooks.reloadAllShaders)
        hooks.reloadAllShaders();
    if (hooks.reloadAllRenderTextures)
        hooks.reloadAllRenderTextures();
    m_State.activeProgram = nullptr;
    m_State.activeProgramParams = nullptr;
    m_CurrentLocations = nullptr;
    // The programs belong to the lost context. Deleting by name could hit new objects that were
    // given the same numbers, so the caches only forget them.
    ClearFixedFunctionCaches(false);
    // The GL objects are gone with the context: forget their names without deleting them.
    m_HelperFBO[0] = m_HelperFBO[1] = 0;
    m_Imm.quadElementBuffer = 0;
    m_Imm.vertexBuffer = 0;
    m_Imm.vertexBufferSize = 0;
    // Comes after the names are zeroed, because it deletes a non-zero m_Imm.vertexBuffer, and that
    // name could belong to another buffer in the new context. It also marks the shadow unknown, so
    // the following setters issue their calls again.
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const int format = GetCurrentColorFormatGLES20();
    // The format indexes the capability table, so its range is checked first; an out-of-range or
    // unsupported format falls back to 0.
    return format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format] ? format : 0;
}

int GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    return gGraphicsCaps.supportsRenderTextureFormat[2] ? 2 : GetDefaultRTFormat();
}

GLuint GfxDeviceGLES20::GetHelperFramebufferCreated(int index)
{
    // Created on first request and kept until the device is destroyed or the context is lost.
    // Without render-to-texture support the result stays 0, which GL takes as the default
    // framebuffer, so callers have to expect it.
    if (!m_HelperFBO[index] && gGraphicsCaps.hasRenderToTexture)
        gGL.GenFramebuffers(1, &m_HelperFBO[index]);
    return m_HelperFBO[index];
}

// ---------------------------------------------------------------------------------------------
// Vertex buffers

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    // Being on the list is what lets ReloadResources reach the buffer after a context loss.
    // DeleteVBO unlinks before it deletes, as the list would otherwise hold a dangling pointer.
    LinkVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    // Created at the first request and owned by the device, so callers must not delete it.
    if (!m_DynamicVBO)
        m_DynamicVBO = new DynamicGLES2VBO();
    return *m_DynamicVBO;
}

// ---------------------------------------------------------------------------------------------
// Render surfaces

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                              int, TextureDimension dim, int format, UInt32 createFlags)
{
    return RenderSurfaceHandle(
        CreateColorSurfaceGLES20(*this, textureID, width, height, dim, createFlags & 0xFF, format, samples));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                              TextureDimension, int depthFormat, UInt32 createFlags)
{
    return RenderSurfaceHandle(
        CreateDepthSurfaceGLES20(*this, textureID, width, height, createFlags & 0xFF, depthFormat, samples));
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (!rs.IsValid())
        return;
    RenderSurfaceGLES20* surface = static_cast<RenderSurfaceGLES20*>(rs.object);
    // The back buffer surfaces are left in place, and the caller's handle stays valid in that
    // case.
    if (surface->isBackBuffer)
        return;
    // A clear owed to the surface goes with it; one owed to another target is made first.
    if (surface == GetCurrentColorSurfaceGLES20() || surface == GetCurrentDepthSurfaceGLES20())
        m_PendingClear.bits = 0;
    else
        FlushPendingClear();
    DestroyRenderSurfaceGLES20(*this, surface);
    // Clears the caller's handle only; other copies of it still point at the destroyed surface and
    // must not be used.
    rs.object = nullptr;
    // GL drops the bindings of objects that are deleted, so the shadow may describe bindings that
    // no longer exist.
    InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                       int mipLevel, int face)
{
    // Handles past the eighth are ignored here and unused entries stay null, while the original
    // count is passed on unchanged.
    RenderSurfaceGLES20* colors[8] = {};
    for (int i = 0; i < count && i < 8; ++i)
        colors[i] = static_cast<RenderSurfaceGLES20*>(colorHandles[i].object);
    // A deferred clear belongs to the target bound now: made before another is bound.
    if (m_PendingClear.bits &&
        (count != 1 || colors[0] != GetCurrentColorSurfaceGLES20() ||
         static_cast<RenderSurfaceGLES20*>(depthHandle.object) != GetCurrentDepthSurfaceGLES20() || mipLevel != 0 ||
         face > 0))
        FlushPendingClear();
    GetHelperFramebufferCreated(0);
    if (SetRenderTargetsGLES20(*this, count, colors, static_cast<RenderSurfaceGLES20*>(depthHandle.object), mipLevel,
                               face))
    {
        // Both facts belonged to the previous target: the colour mask depends on whether the
        // target takes colour, and the far-plane knowledge describes the old depth buffer.
        m_CurrBlendState = nullptr;
        m_State.depthAtFarPlane = false;
    }
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    // The surfaces must hold their cleared contents before they are read, and the clear has to
    // land while its own target is still bound.
    FlushPendingClear();
    ResolveColorSurfaceGLES20(*this, static_cast<RenderSurfaceGLES20*>(srcHandle.object),
                              static_cast<RenderSurfaceGLES20*>(dstHandle.object), GetHelperFramebufferCreated(0),
                              GetHelperFramebufferCreated(1));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& rs)
{
    if (!rs.IsValid())
        return;
    FlushPendingClear();
    MarkDiscardContentsGLES20(static_cast<RenderSurfaceGLES20*>(rs.object));
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return RenderSurfaceHandle(GetCurrentColorSurfaceGLES20());
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(GetCurrentDepthSurfaceGLES20());
}

bool GfxDeviceGLES20::ReadPixelsRGBA(int x, int y, int width, int height, UInt8* dest)
{
    // OpenGL ES 2.0 guarantees this format and type pair for glReadPixels. The destination needs
    // four bytes per pixel, 16384 for a 64 by 64 area.
    gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest);
    return true;
}

bool GfxDeviceGLES20::ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    // Made before the helper framebuffers come into play, since a clear issued while one of them
    // is bound would miss the target it was meant for.
    FlushPendingClear();
    return ReadPixelsIntoImageGLES20(*this, image, left, bottom, width, height, destX, destY,
                                     GetHelperFramebufferCreated(0), GetHelperFramebufferCreated(1));
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    FlushPendingClear();
    CopyCurrentTargetIntoTextureGLES20(*this, static_cast<RenderSurfaceGLES20*>(rs.object), x, y, width, height,
                                       GetHelperFramebufferCreated(0), GetHelperFramebufferCreated(1));
}

// ---------------------------------------------------------------------------------------------
// Texture upload

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, UInt8* srcData, int width,
                                      int height, int format, int mipCount, int skipMipLevels, int colorSpace)
{
    UploadTexture2DGLES20(*this, texture, dimension, srcData, width, height, format, mipCount, skipMipLevels,
                          colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, UInt8* srcData, int mipLevel, int x, int y, int width,
                                             int height, int format, int colorSpace)
{
    UploadTextureSubData2DGLES20(*this, texture, srcData, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, UInt8* srcData, int faceDataSize, int size, int format,
                                        int mipCount, int colorSpace)
{
    UploadTextureCubeGLES20(*this, texture, srcData, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, UInt8*, int, int, int, int, int)
{
    // Core OpenGL ES 2.0 has no 3D textures, so the request is reported and the data is not
    // uploaded.
    ErrorString("3D textures are not supported by OpenGLES!");
}
