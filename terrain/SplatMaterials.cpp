/*
 * Builds and caches the materials that terrain patches draw with. Both getters first run
 * LoadSplatShaders, which resolves the shaders and drops the cached materials if the template
 * differs from last time, then create what is missing and rebind textures on what is kept. Layers
 * are handled in groups of four, one material per group, with SetSplatTexture binding one layer
 * into one of the four channels. The object owns its materials and deletes them in Cleanup, so
 * pointers handed out go stale when the template changes.
 */
#include "terrain/SplatMaterials.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Log.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture2D.h"
#include "terrain/TerrainData.h"

namespace
{
// The shader property names used here, gathered so that the per-frame code does not build them
// from strings each time. The index in splat and normal is the channel within a pass, 0 to 3.
struct SplatPropertyNames
{
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName control{"_Control"};
    FastPropertyName splat[4] = {FastPropertyName("_Splat0"), FastPropertyName("_Splat1"), FastPropertyName("_Splat2"),
                                 FastPropertyName("_Splat3")};
    FastPropertyName normal[4] = {FastPropertyName("_Normal0"), FastPropertyName("_Normal1"),
                                  FastPropertyName("_Normal2"), FastPropertyName("_Normal3")};
};

const SplatPropertyNames& SplatNames()
{
    // A function-local static is built on the first call, not during static initialisation of the
    // program.
    static const SplatPropertyNames names;
    return names;
}

// Gives null when there is no script mapper, so the fallback chain in LoadSplatShaders simply
// moves on to its next choice.
Shader* FindNamedShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

constexpr int kTerrainHideFlags = 13;
}  // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrain) : m_Terrain(terrain) {}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

// Returns the object to its unloaded state, so the next getter call looks the shaders up again. It
// can be called repeatedly, since each pointer is nulled after its delete. m_BaseMapMaterialMap
// may keep its old value: it is compared only while a base map material exists, and creating one
// overwrites it.
void SplatMaterials::Cleanup()
{
    // Taken by reference, so that the null below lands in the array slot and not in a copy.
    for (Material*& material : m_PassMaterials)
    {
        if (material != nullptr)
            DeleteObject(material);
        material = nullptr;
    }
    if (m_BaseMapMaterial != nullptr)
        DeleteObject(m_BaseMapMaterial);
    m_BaseMapMaterial = nullptr;
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    m_TemplateID = 0;
    m_ShadersLoaded = false;
}

void SplatMaterials::LoadSplatShaders(Material* materialTemplate)
{
    // ID 0 stands for no template and is also the initial value of m_TemplateID, so
    // m_ShadersLoaded is needed to tell "loaded without a template" from "never loaded".
    const int templateID = materialTemplate != nullptr ? materialTemplate->GetInstanceID() : 0;
    // Looked up once per template: a missing shader is not searched for again every frame.
    if (m_ShadersLoaded && templateID == m_TemplateID)
        return;
    if (templateID != m_TemplateID)
    {
        // The cached materials were made from the previous template's shaders. Cleanup also zeroes
        // m_TemplateID and m_ShadersLoaded, so both must be set after it.
        Cleanup();
        m_TemplateID = templateID;
    }
    m_ShadersLoaded = true;
    if (materialTemplate != nullptr)
    {
        m_FirstPassShader = materialTemplate->GetShader();
        if (m_FirstPassShader != nullptr)
        {
            m_AddPassShader = m_FirstPassShader->GetDependency("AddPassShader");
            m_BaseMapShader = m_FirstPassShader->GetDependency("BaseMapShader");
        }
    }
    // The three fallbacks are independent: a template shader that declares only one dependency
    // keeps its own first pass and takes the built-in shader for the other.
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader = FindNamedShader("Diffuse");
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindNamedShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindNamedShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass");
    if (m_FirstPassShader == nullptr || m_AddPassShader == nullptr)
    {
        if (m_FirstPassShader == nullptr)
            m_FirstPassShader = FindNamedShader("Diffuse");
        if (m_AddPassShader == nullptr)
            m_AddPassShader = FindNamedShader("Diffuse");
        // Static, so the message appears once per run for all terrains together, not once per
        // terrain or template.
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                        "shader in Graphics settings.");
        }
    }
}

// Returns the material for the base map, or null if it could not be created. The material stays
// owned by this object.
Material* SplatMaterials::GetSplatBaseMaterial(Material* materialTemplate)
{
    LoadSplatShaders(materialTemplate);
    TerrainData* terrain = m_Terrain.Dereference();
    Texture2D* baseMap = terrain != nullptr ? terrain->GetSplatDatabase().GetBaseMap() : nullptr;
    const SplatPropertyNames& names = SplatNames();
    if (m_BaseMapMaterial != nullptr)
    {
        // A material whose shader keeps no "_MainTex" (a fallback shader) stays while the base map
        // it was given is still the current one: remaking it every frame would change nothing.
        if (m_BaseMapMaterial->GetTexture(names.mainTex) != nullptr || m_BaseMapMaterialMap == baseMap)
        {
            if (materialTemplate != nullptr)
            {
                // The copy may replace "_MainTex" with the template's own texture, so the base map
                // is set again after it. Copying on each call lets later edits of the template
                // show up.
                m_BaseMapMaterial->CopyPropertiesFromMaterial(*materialTemplate);
                m_BaseMapMaterial->SetTexture(names.mainTex, baseMap);
            }
            return m_BaseMapMaterial;
        }
        DeleteObject(m_BaseMapMaterial);
        m_BaseMapMaterial = nullptr;
    }
    m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kTerrainHideFlags);
    if (m_BaseMapMaterial == nullptr)
        return nullptr;
    m_BaseMapMaterialMap = baseMap;
    m_BaseMapMaterial->SetTexture(names.mainTex, baseMap);
    if (materialTemplate != nullptr)
    {
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*materialTemplate);
        m_BaseMapMaterial->SetTexture(names.mainTex, baseMap);
    }
    return m_BaseMapMaterial;
}

