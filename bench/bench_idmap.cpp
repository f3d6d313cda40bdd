// Instance-ID lookups: the engine's global map's table (InstanceIDTable: flat, linear probing,
// groups of 4 slots), the dense hash map of the engine's other ID maps (InstanceIDMap: Jenkins
// integer hash, table under label "STL") and std::unordered_map with the same hash, over the same
// 131,072 live objects and the same 10 million random lookups of IDs that are present.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/InstanceIDMap.h"
#include "core/InstanceIDTable.h"

namespace
{
constexpr int kObjects = 131072;
constexpr int kLookups = 10000000;

struct Fixture
{
    std::vector<int32_t> ids;      // run-time IDs as the engine hands them out: -12, -14, ...
    std::vector<int32_t> lookups;  // kLookups IDs drawn uniformly from `ids`
    std::vector<char> objects;     // stand-in storage the map values point into

    Fixture() : objects(kObjects)
    {
        ids.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i)
            ids.push_back(-12 - 2 * i);
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pick(0, kObjects - 1);
        lookups.reserve(kLookups);
        for (int i = 0; i < kLookups; ++i)
            lookups.push_back(ids[pick(random)]);
    }

    Object* ObjectAt(int i) { return reinterpret_cast<Object*>(&objects[i]); }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_InstanceIDMapLookup(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    InstanceIDMap map(kObjects);
    SetInstanceIDMapKeys(map);
    for (int i = 0; i < kObjects; ++i)
        map.insert(InstanceIDMap::value_type(fixture.ids[i], fixture.ObjectAt(i)));

    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int32_t id : fixture.lookups)
        {
            InstanceIDMap::const_iterator it = map.find(id);
            sum += (uintptr_t)(it != map.end() ? it->second : nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kLookups);
    state.counters["buckets"] = (double)map.bucket_count();
}

void BM_InstanceIDTableLookup(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    InstanceIDTable table(kObjects);
    for (int i = 0; i < kObjects; ++i)
        table.Insert(fixture.ids[i], fixture.ObjectAt(i));

    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int32_t id : fixture.lookups)
            sum += (uintptr_t)table.Find(id);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kLookups);
    state.counters["slots"] = (double)table.Capacity();
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::unordered_map<int32_t, Object*, InstanceIDHash> map;
    map.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        map.emplace(fixture.ids[i], fixture.ObjectAt(i));

    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (int32_t id : fixture.lookups)
        {
            auto it = map.find(id);
            sum += (uintptr_t)(it != map.end() ? it->second : nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kLookups);
    state.counters["buckets"] = (double)map.bucket_count();
}
}

BENCHMARK(BM_InstanceIDMapLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstanceIDTableLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
