#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <vector>

#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/FixedBlockPool.h"
#include "foundation/math/Vector3.h"
#include "gfx/material/RendererPropertyBlock.h"

class Camera;
class DetailPatchRenderer;
class Material;
class Mesh;
class TerrainData;

// One cached patch of one render mode: its mesh (owned; null when the patch has nothing of the
// mode), whether the last draw found it visible, and the draw counter of its last use; the
// one-frame renderer that stays with it from draw to draw once it was first submitted (owned by
// the detail renderer; null before).
struct DetailPatchCacheEntry
{
    Mesh* mesh = nullptr;
    DetailPatchRenderer* renderer = nullptr;
    bool visible = false;
    bool empty = false;
    bool initialized = false;
    int lastUsedFrame = 0;
    int x = 0, y = 0;
};

// The shared pool of the patch caches' map nodes ("mempoolalloc", 32768-byte chunks), made on first
// use. Its blocks are one map node wide (40 bytes on the 32-bit layout).
// It lives until the process ends, so no cache can outlive it.
FixedBlockPool& GetDetailPatchNodePool();

// The size of one cache map node: three links and a colour, then the key and the entry.
struct DetailPatchNodeShape
{
    void* links[3];
    int color;
    std::pair<const int, DetailPatchCacheEntry> value;
};
constexpr size_t kDetailPatchNodeSize = sizeof(DetailPatchNodeShape);

// Allocator of the patch caches: single nodes come from the shared pool, anything else from the
// heap.
template <class T>
struct DetailPatchNodeAllocator
{
    typedef T value_type;
    DetailPatchNodeAllocator() = default;
    template <class U>
    DetailPatchNodeAllocator(const DetailPatchNodeAllocator<U>&) {}
    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= kDetailPatchNodeSize)
        {
            void* block = GetDetailPatchNodePool().Allocate();
            if (block == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && sizeof(T) <= kDetailPatchNodeSize)
            GetDetailPatchNodePool().Deallocate(p);
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const DetailPatchNodeAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const DetailPatchNodeAllocator<U>&) const { return false; }
};

// Draws the details (grass and small meshes) of one terrain for one camera. Each draw picks the
// patches within the detail distance of the camera, builds their meshes on first use at that
// draw's density, culls them by distance and frustum, and submits one one-frame renderer per
// visible patch mesh with the wave and billboard properties. Patches that leave the reach are
// evicted (their meshes destroyed) at the end of the same draw. Main thread.
class TerrainDetailRenderer
{
public:
    typedef std::map<int, DetailPatchCacheEntry, std::less<int>,
                     DetailPatchNodeAllocator<std::pair<const int, DetailPatchCacheEntry>>>
        PatchCache;
    enum
    {
        kRenderModeCount = 3
    };

    TerrainDetailRenderer(PPtr<TerrainData> terrain, const Vector3f& position, int lightmapIndex);
    // Destroys the cached meshes and the three materials.
    ~TerrainDetailRenderer();
    TerrainDetailRenderer(const TerrainDetailRenderer&) = delete;
    TerrainDetailRenderer& operator=(const TerrainDetailRenderer&) = delete;

    void Render(Camera* camera, float detailDistance, int layer, float detailDensity);
    void ClearPatchCache();
    // The entry of patch (x, y) in the mode's cache, its mesh built at this density on first use.
    DetailPatchCacheEntry& GetPatch(int x, int y, int lightmapIndex, int renderMode, float density);
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // For tests and tools.
    const PatchCache& GetPatchCache(int renderMode) const { return m_Caches[renderMode]; }
    Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    float GetWaveClock() const { return m_WaveClock; }
    int GetFrameCounter() const { return m_FrameCounter; }
    int GetLastCenterX() const { return m_LastCenterX; }
    int GetLastCenterZ() const { return m_LastCenterZ; }
    // The last draw's patch range (inclusive); empty (first > last) when nothing was in reach.
    void GetLastRange(int& x0, int& x1, int& y0, int& y1) const
    {
        x0 = m_LastRange[0];
        x1 = m_LastRange[1];
        y0 = m_LastRange[2];
        y1 = m_LastRange[3];
    }
    const RendererPropertyBlock& GetPropertyBlock(int renderMode) const
    {
        if (m_PropertiesPending[renderMode])
            MakePropertyBlock(renderMode);
        return m_Properties[renderMode];
    }
    // One-frame renderers made so far (kept by an entry, in a list, or waiting for reuse).
    int GetPatchRendererCount() const { return (int)m_PatchRenderers.size(); }

    // A renderer the camera's list let go of, kept for the next draws.
    void RecyclePatchRenderer(DetailPatchRenderer* renderer) { m_FreePatchRenderers.push_back(renderer); }

private:
    void ErasePatch(PatchCache& cache, PatchCache::iterator it);
    // The entry lets go of its renderer (which then leaves the mesh's user list): for reuse
    // by any entry, at once or when its list lets go of it.
    void UnbindPatchRenderer(DetailPatchCacheEntry& entry);
    // GetPatch for keys visited in increasing order: `at` is the first entry not before the key
    // and is left on the entry returned.
    DetailPatchCacheEntry& TouchPatch(TerrainData& data, PatchCache& cache, PatchCache::iterator& at, int x, int y,
                                      int renderMode, float density);
    // The mode's block from the source block of the last draw.
    void MakePropertyBlock(int renderMode) const;
    DetailPatchRenderer* TakePatchRenderer();  // one from the free list, else MakePatchRenderer
    DetailPatchRenderer* MakePatchRenderer();

    Material* m_Materials[kRenderModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    int m_LightmapIndex;
    PatchCache m_Caches[kRenderModeCount];
    Vector3f m_Position;
    int m_FrameCounter = 0;
    float m_WaveClock = 0.0f;
    // The draw's property blocks: the renderers of one mode borrow the block until the camera
    // clears its one-frame renderers, which happens before the next draw for that camera. A draw
    // builds one (the source); a mode it submits nothing for is left pending, and made from the
    // source (its wave amount m_WaveAmount, or zero for the vertex-lit mode) when asked for.
    mutable RendererPropertyBlock m_Properties[kRenderModeCount];
    mutable bool m_PropertiesPending[kRenderModeCount] = {false, false, false};
    int m_PropertySource = 0;
    float m_WaveAmount = 0.0f;
    int m_AtlasID = 0;
    bool m_AtlasSet = false;
    int m_LastCenterX = 0, m_LastCenterZ = 0;
    int m_LastRange[4] = {0, -1, 0, -1};
    // The draw's visible entries per mode in key order.
    dynamic_array<DetailPatchCacheEntry*> m_Visible[kRenderModeCount];
    // Per mode, the entries the last draw touched with their keys, in key order, which the next
    // draw walks instead of the map (the map's nodes stay where they are until erased, and an
    // erasure outside the draw's own eviction empties the list), and the list a draw builds.
    struct TouchedEntry
    {
        int key;
        DetailPatchCacheEntry* entry;
    };
    dynamic_array<TouchedEntry> m_Touched[kRenderModeCount], m_NextTouched[kRenderModeCount];
    std::vector<DetailPatchRenderer*> m_PatchRenderers;      // every one made, owned
    std::vector<DetailPatchRenderer*> m_FreePatchRenderers;  // those in no list and kept by no entry
};

// Interns the detail shaders' property names (start-up; later calls do nothing).
void InitDetailRendererProperties();
