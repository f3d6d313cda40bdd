// The crowd update with 500 members crossing a 16 x 16-tile field (64 x 64 unit cells, tiles of
// 4 x 4): two blocks of 250 walk past each other to the opposite side. One update a step, run
// inline (0 workers) against 7 workers in the same run (a search budget of 20,000 iterations an
// update; the updates until every member holds its path are not timed); the members restart from
// their first places every 240 updates, so both runs see the same crossings. Heap allocations are
// counted inside Update after the first crossing (the job phases and the preparation allocate
// nothing).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchMallocCount.h"
#include "foundation/JobScheduler.h"
#include "navigation/bake/TileSetWriter.h"
#include "navigation/crowd/CrowdSystem.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
constexpr int kCells = 64;
constexpr int kMembers = 500;
constexpr int kRestartEvery = 240;

struct Field
{
    dtRuntimeMesh* mesh = nullptr;
    dtCrowdSystem crowd;
    std::vector<int> slots;
    std::vector<float> starts, goals;
    int members;

    // `members` members in two groups crossing the field, in rows of `columns`, from x0 and x1.
    explicit Field(int members = kMembers, int columns = 10, float x0 = 4.0f, float x1 = 50.0f, float cross = 46.0f)
        : members(members)
    {
        NavBakeGrid g;
        g.cellsX = g.cellsZ = kCells;
        g.tileCells = 4;
        g.FillWalkable();
        const std::vector<unsigned char> blob = WriteNavTileSet(g);
        mesh = dtCreateRuntimeMesh();
        mesh->InitFromTileSet(blob.data(), (int)blob.size());
        crowd.Init(members, 20000);  // paths for every member within the first few dozen updates
        crowd.SetMesh(mesh, 5.0f);
        for (int i = 0; i < members; ++i)
        {
            const bool left = i < members / 2;
            const int k = left ? i : i - members / 2;
            const float x = (left ? x0 : x1) + (float)(k % columns) * 1.1f;
            const float z = 4.0f + (float)(k / columns) * 2.2f;
            starts.insert(starts.end(), {x, 0.0f, z});
            goals.insert(goals.end(), {left ? x + cross : x - cross, 0.0f, 60.0f - z + 2.0f});
        }
        Restart();
    }
    ~Field()
    {
        crowd.Purge();
        dtDestroyRuntimeMesh(mesh);
    }
    // Untimed updates until every member holds its path: the timed updates are the crossing.
    void FindPaths()
    {
        while (crowd.GetOrderCount() > 0)
            crowd.Update(1.0f / 60.0f, nullptr);
    }
    void Restart()
    {
        for (int& s : slots)
            crowd.RemoveMember(&s);
        slots.assign(members, -1);
        dtMemberParams p = {};
        p.radius = 0.4f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.priority = 49;
        p.updateFlags = kDtMemberAvoidance | kDtMemberAutoTraverse | kDtMemberBraking;
        p.samplerQuality = 4;
        p.includeMask = 0xFFFFFFFFu;
        for (int i = 0; i < members; ++i)
        {
            crowd.AddMember(&slots[i], &starts[i * 3], p);
            float snapped[3];
            const dtPolyReference ref = crowd.GetQuery()->FindClosestPoly(&goals[i * 3], crowd.GetExtents(),
                                                                          crowd.GetMemberFilter(slots[i]), snapped);
            crowd.RequestMoveTarget(slots[i], ref, snapped);
        }
    }
};

void CrowdUpdate(benchmark::State& state, int workers, Field& field)
{
    JobScheduler scheduler(workers);
    dtCrowdSystem::SetJobSchedulerOverride(&scheduler);
    // One crossing to warm every buffer up.
    for (int u = 0; u < kRestartEvery; ++u)
        field.crowd.Update(1.0f / 60.0f, nullptr);
    field.Restart();
    field.FindPaths();
    int step = 0;
    long allocations = 0, updates = 0;
    for (auto _ : state)
    {
        if (step == kRestartEvery)
        {
            state.PauseTiming();
            field.Restart();
            field.FindPaths();
            step = 0;
            state.ResumeTiming();
        }
        g_Mallocs = 0;
        g_Counting = true;
        field.crowd.Update(1.0f / 60.0f, nullptr);
        g_Counting = false;
        allocations += g_Mallocs;
        ++updates;
        ++step;
    }
    state.counters["jobs"] = field.crowd.GetLastJobCount();
    state.counters["allocs/update"] = updates ? (double)allocations / (double)updates : 0.0;
    dtCrowdSystem::SetJobSchedulerOverride(nullptr);
}

void BM_CrowdUpdate(benchmark::State& state)
{
    Field field;
    CrowdUpdate(state, (int)state.range(0), field);
}
BENCHMARK(BM_CrowdUpdate)->Arg(0)->Arg(7)->ArgName("workers")->Unit(benchmark::kMillisecond)->Iterations(960);

// 10, 100 and 1,000 members on 0 and 7 workers (bench/peers/scaling.py: the cost per member as the
// crowd grows), in rows of 20 so that the largest groups stay on the field.
void BM_CrowdScaling(benchmark::State& state)
{
    Field field((int)state.range(0), 20, 2.0f, 38.0f, 36.0f);
    CrowdUpdate(state, (int)state.range(1), field);
}
BENCHMARK(BM_CrowdScaling)->ArgsProduct({{10, 100, 1000}, {0, 7}})->ArgNames({"members", "workers"})->Unit(benchmark::kMillisecond)->Iterations(480);
}  // namespace

BENCHMARK_MAIN();