// Returns the internal array itself, so the caller must not delete its entries. Slots past
// passCount may still hold materials from a time with more layers.
Material** SplatMaterials::GetSplatMaterials(Material* materialTemplate, int& passCount)
{
    LoadSplatShaders(materialTemplate);
    TerrainData* terrain = m_Terrain.Dereference();
    const int n = terrain != nullptr ? terrain->GetSplatDatabase().GetSplatCount() : 0;
    Texture2D* baseMap = terrain != nullptr ? terrain->GetSplatDatabase().GetBaseMap() : nullptr;
    const SplatPropertyNames& names = SplatNames();
    int lastPass = 0;
    // With no layers the loop still runs once, so a bare terrain gets a first pass. With 6 layers,
    // i = 0 to 3 fill pass 0 and i = 4 and 5 fill channels 0 and 1 of pass 1.
    for (int i = 0; i < std::max(n, 1); ++i)
    {
        const int p = i / 4;
        lastPass = p;
        Material*& material = m_PassMaterials[p];
        // True for the first layer of a group only, so the material is created and refreshed once
        // per pass.
        if (i == 4 * p)
        {
            if (material == nullptr)
            {
                material = Material::CreateMaterial(i < 4 ? m_FirstPassShader : m_AddPassShader, kTerrainHideFlags);
                if (material == nullptr)
                    break;
                // Later passes get a higher queue so that they draw after the ones they add to: a
                // shader queue of 2000 gives 2000, 2001, 2002.
                const int queue = material->GetRenderQueue() + p;
                if (queue != material->GetRenderQueue())
                    material->SetCustomRenderQueue(queue);
            }
            if (materialTemplate != nullptr)
                material->CopyPropertiesFromMaterial(*materialTemplate);
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, baseMap);
            // A shader not blending four layers per pass draws this single pass.
            if (material->GetTag("SplatCount", false, "") != "4")
                break;
        }
        if (material == nullptr)
            break;
        Texture2D* control = n > 0 && terrain != nullptr ? terrain->GetSplatDatabase().GetAlphaTexture(p) : nullptr;
        material->SetTexture(names.control, control);
        SetSplatTexture(*material, i - 4 * p, i, true);
    }
    passCount = lastPass + 1;
    return m_PassMaterials;
}

void SplatMaterials::SetSplatTexture(Material& material, int channel, int splatIndex, bool withNormalMaps)
{
    const SplatPropertyNames& names = SplatNames();
    const FastPropertyName& splatName = names.splat[channel & 3];
    const FastPropertyName& normalName = names.normal[channel & 3];
    TerrainData* terrain = m_Terrain.Dereference();
    const int n = terrain != nullptr ? terrain->GetSplatDatabase().GetSplatCount() : 0;
    if (splatIndex < n)
    {
        const SplatPrototype& splat = terrain->GetSplatDatabase().m_Splats[(size_t)splatIndex];
        const Vector3f size = terrain->GetHeightmap().GetSize();
        const float tx = splat.tileSize.x != 0.0f ? splat.tileSize.x : 1.0f;
        const float ty = splat.tileSize.y != 0.0f ? splat.tileSize.y : 1.0f;
        // The scale is the number of repeats across the terrain, and the offset is in repeats too.
        // A 1000 unit side with tile size 10 and tile offset 5 gives scale 100 and offset 100 * 5
        // / 1000 = 0.5. The texture's y runs along the terrain's z, and a tile size of 0 counts as
        // 1.
        const float scaleX = size.x / tx, scaleY = size.z / ty;
        const float offsetX = size.x != 0.0f ? scaleX * splat.tileOffset.x / size.x : 0.0f;
        const float offsetY = size.z != 0.0f ? scaleY * splat.tileOffset.y / size.z : 0.0f;
        if (material.HasProperty(splatName))
        {
            material.SetTexture(splatName, splat.texture.Dereference());
            material.SetTextureScale(splatName, scaleX, scaleY);
            material.SetTextureOffset(splatName, offsetX, offsetY);
        }
        if (withNormalMaps && material.HasProperty(normalName))
            material.SetTexture(normalName, splat.normalMap.Dereference());
        return;
    }
    // No such layer: the channel is emptied so that a kept material does not go on showing an
    // earlier texture. The normal map is cleared whatever withNormalMaps says.
    if (material.HasProperty(splatName))
        material.SetTexture(splatName, nullptr);
    if (material.HasProperty(normalName))
        material.SetTexture(normalName, nullptr);
}
