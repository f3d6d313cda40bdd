#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/PPtr.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/device/TextureBinding.h"
#include "gfx/shader/ShaderErrors.h"
#include "gfx/shader/ShaderState.h"

// The run-time form of a shader text: a RuntimeShader holds its subshaders in order, each a list
// of passes. Passes are reference counted (plain counts, main thread) and shared between
// subshaders and shaders when a fallback or UsePass borrows them; the runtime shader owns its
// subshaders. Built from a parse tree by CompileShader (ShaderCompiler.cpp), applied to the device
// by Pass::ApplyPass (PassApply.cpp). Main thread only.

class Shader;
struct TextureCombinersHandle;

namespace Glimmer
{
class PropertySheet;
class TexEnv;

// ----- Tags: names and values share one table of case-insensitive texts; an ID is the number of
// entries the table held when the text was first seen and never changes while the table lives.
int GetShaderTagID(const std::string& text);
// "<unknown tag>" for an ID the table does not hold.
const std::string& GetShaderTagName(int id);
// Empties the table (shader-system shutdown).
void ClearShaderTagTable();
typedef std::map<int, int> ShaderTagMap;  // tag name ID -> tag value ID

// Light modes, the index of a pass's "LIGHTMODE" tag value.
enum LightMode
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrepassBase,
    kLightModePrepassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeCount
};
// "ALWAYS" ... "SHADOWCOLLECTOR"; null outside 0..9.
const char* GetLightModeName(int mode);
// The mode whose name equals `text` ignoring ASCII case, -1 when none.
int FindLightModeByName(const std::string& text);

// A render queue text: "BACKGROUND" 1000, "GEOMETRY" 2000, "ALPHATEST" 2450, "TRANSPARENT" 3000,
// "OVERLAY" 4000, case ignored, optionally followed by a signed decimal offset. False when the text
// names no queue (value unchanged).
bool ParseRenderQueue(const std::string& text, int& value);

// The LOD limit every runtime shader follows unless it has its own; starts at 2147483647.
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

// Render paths of RuntimeShader::GetPathSubShader.
enum RenderPath
{
    kRenderPathVertexLit = 0,
    kRenderPathVertexLitLightmaps = 1,
    kRenderPathForward = 2,
    kRenderPathDeferred = 3,
    kRenderPathCount = 4
};

class Pass
{
public:
    enum Kind
    {
        kNormal = 0,
        kUsePassKind = 1,  // never supported
        kGrab = 2
    };

