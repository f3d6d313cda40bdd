#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/AABB.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "render/renderers/Renderer.h"

// Deletes an engine object (for unique_ptr).
struct ObjectDeleter
{
    void operator()(Object* object) const { DeleteObject(object); }
};

// A behaviour that records the rendering messages its game object receives as
// "<game object> <message>" and runs an optional action on each.
class MessageProbe : public Behaviour
{
public:
    static constexpr int kClassID = 220;

    MessageProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    // Bit 4: the game object has an "OnWillRenderObject" receiver.
    uint32_t GetSupportedMessageMask() override { return 16u; }

    static std::vector<std::string>& Log();
    static void Register();

    std::function<void(MessageProbe&, const std::string& message)> onMessage;
};

// A renderer whose local bounds are a given box.
class BoxRenderer : public Renderer
{
public:
    static constexpr int kClassID = 221;

    BoxRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    int GetClassID() const override { return kClassID; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = box; }

    static void Register();

    AABB box{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
};

// The fixture of the camera and culling tests: game objects made here are destroyed after each
// test; Frame runs the player loop's rendering steps in their order.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* MakeObject(const char* name, const Vector3f& position, bool active = true);
    // A camera at the origin looking along +z (camera space looks down -z).
    Camera* MakeCamera(const char* name, float depth, bool withProbe = true);
    BoxRenderer* MakeRenderer(const char* name, const Vector3f& position, bool withProbe = true, int layer = 0);
    void Destroy(Object* object);

    // NotifyBecameInvisible, UpdateAllRenderers, the texture and the screen walks, ClearFrameList.
    static void Frame();
    static int CountLog(const std::string& entry);
    // The names of the renderers one cull of the camera lists, in list order.
    static std::vector<std::string> VisibleNames(Camera& camera);

    // The objects MakeObject made, by instance ID: a test may destroy some of them itself.
    std::vector<int> m_Objects;
};
