// Reads arbitrary bytes as a terrain data asset and runs its after-load step: the read must refuse
// counts the bytes cannot hold, and the after-load (alphamaps, base map, height field, patch
// tables) must stay inside whatever arrays were accepted; the tree renderer and the tree capsules
// built over the trees read must skip trees whose prototype index is out of range. Every detail
// patch mesh is built in the three render modes, the prototypes that the bytes cannot resolve
// standing in as billboard quads, so the builder sees whatever patches, counts and layer indices
// were read. What was read writes and reads again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "render/mesh/Mesh.h"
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
    {
        DetailDatabase& details = terrain->GetDetailDatabase();
        std::vector<Texture2D*> textures;
        details.RefreshPrototypes(textures);
        for (DetailPrototype& prototype : details.m_DetailPrototypes)
            if (prototype.vertices.empty())
            {
                prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                      Vector3f(0.5f, 0, 0)};
                prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
                prototype.colors.assign(4, PackedColorRGBA(255, 255, 255, 255));
                prototype.triangles = {0, 1, 2, 2, 3, 0};
            }
        details.ReportBadPatches();
        const Vector3f size = heightmap.GetSize();
        // A grid of more patches than the bytes could fill is refused by HasPatchGrid; the rest
        // is bounded by the input.
        const int patches = details.HasPatchGrid() ? details.m_PatchCount : 0;
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
                for (int mode = 0; mode < 3; ++mode)
                    DeleteObject(details.CreatePatchMesh(x, y, size, mode, 1.0f));
    }
    std::vector<uint8_t> again = WriteTerrainDataBytes(*terrain);
    TerrainData* copy =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadTerrainDataBytes(*copy, again);
    DeleteObject(copy);
    DeleteObject(terrain);
    return 0;
}
