#pragma once

#include <cstdint>
#include <vector>

#include "core/PPtr.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector2.h"

class Texture2D;
class TerrainData;

// One texture layer of a terrain: its tiling texture, optional normal map, and the terrain-unit
// size and offset of one copy of the texture.
struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
};

// The texture layers of a terrain, the alphamaps weighting them (four layers per alphamap: RGBA
// bytes), and the base map blended from them for far patches. The alphamaps are referenced
// textures; the base map is owned. Main thread, except GenerateBaseMap(false) on the loading
// thread (it only creates an unregistered texture and reads referenced ones).
class SplatDatabase
{
public:
    // Layers beyond this many are ignored by the base map and the materials (32 passes of 4).
    static constexpr int kMaxSplats = 128;

    explicit SplatDatabase(TerrainData* owner);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }

    // The splat step after loading: one alpha texture per group of four layers (the first one
    // giving layer 0 full weight), then the base map is dirty.
    void CompleteAlphaTextures();
    bool RegenerateBaseMapIfDirty();
    // Blends the base map's texels; with upload, puts them into the texture (made on first use)
    // right away, else keeps them for UploadBaseMap (the loading thread makes no texture).
    void GenerateBaseMap(bool upload);
    // Main thread: the kept texels into the base-map texture, uploaded.
    void UploadBaseMap();
    Texture2D* GetAlphaTexture(int index) const;
    Texture2D* GetBaseMap() const { return m_BaseMap; }
    // The layer count the base map and materials use (at most kMaxSplats).
    int GetSplatCount() const;
    // N × R × R bytes: texel i, layer s at i × N + s (R = the alphamap resolution, which a
    // mis-sized first alphamap changes to its own width).
    void ReadAlphamaps(std::vector<uint8_t>& out);
    Texture2D* CreateAlphaTexture(const ColorRGBAf& color);
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }
    void MarkBaseMapDirty() { m_BaseMapDirty = true; }

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;

private:
    Texture2D* m_BaseMap = nullptr;
    // The last blend, waiting for the main thread to put it into the base-map texture.
    std::vector<uint32_t> m_PendingBaseMap;
    int m_PendingBaseMapSize = 0;
    int m_PendingColorSpace = 0;
    TerrainData* m_Owner;
    bool m_BaseMapDirty = true;
};
