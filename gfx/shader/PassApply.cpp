// Setting a pass up on the device: channel bindings, normal and grab passes, and the value hashes
// materials keep to notice changed values.
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/Hash.h"
#include "foundation/math/Matrix4x4.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/GpuProgram.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ShaderProgram.h"
#include "gfx/shader/TexEnv.h"

namespace Glimmer
{
namespace
{
const UInt32 kHashSeed = 0x9747b28c;
// Hash buffers up to this size (plus alignment slack) live on the stack.
const size_t kStackHashBytes = 1999;

// The name is interned on the first call and the ID is kept for later ones.
const FastPropertyName& GrabTextureID()
{
    static const FastPropertyName id("_GrabTexture");
    return id;
}

// Grabs of the current frame: the last unnamed one and one per name.
struct GrabTextures
{
    void* unnamed = nullptr;
    std::vector<std::pair<int, void*>> named;
};
GrabTextures g_Grabs;

}

void BindCoordinatesFor(ChannelAssigns& channels, int texturePropertyID, int index, const PropertySheet* sheet)
{
    int dimension = -1, texGen = -1;
    LookupTextureInfo(sheet, FastPropertyName(texturePropertyID), &dimension, &texGen);
    // Modes 1, 4 and 5 take the vertex normal as their input and mode 2 binds nothing. Everything
    // else, including the -1 of a property without an environment, feeds texture unit `index` from
    // the first coordinate set, as long as that unit exists.
    if (texGen == 1 || texGen == 4 || texGen == 5)
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    else if (texGen != 2 && kVertexCompTexCoord0 + index < kVertexCompCount)
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + index);
}

namespace
{
// A buffer on the stack when it fits, else on the heap (freed with the object).
class HashBuffer
{
public:
    // Aligning can skip up to 15 bytes, so these are added to the request in both cases. A size of
    // 1984 still fits the stack array (1984 + 15 = 1999), while 1985 goes to the heap.
    explicit HashBuffer(size_t size)
    {
        if (size + 15 <= kStackHashBytes)
            m_Data = Align(m_Stack);
        else
        {
            m_Heap.resize(size + 15);
            m_Data = Align(m_Heap.data());
        }
    }
    UInt8* Data() { return m_Data; }

private:
    // Rounds up to the next multiple of 16: 0x1003 becomes 0x1010, and 0x1010 stays as it is.
    static UInt8* Align(UInt8* p) { return (UInt8*)(((uintptr_t)p + 15) & ~(uintptr_t)15); }
    UInt8 m_Stack[kStackHashBytes];
    std::vector<UInt8> m_Heap;
    // Points into this object's own storage, so the object must not be copied: the copy would
    // still point at the original's bytes.
    UInt8* m_Data;
};
}

void Pass::BindDefaultChannels(const PropertySheet* sheet)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.GetLighting())
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.UsesVertexColors())
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (size_t i = 0; i < m_TextureStages.size(); ++i)
        BindCoordinatesFor(m_Channels, m_TextureStages[i].texturePropertyID, (int)i, sheet);
    // The program in slot 2 adds its texture coordinates only while slot 1 is empty.
    if (m_State.GetProgram(2) && !m_State.GetProgram(1))
        m_State.GetProgram(2)->BindTextureCoordinates(m_Channels, sheet);
}

UInt32 Pass::ResolveChannels(const PropertySheet* sheet)
{
    // A map with targets already in it is adjusted rather than replaced; the defaults are used
    // only when nothing is bound.
    if (m_Channels.GetTargetMap() != 0)
    {
        // kVertexCompTexCoord stands for all texture units at once. With a program in slot 1 that
        // binding is simply removed; otherwise it is spread over the separate units and then
        // removed.
        const int allCoordinates = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
        if (m_State.GetProgram(1))
        {
            if (allCoordinates != kShaderChannelNone)
                m_Channels.Unbind(kVertexCompTexCoord);
        }
        else
        {
            if (allCoordinates != kShaderChannelNone)
            {
                for (size_t i = 0; i < m_TextureStages.size(); ++i)
                {
                    int dimension = -1, texGen = -1;
                    // Only stages with an environment and texGen 0 take the shared source. With
                    // two stages of texGen 0 and 3, unit 0 is bound and unit 1 is left as it was.
                    if (LookupTextureInfo(sheet, FastPropertyName(m_TextureStages[i].texturePropertyID), &dimension,
                                          &texGen) &&
                        texGen == 0 && kVertexCompTexCoord0 + (int)i < kVertexCompCount)
                        m_Channels.Bind(allCoordinates, kVertexCompTexCoord0 + (int)i);
                }
                m_Channels.Unbind(kVertexCompTexCoord);
            }
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        }
    }
    else
        BindDefaultChannels(sheet);
    return m_Channels.GetSourceMap() | m_ProgramChannelMask;
}

