// The tree database's runtime records: one TreePrototypeData per tree prototype, made from the
// prototype's prefab (its mesh, copies of its materials, their colours and cutoffs, the billboard's
// size figures).
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameObject.h"
#include "gfx/material/Material.h"
#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/Shader.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainLog.h"

namespace
{
FastPropertyName ColorName()
{
    static const FastPropertyName name("_Color");
    return name;
}

FastPropertyName CutoffName()
{
    static const FastPropertyName name("_Cutoff");
    return name;
}

// Destroys the copy and resets the reference, so a second call on the same slot finds nothing and
// does no harm.
void DestroyMaterial(PPtr<Material>& material)
{
    if (Material* copy = material.Dereference())
        DestroyObjectImmediate(copy);
    material = PPtr<Material>();
}

void PrefabWarning(Quarn::GameObject& prefab, const char* why)
{
    const std::string text = std::string("The tree ") + prefab.GetName() + why;
    TerrainLog(kLogModeWarning, &prefab, "%s", text.c_str());
}
}  // namespace

// The vectors keep their length and only their entries become null, so code that walks them has to
// check each reference.
void TreePrototypeData::ReleaseMaterials()
{
    for (PPtr<Material>& material : meshMaterials)
        DestroyMaterial(material);
    for (PPtr<Material>& material : billboardMaterials)
        DestroyMaterial(material);
}

// Makes two private copies of one prefab material, one for the mesh and one for the billboard, so
// later changes don't touch the prefab's asset. Returns false only when no billboard shader is
// found; the billboard copy then keeps the shader it was copied with. An index outside the arrays
// returns true and so causes no warning.
bool TreePrototypeData::SetupMaterial(int index, Material& material)
{
    if (index < 0 || index >= (int)meshMaterials.size())
        return true;
    colors[(size_t)index] = material.HasProperty(ColorName()) ? material.GetColor(ColorName()) : ColorRGBAf(1, 1, 1, 1);
    cutoffFactors[(size_t)index] = 1.0f;
    // The factor scales the material's own cutoff to 0.5: a cutoff of 0.25 gives 2, and 0.25 * 2 =
    // 0.5. Materials without the property keep 1.
    if (material.HasProperty(CutoffName()))
        cutoffFactors[(size_t)index] = 0.5f / material.GetFloat(CutoffName());
    DestroyMaterial(meshMaterials[(size_t)index]);
    meshMaterials[(size_t)index] = PPtr<Material>(Material::CreateMaterialCopy(material, 13));
    DestroyMaterial(billboardMaterials[(size_t)index]);
    Material* billboard = Material::CreateMaterialCopy(material, 13);
    billboardMaterials[(size_t)index] = PPtr<Material>(billboard);
    Shader* shader = billboard != nullptr ? billboard->GetShader() : nullptr;
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    billboard->SetShader(billboardShader);
    return true;
}

// Fills a fresh record from the prefab. Each early return leaves billboardMaterials empty, which
// makes the imposter skip the prototype; a missing material still leaves the mesh set, so a valid
// mesh alone doesn't prove that the record is complete.
void TreePrototypeData::Init(PPtr<Quarn::GameObject> prefabReference, float bend, TerrainData& terrainData)
{
    prefab = prefabReference;
    Quarn::GameObject* object = prefab.Dereference();
    if (object == nullptr)
    {
        TerrainLog(kLogModeError, &terrainData,
                   "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s asset "
                   "in a scene and make it reference only tree prefabs that exist.",
                   terrainData.GetName());
        return;
    }
    auto* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*object, MeshFilter::kClassID));
    auto* renderer = static_cast<Renderer*>(Quarn::FindComponentOfClass(*object, Renderer::kClassID));
    Mesh* prefabMesh = filter != nullptr ? filter->GetSharedMesh().Dereference() : nullptr;
    if (prefabMesh == nullptr || renderer == nullptr)
    {
        PrefabWarning(*object, " couldn't be instanced because the prefab contains no valid mesh renderer");
        return;
    }
    mesh = PPtr<Mesh>(prefabMesh);
    const int count = renderer->GetMaterialCount();
    // Checks the whole list before anything is copied, so the loop below can dereference each
    // material without a test and no half-filled set of copies arises.
    for (int j = 0; j < count; ++j)
        if (renderer->GetMaterial(j).Dereference() == nullptr)
        {
            PrefabWarning(*object, " couldn't be instanced because one of the materials is missing");
            return;
        }
    // The four arrays share the material index and must keep equal lengths, because SetupMaterial
    // checks its index against meshMaterials alone.
    billboardMaterials.resize((size_t)count);
    meshMaterials.resize((size_t)count);
    colors.resize((size_t)count, ColorRGBAf(1, 1, 1, 1));
    cutoffFactors.resize((size_t)count, 1.0f);
    for (int j = 0; j < count; ++j)
        if (!SetupMaterial(j, *renderer->GetMaterial(j).Dereference()))
            PrefabWarning(*object, " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not "
                                   "work correctly.");
    bounds = prefabMesh->GetBounds();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    height = 2.0f * e.y;
    top = c.y + e.y;
    // The width is measured from the trunk axis at x = z = 0, not from the centre of the bounds,
    // because the billboard turns around that axis. With centre (0.5, 4, 0) and extent (2, 5, 1),
    // height is 10, top is 9, the farthest side is 2.5 away, the width is 4.75 and the aspect
    // 0.475.
    billboardWidth = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                     std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    billboardAspect = billboardWidth / height;
    bendFactor = bend;
}

TreeDatabase::~TreeDatabase()
{
    ReleasePrototypeData();
}

// The material copies are engine objects held by reference, so clearing the vector alone would
// leave them alive. They have to be destroyed first.
void TreeDatabase::ReleasePrototypeData()
{
    for (TreePrototypeData& record : m_PrototypeData)
        record.ReleaseMaterials();
    m_PrototypeData.clear();
}

// Rebuilds all records, at the same indices as m_TreePrototypes. A prototype whose prefab fails
// still keeps its slot, so the prototype indices stored in tree instances stay valid. Without an
// owner the records remain at their defaults and nobody is notified.
void TreeDatabase::RefreshPrototypes()
{
    ReleasePrototypeData();
    m_PrototypeData.resize(m_TreePrototypes.size());
    if (m_Owner == nullptr)
        return;
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_PrototypeData[i].Init(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, *m_Owner);
    // Sent after the loop, so listeners find every record already set up.
    m_Owner->NotifyUsers(TerrainData::kTerrainDataLoaded);
}
