#pragma once

#include <vector>

#include "core/PPtr.h"
#include "foundation/math/AABB.h"
#include "foundation/math/ColorRGBA.h"

namespace Quarn
{
class GameObject;
}
class Material;
class Mesh;
class TerrainData;

// What the tree renderer and the billboards need of one tree prototype, taken from its prefab
// when the prototypes are refreshed: the mesh, the database's own copies of the prefab's materials
// (one set for drawing the mesh, one switched to each shader's "BillboardShader" for the
// imposter), the colours and alpha cutoffs those materials had, and the billboard's size figures.
// The material copies belong to the tree database, which destroys them (ReleaseMaterials).
struct TreePrototypeData
{
    PPtr<Quarn::GameObject> prefab;
    PPtr<Mesh> mesh;
    std::vector<float> cutoffFactors;  // per material: 0.5 / its "_Cutoff", 1 without one
    std::vector<PPtr<Material>> meshMaterials;
    std::vector<ColorRGBAf> colors;  // per material: its "_Color", white without one
    std::vector<PPtr<Material>> billboardMaterials;
    float height = 1.0f;           // full height of the mesh bounds
    float top = 1.0f;              // top of the mesh bounds
    float billboardWidth = 1.0f;   // 1.9 × the largest horizontal coordinate of the bounds
    float billboardAspect = 1.0f;  // width / height
    AABB bounds;                   // the mesh's local bounds
    float bendFactor = 0.0f;

    // Fills the record from the prefab; prefab problems are logged and leave the record partial.
    void Init(PPtr<Quarn::GameObject> prefabReference, float bend, TerrainData& terrainData);
    // Takes colour and cutoff of the material and makes the two copies of slot `index`; false
    // when the material's shader has no "BillboardShader" dependency (the billboard copy then
    // keeps the material's own shader). An index past the slots answers true and does nothing.
    bool SetupMaterial(int index, Material& material);
    // Destroys the material copies.
    void ReleaseMaterials();
};
