/*
 * Turns a pass's parsed render state into device state and applies it for a draw. BuildFrom copies
 * the parsed values as literals or property references and creates the first cache entry.
 * CollectPropertyIDs finds the properties that shape the blend, depth, raster and stencil objects;
 * a hash of their values keys m_Cache, which GetDeviceStates fills. Apply sets fog, programs,
 * material and colour through the GraphicsHelper functions, which resolve references against a
 * property sheet, and then sets the cached state objects.
 */
#include "gfx/shader/ShaderState.h"

#include <algorithm>
#include <cstring>

#include "gfx/device/GfxDevice.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ShaderProgram.h"

// While false, Apply leaves the device's stencil state as it was.
bool ShaderPassStencilPermission = true;
// Fog mode for passes whose own mode is -1; 0 turns fog off for them.
int g_GlobalFogMode = 0;

namespace GraphicsHelper
{
float Resolve(const Glimmer::FloatValue& value, const Glimmer::PropertySheet* sheet)
{
    if (value.propertyID == -1)
        return value.value;
    return LookupFloat(sheet, FastPropertyName(value.propertyID));
}

// A whole-colour reference takes precedence and the four channels are then ignored. Otherwise each
// channel resolves on its own, so literals and property references can be mixed in one colour.
ColorRGBAf Resolve(const Glimmer::ColorValue& color, const Glimmer::PropertySheet* sheet)
{
    if (color.wholeColorID != -1)
    {
        const Vector4f& v = LookupVector(sheet, FastPropertyName(color.wholeColorID));
        return ColorRGBAf(v.x, v.y, v.z, v.w);
    }
    return ColorRGBAf(Resolve(color.channels[0], sheet), Resolve(color.channels[1], sheet),
                      Resolve(color.channels[2], sheet), Resolve(color.channels[3], sheet));
}

void ClearActiveTarget(UInt32 flags, const ColorRGBAf& color, float depth, int stencil)
{
    GetGfxDevice().Clear(flags, color, depth, stencil);
}

// The alpha reference travels beside the state object instead of inside it, so a material can
// change it without a new cached blend state.
void SetBlendState(const DeviceBlendState* state, const Glimmer::FloatValue& alphaRef,
                   const Glimmer::PropertySheet* sheet)
{
    GetGfxDevice().SetBlendState(state, Resolve(alphaRef, sheet));
}

void SetMaterial(const Glimmer::ColorValue& ambient, const Glimmer::ColorValue& diffuse,
                 const Glimmer::ColorValue& specular, const Glimmer::ColorValue& emission,
                 const Glimmer::FloatValue& shininess, const Glimmer::PropertySheet* sheet)
{
    GetGfxDevice().SetMaterial(Resolve(ambient, sheet), Resolve(diffuse, sheet), Resolve(specular, sheet),
                               Resolve(emission, sheet), Resolve(shininess, sheet));
}

// Both arrays are indexed by program slot, and a null entry means the slot is empty. A device
// without a threadable interface reads the sheet directly; otherwise the values are packed first,
// so the call carries plain bytes and no sheet.
void SetShaders(GpuProgram* programs[6], const GpuProgramParameters* params[6],
                const Glimmer::PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    GfxThreadableDevice* threadable = device.AsThreadable();
    if (!threadable)
    {
        device.SetShadersMainThread(programs, params, sheet);
        return;
    }
    // Each program's values are packed from the sheet into a buffer of its own, handed over with
    // the programs and freed afterwards.
    std::vector<UInt8> buffers[6];
    const UInt8* bufferPointers[6] = {};
    for (int i = 0; i < 6; ++i)
        if (programs[i] && params[i])
        {
            // The extra 16 bytes also keep the buffer non-empty when a set has no values, so the
            // pointer taken below is never null for a filled slot.
            buffers[i].resize(params[i]->GetValuesSize() + 16);
            params[i]->PrepareValues(sheet, buffers[i].data());
            bufferPointers[i] = buffers[i].data();
        }
    // The buffers are locals that die on return, so the pointers must not be used after this call.
    threadable->SetShadersThreadable(programs, params, bufferPointers);
}

namespace
{
// The last member stays false until the first SetColor call, which tells a real colour from this
// initial one.
ColorSource g_LastColorSource = {Glimmer::MakeColor(0, 0, 0, 0), ColorRGBAf(), false};
}

void SetColor(const Glimmer::ColorValue& color, const Glimmer::PropertySheet* sheet)
{
    const ColorRGBAf resolved = Resolve(color, sheet);
    // Keeps the unresolved value next to the resolved one, so a reader can tell whether the colour
    // came from a property.
    g_LastColorSource = ColorSource{color, resolved, true};
    GetGfxDevice().SetColor(resolved);
}

const ColorSource& GetLastColorSource() { return g_LastColorSource; }

// Passes the mode through unchanged; Apply handles mode 0 itself and calls DisableFog instead.
void EnableFog(int mode, const Glimmer::FloatValue& start, const Glimmer::FloatValue& end,
               const Glimmer::FloatValue& density, const Glimmer::ColorValue& color,
               const Glimmer::PropertySheet* sheet)
{
    GfxFogParams fog;
    fog.mode = mode;
    fog.start = Resolve(start, sheet);
    fog.end = Resolve(end, sheet);
    fog.density = Resolve(density, sheet);
    fog.color = Resolve(color, sheet);
    GetGfxDevice().EnableFog(fog);
}
}

