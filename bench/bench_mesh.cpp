// Script-style mesh rebuilding: 300 meshes of 4 to 100 vertices each get same-size vertices,
// colours, uv and indices every frame (the sprite and UI kits' pattern), against a plain memcpy of
// the same bytes. The GPU upload is not part of it (no device).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/Object.h"
#include "foundation/BaseAllocator.h"
#include "foundation/MemoryManager.h"
#include "render/mesh/Mesh.h"

namespace
{
// Blocks and bytes held by all the engine's allocators (operator new included).
void HeldMemory(size_t& blocks, size_t& bytes)
{
    blocks = bytes = 0;
    const MemoryManager& manager = GetMemoryManager();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (const BaseAllocator* allocator = manager.GetAllocatorAt(i))
        {
            blocks += allocator->GetLiveBlockCount();
            bytes += allocator->GetAllocatedBytes();
        }
}

struct Frame
{
    std::vector<std::vector<Vector3f>> positions;
    std::vector<std::vector<PackedColorRGBA>> colours;
    std::vector<std::vector<Vector2f>> uv;
    std::vector<std::vector<UInt32>> indices;
    std::vector<Mesh*> meshes;

    Frame()
    {
        static bool started = false;
        if (!started)
            StartEngineRuntime();
        started = true;
        for (int m = 0; m < 300; ++m)
        {
            const int quads = 1 + (m * 7) % 25;  // 4 to 100 vertices
            const int n = quads * 4;
            positions.emplace_back(n, Vector3f(1, 2, 3));
            colours.emplace_back(n, PackedColorRGBA{255, 128, 0, 255});
            uv.emplace_back(n, Vector2f(0.5f, 0.25f));
            std::vector<UInt32> list;
            for (int q = 0; q < quads; ++q)
                for (int k : {0, 1, 2, 0, 2, 3})
                    list.push_back((UInt32)(q * 4 + k));
            indices.push_back(list);
            meshes.push_back(static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        }
    }
    ~Frame()
    {
        for (Mesh* mesh : meshes)
            DeleteObject(mesh);
    }
    void Rebuild()
    {
        for (size_t m = 0; m < meshes.size(); ++m)
        {
            Mesh& mesh = *meshes[m];
            mesh.SetVertices(positions[m].data(), positions[m].size());
            mesh.SetColors32(colours[m].data(), colours[m].size());
            mesh.SetUV(0, uv[m].data(), uv[m].size());
            mesh.SetIndices(indices[m].data(), indices[m].size(), 0, kPrimitiveTriangles);
        }
    }
};

void BM_MeshSameSizeRebuild(benchmark::State& state)
{
    Frame frame;
    frame.Rebuild();  // frame 1 lays the meshes out
    std::vector<const UInt8*> blocks;
    std::vector<const UInt8*> indexBuffers;
    for (Mesh* mesh : frame.meshes)
    {
        blocks.push_back(mesh->GetVertexData().data);
        indexBuffers.push_back(mesh->GetIndexBuffer().data());
    }
    size_t heldBlocks, heldBytes;
    HeldMemory(heldBlocks, heldBytes);
    for (auto _ : state)
    {
        frame.Rebuild();
        benchmark::ClobberMemory();
    }
    // Frames after the first hold no more memory than the first left.
    size_t blocksAfter, bytesAfter;
    HeldMemory(blocksAfter, bytesAfter);
    state.counters["held_blocks_added"] = (double)blocksAfter - (double)heldBlocks;
    state.counters["held_bytes_added"] = (double)bytesAfter - (double)heldBytes;
    // Same-size updates keep the vertex blocks and index buffers where they were: no relayout, no
    // reallocation.
    int moved = 0;
    for (size_t m = 0; m < frame.meshes.size(); ++m)
        moved += frame.meshes[m]->GetVertexData().data != blocks[m] ||
                 frame.meshes[m]->GetIndexBuffer().data() != indexBuffers[m];
    state.counters["moved_blocks"] = moved;
}
BENCHMARK(BM_MeshSameSizeRebuild);

void BM_MemcpySameBytes(benchmark::State& state)
{
    Frame frame;
    std::vector<std::vector<UInt8>> targets;
    for (size_t m = 0; m < frame.meshes.size(); ++m)
        targets.emplace_back(frame.positions[m].size() * (12 + 4 + 8) + frame.indices[m].size() * 2);
    for (auto _ : state)
    {
        for (size_t m = 0; m < frame.meshes.size(); ++m)
        {
            UInt8* out = targets[m].data();
            const size_t n = frame.positions[m].size();
            std::memcpy(out, frame.positions[m].data(), n * 12);
            std::memcpy(out + n * 12, frame.colours[m].data(), n * 4);
            std::memcpy(out + n * 16, frame.uv[m].data(), n * 8);
            UInt16* indices = reinterpret_cast<UInt16*>(out + n * 24);
            for (size_t i = 0; i < frame.indices[m].size(); ++i)
                indices[i] = (UInt16)frame.indices[m][i];
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpySameBytes);
}  // namespace

BENCHMARK_MAIN();
