// Terrain details.
//   BM_DetailBuildPatchMesh      one full patch (8 layers of waving grass quads, 25 objects a
//                                sample, cut at 50,000 vertices) built into its mesh
//   BM_DetailWritePrecomputed    the baseline: the same vertex and index arrays written from
//                                precomputed values and handed to the same mesh (goal: the build
//                                within 4x)
//   BM_DetailRenderCached        the detail renderer's draw with 64 cached patch meshes in reach
//   BM_DetailDrawMeshIntermediate the baseline: DrawMeshIntermediate of the same 64 meshes (goal:
//                                the draw within 1.2x)
// Both draw benchmarks report the allocations after the first frame (goal: none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Matrix4x4.h"
#include "gfx/material/Material.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshIntermediateRenderer.h"
#include "terrain/DetailRenderer.h"
#include "terrain/TerrainData.h"

#include "bench/BenchMallocCount.h"

namespace
{
// An upright quad one unit wide and one high, standing on y = 0 and centred on x, with the
// texture's v running up with the height. The benchmarks pass the same 2 as in renderMode when
// they count, build and look up geometry, so a change here has to be made there too.
DetailPrototype GrassPrototype()
{
    DetailPrototype prototype;
    prototype.renderMode = 2;
    prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    prototype.colors.assign(4, PackedColorRGBA(255, 255, 255, 255));
    prototype.triangles = {0, 1, 2, 2, 3, 0};
    return prototype;
}

// A rolling terrain of about one height-map cell per detail sample, whose detail grid has
// patchCount² patches of 8 x 8 samples, each
// with `layers` grass layers of `count` objects a sample. The prototypes' geometry is set and the
// database marked clean, so the draw does not rebuild it.
TerrainData* MakeDetailTerrain(int patchCount, int layers, uint8_t count)
{
    StartHeadlessEngineOnce();
    TerrainData* data =
        static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Heightmap& map = data->GetHeightmap();
    const int levels = patchCount >= 8 ? 2 : 0;
    // Gives 17 samples a side for small terrains and 65 from 8 patches up. The two sizes in use
    // match the detail grid: 2 patches are 16 samples over 16 cells, and 8 patches are 64 samples
    // over 64 cells.
    const int side = (16 << levels) + 1;
    map.m_Width = map.m_Height = side;
    map.m_Levels = levels;
    map.m_Scale = Vector3f(4.0f, 50.0f, 4.0f);
    map.m_Heights.resize((size_t)side * side);
    // z runs fastest in the array, so the sample (x, z) is at z + x * side. The waves keep the
    // heights between 2000 and 14000, well inside the range of int16_t.
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            map.m_Heights[(size_t)z + (size_t)x * side] = (int16_t)(8000 + 6000 * std::sin(x * 0.4) * std::cos(z * 0.55));
    // Called once size, levels and heights are all set, because the patch tables are recomputed
    // from the height map.
    map.RecomputePatchTables();
    DetailDatabase& details = data->GetDetailDatabase();
    details.m_DetailPrototypes.assign((size_t)layers, GrassPrototype());
    details.m_PatchCount = patchCount;
    details.m_PatchSamples = 8;
    details.m_Patches.assign((size_t)patchCount * patchCount, DetailPatch());
    for (DetailPatch& patch : details.m_Patches)
    {
        for (int i = 0; i < layers; ++i)
            patch.layerIndices.push_back((uint8_t)i);
        // One count for each of the 8 x 8 samples, layer after layer. With 8 layers of 25 objects
        // a patch asks for 512 * 25 = 12,800 quads, or 51,200 vertices, which is over the 50,000
        // limit and so exercises the cut.
        patch.numberOfObjects.assign((size_t)layers * 64, count);
    }
    details.m_Dirty = false;
    return data;
}

// Returns a mesh that has been through the same defaults and load steps as one created in code.
// The caller owns it and releases it with DeleteObject.
Mesh* NewMesh()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetDefaults();
    mesh->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void BM_DetailBuildPatchMesh(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the terrain is built only the first time.
    static TerrainData* data = MakeDetailTerrain(2, 8, 25);
    DetailDatabase& details = data->GetDetailDatabase();
    int vertices = 0, indices = 0;
    // Counting is done once, outside the loop, so the timing covers the build alone. The two
    // totals are outputs here and inputs of BuildPatchMesh.
    details.CountPatchGeometry(details.m_Patches[0], 2, 1.0f, vertices, indices);
    Mesh* mesh = NewMesh();
    // The same mesh is rebuilt in each iteration, as the baseline also does with its own, so
    // creating a mesh object is in neither timing.
    for (auto _ : state)
        details.BuildPatchMesh(*mesh, 0, 0, data->GetHeightmap().GetSize(), 2, 1.0f, vertices, indices);
    state.counters["vertices"] = mesh->GetVertexCount();
    DeleteObject(mesh);
}

// Copies one interleaved or separate channel into a packed array by stepping through its stride. T
// has to be the type the channel is stored in, as nothing is converted. The result does not depend
// on the mesh afterwards.
template <class T>
std::vector<T> ReadChannel(const Mesh& mesh, int channel)
{
    std::vector<T> out((size_t)mesh.GetVertexCount());
    const StridedPointer p = mesh.GetVertexData().GetChannel(channel);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = p.At<T>(i);
    return out;
}

void BM_DetailWritePrecomputed(benchmark::State& state)
{
    static TerrainData* data = MakeDetailTerrain(2, 8, 25);
    // Built with the same terrain parameters, patch and arguments as in BM_DetailBuildPatchMesh,
    // so that both write the same amount of data.
    Mesh* source = data->GetDetailDatabase().CreatePatchMesh(0, 0, data->GetHeightmap().GetSize(), 2, 1.0f);
    const std::vector<Vector3f> positions = ReadChannel<Vector3f>(*source, kVertexChannelPosition);
    const std::vector<Vector3f> normals = ReadChannel<Vector3f>(*source, kVertexChannelNormal);
    const std::vector<PackedColorRGBA> colors = ReadChannel<PackedColorRGBA>(*source, kVertexChannelColor);
    const std::vector<Vector2f> uvs = ReadChannel<Vector2f>(*source, kVertexChannelUV);
    const std::vector<Vector2f> uvs2 = ReadChannel<Vector2f>(*source, kVertexChannelUV2);
    // The index buffer is measured in bytes and holds 16-bit indices, hence the division by 2. The
    // vertex limit of 50,000 keeps the indices below 65,536.
    const size_t indexCount = source->GetIndexBuffer().size() / 2;
    std::vector<uint16_t> sourceIndices(indexCount);
    std::memcpy(sourceIndices.data(), source->GetIndexBuffer().data(), indexCount * 2);
    const size_t n = positions.size();
    std::vector<Vector3f> outPositions(n), outNormals(n);
    std::vector<PackedColorRGBA> outColors(n);
    std::vector<Vector2f> outUV(n), outUV2(n);
    std::vector<uint16_t> outIndices(indexCount);
    Mesh* mesh = NewMesh();
    for (auto _ : state)
    {
        // The copy goes element by element through all five arrays together, as a builder that
        // emits one vertex at a time would write them.
        for (size_t i = 0; i < n; ++i)
        {
            outPositions[i] = positions[i];
            outNormals[i] = normals[i];
            outColors[i] = colors[i];
            outUV[i] = uvs[i];
            outUV2[i] = uvs2[i];
        }
        for (size_t i = 0; i < indexCount; ++i)
            outIndices[i] = sourceIndices[i];
        // Clearing, resizing, filling and marking dirty belong to the measured work, since a build
        // has to hand its arrays to the mesh too. The vertices are resized before the setters run,
        // so the storage has its final size and layout when the data arrives.
        mesh->Clear(true);
        mesh->ResizeVertices((int)n, 0x1F, mesh->SelectStreamLayout(), mesh->SelectChannelFormats());
        mesh->SetVertices(outPositions.data(), n);
        mesh->SetNormals(outNormals.data(), n);
        mesh->SetColors32(outColors.data(), n);
        mesh->SetUV(0, outUV.data(), n);
        mesh->SetUV(1, outUV2.data(), n);
        mesh->SetIndicesWithOptions(outIndices.data(), indexCount, 0, 0, Mesh::kSetIndices16Bit);
        mesh->SetChannelsDirty(0x1F, true);
        mesh->RecalculateBounds();
    }
    state.counters["vertices"] = (double)n;
    DeleteObject(mesh);
    DeleteObject(source);
}

// Plain pointers without ownership. The scene is made once and kept until the process ends.
struct DrawScene
{
    TerrainData* data = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

// 8 × 8 patches of one grass layer, one object a sample, under a camera high above the middle
// looking down: all 64 patches in reach and in view.
DrawScene& Scene()
{
    static DrawScene scene = [] {
        DrawScene s;
        s.data = MakeDetailTerrain(8, 1, 1);
        s.cameraObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        Quarn::AddComponentByClassID(*s.cameraObject, Transform::kClassID, nullptr, nullptr, 0);
        s.camera = static_cast<Camera*>(Quarn::AddComponentByClassID(*s.cameraObject, Camera::kClassID, nullptr, nullptr, 0));
        // The terrain is 64 cells of 4 units, so 256 wide, and x = z = 128 is its middle. The
        // rotation is 90 degrees about x, which turns the forward direction +z to -y, straight
        // down.
        s.cameraObject->QueryTransform()->SetPosition(Vector3f(128, 300, 128));
        s.cameraObject->QueryTransform()->SetRotation(Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f));
        s.camera->SetFar(2000.0f);
        return s;
    }();
    return scene;
}

void BM_DetailRenderCached(benchmark::State& state)
{
    DrawScene& scene = Scene();
    TerrainDetailRenderer renderer(PPtr<TerrainData>(scene.data), Vector3f(0, 0, 0), -1);
    IntermediateRendererList& list = scene.camera->GetIntermediateRenderers();
    // The first call fills the renderer's patch cache. The renderer is local and starts without
    // one, so without this call the first timed frame would pay for building the meshes.
    renderer.Render(scene.camera, 1000.0f, 0, 1.0f);
    list.Clear(0);
    long allocations = 0;
    int submitted = 0;
    for (auto _ : state)
    {
        // Counting is on only around the draw and the clearing, so allocations made by the
        // benchmark library are left out. The difference to before is added up over all
        // iterations, so a single allocation in any frame shows in the counter.
        g_Counting = true;
        const long before = g_Mallocs.load();
        renderer.Render(scene.camera, 1000.0f, 0, 1.0f);
        submitted = list.Size();
        // Render adds to the camera's list. Without clearing, the list would grow with each
        // iteration; the size is read first because it is gone afterwards.
        list.Clear(0);
        g_Counting = false;
        allocations += g_Mallocs.load() - before;
    }
    state.counters["renderers"] = submitted;
    state.counters["allocsAfterFrame1"] = (double)allocations;
}
BENCHMARK(BM_DetailRenderCached);

void BM_DetailDrawMeshIntermediate(benchmark::State& state)
{
    DrawScene& scene = Scene();
    // Exists to supply the meshes and the material. It has to stay in scope for the whole
    // benchmark, because the pointers collected below come from its cache.
    TerrainDetailRenderer renderer(PPtr<TerrainData>(scene.data), Vector3f(0, 0, 0), -1);
    IntermediateRendererList& list = scene.camera->GetIntermediateRenderers();
    renderer.Render(scene.camera, 1000.0f, 0, 1.0f);
    list.Clear(0);
    std::vector<Mesh*> meshes;
    // Entries without a mesh are passed over, so the loops below can use the pointers unchecked.
    for (const auto& item : renderer.GetPatchCache(2))
        if (item.second.mesh != nullptr)
            meshes.push_back(item.second.mesh);
    const PPtr<Material> material(renderer.GetMaterial(2)->GetInstanceID());
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0, 0, 0));
    // One round outside the timing, matching the first frame of the other benchmark, so that the
    // list has already grown to its full length when counting starts.
    for (Mesh* mesh : meshes)
        DrawMeshIntermediate(matrix, mesh, material, 0, false, true, 0, scene.camera);
    list.Clear(0);
    long allocations = 0;
    for (auto _ : state)
    {
        g_Counting = true;
        const long before = g_Mallocs.load();
        for (Mesh* mesh : meshes)
            DrawMeshIntermediate(matrix, mesh, material, 0, false, true, 0, scene.camera);
        list.Clear(0);
        g_Counting = false;
        allocations += g_Mallocs.load() - before;
    }
    // Should equal the renderers counter of BM_DetailRenderCached; otherwise the two times are for
    // different numbers of meshes.
    state.counters["renderers"] = (double)meshes.size();
    state.counters["allocsAfterFrame1"] = (double)allocations;
}
BENCHMARK(BM_DetailDrawMeshIntermediate);
}  // namespace

BENCHMARK(BM_DetailBuildPatchMesh);
BENCHMARK(BM_DetailWritePrecomputed);
BENCHMARK_MAIN();
