// Path searches on a 32 x 32-tile navigation mesh (128 x 128 unit cells, a fifth of them
// blocked): 1,000 random start and goal cells, each searched and turned into a straight path,
// against Dijkstra with std::priority_queue over the same polygon graph (centres, links). The
// search reports its heap allocations per path (none: tables are sized at creation).
#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <random>
#include <vector>

#include "bench/BenchMallocCount.h"
#include "navigation/bake/TileSetWriter.h"
#include "navigation/runtime/MeshQuery.h"
#include "navigation/runtime/NavGeometry.h"
#include "navigation/runtime/RuntimeMesh.h"

namespace
{
constexpr int kTiles = 32;
constexpr int kTileCells = 4;
constexpr int kCells = kTiles * kTileCells;
constexpr int kPairs = 1000;

struct Fixture
{
    dtRuntimeMesh* mesh = nullptr;
    dtMeshQuery* query = nullptr;
    dtAreaFilter filter;
    std::vector<float> points;  // start and goal positions, 6 floats a pair
    // Two entries a pair, start at i * 2 and goal at i * 2 + 1; pairIndex has the same layout, so
    // both searches get the same pairs.
    std::vector<dtPolyReference> refs;  // start and goal references
    // The polygon graph: a dense index per reference, centres and neighbour lists.
    std::vector<dtPolyReference> polys;
    std::vector<float> centres;
    std::vector<std::vector<std::pair<int, float>>> edges;
    std::vector<int> pairIndex;  // dense start and goal index per pair

