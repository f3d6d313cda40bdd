/*
 * Keeps a material's saved values, its live property sheet and the hashes derived from the sheet
 * in step. BuildProperties makes a fresh sheet from the shader, lays the saved values over it and
 * recomputes the hashes; a setter then writes the sheet, and a saved entry where one exists, and
 * renews just the hashes that depend on the changed name. Pass set-up makes sure a sheet exists
 * and applies a shader pass with it and the state hash. The keyword mask feeds the pass hashes, so
 * it has to be current before they are computed.
 */
#include "gfx/material/Material.h"

#include <algorithm>
#include <cstring>

#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "foundation/Log.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/BindableTexture.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/shader/ShaderKeywords.h"

namespace
{
// Each use looks the object up again and gets null once it has been destroyed, which tells the
// getters to make a new one.
PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_EmptyMaterial;

// Runs ResetDefaults and then OnAfterLoad on the new object, so it comes back with a sheet already
// built for the default shader, since no shader is stored yet. A caller that then sets m_Shader
// has to rebuild or replace that sheet. Null when the object could not be created.
Material* NewRuntimeMaterial()
{
    Object* object = CreateObjectOfClass(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->ResetDefaults();
    object->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return static_cast<Material*>(object);
}

// Enables the material's keywords for the duration of a pass set-up.
class ScopedMaterialKeywords
{
public:
    explicit ScopedMaterialKeywords(uint64_t mask) : m_Previous(GetEnabledShaderKeywords().GetMask())
    {
        GetEnabledShaderKeywords().SetMask(m_Previous | mask);
    }
    // Puts back the stored mask instead of clearing the material's bits, so keywords that were on
    // before stay on. With 0x5 enabled, a material mask of 0x6 gives 0x7 during the call and 0x5
    // after it; clearing the bits would leave 0x1.
    ~ScopedMaterialKeywords() { GetEnabledShaderKeywords().SetMask(m_Previous); }

private:
    uint64_t m_Previous;
};

// What a material needs of its shader's runtime form; a shader without one (not built yet) has
// no queue of its own, no passes and no hashes.
Glimmer::RuntimeShader* RuntimeOf(const Shader& shader)
{
    return shader.GetShaderLabShader();
}

// A missing pass hashes to 0. The 64-bit mask goes in as two halves: with bits 3 and 40 set, the
// low half is 0x8 and the high half 0x100.
UInt32 PassHash(Glimmer::Pass* pass, uint64_t keywords, const Glimmer::PropertySheet& sheet)
{
    return pass != nullptr ? pass->ComputeParameterHash((UInt32)keywords, (UInt32)(keywords >> 32), &sheet) : 0;
}

// True when the property is among those the shader's state depends on, so a change to it must
// renew the state hash.
bool StateReads(const Glimmer::RuntimeShader& runtime, FastPropertyName name)
{
    const std::vector<int>& ids = runtime.GetStatePropertyIDs();
    return std::find(ids.begin(), ids.end(), name.index) != ids.end();
}
}

// The sheet stays null until something builds it. A queue of -1 leaves the choice to the shader,
// and owner 0 marks a material that is no renderer's copy.
Material::Material(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Properties(nullptr), m_CustomRenderQueue(-1), m_InstanceOwner(0), m_KeywordMask(0),
      m_ShadowCollectorHash(0), m_ShadowCasterHash(0), m_StateHash(0)
{
}

Material::~Material()
{
    ReleaseProperties();
}

// The sheet, the keyword mask and the hashes are not transferred, because OnAfterLoad derives them
// again from the fields that are. The instance owner is not transferred either.
template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// ---------------------------------------------------------------------------------------------
// Creation

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = NewRuntimeMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    // The sheet made by NewRuntimeMaterial predates m_Shader, so it is built again for the shader
    // just stored.
    material->BuildProperties();
    return material;
}

// Builds a new sheet from the shader and saved values. Keywords, the custom queue and values held
// only in the source's sheet, such as matrices, are not carried over; GetInstantiatedMaterial does
// carry them.
Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = NewRuntimeMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddNewPropertiesFrom(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetDefaultMaterial()
{
    Material* material = s_DefaultMaterial.Dereference();
    if (material != nullptr)
        return material;
    Shader* shader = nullptr;
    // The mapper may be absent and the lookup may find nothing; either way the default shader
    // takes over.
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Diffuse");
    if (shader == nullptr)
        shader = Shader::GetDefault();
    material = CreateMaterial(shader, kEngineHideFlags);
    // If creation failed, this stores a null reference and the next call tries again.
    s_DefaultMaterial = PPtr<Material>(material);
    return material;
}

// GetShader() still answers with the default shader for this material, so passes can be set with
// it. Its hashes stay 0, because UpdateHashes looks at m_Shader itself.
Material* Material::GetEmptyMaterial()
{
    Material* material = s_EmptyMaterial.Dereference();
    if (material != nullptr)
        return material;
    material = CreateMaterial(nullptr, kEngineHideFlags);
    s_EmptyMaterial = PPtr<Material>(material);
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* material, const Object& renderer, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    // Only a copy made for this very renderer is reused. Another renderer's copy is copied again,
    // and its name then ends in " (Instance)" twice.
    if (material->m_InstanceOwner == renderer.GetInstanceID())
        return material;
    if (!allowInEditMode && !IsApplicationPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          renderer.GetInstanceID());
    Material* instance = NewRuntimeMaterial();
    if (instance == nullptr)
        return nullptr;
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_InstanceOwner = renderer.GetInstanceID();
    // Drops the default shader's sheet that NewRuntimeMaterial built, before the source's sheet
    // takes its place.
    instance->ReleaseProperties();
    if (material->m_Properties != nullptr)
    {
        // Copying the sheet instead of rebuilding it keeps values that have no saved entry. The
        // copy starts without an owner, so it is given one here.
        instance->m_Properties = new Glimmer::PropertySheet(*material->m_Properties);
        instance->m_Properties->SetOwner(instance);
    }
    instance->m_CustomRenderQueue = material->m_CustomRenderQueue;
    instance->m_SavedProperties = material->m_SavedProperties;
    instance->m_ShaderKeywords = material->m_ShaderKeywords;
    instance->m_KeywordMask = material->m_KeywordMask;
    // Shader, sheet and keyword mask now equal the source's, so its hashes hold for the copy
    // without being computed again.
    instance->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    instance->m_ShadowCasterHash = material->m_ShadowCasterHash;
    instance->m_StateHash = material->m_StateHash;
    return instance;
}

// ---------------------------------------------------------------------------------------------
// Shader and queue

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Dereference();
    return shader != nullptr ? shader : Shader::GetDefault();
}

// Saved values outlive a change of shader, as BuildProperties lays them over the new shader's
// defaults. Values held only in the old sheet are lost with it.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    if (shader != nullptr)
        BuildProperties();
}

