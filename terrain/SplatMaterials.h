#pragma once

#include "core/PPtr.h"

class Material;
class Shader;
class TerrainData;
class Texture2D;

// The materials a terrain's patches draw with: one per group of four layers (each blending its
// layers by one alphamap) and one showing the base map. The shaders come from the template
// material when one is given ("AddPassShader" and "BaseMapShader" are its shader's dependencies),
// else from the built-in terrain shaders. Materials are made on demand, kept across frames, and
// all dropped when the template changes. Main thread.
class SplatMaterials
{
public:
    static constexpr int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrain);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    void LoadSplatShaders(Material* materialTemplate);
    Material* GetSplatBaseMaterial(Material* materialTemplate);
    // The pass materials from slot 0 and, in passCount, how many to draw.
    Material** GetSplatMaterials(Material* materialTemplate, int& passCount);
    void SetSplatTexture(Material& material, int channel, int splatIndex, bool withNormalMaps);
    void Cleanup();

private:
    PPtr<TerrainData> m_Terrain;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    Material* m_PassMaterials[kMaxPasses] = {};
    Material* m_BaseMapMaterial = nullptr;
    Texture2D* m_BaseMapMaterialMap = nullptr;  // the base map the material was made with
    int m_TemplateID = 0;  // the last template's instance ID, 0 for none
    bool m_ShadersLoaded = false;
};