const ChannelAssigns* Pass::ApplyPass(UInt32 stateHash, const PropertySheet* sheet)
{
    // A grab pass returns before any state is applied, so the device keeps the state it had.
    if (m_Kind == kGrab)
        return ApplyGrabPass();
    const ChannelAssigns* programChannels = m_State.Apply((int)stateHash, sheet);
    GfxDevice& device = GetGfxDevice();
    // Texture combiners matter only without an active program in slot 2, so this is asked after
    // m_State.Apply has set up the pass.
    if (!device.IsShaderActive(2))
    {
        // The device state was dropped with the device's resources: made again on first use.
        if (!m_DeviceState)
            IsSupported(sheet);
        device.SetTextureCombiners(m_DeviceState, sheet);
    }
    // Channels returned by the state take precedence over the pass's own.
    return programChannels ? programChannels : &m_Channels;
}

// Returns null on success as well as on failure, so the result does not tell the caller whether a
// grab took place.
const ChannelAssigns* Pass::ApplyGrabPass()
{
    GrabPassHooks& hooks = GetGrabPassHooks();
    int rect[4];
    bool hdr = false;
    float projection[16];
    if (!hooks.getCameraState || !hooks.getTemporary || !hooks.grabInto ||
        !hooks.getCameraState(rect, &hdr, projection))
        return nullptr;
    // The camera rectangle gives the size unless the optional hook overwrites it. The request
    // below captures both variables by reference and so sees the final values.
    int width = rect[2], height = rect[3];
    if (hooks.getActiveRenderTextureSize)
        hooks.getActiveRenderTextureSize(&width, &height);

    const int name = m_GrabTextureName == -1 ? GrabTextureID().index : m_GrabTextureName;
    void* texture = nullptr;
    bool reused = false;
    auto request = [&]() { return hooks.getTemporary(width, height, 2, hdr ? 9 : 7, 0, 0, 1); };
    // An unnamed grab is taken afresh by each pass, and the previous one is given back before the
    // new request, which lets the pool hand out the same texture again.
    if (m_GrabTextureName == -1)
    {
        if (g_Grabs.unnamed && hooks.releaseTemporary)
            hooks.releaseTemporary(g_Grabs.unnamed);
        g_Grabs.unnamed = texture = request();
    }
    else
    {
        // A named grab is taken once and shared: later passes with the same name find the texture
        // here and skip the copy until the list is cleared.
        for (auto& grab : g_Grabs.named)
            if (grab.first == name)
            {
                texture = grab.second;
                reused = true;
            }
        if (!reused)
        {
            // Only a successful request is remembered, so after a failure the next pass with this
            // name asks again.
            texture = request();
            if (texture)
                g_Grabs.named.emplace_back(name, texture);
        }
    }
    if (!texture)
        return nullptr;
    if (!reused)
        hooks.grabInto(texture, rect, name);

    // Screen position to grab texture coordinates: the camera's projection, then [-1, 1] to
    // [0, 1] (flipped vertically where the device's targets are).
    PropertySheet* global = GetGlobalPropertySheet();
    TexEnv* env = global ? global->GetTexEnv(FastPropertyName(name)) : nullptr;
    if (env)
    {
        GfxDevice& device = GetGfxDevice();
        const float sy = device.IsRenderTargetInverted() || device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
        // Stored by columns: x becomes 0.5x + 0.5w, so with w = 1 the range -1 to 1 maps to 0 to
        // 1. With sy = -0.5, y = 1 maps to 0 instead of 1.
        const float m[16] = {0.5f, 0, 0, 0, 0, sy, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
        Matrix4x4f product;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // The product is m * projection, so a position goes through the projection first
                // and the range mapping second.
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += m[k * 4 + r] * projection[c * 4 + k];
                product[c * 4 + r] = sum;
            }
        // Done for a reused grab too, because the projection was read from the camera again for
        // this pass.
        env->SetMatrix(product);
        env->SetTexGen(3);
    }
    return nullptr;
}

