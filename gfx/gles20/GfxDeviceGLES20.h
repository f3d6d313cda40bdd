#pragma once

#include <map>

#include "foundation/DynamicArray.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GLDispatch.h"

struct FixedFunctionStateGLES20;
class UniformCache;

// The OpenGL ES 2.0 graphics device: the GfxDevice interface over a current GLES 2 context.
//
// Every GL state change is checked against a shadow copy of the GL state and skipped when nothing
// changes, the viewport and scissor rectangles included; code that issues GL calls outside the
// device calls InvalidateState afterwards. All GL calls go through gGL. Main thread only (the
// thread of the GL context).

struct DeviceBlendStateGLES20 : DeviceBlendState
{
    GLenum srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    GLenum blendOp, blendOpAlpha;
    bool blendEnabled;
    bool usesMinMax;
};
struct DeviceDepthStateGLES20 : DeviceDepthState
{
    GLenum depthFunc;
};
struct DeviceStencilStateGLES20 : DeviceStencilState
{
    GLenum funcFront, passFront, failFront, zfailFront;
    GLenum funcBack, passBack, failBack, zfailBack;
};
struct DeviceRasterStateGLES20 : DeviceRasterState
{
};

// One texture unit's cached state; every value returns to "not cached" at invalidation.
struct TextureUnitStateGLES20
{
    int texID;        // GL name bound, -1 when not cached
    int texDim;
    int colorCombiner;
    int alphaCombiner;
    Vector4f color;   // environment colour
    int texGen;       // TexGenMode, -1 when not cached
    Matrix4x4f matrix;
    float bias;
    bool identityMatrix;
    bool projectedTexture;
    bool posForTexGen;
    bool nrmForTexGen;

    void Invalidate();
};

// The device's shadow of GL state (values that are not cached are -1, -1.0 or -1000.0).
struct DeviceStateGLES20
{
    int depthFunc;    // GL_NEVER: the depth test is off
    int depthWrite;
    int depthTest;    // GL_DEPTH_TEST as last issued (draws may leave it off where it rejects nothing)
    // Where the current target's depth buffer holds the far plane: cleared to 1 with the whole
    // target or the scissor rectangle, and not written since.
    bool depthAtFarPlane;
    bool depthFarWholeTarget;
    int depthFarRect[4];
    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;
    int alphaFunc;
    float alphaValue;
    int culling;
    bool appBackfaceMode;   // odd negative scale
    bool userBackfaceMode;
    int normalization;
    int scissor;
    bool lighting;
    bool separateSpecular;
    ColorRGBAf matDiffuse, matAmbient, matSpecular, matEmissive, ambient;
    float matShininess;
    int colorMaterial;
    float offsetFactor, offsetUnits;
    int colorWriteMask;
    ColorRGBAf color;
    // The clear values last issued, each valid while its flag says so (any value is a legal clear).
    bool clearColorKnown, clearDepthKnown, clearStencilKnown;
    ColorRGBAf clearColor;
    float clearDepth;
    int clearStencil;

    TextureUnitStateGLES20 textures[8];
    int textureCount;
    int activeTextureUnit;
    UInt32 positionTexGen;  // bit per unit
    UInt32 normalTexGen;
    int vertexLightCount;
    int lightType[8];

    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    UInt32 dirtyFlags;  // bit 0 world, bit 1 view, bit 2 projection

    int viewport[4];
    int scissorRect[4];
    bool viewportKnown, scissorRectKnown;  // the rectangles above are what GL holds

    GpuProgram* activeProgram;
    const GpuProgramParameters* activeProgramParams;
    SInt64 lastProgramUsed;  // -1 when forgotten

    void Invalidate();
};

