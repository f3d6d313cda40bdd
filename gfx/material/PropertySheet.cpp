/*
 * Stores shader property values by name, with a separate table for each kind, and ties each
 * texture to two vectors that shaders read beside it. A texture entry owns its TexEnv but only
 * points at its placement and texel-size vectors, which live in m_Vectors or among the device's
 * built-in parameters. Every texture setter first gets the entry with its pointers filled in, then
 * changes the TexEnv, then writes the matching vector, so the two must be changed together. Those
 * vectors must not be erased or moved while an entry points at them.
 */
#include "gfx/material/PropertySheet.h"

#include <cstring>
#include <string>

#include "foundation/Log.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/shader/BindableTexture.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"

namespace Glimmer
{
namespace
{
// GetHandle returns a reference, so an absent name needs an object that outlives the call.
const UInt32 kZeroHandle = 0;

bool IsComponentIndex(int index)
{
    return index >= 0 && index <= 3;
}

void LogBadComponent(const char* what, FastPropertyName name, int index)
{
    const std::string message = std::string(what) + " component " + std::to_string(index) + " of '" +
                                name.GetName() + "' is out of range (0 to 3)";
    ErrorString(message.c_str());
}

// Texel size goes in x and y, the texture's GL width and height in z and w.
Vector4f TexelSizeOf(const BindableTexture& texture)
{
    return Vector4f(texture.GetTexelSizeX(), texture.GetTexelSizeY(), (float)texture.GetGLWidth(),
                    (float)texture.GetGLHeight());
}
}

PropertySheet::PropertySheet() : m_FloatStore(kMemShader), m_Owner(nullptr), m_Changed(false)
{
}

// The plain tables are copied whole, but each TexEnv is duplicated because both sheets delete
// their own. The base is constructed afresh, so the copy does not share the source's reference
// count, and it starts without an owner.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(), m_Floats(source.m_Floats), m_Vectors(source.m_Vectors), m_Arrays(source.m_Arrays),
      m_FloatStore(source.m_FloatStore), m_ColorNames(source.m_ColorNames), m_Handles(source.m_Handles),
      m_Owner(nullptr), m_Changed(false)
{
    for (const TexEnvs::value_type& item : source.m_TexEnvs)
    {
        TexEnvEntry entry;
        entry.texEnv = new TexEnv(*item.second.texEnv);
        entry.texEnv->SetOwner(this);
        // The source's pointers may lead into its own m_Vectors, so they are looked up again for
        // this sheet. m_Vectors is already copied, so a companion stored there is found, not
        // created.
        EnsureTexEnvVectors(item.first, entry);
        *entry.placement = *item.second.placement;
        *entry.texelSize = *item.second.texelSize;
        entry.texEnv->SetPlacementVector(entry.placement);
        m_TexEnvs.emplace(item.first, entry);
    }
}

// Only the TexEnv objects are owned; the vectors beside them belong to m_Vectors or the device.
PropertySheet::~PropertySheet()
{
    for (TexEnvs::value_type& item : m_TexEnvs)
        delete item.second.texEnv;
}

void PropertySheet::SetFloat(FastPropertyName name, float value)
{
    m_Floats[name] = value;
}

// emplace leaves an existing value untouched, hence the separate assignment. The result is true
// when the name was new.
bool PropertySheet::SetVector(FastPropertyName name, const Vector4f& value)
{
    std::pair<Vectors::iterator, bool> result = m_Vectors.emplace(name, value);
    if (!result.second)
        result.first->second = value;
    return result.second;
}

bool PropertySheet::SetVectorXYZW(FastPropertyName name, float x, float y, float z, float w)
{
    return SetVector(name, Vector4f(x, y, z, w));
}

void PropertySheet::SetVectorComponent(FastPropertyName name, int index, float value)
{
    if (!IsComponentIndex(index))
    {
        LogBadComponent("Vector", name, index);
        return;
    }
    // An absent vector starts from zeros: setting index 2 to 5 gives (0, 0, 5, 0).
    std::pair<Vectors::iterator, bool> result = m_Vectors.emplace(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    result.first->second[index] = value;
}

// All arrays share one float store and are known by offset and count. A new or longer array takes
// a fresh range at the end, which leaves other arrays' offsets valid; one that is no longer than
// before is overwritten in place. With 20 floats stored, growing an array from 4 to 16 moves it to
// offset 20 and the store to 36. A negative count is taken as 0, and an empty array still counts
// as present.
void PropertySheet::SetArray(FastPropertyName name, int count, const float* values)
{
    if (count < 0)
        count = 0;
    Arrays::iterator it = m_Arrays.find(name);
    if (it == m_Arrays.end() || it->second.count < count)
    {
        const int offset = (int)m_FloatStore.size();
        m_FloatStore.resize_uninitialized((size_t)offset + (size_t)count);
        if (it == m_Arrays.end())
            it = m_Arrays.emplace(name, ArrayRange{offset, count}).first;
        it->second.offset = offset;
    }
    if (count)
        std::memcpy(m_FloatStore.data() + it->second.offset, values, sizeof(float) * (size_t)count);
    it->second.count = count;
}

// The pointer leads into the shared store, so it must not be kept across a SetArray, which can
// move the store. `count` is not written when the name is absent.
const float* PropertySheet::GetArray(FastPropertyName name, int* count) const
{
    Arrays::const_iterator it = m_Arrays.find(name);
    if (it == m_Arrays.end())
        return nullptr;
    if (count)
        *count = it->second.count;
    return m_FloatStore.data() + it->second.offset;
}

const UInt32& PropertySheet::GetHandle(FastPropertyName name) const
{
    Handles::const_iterator it = m_Handles.find(name);
    return it == m_Handles.end() ? kZeroHandle : it->second;
}

bool PropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) || m_Vectors.count(name) || m_Arrays.count(name) || m_TexEnvs.count(name) ||
           m_Handles.count(name);
}

