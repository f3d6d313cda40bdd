/*
 * Connects animation curves to renderers through three binding classes that share one scheme.
 * ParseAttribute turns a curve's attribute text into a 32-bit number, Bind resolves it and packs
 * the result into the pointer field of a BoundTarget, and the read and write methods unpack it on
 * each call without handling text. The classes add no fields of their own, so one static instance
 * of each serves every target. Registration hands those instances to the binding cache, and
 * g_Registered keeps the register and unregister calls paired.
 */
#include "animation/RendererAnimationBindings.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "animation/GenericAnimationBindingCache.h"
#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "foundation/Crc32.h"
#include "foundation/StringUtils.h"
#include "gfx/material/Material.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/FastPropertyName.h"
#include "render/mesh/SkinnedMeshRenderer.h"
#include "render/renderers/Renderer.h"

namespace
{
constexpr int kRendererBindingType = 21;
constexpr int kRendererMaterialBindingType = 22;
constexpr int kBlendshapeBindingType = 20;
constexpr int32_t kBindValueMaterialReference = kMaterialClassID;

const char kBlendShapePrefix[] = "blendShape.";
const char kBlendShapePathPrefix[] = "m_BlendShapeWeights.Array.data[";
const char kMaterialPrefix[] = "material.";
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";

// The bound curve's first field: a slot, a resolved property attribute or a channel index.
uint32_t BoundValue(const BoundTarget& target) { return (uint32_t)(uintptr_t)target.targetPtr; }
void SetBoundValue(BoundTarget& target, uint32_t value) { target.targetPtr = (void*)(uintptr_t)value; }

bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

uint32_t Crc32Of(const std::string& text) { return ComputeCrc32(text.data(), text.size()); }

// A decimal number at the start of the text: digits only, optionally after one minus sign.
// False for anything else (an empty number, a sign alone, other characters, overflow).
bool ParseSlotIndex(const std::string& text, size_t begin, size_t end, int64_t& out)
{
    size_t i = begin;
    bool negative = false;
    if (i < end && text[i] == '-')
    {
        negative = true;
        ++i;
    }
    if (i == end)
        return false;
    int64_t value = 0;
    for (; i < end; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps value at or below 2147483647 before the next
        // multiplication, so the 64-bit arithmetic can't overflow: 2147483647 is accepted, while
        // 2147483648 is refused at its last digit.
        if (value > 0x7FFFFFFF)
            return false;
    }
    out = negative ? -value : value;
    return true;
}

// The casts are unchecked, so the target must hold a Renderer; the bindings that use this are
// registered for kRendererClassID.
Renderer& AsRenderer(const BoundTarget& target) { return *static_cast<Renderer*>(static_cast<Quarn::Component*>(target.targetObject)); }

// Material slots of a renderer (object-reference curves on "m_Materials.Array.data[N]").
class RendererAnimationBinding final : public IAnimationBinding
{
public:
    float ReadFloat(const BoundTarget&) const override { return 0.0f; }
    void WriteFloat(const BoundTarget&, float) const override {}
    void WriteReference(const BoundTarget& target, int32_t instanceID) const override
    {
        Renderer& renderer = AsRenderer(target);
        const uint32_t slot = BoundValue(target);
        // Bind stores the slot without looking at the renderer, so the range is tested here on
        // each write. A slot at or past the material count is ignored, and ReadReference gives 0
        // for it.
        if (slot < (uint32_t)renderer.GetMaterialCount())
            renderer.SetMaterial(PPtr<Material>(instanceID), (int)slot);
    }
    int32_t ReadReference(const BoundTarget& target) const override
    {
        Renderer& renderer = AsRenderer(target);
        const uint32_t slot = BoundValue(target);
        return slot < (uint32_t)renderer.GetMaterialCount() ? renderer.GetMaterial((int)slot).GetInstanceID() : 0;
    }
    bool ParseAttribute(const std::string& attribute, bool isReference, GenericBinding& binding) const override
    {
        const size_t open = attribute.find('['), close = attribute.find(']');
        if (open == std::string::npos || close == std::string::npos || !BeginsWith(attribute, kMaterialSlotPrefix))
            return false;
        // Only a plain number before the "]" names a slot; a negative one (or none) stays unbound.
        int64_t slot = 0;
        // Ruling out close < open first guarantees that the range from open + 1 to close is not
        // reversed. In "m_Materials.Array.data[3]" open is 22 and close is 24, so only the "3" is
        // parsed.
        if (close < open || !ParseSlotIndex(attribute, open + 1, close, slot) || slot < 0 || !isReference)
            return false;
        binding.attribute = (uint32_t)slot;
        return true;
    }
    int32_t Bind(Object&, const GenericBinding& binding, BoundTarget& target) const override
    {
        SetBoundValue(target, binding.attribute);
        return kBindValueMaterialReference;
    }
};

// Float components of material properties, written into the renderer's own property block.
class RendererMaterialAnimationBinding final : public IAnimationBinding
{
public:
    // The kind sits in the top two bits of the packed number and the component in bits 28 and 29.
    // The low 28 bits hold the name's hash in a GenericBinding but the property id in a
    // BoundTarget. Top bits of 0x50000000 mean kColor with component 1, green.
    enum
    {
        kVector = 0,
        kColor = 1,
        kFloat = 2,
    };
    static int Kind(uint32_t value) { return (int)(value >> 30); }
    static int Component(uint32_t value) { return (int)((value >> 28) & 3u); }
    static FastPropertyName Name(uint32_t value)
    {
        // An id of -1 loses its top four bits when packed and arrives as 0x0FFFFFFF, so that one
        // pattern is turned back into -1.
        const uint32_t id = value & 0x0FFFFFFFu;
        return FastPropertyName(id == 0x0FFFFFFFu ? -1 : (int)id);
    }