UInt32 Pass::ComputeParameterHash(UInt32 k0, UInt32 k1, const PropertySheet* sheet)
{
    SubProgram* variants[kProgramSlotCount] = {};
    // Room for the three 4-byte values written first: the pass identity, k0 and k1.
    size_t size = 12;
    for (int i = 0; i < kProgramSlotCount; ++i)
    {
        Program* program = m_State.GetProgram(i);
        // The variants are kept in an array so that the sizing loop and the writing loop work on
        // the same ones.
        variants[i] = program ? program->GetMatchingSubProgram() : nullptr;
        if (variants[i])
            size += (size_t)variants[i]->GetParameters(0).GetValuesSize();
    }
    HashBuffer buffer(size);
    UInt8* p = buffer.Data();
    // The low 32 bits of the address keep passes with equal values apart. They make the hash
    // meaningful only within one run and for as long as the pass stays where it is.
    const UInt32 identity = (UInt32)(uintptr_t)this;
    std::memcpy(p, &identity, 4);
    std::memcpy(p + 4, &k0, 4);
    std::memcpy(p + 8, &k1, 4);
    UInt8* end = p + 12;
    // PrepareValues returns the end of what it wrote, and the hash covers exactly that range. It
    // must not write more than GetValuesSize promised, since the buffer was sized from it.
    for (SubProgram* variant : variants)
        if (variant)
            end = variant->GetParameters(0).PrepareValues(sheet, end);
    return MurmurHash2(p, (int)(end - p), kHashSeed);
}

// The values are hashed in the order of the IDs, so a caller has to pass the same order each time
// to compare results. A property found nowhere hashes like one set to 0.
UInt32 ComputeFloatPropertyHash(const int* propertyIDs, int count, const PropertySheet* sheet)
{
    if (count <= 0)
        return 0;
    HashBuffer buffer((size_t)count * 4);
    float* values = reinterpret_cast<float*>(buffer.Data());
    for (int i = 0; i < count; ++i)
        values[i] = LookupFloat(sheet, FastPropertyName(propertyIDs[i]));
    return MurmurHash2(values, count * 4, kHashSeed);
}

GrabPassHooks& GetGrabPassHooks()
{
    static GrabPassHooks hooks;
    return hooks;
}

void ReleaseGrabTextures()
{
    GrabPassHooks& hooks = GetGrabPassHooks();
    // The textures go back to the pool before the list is cleared, as these pointers are the only
    // record of them kept here.
    if (hooks.releaseTemporary)
    {
        if (g_Grabs.unnamed)
            hooks.releaseTemporary(g_Grabs.unnamed);
        for (auto& grab : g_Grabs.named)
            hooks.releaseTemporary(grab.second);
    }
    g_Grabs.unnamed = nullptr;
    g_Grabs.named.clear();
}

void ResetGrabTextures()
{
    // Forgetting a grab without returning it would leak it from the pool.
    ReleaseGrabTextures();
}

// Unlike ReleaseGrabTextures, this returns nothing to the pool; it only drops the pointers.
void ForgetGrabTextures()
{
    g_Grabs.unnamed = nullptr;
    g_Grabs.named.clear();
}

TexEnv* GetTexEnvAnyDimension(int propertyID, const PropertySheet* sheet)
{
    // Does not return null: when no sheet has the property, the lookup ends at a shared default
    // environment.
    return LookupTexEnv(sheet, FastPropertyName(propertyID), 5);
}

void GetTextureInfo(int propertyID, const PropertySheet* sheet, int* dimension, int* texGen)
{
    LookupTextureInfo(sheet, FastPropertyName(propertyID), dimension, texGen);
}
}