int Material::GetRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    return GetRenderQueue(*GetShader());
}

// Queue 0 counts as a custom queue; only a negative value falls through to the shader. A shader
// without a runtime form gives 2000.
int Material::GetRenderQueue(const Shader& shader) const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Glimmer::RuntimeShader* runtime = RuntimeOf(shader);
    return runtime != nullptr ? runtime->GetRenderQueue() : 2000;
}

int Material::GetPassCount() const
{
    return GetShader()->GetPassCount();
}

// Reads m_Shader itself, so a shader that does not resolve gives `defaultValue` and not the
// default shader's tag. A negative value from the runtime means the tag is not set. `defaultValue`
// becomes a std::string and must not be null.
std::string Material::GetTag(const char* tag, bool currentSubShaderOnly, const char* defaultValue) const
{
    Shader* shader = m_Shader.Dereference();
    const Glimmer::RuntimeShader* runtime = shader != nullptr ? RuntimeOf(*shader) : nullptr;
    if (runtime == nullptr)
        return defaultValue;
    const int value = runtime->GetTag(Glimmer::GetShaderTagID(tag), currentSubShaderOnly);
    return value >= 0 ? Glimmer::GetShaderTagName(value) : std::string(defaultValue);
}

// ---------------------------------------------------------------------------------------------
// Pass set-up

const ChannelAssigns* Material::ApplyShaderPass(Shader& shader, int passIndex, int subShaderIndex)
{
    // The sheet is made (on the first pass) outside the material's keywords.
    Glimmer::PropertySheet& sheet = EnsureProperties();
    ScopedMaterialKeywords keywords(m_KeywordMask);
    // m_StateHash is read only now that the sheet exists, because building the sheet recomputes
    // it.
    return shader.ApplyPass(subShaderIndex, passIndex, m_StateHash, &sheet);
}

const ChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex)
{
    return ApplyShaderPass(*GetShader(), passIndex, subShaderIndex);
}

const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
    // The shader in hand, the material's own among them, is applied without looking it up again.
    return ApplyShaderPass(shader != nullptr ? *shader : *GetShader(), passIndex, subShaderIndex);
}

// Null and the material's own shader both resolve through GetShader(); any other shader is used as
// given, with this material's sheet and state hash. The shader picks the pass, and when it has
// none nothing is applied and the result is null.
const ChannelAssigns* Material::SetShadowCasterPass(Shader* shader, int subShaderIndex)
{
    if (shader == nullptr || shader == m_Shader.Dereference())
        shader = GetShader();
    ScopedMaterialKeywords keywords(m_KeywordMask);
    Glimmer::PropertySheet& sheet = EnsureProperties();
    Glimmer::Pass* pass = shader->GetShadowCasterPassToUse(subShaderIndex);
    return pass != nullptr ? pass->ApplyPass(m_StateHash, &sheet) : nullptr;
}

// Follows the same path as SetShadowCasterPass, with the shader's choice of collector pass; null
// again means nothing was applied.
const ChannelAssigns* Material::SetShadowCollectorPass(Shader* shader, int subShaderIndex)
{
    if (shader == nullptr || shader == m_Shader.Dereference())
        shader = GetShader();
    ScopedMaterialKeywords keywords(m_KeywordMask);
    Glimmer::PropertySheet& sheet = EnsureProperties();
    Glimmer::Pass* pass = shader->GetShadowCollectorPassToUse(subShaderIndex);
    return pass != nullptr ? pass->ApplyPass(m_StateHash, &sheet) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Properties

Glimmer::PropertySheet* Material::GetProperties()
{
    // Unlike EnsureProperties, this puts no empty sheet in place when the build yields none, so
    // callers must check for null.
    if (m_Properties == nullptr)
        BuildProperties();
    return m_Properties;
}

// Gives setters, getters and pass set-up a sheet to work on whatever state the shader is in, so
// they need no null checks of their own.
Glimmer::PropertySheet& Material::EnsureProperties()
{
    if (m_Properties == nullptr)
        BuildProperties();
    if (m_Properties == nullptr)
    {
        // The shader has no runtime form yet: an empty sheet of the material's own, rebuilt later.
        m_Properties = new Glimmer::PropertySheet();
        m_Properties->SetOwner(this);
    }
    return *m_Properties;
}

// The owner is cleared before the reference is dropped, so that anyone still holding the sheet is
// not left with a pointer to this material. Safe to repeat, as m_Properties is null afterwards.
void Material::ReleaseProperties()
{
    if (m_Properties != nullptr)
    {
        m_Properties->SetOwner(nullptr);
        m_Properties->Release();
        m_Properties = nullptr;
    }
}

// The saved entry keeps the authored colour, while the sheet gets what the GPU is to see. In
// linear space an authored red of 0.5 is saved as 0.5 and written to the sheet as about 0.214. A
// name the sheet does not know as a colour is written unconverted.
void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    // The sheet comes before the lookup because building it can add entries to the saved values.
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    const ColorRGBAf c = sheet.IsColorProperty(name) && IsActiveColorSpaceLinear() ? GammaToLinearSpace(color) : color;
    sheet.SetVectorXYZW(name, c.r, c.g, c.b, c.a);
    // Hashes are computed from the sheet's contents, so this has to follow the write.
    UpdateHashesForProperty(name);
}

void Material::SetColorComponent(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        const std::string message = "Colour component " + std::to_string(index) + " of '" + name.GetName() +
                                    "' is out of range (0 to 3)";
        ErrorString(message.c_str());
        return;
    }
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_Colors.find(name);
    // Indexing from r relies on r, g, b and a lying next to each other in that order.
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[index] = value;
    // The curve works on each channel by itself, so one component can be converted without the
    // others. Index 3 is alpha and stays as given.
    const bool convert = index < 3 && sheet.IsColorProperty(name) && IsActiveColorSpaceLinear();
    sheet.SetVectorComponent(name, index, convert ? GammaToLinearSpace(value) : value);
    UpdateHashesForProperty(name);
}

