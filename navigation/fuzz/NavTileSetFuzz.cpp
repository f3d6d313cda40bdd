// Navigation data from arbitrary bytes: the first byte picks the form (0 a tile set, 1 a single
// tile, 2 a serialized NavMesh asset, 3 serialized NavMeshLayers), the rest is the data. Whatever
// the runtime accepts is then searched, linked to dynamic connections and torn down.
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "foundation/tests/ConsoleCapture.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshLayers.h"
#include "navigation/runtime/MeshQuery.h"
#include "navigation/runtime/RuntimeMesh.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Drives the accepted mesh through queries and connection changes on at most eight tiles, then
// removes the tiles in every slot. The mesh itself stays with the caller, who still has to destroy
// it.
void Exercise(dtRuntimeMesh* mesh)
{
    dtMeshQuery* query = dtCreateMeshQuery(mesh, 256);
    if (!query)
        return;
    dtAreaFilter filter;
    for (int i = 0; i < mesh->GetMaxTiles() && i < 8; ++i)
    {
        const dtTileSlot* tile = mesh->GetTileByIndex(i);
        // Slots may be empty, and a tile without polygons has nothing to search from.
        if (!tile->header || tile->header->polyCount == 0)
            continue;
        const float* a = tile->header->bmin;
        const float* b = tile->header->bmax;
        const float mid[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
        // Half the tile's size plus 1 on each axis. A tile from 0 to 10 gives 6, so the box around
        // the low corner and the box around the high corner overlap in the middle.
        const float ext[3] = {(b[0] - a[0]) * 0.5f + 1, (b[1] - a[1]) * 0.5f + 1, (b[2] - a[2]) * 0.5f + 1};
        float start[3], goal[3];
        const dtPolyReference s = query->FindClosestPoly(a, ext, &filter, start);
        const dtPolyReference g = query->FindClosestPoly(b, ext, &filter, goal);
        if (s && g && !dtFailed(query->BeginPathSearch(s, g, start, goal, &filter)))
        {
            // Runs a single slice of up to 512 iterations. EndPathSearch follows whatever the
            // outcome, so an unfinished search is also closed.
            query->ContinuePathSearch(512, nullptr);
            dtPolyReference path[64];
            int n = 0;
            if (dtSucceeded(query->EndPathSearch(path, &n, 64)) && n > 0)
            {
                // Three floats for each of the 32 corners allowed by the last argument of
                // BuildStraightPath.
                float pts[32 * 3];
                uint8_t flags[32];
                dtPolyReference refs[32];
                int np = 0;
                query->BuildStraightPath(start, goal, path, n, pts, flags, refs, &np, 32);
            }
        }
        if (s)
        {
            float t, hit[3], normal[3], cost, h, out[3];
            uint32_t blocking;
            dtPolyReference visited[32];
            int nv = 0;
            query->CastRay(s, start, goal, &filter, &t, hit, normal, visited, &nv, 32);
            query->CastRayWithCost(s, start, goal, &filter, &t, normal, &blocking, &cost, &h);
            query->SlideAlongSurface(s, start, mid, &filter, out, visited, &nv, 32);
            query->CollectLocalPolys(s, start, ext[0], &filter, visited, nullptr, &nv, 32);
            float segs[16 * 6];
            query->CollectPolyWalls(s, &filter, segs, visited, &nv, 16);
            // Joins the two found points both ways, so the search below runs on a mesh that has a
            // dynamic connection in it.
            const dtPolyReference con = mesh->AddDynamicOffMesh(start, goal, 1, 1, 0);
            if (con && g && !dtFailed(query->BeginPathSearch(s, g, start, goal, &filter)))
            {
                query->ContinuePathSearch(512, nullptr);
                dtPolyReference path[64];
                int n = 0;
                query->EndPathSearch(path, &n, 64);
            }
            // Also reached when the connection was refused, which passes a reference of 0 to both
            // calls.
            mesh->SetOffMeshCost(con, 2.0f);
            mesh->RemoveDynamicOffMesh(con);
        }
    }
    // The query was made for this mesh, so it goes first, while the tiles are still loaded.
    dtDestroyMeshQuery(query);
    // Covers all slots, not just the eight searched. Tiles go one at a time, so the early removals
    // still have neighbours loaded.
    for (int i = 0; i < mesh->GetMaxTiles(); ++i)
    {
        const dtTileSlot* tile = mesh->GetTileByIndex(i);
        if (tile->header)
            mesh->RemoveTileData(mesh->GetTileBaseRef(tile), nullptr, nullptr);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least the form byte is needed. The upper limit of 1 MiB also keeps the later cast of the
    // size to int in range.
    if (size < 1 || size > (1u << 20))
        return 0;
    // Only the two low bits choose the form, so bytes 1, 5 and 9 all mean a single tile.
    const uint8_t mode = data[0] & 3;
    if (mode >= 2)
    {
        // The static initializer starts the engine runtime once per process, on the first input
        // that needs objects; the raw tile forms run without it.
        static bool started = [] {
            StartEngineRuntime();
            return true;
        }();
        (void)started;
        ConsoleCapture quiet;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data + 1, data + size);
        if (mode == 2)
        {
            NavMesh* asset =
                static_cast<NavMesh*>(CreateObjectOfClass(NavMesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            ReadObjectFromVector(*asset, bytes, 0);
            asset->Create();
            // Create may leave the asset without a runtime mesh when the bytes are unusable.
            if (asset->GetRuntimeMesh())
                Exercise(asset->GetRuntimeMesh());
            DeleteObject(asset);
        }
        else
        {
            NavMeshLayers* layers = static_cast<NavMeshLayers*>(
                CreateObjectOfClass(NavMeshLayers::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            ReadObjectFromVector(*layers, bytes, 0);
            // The form byte doubles as the layer index. Its low bits are both set here, so the
            // index is 3, 7 and so on up to 255.
            layers->GetLayerCost(data[0]);
            DeleteObject(layers);
        }
        return 0;
    }
    // The runtime uses tile data in place: give it an aligned copy.
    std::vector<uint32_t> words((size - 1 + 3) / 4 + 1);
    // The word count is rounded up with one to spare, so the buffer exists even when no data
    // follows the form byte: 5 bytes get 3 words, 0 bytes get 1.
    std::memcpy(words.data(), data + 1, size - 1);
    unsigned char* bytes = (unsigned char*)words.data();
    const int n = (int)(size - 1);

    dtRuntimeMesh* mesh = dtCreateRuntimeMesh();
    if (!mesh)
        return 0;
    if (mode & 1)
    {
        const dtMeshParams params = {{0, 0, 0}, 4, 4, 4, 256};
        if (!dtFailed(mesh->Init(params, 4)) && !dtFailed(mesh->AddTileData(bytes, n, 0, 0, nullptr)))
            Exercise(mesh);
    }
    else if (!dtFailed(mesh->InitFromTileSet(bytes, n)))
    {
        Exercise(mesh);
        // Exercise normally leaves the mesh without tiles, so this loads one back from the same
        // buffer before teardown.
        mesh->ReloadTileFromSet(bytes, n, 0);
    }
    // Also reached when loading failed. The mesh has to go before words, whose memory its tiles
    // use in place.
    dtDestroyRuntimeMesh(mesh);
    return 0;
}