    Fixture()
    {
        NavBakeGrid g;
        g.cellsX = g.cellsZ = kCells;
        g.tileCells = kTileCells;
        g.FillWalkable();
        // The fixed seed repeats the same map and pairs in each run. The one generator draws the
        // blocked cells first and the pairs later, so an extra draw in between changes the pairs.
        std::mt19937 random(7);
        for (int8_t& a : g.area)
            if (random() % 5 == 0)
                a = -1;
        const std::vector<unsigned char> blob = WriteNavTileSet(g);
        mesh = dtCreateRuntimeMesh();
        mesh->InitFromTileSet(blob.data(), (int)blob.size());
        query = dtCreateMeshQuery(mesh, 4096);

        std::vector<int> denseOf;
        for (int t = 0; t < mesh->GetMaxTiles(); ++t)
        {
            const dtTileSlot* tile = mesh->GetTileByIndex(t);
            // A slot without a header holds no tile, so there are no polygons to read.
            if (!tile->header)
                continue;
            for (int p = 0; p < tile->header->polyCount; ++p)
            {
                // The tile's base reference leaves the polygon bits clear, so OR-ing in the index
                // gives a distinct reference for each polygon.
                polys.push_back(mesh->GetTileBaseRef(tile) | (dtPolyReference)p);
                float c[3] = {0, 0, 0};
                const dtMeshPoly& poly = tile->polys[p];
                for (int k = 0; k < poly.vertCount; ++k)
                    for (int a = 0; a < 3; ++a)
                        c[a] += tile->verts[poly.verts[k] * 3 + a] / poly.vertCount;
                centres.insert(centres.end(), c, c + 3);
            }
        }
        // Turns a reference into its index in polys by binary search, so it may be called only
        // after the sort below. A reference that isn't in polys would yield its insertion point,
        // not an error.
        auto dense = [&](dtPolyReference r) {
            return (int)(std::lower_bound(polys.begin(), polys.end(), r) - polys.begin());
        };
        // Sorting moves the references but not the centres gathered beside them, so the centres
        // must be built anew for index i to mean the same polygon in both.
        std::sort(polys.begin(), polys.end());
        // Centres again in sorted order.
        centres.clear();
        for (dtPolyReference r : polys)
        {
            const dtTileSlot* tile = nullptr;
            const dtMeshPoly* poly = nullptr;
            mesh->ResolveRef(r, &tile, &poly);
            float c[3] = {0, 0, 0};
            // The centre is the mean of the polygon's corners; dividing each term by the count
            // adds up to the same average.
            for (int k = 0; k < poly->vertCount; ++k)
                for (int a = 0; a < 3; ++a)
                    c[a] += tile->verts[poly->verts[k] * 3 + a] / poly->vertCount;
            centres.insert(centres.end(), c, c + 3);
        }
        edges.resize(polys.size());
        for (size_t i = 0; i < polys.size(); ++i)
        {
            const dtTileSlot* tile = nullptr;
            const dtMeshPoly* poly = nullptr;
            mesh->ResolveRef(polys[i], &tile, &poly);
            // The links form a list inside the tile, ended by -1; the signed cast lets an unsigned
            // end marker compare equal to it.
            for (int32_t l = (int32_t)poly->firstLink; l != -1; l = tile->links[l].next)
            {
                const int j = dense(tile->links[l].ref);
                // The cost of a step is the straight distance between the two centres, so it can't
                // be negative, which Dijkstra's early stop relies on.
                edges[i].push_back({j, dtVdist(&centres[i * 3], &centres[(size_t)j * 3])});
            }
        }
        // The bounds are inclusive, hence the - 1. The mesh must have at least one polygon, or the
        // unsigned subtraction would wrap.
        std::uniform_int_distribution<size_t> pick(0, polys.size() - 1);
        for (int i = 0; i < kPairs; ++i)
        {
            // Nothing forces the two to differ or to be connected, so both searches must cope with
            // equal ends and with a goal they can't reach.
            const size_t a = pick(random), b = pick(random);
            refs.push_back(polys[a]);
            refs.push_back(polys[b]);
            pairIndex.push_back((int)a);
            pairIndex.push_back((int)b);
            points.insert(points.end(), &centres[a * 3], &centres[a * 3] + 3);
            points.insert(points.end(), &centres[b * 3], &centres[b * 3] + 3);
        }
    }
    ~Fixture()
    {
        // The query was created on the mesh, so it goes first.
        dtDestroyMeshQuery(query);
        dtDestroyRuntimeMesh(mesh);
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_PathSearchAndStraightPath(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // The capacities are repeated in the calls below, 2048 references and 256 points of three
    // floats; change both places together.
    dtPolyReference path[2048];
    float straight[256 * 3];
    long allocations = 0, searches = 0;
    for (auto _ : state)
    {
        g_Mallocs = 0;
        // Counting is on only around the searches, so allocations by the benchmark library between
        // iterations stay out of the figure.
        g_Counting = true;
        for (int i = 0; i < kPairs; ++i)
        {
            const float* s = &f.points[i * 6];
            const float* e = s + 3;
            f.query->BeginPathSearch(f.refs[i * 2], f.refs[i * 2 + 1], s, e, &f.filter);
            // Called once, with a large step limit, instead of in slices over several frames;
            // EndPathSearch then collects the result.
            f.query->ContinuePathSearch(100000, nullptr);
            int n = 0;
            f.query->EndPathSearch(path, &n, 2048);
            int points = 0;
            // With no path there is nothing to straighten, and points stays 0.
            if (n > 0)
                f.query->BuildStraightPath(s, e, path, n, straight, nullptr, nullptr, &points, 256);
            benchmark::DoNotOptimize(points);
        }
        g_Counting = false;
        allocations += g_Mallocs;
        searches += kPairs;
    }
    state.counters["allocations_per_search"] = searches ? (double)allocations / searches : 0.0;
    state.SetItemsProcessed(searches);
}
BENCHMARK(BM_PathSearchAndStraightPath)->Unit(benchmark::kMillisecond);

void BM_DijkstraPriorityQueue(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const size_t n = f.polys.size();
    std::vector<float> dist(n);
    std::vector<int> parent(n);
    long searches = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kPairs; ++i)
        {
            const int start = f.pairIndex[i * 2], goal = f.pairIndex[i * 2 + 1];
            // Infinity means not reached yet, so the first route to a polygon is accepted. parent
            // needs no reset, as an entry is written whenever its distance is.
            std::fill(dist.begin(), dist.end(), INFINITY);
            // std::greater turns the default max-heap into a min-heap, ordered by distance and
            // then by index.
            std::priority_queue<std::pair<float, int>, std::vector<std::pair<float, int>>, std::greater<>> open;
            dist[start] = 0;
            parent[start] = -1;
            open.push({0.0f, start});
            while (!open.empty())
            {
                const auto [d, u] = open.top();
                open.pop();
                // With no negative costs, the distance is final once the goal is popped, so the
                // rest of the queue can be left.
                if (u == goal)
                    break;
                // The queue can't lower an entry, so a better route is pushed as a second one. If
                // a polygon was queued at 5 and then at 3, the 5 comes out later and is skipped
                // here.
                if (d > dist[u])
                    continue;
                for (const auto& [v, w] : f.edges[u])
                    if (d + w < dist[v])
                    {
                        dist[v] = d + w;
                        parent[v] = u;
                        open.push({dist[v], v});
                    }
            }
            // An unreachable goal empties the queue and leaves infinity here.
            benchmark::DoNotOptimize(dist[goal]);
        }
        searches += kPairs;
    }
    state.SetItemsProcessed(searches);
}
BENCHMARK(BM_DijkstraPriorityQueue)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