// Reads the sheet, so a colour set without a saved entry is found too. The same test as in
// SetColor decides the way back: a stored 0.214 reads as about 0.5 in linear space.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    const Vector4f* v = sheet.FindVector(name);
    if (v == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBAf c(v->x, v->y, v->z, v->w);
    return sheet.IsColorProperty(name) && IsActiveColorSpaceLinear() ? LinearToGammaSpace(c) : c;
}

void Material::SetFloat(FastPropertyName name, float value)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    sheet.SetFloat(name, value);
    UpdateHashesForProperty(name);
}

float Material::GetFloat(FastPropertyName name)
{
    const float* value = EnsureProperties().FindFloat(name);
    return value != nullptr ? *value : 0.0f;
}

// With no saved entry behind it, a matrix is lost at the next BuildProperties and must be set
// again.
void Material::SetMatrix(FastPropertyName name, const float values[16])
{
    EnsureProperties().SetArray(name, 16, values);
    UpdateHashesForProperty(name);
}

void Material::SetTexture(FastPropertyName name, Object* texture)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    // Instance ID 0 stands for no texture.
    const MaterialTextureRef ref(texture != nullptr ? texture->GetInstanceID() : 0);
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = ref;
    // The cast gives null for a null texture and for an object that is not bindable; the sheet
    // then unbinds the property, while the saved entry still holds the object's ID.
    sheet.SetTexture(name, dynamic_cast<Glimmer::BindableTexture*>(texture));
    UpdateHashesForProperty(name);
}

// The sheet is ensured only for its effect on the saved values, which are where the texture is
// read from. A texture set under a name without a saved entry is therefore not found here.
Object* Material::GetTexture(FastPropertyName name)
{
    EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.GetObject() : nullptr;
}

void Material::SetTextureOffset(FastPropertyName name, float x, float y)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = Vector2f(x, y);
    sheet.SetTextureOffset(name, x, y);
    UpdateHashesForProperty(name);
}

// The saved entry keeps the scale as given; the sheet multiplies it by the texture's UV scale for
// the shader.
void Material::SetTextureScale(FastPropertyName name, float x, float y)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = Vector2f(x, y);
    sheet.SetTextureScale(name, x, y);
    UpdateHashesForProperty(name);
}

void Material::SetTexturePlacementComponent(FastPropertyName name, int index, float value)
{
    Glimmer::PropertySheet& sheet = EnsureProperties();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // An index outside 0 to 3 skips the saved entry here and is logged by the sheet, which also
    // ignores it.
    if (saved != m_SavedProperties.m_TexEnvs.end() && index >= 0 && index <= 3)
    {
        float* placement[4] = {&saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
                               &saved->second.m_Offset.y};
        *placement[index] = value;
    }
    sheet.SetTexturePlacementComponent(name, index, value);
    UpdateHashesForProperty(name);
}

// Asks the sheet, so a property the shader declares counts even if it was never set on this
// material.
bool Material::HasProperty(FastPropertyName name)
{
    return EnsureProperties().HasProperty(name);
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties = other.m_SavedProperties;
    Glimmer::PropertySheet& source = other.EnsureProperties();
    ReleaseProperties();
    m_Properties = new Glimmer::PropertySheet(source);
    m_Properties->SetOwner(this);
    // The copied sheet is now read through this material's own shader and keywords, so the other
    // material's hashes cannot be taken over.
    UpdateHashes();
}

// The mask comes from the names and the pass hashes from the mask, so the order is fixed. The
// sheet does not depend on keywords and is kept.
void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    m_ShaderKeywords = keywords;
    UpdateKeywordMask();
    UpdateHashes();
}

// ---------------------------------------------------------------------------------------------
// Sheet, keywords and hashes

void Material::BuildProperties()
{
    // The old sheet goes first, with every value that was only in it; pointers from an earlier
    // GetProperties() must not be used after this. If no new sheet can be made, m_Properties stays
    // null.
    ReleaseProperties();
    Shader* shader = GetShader();
    if (shader == nullptr)
        return;
    m_Properties = shader->MakeProperties();
    if (m_Properties == nullptr)
        return;
    m_Properties->SetOwner(this);
    // Entries for the shader's properties are added to the saved values first, then the saved
    // values are laid over the sheet. The hashes come last because they read the finished sheet.
    m_SavedProperties.AddNewShaderProperties(*m_Properties);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    UpdateHashes();
}