    float ReadFloat(const BoundTarget& target) const override
    {
        Renderer& renderer = AsRenderer(target);
        const uint32_t value = BoundValue(target);
        const FastPropertyName name = Name(value);
        const int kind = Kind(value), component = Component(value);
        // The renderer's own block, where WriteFloat stores its values, wins over the materials.
        // If it lacks the property, control falls through to the material search.
        if (const RendererPropertyBlock* block = renderer.GetCustomProperties())
        {
            if (kind == kVector)
            {
                if (const float* v = block->FindProperty(name, 1, 4))
                    return v[component];
            }
            else if (kind == kColor)
            {
                ColorRGBAf c;
                if (block->GetColor(name, c))
                    return (&c.r)[component];
            }
            else if (const float* f = block->FindProperty(name, 1, 1))
                return *f;
        }
        // Takes the first material that has the property, skipping null ones. A vector is also
        // fetched with GetColor, its x, y, z and w taken from r, g, b and a.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            Material* material = renderer.GetMaterial(i).Dereference();
            if (material == nullptr || !material->HasProperty(name))
                continue;
            if (kind == kFloat)
                return material->GetFloat(name);
            const ColorRGBAf c = material->GetColor(name);
            return (&c.r)[component];
        }
        return 0.0f;
    }
    void WriteFloat(const BoundTarget& target, float v) const override
    {
        Renderer& renderer = AsRenderer(target);
        const uint32_t value = BoundValue(target);
        RendererPropertyBlock* block = renderer.GetPropertyBlock();
        const FastPropertyName name = Name(value);
        // Vectors and colours change one component per call, because each component has its own
        // curve. A plain float has no component to select.
        switch (Kind(value))
        {
            case kVector: block->SetComponent(name, v, 4, Component(value)); break;
            case kColor: block->SetColorComponent(name, v, 4, Component(value)); break;
            default: block->SetFloat(name, v); break;
        }
        renderer.UpdatePropertyBlockHash();
    }
    void WriteReference(const BoundTarget&, int32_t) const override {}
    int32_t ReadReference(const BoundTarget&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool isReference, GenericBinding& binding) const override
    {
        if (isReference || !BeginsWith(attribute, kMaterialPrefix))
            return false;
        const std::string t = attribute.substr(sizeof(kMaterialPrefix) - 1);
        const size_t dot = t.find('.');
        if (dot == std::string::npos)
        {
            binding.attribute = (Crc32Of(t) & 0x0FFFFFFFu) | 0x80000000u;
            return true;
        }
        // Just one character may follow the first dot. For "_Color.g" the dot is at 6 and the size
        // is 8, so it passes; "_Color.rg" or a name ending in a dot is refused.
        if (dot + 2 != t.size())
            return false;
        uint32_t kind = 0, component = 0;
        switch (t[dot + 1])
        {
            case 'r': kind = kColor, component = 0; break;
            case 'g': kind = kColor, component = 1; break;
            case 'b': kind = kColor, component = 2; break;
            case 'a': kind = kColor, component = 3; break;
            case 'x': kind = kVector, component = 0; break;
            case 'y': kind = kVector, component = 1; break;
            case 'z': kind = kVector, component = 2; break;
            case 'w': kind = kVector, component = 3; break;
            default: return false;
        }
        // Only the text before the dot is hashed, so the components of one property share the same
        // low 28 bits. "_Color.g" gives 0x50000000 combined with the hash of "_Color" cut to 28
        // bits.
        binding.attribute = kind << 30 | component << 28 | (Crc32Of(t.substr(0, dot)) & 0x0FFFFFFFu);
        return true;
    }
    int32_t Bind(Object&, const GenericBinding& binding, BoundTarget& target) const override
    {
        const int id = FindPropertyByNameHash(binding.attribute & 0x0FFFFFFFu);
        SetBoundValue(target, ((uint32_t)id & 0x0FFFFFFFu) | (binding.attribute & 0xF0000000u));
        return kBindValueFloat;
    }
};

// Unchecked like AsRenderer; it relies on BlendshapePropertyBinding::Bind having refused other
// classes.
SkinnedMeshRenderer& AsSkinned(const BoundTarget& target)
{
    return *static_cast<SkinnedMeshRenderer*>(static_cast<Quarn::Component*>(target.targetObject));
}