class GfxDeviceGLES20 : public GfxThreadableDevice
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void Clear(UInt32 clearFlags, const ColorRGBAf& color, float depth, int stencil) override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    // The device never writes sRGB and never flips render targets.
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetRenderTargetInverted(bool) override {}
    bool IsRenderTargetInverted() const override { return false; }
    void SetScopedRenderFlag(bool) override {}
    bool GetScopedRenderFlag() const override { return false; }
    void SetUserBackfaceMode(bool enable) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& out) override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projectionMatrix; }
    void SetWorldScaleFlags(int normalizationMode, bool oddNegativeScale) override;

    void SetFFLighting(bool lightingOn, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int* values) const override;

    TextureCombinersHandle* CreateTextureCombiners(int count, const Glimmer::TextureBinding* texEnvs,
                                                   const Glimmer::PropertySheet* props, bool usesVertexColorOrLighting,
                                                   bool separateSpecular) override;
    void DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle* textureCombiners, const Glimmer::PropertySheet* props) override;
    void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const Matrix4x4f& matrix) override;

    bool IsShaderActive(int shaderType) const override { return m_State.activeProgram != nullptr; }
    void DestroySubProgram(GpuProgram* subprogram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxLight& data) override;
    void SetAmbient(const ColorRGBAf& ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, UInt32 createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, UInt32 createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          int face) override;
    void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    void UploadTexture2D(TextureID texture, TextureDimension dimension, UInt8* srcData, int width, int height,
                         int format, int mipCount, int skipMipLevels, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, UInt8* srcData, int mipLevel, int x, int y, int width, int height,
                                int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, UInt8* srcData, int faceDataSize, int size, int format, int mipCount,
                           int colorSpace) override;
    void UploadTexture3D(TextureID texture, UInt8* srcData, int width, int height, int depth, int format,
                         int mipCount) override;
    void DeleteTexture(TextureID texture) override;

    bool SkipFrameStartReset() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override { return true; }
    void FinishRendering() override;
    void FrameHookB(int) override {}
    void FrameHookC(int) override {}

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(PrimitiveType type) override;
    void ImmediateEnd() override;

    bool ReadPixelsRGBA(int x, int y, int width, int height, UInt8* dest) override;
    bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width,
                               int height) override;
    void ApplyFixedFunctionState(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int texStageIndex) const override;
    bool IsNormalRequiredForTexGen(int texStageIndex) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    UInt32 QueryNativeTexture(TextureID texture) const override;

    void SetTextureCombinersThreadable(TextureCombinersHandle* textureCombiners, const PreparedTexEnv* texEnvData,
                                       const Vector4f* texColors) override;
    void SetShadersThreadable(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                              UInt8 const* const paramsBuffer[6]) override;
    int CreateProgramFogVariant(GpuProgram* program, int fogMode, GpuProgramParameters& fogParams,
                                ChannelAssigns& channels) override;

    // ----- Device-specific
    // Before a draw (ApplyFixedFunctionState): the depth test is left off while it cannot reject
    // a fragment of the draw (see DepthTestRejectsNothing) and turned on again otherwise; a draw
    // that may write depth ends the far-plane record.
    void ApplyDepthTestForDraw();
    // Whether the draw about to be made passes the depth test everywhere: writes off, a function
    // that passes at the far plane (less-or-equal, always), and every fragment the draw can make
    // inside the part of the target cleared to the far plane (triangles stay inside the viewport,
    // anything inside an enabled scissor rectangle).
    bool DepthTestRejectsNothing() const;
    // Issues the depth and stencil clear Clear deferred, with the scissor and stencil write mask
    // it was asked with; nothing when none is pending.
    void FlushPendingClear();
    // The buffers of a deferred clear (GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT; 0 for none).
    GLbitfield GetPendingClearBits() const { return m_PendingClear.bits; }
    // Records GL_NEVER as the depth function and disables the depth test (before drawing outside
    // the device's state tracking).
    void DisableDepthTestCached();
    // glUseProgram only when the program differs from the one last used.
    void UseProgramCached(GLuint program);
    // The GL name of a texture ID, created with glGenTextures and entered when absent.
    GLuint GetOrCreateNativeTexture(TextureID texture);
    // Gives the texture a GL name when it has none, binds it on unit 0 through the unit cache and
    // makes unit 0 the active unit (for uploads and parameter changes); returns the GL name.
    GLuint BindTextureOnUnit0(TextureID texture, TextureDimension dim);
    // Binds a prepared texture binding record to a unit (texture, then its matrix and texgen mode).
    void ApplyTexEnvToUnit(int unit, const PreparedTexEnv& env);

    // Recorded by the vertex-buffer code before each draw: the primitive type being drawn and whether
    // the colour input is fed by a colour channel (the fixed-function key reads both). A pass that
    // binds the colour channel drawing a mesh without one (unfedColor) reads opaque white, as every
    // vertex colour were: the program then takes white as its constant colour.
    void SetFFPrimitiveType(PrimitiveType type) { m_FFPrimitiveType = type; }
    void SetFFVertexColorFlag(bool hasVertexColor, bool unfedColor = false)
    {
        m_FFVertexColor = hasVertexColor;
        m_FFUnfedColor = unfedColor && !hasVertexColor;
    }
    // Describes the current fixed-function state (fog mode as given) in a fresh key.
    void BuildFixedFunctionKey(FixedFunctionStateGLES20& key, int fogMode) const;
    // The built-in uniform locations of the program the last ApplyFixedFunctionState bound.
    const BuiltinShaderParamIndices* GetCurrentBuiltinLocations() const { return m_CurrentLocations; }

    const DeviceStateGLES20& GetState() const { return m_State; }
    const Vector4f& GetTextureUnitColor(int unit) const { return m_State.textures[unit].color; }
    // The alpha test the generated programs read: the function (CompareFunction, -1 before the first
    // blend state) and the reference.
    int GetAlphaTestFunction() const { return m_State.alphaFunc; }
    float GetAlphaTestReference() const { return m_State.alphaValue; }
    int GetLightCount() const { return m_State.vertexLightCount; }
    int GetLightType(int index) const { return m_State.lightType[index]; }
    int GetImmediateVertexCount() const { return (int)m_Imm.vertices.size(); }
    // The packed values of the bound GLSL program.
    const dynamic_array<UInt8>& GetProgramValues() const { return m_ProgramValues; }
    // The two scratch framebuffers (0 until first needed).
    GLuint GetHelperFramebuffer(int index) const { return m_HelperFBO[index]; }

    // One immediate vertex (124 bytes).
    struct ImmediateVertexGLES20
    {
        float vertex[3];
        float normal[3];
        UInt8 color[4];
        float texCoords[8][3];
    };

