// Terrain trees.
//   BM_TreeRender         50,000 trees on a 1024 x 1024 terrain under a camera flying over it: the
//                         tree renderer's frame (distances, partition walk against the distance and
//                         the frustum, fade, wind, bend matrix and properties of every mesh tree)
//   BM_TreePlainLoop      the baseline: a plain loop over the same trees doing the distance, the
//                         fade and one matrix per tree (goal: the renderer within 3x)
// Headless: no render textures, so every tree within the billboard distance is a mesh tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/material/Material.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainTreeRenderer.h"

namespace
{
constexpr int kTrees = 50000;

struct Forest
{
    TerrainData* data = nullptr;
    Camera* camera = nullptr;
};

Forest& GetForest()
{
    static Forest forest = [] {
        StartHeadlessEngineOnce();
        Forest f;
        f.data = static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = f.data->GetHeightmap();
        const int side = (16 << 6) + 1;
        map.m_Width = map.m_Height = side;
        map.m_Levels = 6;
        map.m_Scale = Vector3f(1.0f, 100.0f, 1.0f);
        map.m_Heights.assign((size_t)side * side, 0);
        map.RecomputePatchTables();
        Quarn::GameObject* prefab = CreateGameObjectWithComponents("tree", {"Transform", "MeshFilter", "MeshRenderer"});
        prefab->Deactivate(Quarn::kNormalDeactivate);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f v[4] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(-1, 6, 0), Vector3f(1, 6, 0)};
        mesh->SetVertices(v, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*prefab, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
        auto* renderer = static_cast<Renderer*>(Quarn::FindComponentOfClass(*prefab, Renderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(Material::CreateMaterial(nullptr, 0)), 0);
        TreeDatabase& trees = f.data->GetTreeDatabase();
        trees.m_TreePrototypes.push_back(TreePrototype{PPtr<Quarn::GameObject>(prefab), 1.0f});
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (float)(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < kTrees; ++i)
        {
            TreeInstance tree;
            tree.position = Vector3f(next(), 0.0f, next());
            tree.widthScale = 0.8f + 0.4f * next();
            tree.heightScale = 0.8f + 0.4f * next();
            tree.color = tree.lightmapColor = PackedColorRGBA(255, 255, 255, 255);
            trees.m_TreeInstances.push_back(tree);
        }
        trees.RefreshPrototypes();
        Quarn::GameObject* eye = CreateGameObjectWithComponents("eye", {"Transform", "Camera"});
        f.camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID));
        return f;
    }();
    return forest;
}

void MoveCamera(Camera& camera, int frame)
{
    const float t = (float)frame * 0.01f;
    Transform* transform = camera.GetGameObject().QueryTransform();
    transform->SetPosition(Vector3f(512.0f + 300.0f * std::sin(t), 30.0f, 512.0f + 300.0f * std::cos(t * 0.7f)));
    transform->SetLocalEulerAngles(Vector3f(15.0f, (float)frame * 0.5f, 0.0f));
}

void BM_TreeRender(benchmark::State& state)
{
    Forest& f = GetForest();
    TerrainTreeRenderer renderer(f.data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    int frame = 0;
    size_t meshTrees = 0;
    for (auto _ : state)
    {
        MoveCamera(*f.camera, frame++);
        renderer.Render(*f.camera, {}, 150.0f, 2000.0f, 10.0f, 0);
        meshTrees += renderer.GetMeshTrees().size();
    }
    state.counters["meshTrees"] = (double)meshTrees / (double)frame;
    state.SetItemsProcessed((int64_t)frame * kTrees);
}
BENCHMARK(BM_TreeRender)->Unit(benchmark::kMillisecond);

void BM_TreePlainLoop(benchmark::State& state)
{
    Forest& f = GetForest();
    const std::vector<TreeInstance>& trees = f.data->GetTreeDatabase().m_TreeInstances;
    const Vector3f size = f.data->GetHeightmap().GetSize();
    const TreeDistances distances = TreeDistances::Compute(false, 150.0f, 2000.0f, 10.0f);
    std::vector<Matrix4x4f> matrices(trees.size());
    int frame = 0;
    for (auto _ : state)
    {
        MoveCamera(*f.camera, frame++);
        const Vector3f c = f.camera->GetGameObject().QueryTransform()->GetPosition();
        size_t drawn = 0;
        for (const TreeInstance& tree : trees)
        {
            const Vector3f base(tree.position.x * size.x, tree.position.y * size.y, tree.position.z * size.z);
            const float q = (base.x - c.x) * (base.x - c.x) + (base.z - c.z) * (base.z - c.z);
            if (!(q < distances.treeDistanceSqr))
                continue;
            const float fade = distances.Fade(q);
            matrices[drawn++].SetTRS(base, Quaternionf::identity(), Vector3f(tree.widthScale, tree.heightScale * fade, tree.widthScale));
        }
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)frame * kTrees);
}
BENCHMARK(BM_TreePlainLoop)->Unit(benchmark::kMillisecond);
}  // namespace
BENCHMARK_MAIN();
