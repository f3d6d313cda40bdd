#pragma once

// A small 2D scene for the tests: the settings in slot 16 and a time manager (fixed step 0.02)
// while the fixture lives, and game objects made with any components, destroyed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics2d/Collider2D.h"
#include "physics2d/CollisionListener2D.h"
#include "physics2d/Joint2D.h"
#include "physics2d/Physics2DSettings.h"
#include "physics2d/Rigidbody2D.h"
#include "player/GameObjectUtility.h"
#include "player/TimeManager.h"

// A component that keeps the name of every 2D contact message its game object gets, with what it
// carried: the other collider of trigger messages, the record's view of collision messages.
class ContactListener2D : public Quarn::Component
{
public:
    static constexpr int kClassID = 229;  // registered by Physics2DTests.cpp
    ContactListener2D(MemoryLabel label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    struct Received
    {
        std::string message;
        Object* other = nullptr;    // the other collider (trigger) or the record's other collider
        Object* otherBody = nullptr;
        Vector2f normal;            // toward the receiver (collision messages with points)
        int pointCount = 0;
    };
    std::vector<Received> received;
    Object* destroyOnMessage = nullptr;  // destroyed (when allowed, else deactivated) by the first message
};

class Physics2DScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<Physics2DSettings*>(
            CreateObjectOfClass(Physics2DSettings::kClassID, 0, kMemPhysics, kCreateObjectDefault));
        m_Settings->ResetDefaults();
        SetManagerAt(kPhysics2DSettingsManager, m_Settings);
        m_Settings->OnAfterLoad(kDefaultAwakeFromLoad);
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
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        GetCollisionListener2D().Clear();
        SetManagerAt(kPhysics2DSettingsManager, nullptr);
        DestroyObjectImmediate(m_Settings);
        if (m_Time != nullptr)
        {
            SetManagerAt(kTimeManager, nullptr);
            DestroyObjectImmediate(m_Time);
        }
        ASSERT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1) << "only the ground body is left";
        ASSERT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr) << "every collider released its fixtures";
    }

    // A game object at the position (and scale) with the components (a Transform first).
    Quarn::GameObject* Make(const Vector3f& position, const std::vector<const char*>& components,
                            const Vector3f& scale = Vector3f(1, 1, 1), const char* name = "Box")
    {
        std::vector<const char*> all = {"Transform"};
        all.insert(all.end(), components.begin(), components.end());
        Quarn::GameObject* gameObject = CreateGameObjectWithComponentsAndFlags(name, false, 0, all);
        m_Objects.push_back(gameObject);
        gameObject->QueryTransform()->SetPosition(position);
        gameObject->QueryTransform()->SetLocalScale(scale);
        gameObject->Activate();
        return gameObject;
    }

    template <class T>
    static T* Get(Quarn::GameObject* gameObject)
    {
        return static_cast<T*>(Quarn::FindComponentOfClass(*gameObject, T::kClassID));
    }

    // A static ground box 10 x 1 whose top is at y 0.
    BoxCollider2D* Ground()
    {
        BoxCollider2D* ground = Get<BoxCollider2D>(Make(Vector3f(0, -0.5f, 0), {"BoxCollider2D"}, Vector3f(1, 1, 1), "Ground"));
        ground->SetSize(Vector2f(10, 1));
        return ground;
    }

    static void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            GetPhysics2DManager()->FixedUpdate();
    }

    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Objects;
};