private:
    struct BytesLess
    {
        template <typename T>
        bool operator()(const T& a, const T& b) const
        {
            return std::memcmp(&a, &b, sizeof(T)) < 0;
        }
    };

    void ApplyFrontFace();
    void UpdateTexGenMasks(int unit);
    // Steps of ApplyFixedFunctionState after the program is bound.
    void UploadBuiltinMatrices(const BuiltinShaderParamIndices& locations, UniformCache& cache);
    // A combiner's constant colour: its whole-colour property, else per channel a literal or a
    // float property, looked up through the sheet.
    static Vector4f ResolveConstantColor(const Glimmer::TextureBinding& binding, const Glimmer::PropertySheet* props);
    GLuint GetHelperFramebufferCreated(int index);
    void DrawImmediate();

    DeviceStateGLES20 m_State;
    GLuint m_HelperFBO[2];

    // A clear of the current target's depth and stencil not issued yet. Clear defers that part
    // while nothing can tell: it is issued before the first draw that tests or writes depth or
    // may use the stencil, before the target changes, before a read or copy of the target and at
    // invalidation; a later clear that reaches as far with the same buffers takes its place. It
    // survives the frame's end: a swap or discard leaves those buffers undefined anyway, and the
    // next frame's clear takes its place. The shadow's depth-at-far-plane record counts it done.
    struct PendingClear
    {
        GLbitfield bits;
        float depth;
        int stencil;
        int scissor;  // 0 or 1, as at the clear
        int scissorRect[4];
        const DeviceStencilStateGLES20* stencilState;  // its write mask applies (known when stencil is pending)
    };
    PendingClear m_PendingClear;

    std::map<GfxBlendState, DeviceBlendStateGLES20, BytesLess> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES20, BytesLess> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES20, BytesLess> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterStateGLES20, BytesLess> m_RasterStates;

    const DeviceBlendStateGLES20* m_CurrBlendState;
    float m_CurrBlendAlphaRef;
    const DeviceDepthStateGLES20* m_CurrDepthState;
    const DeviceStencilStateGLES20* m_CurrStencilState;
    int m_CurrStencilRef;
    const DeviceRasterStateGLES20* m_CurrRasterState;

    dynamic_array<UInt8> m_ProgramValues;
    DynamicVBO* m_DynamicVBO;
    PrimitiveType m_FFPrimitiveType;
    bool m_FFVertexColor;
    bool m_FFUnfedColor;
    const BuiltinShaderParamIndices* m_CurrentLocations;

    struct ImmediateBuffers
    {
        dynamic_array<ImmediateVertexGLES20> vertices;
        ImmediateVertexGLES20 current;
        PrimitiveType mode;
        UInt16* quadIndices;  // 2,048 quads: b+1, b+2, b, b+2, b+3, b with b = 4q
        GLuint quadElementBuffer;
        GLuint vertexBuffer;
        GLsizeiptr vertexBufferSize;
        dynamic_array<UInt8> clientVertices;  // drawn from client memory on tile GPUs
    };
    ImmediateBuffers m_Imm;
};

// Fills the graphics capabilities from the current context, then constructs the device. Needs a
// current OpenGL ES 2.0 context.
GfxDeviceGLES20* CreateGfxDeviceGLES20();
// Prints the device's "Creating OpenGLES2.0 graphics device" line ahead of the device, for a host
// whose engine start does work between the choice of the device and its creation; the next device
// made then prints nothing of its own.
void AnnounceGfxDeviceGLES20();