namespace Glimmer
{
namespace
{
// A parse-time value becomes (value, -1) for a literal and (0, ID) for a property reference.
FloatValue Convert(const FloatValue& v)
{
    return v.propertyID == -1 ? v : FloatValue{0.0f, v.propertyID};
}

// A whole-colour reference drops its channel values: with wholeColorID 12 the result is four zero
// literals and 12.
ColorValue Convert(const ColorValue& c)
{
    if (c.wholeColorID != -1)
        return ColorValue{{MakeLiteral(0), MakeLiteral(0), MakeLiteral(0), MakeLiteral(0)}, c.wholeColorID};
    return ColorValue{{Convert(c.channels[0]), Convert(c.channels[1]), Convert(c.channels[2]),
                       Convert(c.channels[3])},
                      -1};
}

// The two structs order their members differently: the parsed set starts with pass and ends with
// compare, while the face starts with compare. All four have the same type, so a swapped pair
// would still compile.
ShaderState::StencilFace ConvertSet(const StencilSet& s)
{
    return ShaderState::StencilFace{Convert(s.compare), Convert(s.pass), Convert(s.fail), Convert(s.zFail)};
}

// Limits values that can come from a material property to the range the device enum accepts: with
// limits 0 and 10, 12 becomes 10 and -3 becomes 0.
int ClampState(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// A face counts as default only when it holds the literals 8, 0, 0, 0. A property reference never
// does, even if the property currently has the default value, because another sheet may change it.
bool IsDefaultFace(const ShaderState::StencilFace& f)
{
    const FloatValue* v[] = {&f.compare, &f.pass, &f.fail, &f.zFail};
    const float defaults[] = {8, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (v[i]->propertyID != -1 || v[i]->value != defaults[i])
            return false;
    return true;
}
}

ShaderState::ShaderState()
    : m_StencilRef(MakeLiteral(0)), m_Lighting(false), m_SeparateSpecular(false), m_FogMode(0),
      m_ColorMaterialMode(0), m_UnsupportedProgram(false), m_Rehash(false)
{
    const FloatValue zero = MakeLiteral(0);
    m_AlphaTestReference = m_Shininess = zero;
    m_Color = m_Diffuse = m_Ambient = m_Specular = m_Emission = MakeColor(0, 0, 0, 1);
    m_FogStart = m_FogEnd = m_FogDensity = zero;
    m_FogColor = MakeColor(0, 0, 0, 1);
    // SetProgram and ReleasePrograms test these pointers, so they must be null from the start.
    for (auto& p : m_Programs)
        p = nullptr;
    for (auto& v : m_Blend)
        v = zero;
    for (auto& v : m_Depth)
        v = zero;
    for (auto& v : m_Raster)
        v = zero;
    m_StencilReadMask = m_StencilWriteMask = MakeLiteral(255);
    // These are the values IsDefaultFace looks for, so an unbuilt state leaves the stencil test
    // off.
    for (auto& s : m_Stencil)
        s = StencilFace{MakeLiteral(8), zero, zero, zero};
}

ShaderState::~ShaderState()
{
    ReleasePrograms();
}

void ShaderState::BuildFrom(const ParserState& p)
{
    m_AlphaTestReference = Convert(p.alphaTestReference);
    m_Shininess = Convert(p.shininess);
    m_Color = Convert(p.color);
    m_Diffuse = Convert(p.diffuse);
    m_Ambient = Convert(p.ambient);
    m_Specular = Convert(p.specular);
    m_Emission = Convert(p.emission);
    m_StencilRef = Convert(p.stencilRef);
    m_Lighting = p.lighting;
    m_SeparateSpecular = p.separateSpecular;
    m_FogStart = Convert(p.fogStart);
    m_FogEnd = Convert(p.fogEnd);
    m_FogDensity = Convert(p.fogDensity);
    m_FogColor = Convert(p.fogColor);
    m_FogMode = p.fogMode;
    m_ColorMaterialMode = p.colorMaterialMode;
    // This order defines what each m_Blend index means: 0-3 factors, 4-5 operations, 6 colour
    // mask, 7 alpha test, 8 alpha to mask. GetDeviceStates and CollectPropertyIDs use the same
    // numbers, so a change here must be made there too.
    const FloatValue* blend[] = {&p.srcBlend, &p.dstBlend, &p.srcBlendAlpha, &p.dstBlendAlpha, &p.blendOp,
                                 &p.blendOpAlpha, &p.colorMask, &p.alphaTestCompare, &p.alphaToMask};
    for (int i = 0; i < 9; ++i)
        m_Blend[i] = Convert(*blend[i]);
    m_Depth[0] = Convert(p.depthWrite);
    m_Depth[1] = Convert(p.depthCompare);
    m_Raster[0] = Convert(p.cull);
    m_Raster[1] = Convert(p.offsetUnits);
    m_Raster[2] = Convert(p.offsetFactor);
    m_StencilReadMask = Convert(p.stencilReadMask);
    m_StencilWriteMask = Convert(p.stencilWriteMask);
    m_Stencil[0] = ConvertSet(p.stencil);
    m_Stencil[1] = ConvertSet(p.stencilFront);
    m_Stencil[2] = ConvertSet(p.stencilBack);
    // Must come after all the conversions, since it bakes them into device objects. On a fresh
    // state this becomes entry 0 with hash 0, which IsSupported inspects and Apply falls back to.
    GetDeviceStates(0, GetGlobalPropertySheet());
}

// Takes its own reference, so the caller keeps the one it holds. Null or an out-of-range slot
// changes nothing. An unsupported program is not stored but marks the whole state unsupported, and
// ReleasePrograms does not clear that mark.
void ShaderState::SetProgram(int slot, Program* program)
{
    if (!program || slot < 0 || slot >= kProgramSlotCount)
        return;
    if (!program->IsSupported())
    {
        m_UnsupportedProgram = true;
        return;
    }
    // The new reference is taken before the old one is dropped, so setting the program already in
    // the slot cannot destroy it.
    program->AddRef();
    if (m_Programs[slot])
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

void ShaderState::ReleasePrograms()
{
    for (auto& p : m_Programs)
        if (p)
        {
            p->Release();
            // Cleared so that a later call, or the destructor, does not release the same reference
            // twice.
            p = nullptr;
        }
}

bool ShaderState::UsesShadowKeywords() const
{
    for (Program* p : m_Programs)
        if (p && p->UsesShadowKeywords())
            return true;
    return false;
}

// Rebuilds this state's own property list and adds its IDs to the caller's list, which can gather
// several states; neither receives an ID twice. ComputeHash works from this list, so it has to be
// collected before hashes mean anything.
void ShaderState::CollectPropertyIDs(const PropertySheet* sheet, std::vector<int>& ids)
{
    m_PropertyIDs.clear();
    m_Rehash = false;
    // Only values baked into the device state objects belong here. Colours, fog, shininess, the
    // alpha reference and the stencil reference are resolved on every Apply and need no hash.
    std::vector<const FloatValue*> values = {&m_Blend[7], &m_Blend[0], &m_Blend[1], &m_Blend[2], &m_Blend[3],
                                             &m_Blend[6], &m_Blend[8], &m_Blend[4], &m_Blend[5],
                                             &m_Depth[0], &m_Depth[1], &m_Raster[0], &m_Raster[1], &m_Raster[2],
                                             &m_StencilReadMask, &m_StencilWriteMask};
    for (StencilFace& f : m_Stencil)
        for (const FloatValue* v : {&f.compare, &f.pass, &f.fail, &f.zFail})
            values.push_back(v);
    for (const FloatValue* v : values)
    {
        // The unsigned comparison skips literals as well, since -1 becomes 0xFFFFFFFF, along with
        // IDs from 0x40000000 up.
        if ((unsigned)v->propertyID >= 0x40000000u)
            continue;
        if (std::find(m_PropertyIDs.begin(), m_PropertyIDs.end(), v->propertyID) == m_PropertyIDs.end())
            m_PropertyIDs.push_back(v->propertyID);
        // When the sheet is null or lacks one of the floats, the value has to come from somewhere
        // else, so Apply then computes the hash itself instead of relying on the one it is given.
        if (!sheet || sheet->GetFloats().find(FastPropertyName(v->propertyID)) == sheet->GetFloats().end())
            m_Rehash = true;
    }
    for (int id : m_PropertyIDs)
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
}

// A hit returns the stored entry without looking at the sheet, so the hash must belong to that
// sheet's values. The returned reference points into m_Cache and is valid only until a later miss
// makes the vector grow.
const ShaderState::DeviceStates& ShaderState::GetDeviceStates(int hash, const PropertySheet* sheet)
{
    for (const DeviceStates& e : m_Cache)
        if (e.hash == hash)
            return e;
    // Capacity goes 1, 2, 4, 8, and each step moves the entries.
    if (m_Cache.size() == m_Cache.capacity())
        m_Cache.reserve(m_Cache.empty() ? 1 : m_Cache.size() * 2);
    auto value = [sheet](const FloatValue& v) { return GraphicsHelper::Resolve(v, sheet); };
    // The cast truncates toward zero, so a property value of 0.9 reads as 0 and leaves depth write
    // or alpha to mask off.
    auto integer = [&value](const FloatValue& v) { return (int)value(v); };

    GfxBlendState blend;
    blend.srcBlend = ClampState(integer(m_Blend[0]), 0, 10);
    blend.dstBlend = ClampState(integer(m_Blend[1]), 0, 10);
    blend.srcBlendAlpha = ClampState(integer(m_Blend[2]), 0, 10);
    blend.dstBlendAlpha = ClampState(integer(m_Blend[3]), 0, 10);
    blend.blendOp = ClampState(integer(m_Blend[4]), 0, 20);
    blend.blendOpAlpha = ClampState(integer(m_Blend[5]), 0, 20);
    blend.renderTargetWriteMask = (UInt32)ClampState(integer(m_Blend[6]), 0, 15);
    blend.alphaTest = ClampState(integer(m_Blend[7]), 0, 8);
    blend.alphaToMask = integer(m_Blend[8]) != 0;

    GfxDepthState depth;
    depth.depthWrite = integer(m_Depth[0]) != 0;
    depth.depthFunc = ClampState(integer(m_Depth[1]), 0, 8);

    GfxRasterState raster;
    raster.cullMode = ClampState(integer(m_Raster[0]), 0, 2);
    // Offset units lose their fraction, so 1.5 becomes 1.0, while the slope factor below keeps it.
    raster.depthBias = (float)integer(m_Raster[1]);
    raster.slopeScaledDepthBias = value(m_Raster[2]);

    GfxStencilState stencil;
    // The masks are narrowed to their low eight bits, not clamped: 255 stays 255 and 256 becomes
    // 0.
    stencil.readMask = (UInt8)integer(m_StencilReadMask);
    stencil.writeMask = (UInt8)integer(m_StencilWriteMask);
    // Copies, because the replacement below depends on the cull mode resolved from this sheet and
    // must not alter the stored faces.
    StencilFace front = m_Stencil[1];
    StencilFace back = m_Stencil[2];
    // A non-default general set replaces one face set only: the back one when the cull mode is 1,
    // the front one otherwise.
    if (!IsDefaultFace(m_Stencil[0]))
        (raster.cullMode == 1 ? back : front) = m_Stencil[0];
    stencil.stencilEnable = 0;
    // A default face is left at the values GfxStencilState starts with and does not enable the
    // test. One non-default face is enough to enable it for the whole state.
    auto fillFace = [&](const StencilFace& face, SInt32& func, SInt32& pass, SInt32& fail, SInt32& zFail) {
        if (IsDefaultFace(face))
            return;
        func = ClampState(integer(face.compare), 0, 8);
        pass = ClampState(integer(face.pass), 0, 7);
        fail = ClampState(integer(face.fail), 0, 7);
        zFail = ClampState(integer(face.zFail), 0, 7);
        stencil.stencilEnable = 1;
    };
    fillFace(front, stencil.stencilFuncFront, stencil.stencilPassOpFront, stencil.stencilFailOpFront,
             stencil.stencilZFailOpFront);
    fillFace(back, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
             stencil.stencilZFailOpBack);

    GfxDevice& device = GetGfxDevice();
    m_Cache.push_back(DeviceStates{hash, device.CreateBlendState(blend), device.CreateDepthState(depth),
                                   device.CreateRasterState(raster), device.CreateStencilState(stencil)});
    return m_Cache.back();
}

// Checks the blend values of entry 0 against the device's capabilities. With an empty cache or no
// blend object there is nothing to check, and only an unsupported program can make the answer
// false.
bool ShaderState::IsSupported() const
{
    if (m_UnsupportedProgram)
        return false;
    if (m_Cache.empty() || !m_Cache[0].blend)
        return true;
    const GfxBlendState& b = m_Cache[0].blend->sourceState;
    const GraphicsCaps& caps = gGraphicsCaps;
    auto needsSquare = [](int src, int dst) {
        return src == 3 || src == 6 || dst == 2 || dst == 4;
    };
    if ((needsSquare(b.srcBlend, b.dstBlend) || needsSquare(b.srcBlendAlpha, b.dstBlendAlpha)) &&
        !caps.hasBlendSquare)
        return false;
    // Without separate alpha blending, the alpha factors and operation must equal the colour ones;
    // factors 1, 0 for colour with 1, 1 for alpha would fail.
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp))
        return false;
    // Operation 0 needs no capability; 1-2, 3-4 and 5 upwards each need their own, and the colour
    // and alpha operations are both checked.
    for (int op : {b.blendOp, b.blendOpAlpha})
    {
        if ((op == 1 || op == 2) && !caps.hasBlendSub)
            return false;
        if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
            return false;
        if (op >= 5 && !caps.hasBlendLogicOps)
            return false;
    }
    return true;
}

int ShaderState::ComputeHash(const PropertySheet* sheet) const
{
    return (int)ComputeFloatPropertyHash(m_PropertyIDs, sheet);
}

// Makes this state current on the device and returns the channels of the variant chosen for slot
// 1, or null when that slot has none. The returned pointer belongs to the program. Unless m_Rehash
// is set, the caller should have created the entry for this hash through GetDeviceStates
// beforehand.
const ChannelAssigns* ShaderState::Apply(int hash, const PropertySheet* sheet)
{
    GfxDevice& device = GetGfxDevice();
    int fogMode = m_FogMode == -1 ? g_GlobalFogMode : m_FogMode;
    if (fogMode != 0)
        GraphicsHelper::EnableFog(fogMode, m_FogStart, m_FogEnd, m_FogDensity, m_FogColor, sheet);
    else
        device.DisableFog();

    GpuProgram* programs[kProgramSlotCount] = {};
    const GpuProgramParameters* params[kProgramSlotCount] = {};
    SubProgram* vertex = nullptr;
    // Read back after fog was set above, because the mode selects the parameter set of each
    // variant; the fog step therefore has to stay first. Mode 2 picks set 2, and a negative mode
    // counts as 0.
    const int deviceFog = device.GetFogParams().mode > 0 ? device.GetFogParams().mode : 0;
    for (int i = 0; i < kProgramSlotCount; ++i)
    {
        SubProgram* sub = m_Programs[i] ? m_Programs[i]->GetMatchingSubProgram() : nullptr;
        if (!sub)
            continue;
        programs[i] = sub->GetGpuProgram();
        params[i] = &sub->GetParameters(deviceFog);
        if (i == 1)
            vertex = sub;
    }
    GraphicsHelper::SetShaders(programs, params, sheet);

    device.SetFFLighting(m_Lighting, m_SeparateSpecular, m_ColorMaterialMode);
    // Material colours are sent only when lighting is on or slot 1 has a variant; the plain colour
    // is sent every time.
    if (m_Lighting || vertex)
        GraphicsHelper::SetMaterial(m_Ambient, m_Diffuse, m_Specular, m_Emission, m_Shininess, sheet);
    GraphicsHelper::SetColor(m_Color, sheet);

    // The passed hash is replaced by one computed from the sheet in use, and its entry is created
    // if needed, so the search below finds it.
    if (m_Rehash)
    {
        hash = ComputeHash(sheet);
        GetDeviceStates(hash, sheet);
    }
    if (m_Cache.empty())
        GetDeviceStates(0, GetGlobalPropertySheet());
    // Starting from entry 0 means that an unknown hash falls back to the states built first. The
    // pointer is taken only after the last call that can grow the cache.
    const DeviceStates* entry = &m_Cache[0];
    for (const DeviceStates& e : m_Cache)
        if (e.hash == hash)
        {
            entry = &e;
            break;
        }
    GraphicsHelper::SetBlendState(entry->blend, m_AlphaTestReference, sheet);
    device.SetDepthState(entry->depth);
    device.SetRasterState(entry->raster);
    // The reference value is resolved at each Apply and truncated to int, so it can change without
    // a new stencil state object.
    if (ShaderPassStencilPermission)
        device.SetStencilState(entry->stencil, (int)GraphicsHelper::Resolve(m_StencilRef, sheet));
    return vertex ? &vertex->GetChannels() : nullptr;
}
}
