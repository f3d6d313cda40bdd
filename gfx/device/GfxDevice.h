#pragma once

#include <atomic>
#include <string>

#include "foundation/DynamicArray.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDeviceStats.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/device/VBO.h"

// The one interface through which the engine draws.
//
// The virtual operations keep one fixed order (every implementation fills the same table); the
// base class holds the state the rest of the engine reads directly (built-in shader values, frame
// statistics, the active render texture, the back-buffer surfaces) and the bodies shared by every
// implementation: recording stubs, immediate shapes, CPU skinning, the two kinds of dynamic
// batching, texture-ID counters and statistics bookkeeping.
//
// Failure family: bad calls (recording, unknown shapes, full batch buffers) are logged through
// LogMessage and do nothing further; the device's state stays as it was. All operations run on
// the main thread except CreateTextureID and CreateObjectID, which are atomic.

class GfxDevice;
class GfxThreadableDevice;
class GpuProgram;
class GpuProgramParameters;
class RendererPropertyBlock;
struct ImageView;
class RenderTexture;
struct SkinMeshInfo;
struct GPUSkinningInfo;
struct SpriteRenderData;
namespace Glimmer
{
class PropertySheet;
struct TextureBinding;
}

// A texture-combiner set made by CreateTextureCombiners: the number of combiners and their
// descriptions (not owned). Made with new and freed with delete (DeleteTextureCombiners, or its
// owner once the device is gone).
struct TextureCombinersHandle
{
    int count;
    const Glimmer::TextureBinding* texEnvs;
};

// What CreateGpuProgram reports besides the program (gfx/device/GpuProgram.h).
struct GpuProgramCreateInfo;

// A pre-built sprite geometry record: a vertex range and a 16-bit index range.
struct SpriteGeometryRange
{
    const UInt8* vertices;  // packed vertices in the batch's layout
    int vertexCount;
    const UInt16* indices;
    int indexCount;
};

// Services of the layers above the device that it calls back (installed by the engine at start;
// any hook left null is skipped). The device cannot link against those layers directly.
struct GfxDeviceHooks
{
    // Skinning: bytes of one skin description (copied into the device's record array), pointing a
    // description at its mapped destination, the job run for each record, and the release of a
    // description's per-job buffer.
    size_t skinMeshInfoSize = 0;
    void (*setSkinDestination)(SkinMeshInfo* info, void* destination, int stride) = nullptr;
    int (*skinMeshJob)(SkinMeshInfo* info) = nullptr;
    void (*releaseSkinMeshInfo)(SkinMeshInfo* info) = nullptr;
    // Rebuilding GPU resources after the GL context lost its objects.
    void (*reloadAllTextures)(int unload, int load, void* context) = nullptr;
    void (*reloadAllShaders)() = nullptr;
    void (*reloadAllRenderTextures)() = nullptr;
    // Dropping every render texture's surfaces (ReleaseResources bit 0).
    void (*freeEveryRenderTexture)() = nullptr;
    // Presenting the finished frame through the platform's GL context.
    void (*presentFrameToContext)() = nullptr;
    // Device facts of the platform.
    int (*getPhysicalMemoryMB)() = nullptr;
    // Where the GL context's details go (renderer, vendor, version, the extension list), one line
    // a call without its newline; without it they are printed to the console.
    void (*logDeviceDetails)(const char* line) = nullptr;
    int (*getDeviceGeneration)() = nullptr;
    bool (*isSystemVersionInRange)(const char* low, const char* high) = nullptr;
    bool (*isMainDisplayMultisampled)() = nullptr;
    // Prepares the display and its GL context and answers the device made for it, or null.
    GfxDevice* (*initializeDisplayAndContext)() = nullptr;
    // The job scheduler; without it skinning jobs run at once on the calling thread.
    int (*beginJobGroup)(int jobCount) = nullptr;
    bool (*submitJob)(int group, int (*job)(void*), void* userData, void* result) = nullptr;
    void (*waitForJobGroup)(int group) = nullptr;
};
GfxDeviceHooks& GetGfxDeviceHooks();

