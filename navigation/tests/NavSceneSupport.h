/*
 * Wires a manager, an asset and a settings object together around each test, so that the test only
 * has to bake a grid and add components. SetUp leaves the level without a mesh. Install fills the
 * asset and has the settings load it, and a test may call it before or after adding objects.
 * TearDown destroys the added objects first, while the navigation objects are still there.
 */
#pragma once

// A level's navigation set-up for component tests: the manager, a NavMesh asset baked from a grid
// and the level's NavMeshSettings in its manager slot, plus game objects made for the test.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshManager.h"
#include "navigation/NavMeshSettings.h"
#include "navigation/tests/NavTestSupport.h"
#include "player/GameObjectUtility.h"

class NavScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateNavMeshManager();
        m_Manager = GetNavMeshManager();
        m_Asset = static_cast<NavMesh*>(CreateObjectOfClass(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        m_Settings = static_cast<NavMeshSettings*>(
            CreateObjectOfClass(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        m_Settings->GetNavMesh() = PPtr<NavMesh>(m_Asset);
        SetManagerAt(kNavMeshSettingsManager, m_Settings);
    }
    void TearDown() override
    {
        // Goes backwards, so that what was added last is destroyed first; testing before the
        // decrement keeps the unsigned index from wrapping when the list is empty.
        for (size_t i = m_Objects.size(); i-- > 0;)
            DestroyObjectImmediate(m_Objects[i]);
        // The slot is emptied before the settings are deleted, so it does not hold a dead pointer.
        SetManagerAt(kNavMeshSettingsManager, nullptr);
        DeleteObject(m_Settings);
        DeleteObject(m_Asset);
        DestroyNavMeshManager();
    }
    // Bakes the grid into the asset and loads the level's settings: the mesh is installed.
    void Install(const NavBakeGrid& grid)
    {
        const std::vector<unsigned char> blob = WriteNavTileSet(grid);
        m_Asset->GetMeshData().assign(blob.data(), blob.data() + blob.size());
        m_Settings->OnAfterLoad(kDidLoadFromDisk);
        // A failed assertion returns from Install only; the calling test goes on.
        ASSERT_NE(nullptr, Mesh());
        ASSERT_NE(nullptr, m_Manager->GetCrowd());
    }
    dtRuntimeMesh* Mesh() const { return m_Settings->GetRuntimeMesh(); }

    template <class T>
    T* Add(const char* component, const Vector3f& pos)
    {
        // The components exist before the position is set, so one that reads its position on being
        // added has not seen pos yet.
        Quarn::GameObject* go = CreateGameObjectWithComponents(component, {"Transform", component});
        m_Objects.push_back(go);
        go->QueryTransform()->SetPosition(pos);
        return static_cast<T*>(Quarn::FindComponentOfClass(*go, T::kClassID));
    }
    Transform* AddPoint(const Vector3f& pos)
    {
        Quarn::GameObject* go = CreateGameObjectWithComponents("point", {"Transform"});
        m_Objects.push_back(go);
        go->QueryTransform()->SetPosition(pos);
        return go->QueryTransform();
    }

    NavMeshManager* m_Manager = nullptr;
    NavMesh* m_Asset = nullptr;
    NavMeshSettings* m_Settings = nullptr;
    std::vector<Quarn::GameObject*> m_Objects;
};
