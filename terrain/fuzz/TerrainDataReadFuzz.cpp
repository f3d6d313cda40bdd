// Reads arbitrary bytes as a terrain data asset and runs its after-load step: the read must refuse
// counts the bytes cannot hold, and the after-load (alphamaps, base map, height field, patch
// tables) must stay inside whatever arrays were accepted; the tree renderer and the tree capsules
// built over the trees read must skip trees whose prototype index is out of range. What was read
// writes and reads again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "foundation/tests/ConsoleCapture.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainPatchRenderer.h"
#include "terrain/fuzz/TreeFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    ConsoleCapture quiet;
    TerrainData* terrain =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (terrain == nullptr)
        return 0;
    // Resolutions the bytes ask for are bounded so one input cannot ask for gigabytes of texels.
    const std::vector<uint8_t> bytes(data, data + size);
    ReadTerrainDataBytes(*terrain, bytes);
    SplatDatabase& splats = terrain->GetSplatDatabase();
    if (splats.m_AlphamapResolution > 64 || splats.m_AlphamapResolution < 0)
        splats.m_AlphamapResolution = 16;
    if (splats.m_BaseMapResolution > 64 || splats.m_BaseMapResolution < 0)
        splats.m_BaseMapResolution = 16;
    terrain->OnAfterLoad(kDidLoadFromDisk);
    const Heightmap& heightmap = terrain->GetHeightmap();
    heightmap.GetInterpolatedHeight(0.5f, 0.5f);
    heightmap.ComputeNormal(heightmap.GetWidth() / 2, heightmap.GetHeight() / 2);
    {
        TerrainPatchRenderer patches(PPtr<TerrainData>(terrain), Vector3f(0, 0, 0), -1);
        patches.SelectLevels(Vector3f(1, 100, 1), 60.0f, 0.3f, 64.0f, -1, 5.0f, 100.0f);
        patches.EnforceNeighborLevels();
    }
    // The trees: every prototype drawn by one harness prefab, then the renderer's partition, mesh
    // trees and distances for a camera above the middle.
    ExerciseTrees(*terrain);
    std::vector<uint8_t> again = WriteTerrainDataBytes(*terrain);
    TerrainData* copy =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadTerrainDataBytes(*copy, again);
    DeleteObject(copy);
    DeleteObject(terrain);
    return 0;
}