// Monotonic seconds and absolute ticks used by the statistics (the platform clock).
double GfxGetMonotonicSeconds();
UInt64 GfxGetAbsoluteTicks();

class GfxDevice
{
public:
    GfxDevice();

    // ----- Lifetime and state
    // Unlinks every VBO still listed and frees the batching index buffer and pending properties.
    virtual ~GfxDevice();
    // Forget every cached hardware state so that the next setter issues its call.
    virtual void InvalidateState() = 0;
    virtual void SetUserPointer(void* pointer) { m_UserPointer = pointer; }
    virtual void Clear(UInt32 clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;
    virtual void SetRenderTargetInverted(bool inverted) { m_RenderTargetInverted = inverted; }
    virtual bool IsRenderTargetInverted() const { return m_RenderTargetInverted; }

    // ----- State objects: one device-owned object per distinct description, for the device's life.
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    // Logs "GfxDevice does not support recording".
    virtual void RecordSetBlendState(const DeviceBlendState* state, float alphaRef, int alphaRefPropertyID);
    // A null state changes nothing.
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    virtual bool GetSRGBWrite() { return m_SRGBWrite; }
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetScopedRenderFlag(bool enable) { m_ScopedRenderFlag = enable; }
    virtual bool GetScopedRenderFlag() const { return m_ScopedRenderFlag; }

    // ----- Matrices
    // SetWorldMatrix(world), then SetWorldScaleFlags(type & 3, (type >> 2) & 1).
    virtual void SetWorldMatrixAndType(const Matrix4x4f& world, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    // Also resets the world matrix to identity.
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    // instanceScale = (0, 0, 0, value).
    virtual void SetInverseScale(float invScale);
    virtual void SetWorldScaleFlags(int normalizationMode, bool oddNegativeScale) = 0;

    // ----- Fixed-function state
    virtual void SetFFLighting(bool lightingOn, bool separateSpecular, int colorMaterial) = 0;
    virtual void RecordSetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                   const ColorRGBAf& emissive, float shininess);
    virtual void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess) = 0;
    virtual void RecordSetColor(const ColorRGBAf& color);
    virtual void SetColor(const ColorRGBAf& color) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* values) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int* values) const = 0;

    // ----- Texture combiners and textures
    // Null when the pass cannot be drawn.
    virtual TextureCombinersHandle* CreateTextureCombiners(int count, const Glimmer::TextureBinding* texEnvs,
                                                           const Glimmer::PropertySheet* props,
                                                           bool usesVertexColorOrLighting, bool separateSpecular) = 0;
    // Frees the set and nulls the caller's pointer.
    virtual void DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle* textureCombiners, const Glimmer::PropertySheet* props) = 0;
    // A mip bias of positive infinity leaves the current bias unchanged.
    virtual void SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                            float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                     const Matrix4x4f& matrix) = 0;
    virtual void ReservedTextureOperation(void*) {}
    // Keeps the block's entries for the next program binding.
    virtual void SetMaterialProperties(const RendererPropertyBlock& block);

    // ----- GPU programs
    // CreateGpuProgramFromText (gfx/device/GpuProgram.h): null when the text is refused.
    virtual GpuProgram* CreateGpuProgram(const std::string& source, GpuProgramCreateInfo& output);
    virtual void SetShadersMainThread(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                                      const Glimmer::PropertySheet* props) = 0;
    // The device's threadable side (programs handed over with their packed values), null when it
    // takes them on the main thread. Asked at every pass: a virtual call, not a cast.
    virtual GfxThreadableDevice* AsThreadable() { return nullptr; }
    virtual bool IsShaderActive(int shaderType) const = 0;
    // Null is ignored.
    virtual void DestroySubProgram(GpuProgram* subprogram) = 0;
    virtual void ReservedProgramOperation(void*) {}

    // ----- Lights and fog
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxLight& data) = 0;
    virtual void SetAmbient(const ColorRGBAf& ambient) = 0;
    virtual void RecordEnableFog(const GfxFogParams& fog);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // ----- Vertex buffers
    // The new buffer is linked into the device's list.
    virtual VBO* CreateVBO() = 0;
    // Unlinks and deletes; null accepted.
    virtual void DeleteVBO(VBO* vbo) = 0;
    // One shared instance, created on first use.
    virtual DynamicVBO& GetDynamicVBO() = 0;

    // ----- CPU skinning and dynamic batching
    virtual void BeginSkinning(int maxSkinCount);
    // False (and the description released) when the destination's stream cannot be mapped.
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();

    // Index-only batching of meshes that share one vertex buffer and one world transform.
    virtual void BeginDynamicBatching(const ChannelAssigns& shaderChannels, PrimitiveType topology);
    // Answers the batch's mesh count. A mesh whose indices would not fit the scratch buffer is
    // refused (logged, the batch unchanged).
    virtual int DynamicBatchMesh(int firstVertex, int vertexCount, const UInt16* const& indexData,
                                 int indexByteOffset, int indexCount);
    virtual void EndDynamicBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType);

    // Copying batching into the dynamic buffer.
    virtual void BeginDynamicBatchingCopy(const ChannelAssigns& shaderChannels, UInt32 channelMask, int vertexCount,
                                          int indexCount, PrimitiveType topology);
    // Answers the batch's mesh count. A mesh that would overrun the chunk asked for is refused
    // (logged, the batch unchanged). `sourceChannels` are the six channel pointers and strides of
    // the source vertex data.
    virtual int DynamicBatchMeshCopy(const Matrix4x4f& matrix, const UInt8* const* sourceChannels,
                                     const int* sourceStrides, int firstVertex, int vertexCount,
                                     const UInt16* const& indexData, int indexByteOffset, int indexCount);
    virtual void EndDynamicBatchingCopy(int transformType);
    // Ends a copy batch without drawing it: the chunk is released and kept, so that
    // DrawDynamicBatchRange can draw its parts with different passes in between. False, with the
    // chunk released empty, when nothing was copied or the dynamic buffer cannot draw parts; else
    // `serial` is what DrawDynamicBatchRange checks the chunk by.
    virtual bool EndDynamicBatchingCopyKept(UInt32& serial);
    // Indices written into the copy batch so far (where the next mesh's indices start).
    int GetDynamicBatchCopyIndices() const { return (int)m_CopyBatch.indicesWritten; }
    // Draws indices [firstIndex, firstIndex + indexCount) of the chunk EndDynamicBatchingCopyKept
    // kept, its vertices in world space (the world matrix identity, with transformType), counting
    // meshCount meshes as one batch from two on. False, with nothing drawn, once another chunk was
    // taken since.
    virtual bool DrawDynamicBatchRange(const ChannelAssigns& channels, UInt32 serial, int firstIndex, int indexCount,
                                       int vertexCount, int meshCount, int transformType);
    virtual int DynamicBatchSpriteCopy(const Matrix4x4f* matrix, const SpriteGeometryRange& geometry,
                                       const SpriteRenderData* rendererData);
    // One batch with d draw calls, t triangles and v vertices.
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);

    // ----- GPU skinning (not offered: no-ops)
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() { return nullptr; }
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo*) {}
    virtual void SkinOnGPU(GPUSkinningInfo*, bool) {}
    virtual void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) {}
    virtual void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) {}

    // ----- Render surfaces
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples,
                                                         int depth, TextureDimension dim, int format,
                                                         UInt32 createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples,
                                                         TextureDimension dim, int depthFormat,
                                                         UInt32 createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& rs) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                  int mipLevel, int face) = 0;
    // Forwards to SetRenderTargets without the flags.
    virtual void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                           RenderSurfaceHandle depthHandle, int mipLevel, int face, UInt32 flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& rs) = 0;
    virtual void TargetContentsHook() {}
    virtual void SurfaceHookA(void*) {}
    virtual void SurfaceHookB(void*) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceHandle rs) { m_BackBufferColor = rs; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceHandle rs) { m_BackBufferDepth = rs; }
    // Both sides at most the maximum render-texture size; the formats are not read.
    virtual bool IsRenderTextureSizeSupported(int width, int height, int colorFormat, int depthFormat);
    virtual void TagRenderTextureID(TextureID, int, int) {}

    // ----- Textures
    // 1, 2, 3, ...; IDs are never reused.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    virtual void* PassTextureData(void* data) { return data; }
    // Enters (or replaces) the device texture name of a texture ID.
    virtual void RegisterNativeTexture(TextureID texture, UInt32 nativeName);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, UInt8* srcData, int width, int height,
                                 int format, int mipCount, int skipMipLevels, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, UInt8* srcData, int mipLevel, int x, int y, int width,
                                        int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, UInt8* srcData, int faceDataSize, int size, int format,
                                   int mipCount, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, UInt8* srcData, int width, int height, int depth, int format,
                                 int mipCount) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    // ----- Frame
    virtual bool SkipFrameStartReset() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void FrameHookA(void*) {}
    virtual bool FrameQueryA() { return true; }
    // Waits until the hardware has finished all submitted work.
    virtual void FinishRendering() = 0;
    virtual UInt32 InsertCPUFence() { return 0; }
    virtual UInt32 GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(UInt32) {}
    virtual void FrameHookB(int) = 0;
    virtual void FrameHookC(int) = 0;

    // ----- Immediate mode
    // Shape 0 cube, 1 ball; any other logs "Unknown ImmediateShape" and draws nothing.
    virtual void ImmediateShape(float x, float y, float z, float scale, int shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(PrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;

    // ----- Read-back and fixed-function programs
    // RGBA bytes of the rectangle into dest (width × height × 4 bytes).
    virtual bool ReadPixelsRGBA(int x, int y, int width, int height, UInt8* dest) = 0;
    virtual bool ReadbackImage(ImageView& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width,
                                       int height) = 0;
    virtual void ApplyFixedFunctionState(bool immediateMode) = 0;
    virtual void ReservedStateHook(void*) {}
    virtual bool IsPositionRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsNormalRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void ReservedHook(void*) {}

    // ----- Statistics
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void ReservedStatsHook(void*) {}

    // ----- Shader cache and render-texture formats
    virtual void ReloadResources() = 0;
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual bool ReservedQuery() { return false; }
    virtual UInt32 QueryNativeTexture(TextureID) const { return 0; }
    // The texture-ID map's name for the ID, 0 when there is none.
    virtual UInt32 GetNativeTextureName(TextureID texture) const;
    virtual void ReservedOperation1(void*) {}
    virtual UInt32 CreateObjectID();
    virtual void FreeObjectID(UInt32) {}
    virtual void ReservedOperation2(void*) {}
    virtual void ReservedOperation3(void*) {}
    virtual void ReservedOperation4(void*) {}
    virtual void ReservedOperation5(void*) {}
    virtual void ReservedOperation6(void*) {}
    virtual void ReservedOperation7(void*) {}
    virtual int ReservedOperation8() { return 0; }
    virtual void ReservedOperation9(void*) {}
    virtual void ReservedOperation10(void*) {}
    virtual void ReservedOperation11(void*) {}
    virtual void ReservedOperation12(void*) {}
    virtual void ReservedOperation13(void*) {}
    virtual void ReservedOperation14(void*) {}
    virtual void ReservedOperation15(void*) {}
    virtual void ReservedOperation16(void*) {}
    virtual void ReservedOperation17(void*) {}
    virtual void ReservedOperation18(void*) {}

    // ----- Non-virtual helpers
    // 49,152: the capacity of the index-only batching scratch buffer.
    static int GetMaxDynamicBatchIndices() { return kMaxDynamicBatchIndices; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool v) { m_InsideFrame = v; }
    int GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_RenderTexturesUpright; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    // A request to give back GPU memory: bit 0 drops the surfaces of every render texture (they
    // are made again when next used).
    void ReleaseResources(int request);
    void SetActiveRenderTexture(RenderTexture* rt) { m_ActiveRenderTexture = rt; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const Vector4f& GetInstanceScale() const { return m_InstanceScale; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    void* GetUserPointer() const { return m_UserPointer; }
    // The live buffers made by CreateVBO, oldest first.
    VBO* GetFirstVBO() const { return m_VBOListHead; }

    // The index-only batch being built (for tests and the render loops' statistics).
    const UInt16* GetBatchIndices() const { return m_BatchIndices; }
    int GetBatchIndexCount() const { return (int)m_Batch.indexCount; }

    // The live-buffer list: CreateVBO links what it makes, DeleteVBO unlinks.
    void LinkVBO(VBO* vbo);
    void UnlinkVBO(VBO* vbo);

protected:
    static constexpr int kMaxDynamicBatchIndices = 49152;

    BuiltinShaderParamValues m_BuiltinParamValues;
    Vector4f m_InstanceScale;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    RenderTexture* m_ActiveRenderTexture;
    int m_Renderer;
    bool m_RenderTexturesUpright;
    void* m_UserPointer;
    RenderSurfaceHandle m_BackBufferColor;
    RenderSurfaceHandle m_BackBufferDepth;
    VBO* m_VBOListHead;
    VBO* m_VBOListTail;
    // Entries of the last SetMaterialProperties, applied by the next program binding.
    dynamic_array<UInt8> m_PendingMaterialProperties;
    dynamic_array<float> m_PendingMaterialFloats;

    bool m_RenderTargetInverted;
    bool m_SRGBWrite;
    bool m_ScopedRenderFlag;

private:
    // Index-only batch.
    struct IndexBatch
    {
        ChannelAssigns channels;
        PrimitiveType topology;
        UInt32 indexCount;
        UInt32 vertexCount;
        UInt32 meshCount;
        UInt32 minVertex;
        UInt32 maxVertex;  // one past the highest vertex
        UInt64 startTicks;
    };
    // Copying batch.
    struct CopyBatch
    {
        ChannelAssigns channels;
        PrimitiveType topology;
        UInt32 channelMask;
        UInt32 maxVertices;
        UInt32 maxIndices;
        UInt32 stride;
        UInt32 verticesWritten;
        UInt32 indicesWritten;
        UInt32 meshCount;
        UInt8* vertexWrite;
        UInt16* indexWrite;
        bool haveChunk;
        // Every colour copied so far is opaque white (or the batch has no colours).
        bool coloursWhite;
        // The kept chunk's colours were all opaque white.
        bool keptColoursWhite;
        UInt64 startTicks;
    };

    UInt16* m_BatchIndices;
    IndexBatch m_Batch;
    CopyBatch m_CopyBatch;

    // Skinning.
    int m_SkinJobGroup;
    dynamic_array<UInt8> m_SkinRecords;  // records of (description bytes, destination VBO*)
    int m_SkinRecordCount;
};

// Base of devices that take complete texture-combiner and shader bindings in one call.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Logs "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead".
    void SetShadersMainThread(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                              const Glimmer::PropertySheet* props) override;

    virtual void ThreadableHook(void*) {}
    virtual bool IsThreadable() const { return true; }
    GfxThreadableDevice* AsThreadable() final { return this; }
    // Prepared per-unit texture data (a prepared environment per combiner) and their colours.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle* textureCombiners,
                                               const struct PreparedTexEnv* texEnvData,
                                               const Vector4f* texColors) = 0;
    virtual void SetShadersThreadable(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                                      UInt8 const* const paramsBuffer[6]) = 0;
    // Asks the program for its variant of a fog mode, built with the sub-program's parameter set
    // of that mode (of the first mode for a negative one) and its channel assignment. Answers the
    // fog mode the variant implements (0: draw without fog).
    virtual int CreateProgramFogVariant(GpuProgram* program, int fogMode, GpuProgramParameters& fogParams,
                                        ChannelAssigns& channels) = 0;
};

// Graphics start-up: lets the platform prepare its display and context (which creates the device),
// installs the device and derives the deferred-lighting capability. False when there is no device.
bool InitializeGfxDevice();

// The installed device (the OpenGL ES 2.0 device made at graphics start-up), null before.
GfxDevice& GetGfxDevice();
GfxDevice& GetRealGfxDevice();
GfxDevice& GetGfxDeviceOrOverride();
void SetGfxDevice(GfxDevice* device);
bool IsGfxDeviceCreated();
GfxDevice* GetGfxDevicePointer();
