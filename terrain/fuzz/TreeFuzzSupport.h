/*
 * Drives a terrain's trees through drawing and collision in one call, ExerciseTrees. The prefab,
 * physics manager and camera are made on first use and shared by later calls, while the tree
 * renderer and the collider's object last for one call only. The capsule count is left behind for
 * the caller to read.
 */
#pragma once

// What the terrain data fuzz target does with the trees it read: one harness prefab (crossed
// quads, a material, a capsule) stands in for every prototype; the tree renderer is built and
// rendered for a camera above the terrain, and a terrain collider makes the tree capsules as while
// playing. Trees beyond the first 2,000 are dropped so one input stays quick.

#include <algorithm>

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "gfx/material/Material.h"
#include "physics/PhysicsManager.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/TerrainCollider.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainTreeRenderer.h"

inline Quarn::GameObject* FuzzTreePrefab()
{
    static Quarn::GameObject* prefab = [] {
        Quarn::GameObject* object =
            CreateGameObjectWithComponents("fuzz tree", {"Transform", "MeshFilter", "MeshRenderer", "CapsuleCollider"});
        object->Deactivate(Quarn::kNormalDeactivate);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // One upright quad, 2 wide and 4 high at z = 0, whose two triangles share the edge between
        // corners 1 and 2.
        const Vector3f v[4] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(-1, 4, 0), Vector3f(1, 4, 0)};
        mesh->SetVertices(v, 4);
        const UInt32 indices[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        // The prototype's size figures come from these bounds: height 4 and billboard width 1.9 ×
        // 1 = 1.9.
        mesh->RecalculateBounds();
        static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*object, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
        auto* renderer = static_cast<Renderer*>(Quarn::FindComponentOfClass(*object, Renderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(Material::CreateMaterial(nullptr, 0)), 0);
        return object;
    }();
    return prefab;
}

// Tree capsules the last ExerciseTrees made.
inline int& FuzzTreeCapsuleCount()
{
    static int count = 0;
    return count;
}
inline int GetFuzzTreeCapsuleCount()
{
    return FuzzTreeCapsuleCount();
}

inline void ExerciseTrees(TerrainData& terrain)
{
    // Created once and left registered, before the first collider below is made.
    static PhysicsManager* physics = [] {
        auto* manager =
            static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        manager->ResetDefaults();
        SetManagerAt(kPhysicsManager, manager);
        manager->OnAfterLoad(kDefaultAwakeFromLoad);
        return manager;
    }();
    (void)physics;
    static Camera* camera = [] {
        Quarn::GameObject* object = CreateGameObjectWithComponents("fuzz eye", {"Transform", "Camera"});
        // Pitched 45 degrees down from height 40, the view's middle meets y = 0 at (16, 0, 30).
        object->QueryTransform()->SetPosition(Vector3f(16, 40, -10));
        object->QueryTransform()->SetLocalEulerAngles(Vector3f(45, 0, 0));
        return static_cast<Camera*>(Quarn::FindComponentOfClass(*object, Camera::kClassID));
    }();
    TreeDatabase& trees = terrain.GetTreeDatabase();
    if (trees.m_TreeInstances.size() > 2000)
        trees.m_TreeInstances.resize(2000);
    // Only the prefabs are replaced: the instances keep the prototype indices they were read with,
    // so out-of-range ones still reach the renderer and the collider. The refresh has to follow,
    // as it takes the mesh and materials from the new prefab.
    for (TreePrototype& prototype : trees.m_TreePrototypes)
        prototype.prefab = FuzzTreePrefab();
    trees.RefreshPrototypes();
    {
        TerrainTreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
        renderer.Render(*camera, {}, 20.0f, 200.0f, 5.0f, 0);
        dynamic_array<SceneNode> nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        renderer.AppendMeshTreeRenderers(nodes, bounds);
        renderer.Rebuild();
        // The camera outlives this call, so its list is emptied while the tree renderer still
        // exists; otherwise entries would carry over into the next input.
        camera->GetIntermediateRenderers().Clear();
    }
    Quarn::GameObject* holder = CreateGameObjectWithComponents("fuzz terrain", {"Transform", "TerrainCollider"});
    auto* collider = static_cast<TerrainCollider*>(Quarn::FindComponentOfClass(*holder, TerrainCollider::kClassID));
    collider->SetTerrainData(PPtr<TerrainData>(&terrain));
    // Read before the holder and its collider go; each call overwrites the count instead of adding
    // to it.
    FuzzTreeCapsuleCount() = (int)collider->GetTreeShapes().size();
    // Destroyed at once because the caller goes on to delete the terrain this collider refers to.
    DestroyObjectImmediate(holder);
}