void Material::UpdateKeywordMask()
{
    m_KeywordMask = 0;
    for (const std::string& keyword : m_ShaderKeywords)
    {
        const int index = GetShaderKeywordIndex(keyword.c_str());
        // A keyword whose index is out of range adds no bit. The shift is done in 64 bits so that
        // indices above 31 work: indices 3 and 40 give 0x10000000008.
        if (index >= 0 && index < kMaxShaderKeywords)
            m_KeywordMask |= (uint64_t)1 << index;
    }
}

void Material::UpdateHashes()
{
    // Zeroed first, so that a material without a resolved shader, runtime form or sheet ends up
    // with 0 and not with old hashes.
    m_ShadowCollectorHash = m_ShadowCasterHash = m_StateHash = 0;
    Shader* shader = m_Shader.Dereference();
    Glimmer::RuntimeShader* runtime = shader != nullptr ? RuntimeOf(*shader) : nullptr;
    if (runtime == nullptr || m_Properties == nullptr)
        return;
    m_ShadowCasterHash = PassHash(shader->GetShadowCasterPass(), m_KeywordMask, *m_Properties);
    m_ShadowCollectorHash = PassHash(shader->GetShadowCollectorPass(), m_KeywordMask, *m_Properties);
    m_StateHash = Glimmer::ComputeFloatPropertyHash(runtime->GetStatePropertyIDs(), m_Properties);
    // Hands the runtime shader the sheet under the hash just computed, the same hash that pass
    // set-up passes along later.
    runtime->UpdateStateProperties(m_StateHash, m_Properties);
}

// The cheap form of UpdateHashes for one changed value: a pass hash is renewed only if that pass
// uses the property, the state hash only if the state reads it. Without a runtime shader or sheet
// the hashes are left alone, not zeroed.
void Material::UpdateHashesForProperty(FastPropertyName name)
{
    Shader* shader = m_Shader.Dereference();
    Glimmer::RuntimeShader* runtime = shader != nullptr ? RuntimeOf(*shader) : nullptr;
    if (runtime == nullptr || m_Properties == nullptr)
        return;
    Glimmer::Pass* caster = shader->GetShadowCasterPass();
    if (caster != nullptr && caster->UsesProperty(name.index))
        m_ShadowCasterHash = PassHash(caster, m_KeywordMask, *m_Properties);
    Glimmer::Pass* collector = shader->GetShadowCollectorPass();
    if (collector != nullptr && collector->UsesProperty(name.index))
        m_ShadowCollectorHash = PassHash(collector, m_KeywordMask, *m_Properties);
    if (StateReads(*runtime, name))
    {
        m_StateHash = Glimmer::ComputeFloatPropertyHash(runtime->GetStatePropertyIDs(), m_Properties);
        runtime->UpdateStateProperties(m_StateHash, m_Properties);
    }
}

// ---------------------------------------------------------------------------------------------
// Object hooks

void Material::ResetDefaults()
{
    Super::ResetDefaults();
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    // The saved values must be emptied before the build, which would otherwise lay the old ones
    // over the new sheet. Shader and keywords are not reset here.
    m_SavedProperties = QuarnPropertySheet();
    UpdateKeywordMask();
    BuildProperties();
}

void Material::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // The mask is not stored with the material, so it is derived from the loaded names before
    // BuildProperties hashes with it.
    UpdateKeywordMask();
    BuildProperties();
}

// Counts the sheet alone; the saved values are not included.
size_t Material::GetRuntimeMemorySize() const
{
    return m_Properties != nullptr ? m_Properties->GetMemorySize() : 0;
}

QUARN_IMPLEMENT_SERIALIZE(Material)

// Derived materials (procedural materials) start their field walks with this one.
template void Material::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Material::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Material::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Material::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
namespace
{
// The default and empty materials are the engine's own: they go with the class.
void CleanupMaterialClass()
{
    // Going through pointers lets the loop reset the static references themselves, so a later
    // getter starts from null.
    for (PPtr<Material>* kept : {&s_DefaultMaterial, &s_EmptyMaterial})
    {
        DeleteObject(kept->Dereference());
        *kept = PPtr<Material>();
    }
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(Material, nullptr, nullptr, &CleanupMaterialClass);