const float* PropertySheet::FindFloat(FastPropertyName name) const
{
    Floats::const_iterator it = m_Floats.find(name);
    return it == m_Floats.end() ? nullptr : &it->second;
}

const Vector4f* PropertySheet::FindVector(FastPropertyName name) const
{
    Vectors::const_iterator it = m_Vectors.find(name);
    return it == m_Vectors.end() ? nullptr : &it->second;
}

// An estimate from fixed sizes per entry: 16 stored floats, one array, two vectors and one texture
// add 64 + 12 + 40 + 16 = 132 bytes. The TexEnv objects are not measured.
size_t PropertySheet::GetMemorySize() const
{
    return sizeof(*this) + 4 * m_FloatStore.size() + 20 * m_Vectors.size() + 12 * m_Arrays.size() +
           16 * m_TexEnvs.size() + 8 * (m_Floats.size() + m_ColorNames.size() + m_Handles.size());
}

// ---------------------------------------------------------------------------------------------
// Textures

TexEnvEntry& PropertySheet::GetOrCreateTexEnv(FastPropertyName name)
{
    TexEnvs::iterator it = m_TexEnvs.find(name);
    if (it != m_TexEnvs.end())
    {
        // Fills in only pointers that are still null; existing ones are kept.
        EnsureTexEnvVectors(name, it->second);
        return it->second;
    }
    TexEnvEntry entry;
    entry.texEnv = new TexEnv();
    entry.texEnv->SetOwner(this);
    EnsureTexEnvVectors(name, entry);
    entry.texEnv->SetPlacementVector(entry.placement);
    return m_TexEnvs.emplace(name, entry).first->second;
}

// Puts a TexEnv made from the declaration in place of any earlier one, so a TexEnv pointer
// obtained before for this name is no longer valid. The entry's vectors and their values stay. For
// a new name the pointer is null and the delete does nothing.
TexEnvEntry& PropertySheet::AddTexEnv(FastPropertyName name, const TexEnvDeclaration& declaration)
{
    TexEnvEntry& entry = m_TexEnvs[name];
    delete entry.texEnv;
    entry.texEnv = new TexEnv(declaration);
    entry.texEnv->SetOwner(this);
    EnsureTexEnvVectors(name, entry);
    entry.texEnv->SetPlacementVector(entry.placement);
    return entry;
}