    explicit Pass(int kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // Deletes the pass when the count reaches 0 (which releases its device state and programs).
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Sets the pass up on the device for the next draws with `sheet` (the material's values; may
    // be null). Answers the channel assignment to draw with; null for a grab pass.
    const ChannelAssigns* ApplyPass(UInt32 stateHash, const PropertySheet* sheet);
    // Completes the channel assignment (a second call changes nothing) and answers the vertex
    // source channels the pass needs.
    UInt32 ResolveChannels(const PropertySheet* sheet);
    // The bindings of a pass that declared none.
    void BindDefaultChannels(const PropertySheet* sheet);
    // MurmurHash2 of the pass's identity, the two words and the current parameter values of its
    // programs' chosen variants; no heap traffic for up to 1984 bytes of values.
    UInt32 ComputeParameterHash(UInt32 k0, UInt32 k1, const PropertySheet* sheet);

    // 0-9 from the "LIGHTMODE" tag (or lighting), also stores GetLightModeInfo; an unknown text is
    // reported into `errors` when given and gives 0.
    int ComputeLightMode(ShaderErrors* errors = nullptr);
    int GetLightMode() const { return m_LightModeInfo >> 16; }
    int GetLightModeInfo() const { return m_LightModeInfo; }
    // The "LIGHTMODE" tag value text, "" without one.
    const std::string& GetLightModeTagText() const;
    // Creates the device state of a normal pass on first success.
    bool IsSupported(const PropertySheet* sheet);
    void ReleaseDeviceState();

    int GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    UInt32 GetProgramChannelMask() const { return m_ProgramChannelMask; }
    void AddProgramChannelMask(UInt32 mask) { m_ProgramChannelMask |= mask; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    std::vector<TextureBinding>& GetTextureStages() { return m_TextureStages; }
    const std::vector<TextureBinding>& GetTextureStages() const { return m_TextureStages; }
    TextureCombinersHandle* GetDeviceState() const { return m_DeviceState; }
    int GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int propertyID) { m_GrabTextureName = propertyID; }

    // The non-built-in property IDs the pass reads (sorted, each once) and the sum of their value
    // sizes. RegisterUsedProperty ignores -1 and built-in IDs and answers whether the ID was new.
    bool RegisterUsedProperty(int propertyID, int byteSize);
    bool UsesProperty(int propertyID) const;
    const std::vector<int>& GetUsedProperties() const { return m_UsedProperties.names; }
    unsigned GetUsedPropertyBytes() const { return (unsigned)m_UsedProperties.valueSize; }
    // The set program building registers its parameters in.
    PropertyNamesSet& GetUsedPropertySet() { return m_UsedProperties; }

private:
    ~Pass();
    const ChannelAssigns* ApplyGrabPass();

    ShaderState m_State;
    ChannelAssigns m_Channels;
    UInt32 m_ProgramChannelMask = 0;
    std::string m_Name;
    int m_Kind;
    std::vector<TextureBinding> m_TextureStages;
    TextureCombinersHandle* m_DeviceState = nullptr;
    int m_RefCount = 1;
    int m_LightModeInfo = 0;
    ShaderTagMap m_Tags;
    int m_GrabTextureName = -1;
    PropertyNamesSet m_UsedProperties;
};

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes over the caller's reference; counted.
    void AppendPass(Pass* pass);
    // Puts the pass first with a reference of its own; counted.
    void InsertPassAtFront(Pass* pass);
    // Appends to `target`, with a reference each, every pass of this array named `name`; answers
    // how many.
    int AppendPassesNamed(const std::string& name, SubShader& target) const;
    // A new subshader sharing the source's passes, for a fallback.
    static SubShader* CopyForFallback(const SubShader& source);

    // May remove passes; see the support rules in RuntimeShader.cpp.
    bool IsSupported(const PropertySheet* sheet);
    void ComputeFlags(ShaderErrors* errors = nullptr);
    // Index among the first GetPassCount passes whose light mode tag names `mode`, -1 else.
    int FindPassByLightMode(int mode) const;
    void ComputeChannelMask(const PropertySheet* sheet);

    int GetPassCount() const { return m_PassCount; }
    int GetTotalPassCount() const { return (int)m_Passes.size(); }
    Pass* GetPass(int index) const { return m_Passes[index]; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int GetTag(int tagID) const;
    UInt32 GetChannelMask() const { return m_ChannelMask; }
    std::vector<int>& GetUsedPropertyIDs() { return m_UsedPropertyIDs; }
    const std::vector<int>& GetUsedPropertyIDs() const { return m_UsedPropertyIDs; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetPathFlags() const { return m_PathFlags; }
    bool HasForwardAdd() const { return m_HasForwardAdd; }
    bool ForwardAddUsesShadows() const { return m_ForwardAddUsesShadows; }
    bool OnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft; }
    bool CastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetShadowCollectorPassIndex() const { return m_ShadowCollectorPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    std::vector<Pass*> m_Passes;
    int m_PassCount = 0;
    ShaderTagMap m_Tags;
    UInt32 m_ChannelMask = 0;
    std::vector<int> m_UsedPropertyIDs;
    int m_LOD = 0;
    int m_PathFlags = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardAddUsesShadows = false;
    bool m_OnlyShadowPassesLeft = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    int m_RenderQueue = -1;
};

class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Recomputes every subshader's flags, the per-path choice, the active subshader, the queue and
    // the ignore-projector flag. Runs after each build and whenever an LOD limit changes.
    void UpdateSubShaderChoice(ShaderErrors* errors = nullptr);
    // The value ID of a tag, -1 when absent: from the active subshader, or (activeOnly false) from
    // the first subshader that has it.
    int GetTag(int tagID, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    // The shader name paired with `name` in the dependencies, null when none.
    const std::string* FindDependency(const std::string& name) const;
    // A new sheet copying the defaults (reference 1, the caller's).
    PropertySheet* CreatePropertySheet() const;
    void ReleaseDeviceStates();
    void UpdateStateProperties(UInt32 hash, const PropertySheet* sheet);

    // The subshaders in order; the runtime shader owns them.
    std::vector<SubShader*>& GetSubShaders() { return m_SubShaders; }
    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    int GetSubShaderCount() const { return (int)m_SubShaders.size(); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetPathSubShader(int path) const { return m_PathSubShader[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    std::vector<int>& GetStatePropertyIDs() { return m_StatePropertyIDs; }
    const std::vector<int>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }
    // The defaults of the property block; never null.
    const PropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
    PropertySheet& GetDefaultProperties() { return *m_DefaultProperties; }
    const std::string& GetCustomEditor() const { return m_CustomEditor; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    typedef std::vector<std::pair<std::string, std::string>> Dependencies;
    const Dependencies& GetDependencies() const { return m_Dependencies; }

private:
    friend struct RuntimeShaderBuilder;
    std::vector<SubShader*> m_SubShaders;
    int m_PathSubShader[kRenderPathCount];
    int m_ActiveSubShader = 0;
    int m_RenderQueue = 2000;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    std::vector<int> m_StatePropertyIDs;
    PropertySheet* m_DefaultProperties;
    std::string m_CustomEditor;
    std::string m_FallbackName;
    Dependencies m_Dependencies;
};

// MurmurHash2 over the float values of the listed properties (seed 0x9747b28c); 0 for an empty
// list. No heap traffic for up to 496 IDs.
UInt32 ComputeFloatPropertyHash(const int* propertyIDs, int count, const PropertySheet* sheet);
inline UInt32 ComputeFloatPropertyHash(const std::vector<int>& propertyIDs, const PropertySheet* sheet)
{
    return ComputeFloatPropertyHash(propertyIDs.data(), (int)propertyIDs.size(), sheet);
}

// ----- Building

// Shaders found by name while building (fallback, dependencies, UsePass): the Shader asset's
// dependency list.
typedef std::vector<PPtr<Shader>> FoundShaders;

// Parses `text` for `rendererType` and builds its runtime shader. Answers none when the text does
// not parse, has errors, or no subshader can run (then the warning "No subshaders can run on this
// graphics card" unless the text said Fallback Off). `outTree` (may be null) receives the parse
// tree even without a runtime shader; the caller destroys it with DestroyParserShader.
RuntimeShader* CompileShader(const char* text, unsigned length, FoundShaders& foundShaders, bool useFoundOnly,
                             ParserShader** outTree, ShaderErrors& errors, int rendererType);
RuntimeShader* BuildRuntimeShader(const ParserShader& tree, FoundShaders& foundShaders, bool useFoundOnly,
                                  ShaderErrors& errors);

// Once per process until CleanupShaderSystem: the global LOD, the global property sheet, the six
// default texture environments. Later calls do nothing.
void InitShaderSystem();
bool IsShaderSystemInitialized();
void CleanupShaderSystem();

// ----- Grab passes

// Forgets the recorded grabs; returns them to the temporary render-texture pool unless the process
// is tearing the shader system down.
void ResetGrabTextures();
// Returns every grabbed texture to the pool and empties the list.
void ReleaseGrabTextures();
// Forgets the grabs without returning them (shader-system teardown, when the pool is gone).
void ForgetGrabTextures();

// Binds a vertex source for texture stage or program texture parameter `index` as the texture's
// coordinate generation asks: the normal for modes 1, 4 and 5, nothing for 2, else the first uv.
void BindCoordinatesFor(ChannelAssigns& channels, int texturePropertyID, int index, const PropertySheet* sheet);

// What grab passes need of cameras and render textures, which live above gfx. The cameras install
// these when their manager is set up (render/camera/GrabPasses.h); without them (all null) a grab
// pass does nothing.
struct GrabPassHooks
{
    // The current camera's state; false when there is no current camera.
    bool (*getCameraState)(int pixelRect[4], bool* hdr, float projection[16]) = nullptr;
    // Size of the active render texture; false when the back buffer is the target.
    bool (*getActiveRenderTextureSize)(int* width, int* height) = nullptr;
    // A temporary render texture from the pool, null on failure.
    void* (*getTemporary)(int width, int height, int depth, int format, int flags, int readWrite,
                          int antiAliasing) = nullptr;
    void (*releaseTemporary)(void* texture) = nullptr;
    // Copies the pixel rectangle of the current target into the texture (flip sign negative),
    // sets bilinear filtering and makes it the global texture `propertyID`.
    void (*grabInto)(void* texture, const int pixelRect[4], int propertyID) = nullptr;
};
GrabPassHooks& GetGrabPassHooks();

// The device's fixed-function helpers: the environment of a texture property of any dimension, and
// its dimension and coordinate generation mode.
TexEnv* GetTexEnvAnyDimension(int propertyID, const PropertySheet* sheet);
void GetTextureInfo(int propertyID, const PropertySheet* sheet, int* dimension, int* texGen);
}