// Blend-shape weights of a skinned mesh renderer ("blendShape.<channel>").
class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    float ReadFloat(const BoundTarget& target) const override
    {
        return AsSkinned(target).GetBlendShapeWeight(BoundValue(target));
    }
    void WriteFloat(const BoundTarget& target, float value) const override
    {
        AsSkinned(target).SetBlendShapeWeight(BoundValue(target), value);
    }
    void WriteReference(const BoundTarget&, int32_t) const override {}
    int32_t ReadReference(const BoundTarget&) const override { return 0; }
    bool ParseAttribute(const std::string& attribute, bool isReference, GenericBinding& binding) const override
    {
        if (isReference || !BeginsWith(attribute, kBlendShapePrefix))
            return false;
        binding.attribute = Crc32Of(attribute.substr(sizeof(kBlendShapePrefix) - 1));
        return true;
    }
    int32_t Bind(Object& targetObject, const GenericBinding& binding, BoundTarget& target) const override
    {
        // The class test has to come before the cast, which checks nothing itself. Each -1 return
        // leaves the target unwritten: wrong class, no mesh, or no channel with this hash.
        if (!IsDerivedFrom(targetObject.GetClassID(), SkinnedMeshRenderer::kClassID))
            return -1;
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(static_cast<Quarn::Component*>(&targetObject));
        const Mesh* mesh = renderer.GetMesh();
        if (mesh == nullptr)
            return -1;
        const int index = mesh->GetBlendShapeChannelIndexByHash(binding.attribute);
        if (index < 0)
            return -1;
        SetBoundValue(target, (uint32_t)index);
        return kBindValueFloat;
    }
    // Turns a serialized array path into an attribute that ParseAttribute accepts, with the
    // channel's name in place of its number; AttributeToPropertyPath goes the other way from the
    // bound index.
    std::string PropertyPathToAttribute(Object& targetObject, const std::string& path) const override
    {
        if (!BeginsWith(path, kBlendShapePathPrefix) || !IsDerivedFrom(targetObject.GetClassID(), SkinnedMeshRenderer::kClassID))
            return {};
        const uint32_t index = (uint32_t)StringToInt(path.c_str() + sizeof(kBlendShapePathPrefix) - 1);
        const Mesh* mesh = static_cast<SkinnedMeshRenderer*>(static_cast<Quarn::Component*>(&targetObject))->GetMesh();
        // The cast to unsigned lets one comparison refuse both ends: an index of -1 becomes
        // 4294967295, which is beyond the channel count.
        if (mesh == nullptr || index >= (uint32_t)mesh->GetBlendShapes().channels.size())
            return {};
        return std::string(kBlendShapePrefix) + mesh->GetBlendShapeChannelName((int)index);
    }
    std::string AttributeToPropertyPath(Object&, const BoundTarget& target) const override
    {
        return std::string(kBlendShapePathPrefix) + IntToString((int)BoundValue(target)).c_str() + "]";
    }
};

RendererAnimationBinding g_RendererBinding;
RendererMaterialAnimationBinding g_MaterialBinding;
BlendshapePropertyBinding g_BlendshapeBinding;
bool g_Registered = false;
}  // namespace

void RegisterRendererAnimationBindings()
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    // Without a cache the flag stays false, so a later call can still register; once registered,
    // further calls do nothing.
    if (cache == nullptr || g_Registered)
        return;
    cache->RegisterIAnimationBinding(kRendererClassID, kRendererBindingType, &g_RendererBinding);
    cache->RegisterIAnimationBinding(kRendererClassID, kRendererMaterialBindingType, &g_MaterialBinding);
    cache->RegisterIAnimationBinding(kSkinnedMeshRendererClassID, kBlendshapeBindingType, &g_BlendshapeBinding);
    g_Registered = true;
}

void UnregisterRendererAnimationBindings()
{
    if (!g_Registered)
        return;
    // Null replaces each instance under the same class and type pair. With the cache already gone
    // there is nothing to clear, but the flag is still reset so that a later registration takes
    // effect.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
    {
        cache->RegisterIAnimationBinding(kRendererClassID, kRendererBindingType, nullptr);
        cache->RegisterIAnimationBinding(kRendererClassID, kRendererMaterialBindingType, nullptr);
        cache->RegisterIAnimationBinding(kSkinnedMeshRendererClassID, kBlendshapeBindingType, nullptr);
    }
    g_Registered = false;
}

// Doesn't consult the cache or g_Registered, so the instances can be had before registration and
// after removal.
IAnimationBinding* GetRendererAnimationBinding(int customType)
{
    switch (customType)
    {
        case kRendererBindingType: return &g_RendererBinding;
        case kRendererMaterialBindingType: return &g_MaterialBinding;
        case kBlendshapeBindingType: return &g_BlendshapeBinding;
        default: return nullptr;
    }
}
