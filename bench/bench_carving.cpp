// Obstacle carving: 10 carver boxes (1.2 x 2 x 0.8, turning) moving on circles over a 4 x 4-tile
// navigation mesh (16 x 16 unit cells), every carver moved every frame, then NavMeshCarving::Update
// (the tiles each carver covers now or covered before reloaded from the tile set, carved and
// rebuilt). Baseline, in the same run: the same tiles of each frame only reloaded
// (dtRuntimeMesh::ReloadTileFromSet). Goal: the carving update within 4x of the reloads alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "navigation/bake/TileSetWriter.h"
#include "navigation/carving/NavMeshCarving.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
constexpr int kCarvers = 10;
constexpr int kFrames = 120;

struct BenchCarver : NavMeshCarver
{
    CarveShape shape = {};
    bool pending = true;
    int slot = -1;
    bool NeedsCarve() const override { return pending; }
    void GetCarveShape(CarveShape& out) override
    {
        out = shape;
        pending = false;
    }
    int GetCarverSlot() const override { return slot; }
    void SetCarverSlot(int s) override { slot = s; }
};

struct Field
{
    std::vector<unsigned char> blob;
    dtRuntimeMesh* mesh;
    NavMeshCarving carving;
    BenchCarver carvers[kCarvers];

    Field() : mesh(dtCreateRuntimeMesh())
    {
        NavBakeGrid g;
        g.cellsX = g.cellsZ = 16;
        g.tileCells = 4;
        g.FillWalkable();
        blob = WriteNavTileSet(g);
        mesh->InitFromTileSet(blob.data(), (int)blob.size());
        for (BenchCarver& c : carvers)
            carving.AddCarver(c);
    }
    ~Field() { dtDestroyRuntimeMesh(mesh); }

    // Carver i circles its own centre, a quarter turn every 30 frames, and turns with it.
    void Place(int frame)
    {
        for (int i = 0; i < kCarvers; ++i)
        {
            const float cx = 2.5f + 11.0f * (float)(i % 5) / 4.0f, cz = i < 5 ? 4.0f : 12.0f;
            const float a = 6.2831853f * (float)((frame + 7 * i) % kFrames) / (float)kFrames;
            const float c = std::cos(a), s = std::sin(a);
            CarveShape& shape = carvers[i].shape;
            const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, cx + 2.0f * c, 1.0f, cz + 2.0f * s, 1};
            for (int k = 0; k < 16; ++k)
                shape.matrix[k] = m[k];
            shape.extents[0] = 0.6f, shape.extents[1] = 1.0f, shape.extents[2] = 0.4f;
            carvers[i].pending = true;
        }
    }
    void Step(int frame)
    {
        Place(frame);
        carving.Update(*mesh, blob.data(), (int)blob.size());
    }
};

// The slots each frame's update reloads: the tiles whose base reference changed.
std::vector<std::vector<int>> RecordReloads()
{
    Field field;
    field.Step(kFrames - 1);
    std::vector<std::vector<int>> frames(kFrames);
    for (int f = 0; f < kFrames; ++f)
    {
        std::vector<dtPolyReference> before;
        for (int t = 0; t < field.mesh->GetMaxTiles(); ++t)
            before.push_back(field.mesh->GetTileBaseRef(field.mesh->GetTileByIndex(t)));
        field.Step(f);
        for (int t = 0; t < field.mesh->GetMaxTiles(); ++t)
            if (field.mesh->GetTileBaseRef(field.mesh->GetTileByIndex(t)) != before[t])
                frames[f].push_back(t);
    }
    return frames;
}

void BM_CarvingUpdate(benchmark::State& state)
{
    Field field;
    field.Step(kFrames - 1);
    int frame = 0;
    for (auto _ : state)
    {
        field.Step(frame);
        frame = (frame + 1) % kFrames;
    }
    size_t tiles = 0;
    for (const std::vector<int>& f : RecordReloads())
        tiles += f.size();
    state.counters["tiles/frame"] = (double)tiles / kFrames;
}
BENCHMARK(BM_CarvingUpdate);

void BM_ReloadSameTiles(benchmark::State& state)
{
    const std::vector<std::vector<int>> reloads = RecordReloads();
    Field field;
    int frame = 0;
    for (auto _ : state)
    {
        for (int slot : reloads[frame])
            field.mesh->ReloadTileFromSet(field.blob.data(), (int)field.blob.size(), slot);
        frame = (frame + 1) % kFrames;
    }
}
BENCHMARK(BM_ReloadSameTiles);
}  // namespace

BENCHMARK_MAIN();
