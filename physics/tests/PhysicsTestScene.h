#pragma once

// A small scene of colliders for the physics tests: game objects made with a Transform and one
// collider, destroyed with the fixture; a physics manager in slot 9 while the fixture lives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Ray.h"
#include "physics/PhysicsManager.h"
#include "player/GameObjectUtility.h"
#include "physics/colliders/MeshCollider.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "render/mesh/Mesh.h"

class PhysicsScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<PhysicsManager*>(CreateObjectOfClass(PhysicsManager::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        m_Manager->ResetDefaults();
        SetManagerAt(kPhysicsManager, m_Manager);
        m_Manager->OnAfterLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        SetManagerAt(kPhysicsManager, nullptr);
        DestroyObjectImmediate(m_Manager);
        ASSERT_EQ(PhysicsManager::GetScene()->getNbActors(), 0u) << "every collider released its actor";
    }

    // A game object at the position on the layer with a new collider of the class.
    template <class T>
    T* Add(const Vector3f& position, int layer = 0, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("collider", {"Transform", ClassIDToName(T::kClassID)});
        m_Objects.push_back(gameObject);
        gameObject->SetLayer(layer);
        gameObject->QueryTransform()->SetPosition(position);
        gameObject->QueryTransform()->SetLocalScale(scale);
        return static_cast<T*>(Quarn::FindComponentOfClass(*gameObject, T::kClassID));
    }

    Mesh* NewMesh(const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& indices, int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(mesh);
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetIndices(indices.data(), indices.size(), 0, topology);
        return mesh;
    }

    static Ray RayAlong(const Vector3f& origin, const Vector3f& direction) { return Ray(origin, direction); }

    PhysicsManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
};