// Finds or makes the two companion vectors: "_MainTex" gets "_MainTex_ST" for scale and offset and
// "_MainTex_TexelSize" for size. The initial values mean scale 1 with offset 0, and a size of all
// ones.
void PropertySheet::EnsureTexEnvVectors(FastPropertyName name, TexEnvEntry& entry)
{
    struct Companion
    {
        // A reference to the entry's own field, so assigning it in the loop fills in the entry.
        Vector4f*& pointer;
        const char* suffix;
        Vector4f initial;
    };
    Companion companions[2] = {
        {entry.placement, "_ST", Vector4f(1.0f, 1.0f, 0.0f, 0.0f)},
        {entry.texelSize, "_TexelSize", Vector4f(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (Companion& companion : companions)
    {
        if (companion.pointer)
            continue;
        const std::string companionName = std::string(name.GetName()) + companion.suffix;
        int builtin = -1;
        BuiltinShaderParamValues* values = GetBuiltinParamValuesIfDevice();
        // A built-in name points straight at the device's value, so writes go there and the name
        // gets no entry in m_Vectors. Without a device the sheet's own table is used.
        if (values && IsBuiltinVector(companionName.c_str(), &builtin))
        {
            companion.pointer = &values->GetWritableVectorParam(builtin);
            continue;
        }
        const FastPropertyName id(companionName.c_str());
        // A value already set under this name is kept, because emplace does not overwrite it.
        companion.pointer = &m_Vectors.emplace(id, companion.initial).first->second;
    }
}

// Binds the texture and writes its texel size, but not the placement; callers do that once scale
// and offset are final. Null unbinds and puts the size back to ones.
void PropertySheet::BindTextureToEntry(TexEnvEntry& entry, BindableTexture* texture)
{
    if (texture)
    {
        entry.texEnv->BindTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.placement);
        *entry.texelSize = TexelSizeOf(*texture);
    }
    else
    {
        entry.texEnv->BindTexture(TextureID(), kTexDimNone, nullptr, entry.placement);
        *entry.texelSize = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// Only reports: callers run it after binding, and a mismatched texture stays bound. A cube texture
// on a property declared 2D is logged, while null or a property that takes any dimension passes.
void PropertySheet::CheckTextureDimension(FastPropertyName name, const TexEnv& env,
                                          const BindableTexture* texture) const
{
    if (!texture)
        return;
    const int declared = env.GetDeclaredDimension();
    const int actual = texture->GetDimension();
    if (declared == kTexDimAny || declared == actual)
        return;
    const std::string message = std::string("Error assigning ") + GetTextureDimensionName(actual) + " texture to " +
                                GetTextureDimensionName(declared) + " texture property '" + name.GetName() +
                                "': Dimensions must match";
    ErrorString(message.c_str());
}

TexEnv* PropertySheet::SetTexture(FastPropertyName name, BindableTexture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    BindTextureToEntry(entry, texture);
    *entry.placement = entry.texEnv->ComputePlacementVector();
    CheckTextureDimension(name, *entry.texEnv, texture);
    return entry.texEnv;
}

// For a texture known only by its ID, so the caller supplies the sizes and it is bound as 2D. ID 0
// unbinds, and the sizes and UV scale are then ignored.
TexEnv* PropertySheet::SetTextureFromID(FastPropertyName name, TextureID id, int width, int height,
                                        float texelSizeX, float texelSizeY, float uvScaleX, float uvScaleY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    if (id.m_ID == 0)
    {
        BindTextureToEntry(entry, nullptr);
    }
    else
    {
        entry.texEnv->BindTexture(id, kTexDim2D, nullptr, entry.placement);
        // Has to come before the placement is computed below, which depends on the TexEnv's state.
        entry.texEnv->SetUVScale(uvScaleX, uvScaleY);
        *entry.texelSize = Vector4f(texelSizeX, texelSizeY, (float)width, (float)height);
    }
    *entry.placement = entry.texEnv->ComputePlacementVector();
    return entry.texEnv;
}

TexEnv* PropertySheet::SetTextureWithPlacement(FastPropertyName name, BindableTexture* texture, float scaleX,
                                               float scaleY, float offsetX, float offsetY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    BindTextureToEntry(entry, texture);
    // Offset and scale are both stored before the placement is computed, so the vector is written
    // once from the final values.
    entry.texEnv->SetOffset(offsetX, offsetY);
    entry.texEnv->SetScale(scaleX, scaleY);
    *entry.placement = entry.texEnv->ComputePlacementVector();
    CheckTextureDimension(name, *entry.texEnv, texture);
    return entry.texEnv;
}

void PropertySheet::SetTextureOffset(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetOffset(x, y);
    // The offset is written to z and w as given; unlike the scale, it is not multiplied by the UV
    // scale.
    entry.placement->z = x;
    entry.placement->w = y;
}

void PropertySheet::SetTextureScale(FastPropertyName name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetScale(x, y);
    // The TexEnv keeps the plain scale and the vector gets the product: a scale of 2 with a UV
    // scale of 0.5 is stored as 2 and written as 1.
    entry.placement->x = x * entry.texEnv->GetUVScaleX();
    entry.placement->y = y * entry.texEnv->GetUVScaleY();
}

void PropertySheet::SetTexturePlacementComponent(FastPropertyName name, int index, float value)
{
    if (!IsComponentIndex(index))
    {
        LogBadComponent("Texture placement", name, index);
        return;
    }
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetPlacementComponent(index, value);
    // Stays 1 for the offsets (2 and 3). With a vertical UV scale of 0.75, a value of 3 is written
    // as 2.25 for index 1 and as 3 for index 2.
    float scale = 1.0f;
    if (index == 0)
        scale = entry.texEnv->GetUVScaleX();
    else if (index == 1)
        scale = entry.texEnv->GetUVScaleY();
    (*entry.placement)[index] = value * scale;
}

// The sheet keeps ownership; the pointer is good until AddTexEnv replaces it or the sheet is
// destroyed.
TexEnv* PropertySheet::GetTexEnv(FastPropertyName name) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(name);
    return it == m_TexEnvs.end() ? nullptr : it->second.texEnv;
}

const TexEnvEntry* PropertySheet::FindTexture(FastPropertyName name) const
{
    TexEnvs::const_iterator it = m_TexEnvs.find(name);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}
}
