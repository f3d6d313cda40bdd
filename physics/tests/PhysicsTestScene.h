#pragma once

// A small scene of colliders for the physics tests: game objects made with a Transform and one
// collider, destroyed with the fixture; a physics manager in slot 9 while the fixture lives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Ray.h"
#include "physics/PhysicsManager.h"
#include "player/GameObjectUtility.h"
#include "physics/colliders/MeshCollider.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "render/mesh/Mesh.h"
#include "physics/Rigidbody.h"
#include "player/TimeManager.h"

// A component that follows its body's velocity (message-mask bit 0x20) and keeps every
// "OnDidVelocityChange", "OnTriggerExit", "OnJointBreak" and "OnControllerColliderHit"
// it gets.
class VelocityListener : public Quarn::Component
{
public:
    static constexpr int kClassID = 230;  // registered by RigidbodyTests.cpp
    VelocityListener(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    uint32_t GetSupportedMessageMask() override { return 0x20; }

    std::vector<Vector3f> velocities;
    std::vector<Object*> triggerExits;  // the other collider of each "OnTriggerExit"
    std::vector<float> jointBreaks;     // the impulse of each "OnJointBreak"
    int controllerHits = 0;             // "OnControllerColliderHit" messages
    std::vector<int> transformChanges;  // the flags of each transform-changed message
    Object* destroyOnHit = nullptr;     // destroyed at once (if allowed) by the first hit
};

// An n x n grid of quads of 0.2 in the xy plane, rows going down from y 0: (n + 1)^2 vertices and
// two triangles a quad, as the cloth tests build their meshes from.
inline void ClothGrid(int n, std::vector<Vector3f>& vertices, std::vector<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c)
            vertices.push_back(Vector3f((float)c * 0.2f, -(float)r * 0.2f, 0));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            const uint32_t a = r * (n + 1) + c, b = a + 1, d = a + n + 1, e = d + 1;
            indices.insert(indices.end(), {d, e, a, a, e, b});
        }
}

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

// The scene with a time manager (fixed step 0.02) and game objects made with any components.
class SteppedPhysicsScene : public PhysicsScene
{
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        if (GetTimeManagerPtr() == nullptr)
        {
            m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID, 0, kMemManager, kCreateObjectDefault));
            m_Time->ResetDefaults();
            SetManagerAt(kTimeManager, m_Time);
        }
        GetTimeManager().SetFixedDeltaTime(0.02f);
    }

    void TearDown() override
    {
        PhysicsScene::TearDown();
        if (m_Time != nullptr)
        {
            SetManagerAt(kTimeManager, nullptr);
            DestroyObjectImmediate(m_Time);
        }
    }

    // A game object at the position with the components (a Transform first).
    Quarn::GameObject* Make(const Vector3f& position, const std::vector<const char*>& components)
    {
        std::vector<const char*> all = {"Transform"};
        all.insert(all.end(), components.begin(), components.end());
        Quarn::GameObject* gameObject = CreateGameObjectWithComponents("body", all);
        m_Objects.push_back(gameObject);
        gameObject->QueryTransform()->SetPosition(position);
        return gameObject;
    }

    Rigidbody* BoxBody(const Vector3f& position)
    {
        return BodyOf(Make(position, {"BoxCollider", "Rigidbody"}));
    }

    static Rigidbody* BodyOf(Quarn::GameObject* gameObject)
    {
        return static_cast<Rigidbody*>(Quarn::FindComponentOfClass(*gameObject, Rigidbody::kClassID));
    }

    // A static floor whose top is at y 0.
    void Floor()
    {
        BoxCollider* floor = Add<BoxCollider>(Vector3f(0, -0.5f, 0));
        floor->SetSize(Vector3f(40, 1, 40));
    }

    static void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            PhysicsManager::FixedUpdate();
    }

    TimeManager* m_Time = nullptr;
};
