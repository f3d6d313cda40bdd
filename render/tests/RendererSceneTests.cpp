#include <string>
#include <vector>

#include "foundation/tests/ConsoleCapture.h"
#include "textures/RenderTexture.h"
#include "player/GameObjectUtility.h"
#include "render/tests/CameraTestSupport.h"


// Visible in frames 1 and 2: one "OnBecameVisible", in frame 1. Out of view in frame 3:
// "OnBecameInvisible" at the start of frame 4. Two cameras seeing it notify it once.
TEST_F(CameraTest, VisibilityNotificationsFollowTheFrames)
{
    MakeCamera("left", 0, false);
    MakeCamera("right", 1, false);
    BoxRenderer* box = MakeRenderer("box", Vector3f(0, 0, 10));
    Frame();
    EXPECT_EQ(1, CountLog("box OnBecameVisible"));
    EXPECT_EQ(2, CountLog("box OnWillRenderObject"));
    Frame();
    EXPECT_EQ(1, CountLog("box OnBecameVisible"));
    EXPECT_TRUE(box->IsVisibleInScene());

    box->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    Frame();
    EXPECT_EQ(0, CountLog("box OnBecameInvisible"));
    GetRendererScene().NotifyBecameInvisible();  // the start of frame 4
    EXPECT_EQ(1, CountLog("box OnBecameInvisible"));
    EXPECT_FALSE(box->IsVisibleInScene());
}

// The culling mask, the far plane and the layer.
TEST_F(CameraTest, CullingKeepsWhatTheMaskAndTheFarPlaneAllow)
{
    Camera* camera = MakeCamera("eye", 0, false);
    camera->SetFar(100);
    MakeRenderer("inside", Vector3f(0, 0, 99.4f), false);
    MakeRenderer("beyond", Vector3f(0, 0, 100.6f), false);
    MakeRenderer("layer5", Vector3f(0, 0, 10), false, 5);
    EXPECT_EQ((std::vector<std::string>{"inside", "layer5"}), VisibleNames(*camera));
    camera->SetCullingMask(1u << 5);
    EXPECT_EQ((std::vector<std::string>{"layer5"}), VisibleNames(*camera));
    camera->SetCullingMask(0);
    EXPECT_TRUE(VisibleNames(*camera).empty());
    // A layer distance shorter than the far plane culls that layer only.
    camera->SetCullingMask(0xffffffffu);
    float distances[32] = {};
    distances[5] = 5;
    camera->SetLayerCullDistances(distances);
    EXPECT_EQ((std::vector<std::string>{"inside"}), VisibleNames(*camera));
}

TEST_F(CameraTest, RemovingTheFirstOfThreeMovesTheLastIntoItsSlot)
{
    BoxRenderer* a = MakeRenderer("a", Vector3f(0, 0, 10), false);
    BoxRenderer* b = MakeRenderer("b", Vector3f(0, 0, 10), false);
    BoxRenderer* c = MakeRenderer("c", Vector3f(0, 0, 10), false);
    ASSERT_EQ(0, a->GetSceneHandle());
    ASSERT_EQ(2, c->GetSceneHandle());
    a->SetEnabled(false);
    EXPECT_EQ(kInvalidSceneHandle, a->GetSceneHandle());
    EXPECT_EQ(0, c->GetSceneHandle());
    EXPECT_EQ(1, b->GetSceneHandle());
    EXPECT_EQ(c, GetRendererScene().GetNode(0).renderer);
    EXPECT_EQ(2, GetRendererScene().GetRendererCount());
    // The last handle goes without moving anything.
    b->SetEnabled(false);
    EXPECT_EQ(0, c->GetSceneHandle());
    EXPECT_EQ(1, GetRendererScene().GetRendererCount());
    ConsoleCapture log;
    EXPECT_EQ(nullptr, GetRendererScene().RemoveRenderer(7));
    EXPECT_EQ(1u, log.CountContaining("Invalid SceneHandle"));
}

// A removal in a locked table waits; the freed slot is refilled by the last node even when that
// node is a placeholder without a renderer.
TEST_F(CameraTest, LockedRemovalsWaitAndThenMoveTheLastNode)
{
    RendererScene& scene = GetRendererScene();
    BoxRenderer* a = MakeRenderer("a", Vector3f(0, 0, 10), false);
    BoxRenderer* b = MakeRenderer("b", Vector3f(0, 0, 10), false);
    scene.Lock();
    EXPECT_EQ(b, scene.RemoveRenderer(b->GetSceneHandle()));
    b->SetSceneHandle(kInvalidSceneHandle);
    EXPECT_EQ(nullptr, scene.GetNode(1).renderer);
    EXPECT_EQ(kInvalidSceneHandle, scene.AddRenderer(a));
    scene.Unlock();
    // Handle 1 is now a node without a renderer; removing handle 0 must still refill slot 0.
    EXPECT_EQ(a, scene.RemoveRenderer(0));
    a->SetSceneHandle(kInvalidSceneHandle);
    EXPECT_EQ(1, scene.GetRendererCount());
    EXPECT_EQ(nullptr, scene.GetNode(0).renderer);
    scene.ApplyPendingRemovals();
    EXPECT_EQ(0, scene.GetRendererCount());
}

namespace
{
// The probe of `first` destroys `victim` when "OnWillRenderObject" reaches it.
MessageProbe* DestroyOnWillRenderObject(BoxRenderer* first, BoxRenderer* victim)
{
    MessageProbe* probe = static_cast<MessageProbe*>(FindComponentOfClass(first->GetGameObject(), MessageProbe::kClassID));
    probe->onMessage = [victim](MessageProbe&, const std::string& message) {
        if (message == "OnWillRenderObject")
            DestroyObjectImmediate(victim);
    };
    return probe;
}
}

// Renderers destroyed by the scripts the cull and the frame call: no message reaches a destroyed
// renderer, and no node keeps it (run under AddressSanitizer in CI).
TEST_F(CameraTest, RenderersDestroyedFromRenderingMessagesLeaveNoDanglingNode)
{
    MakeCamera("eye", 0, false);
    BoxRenderer* first = MakeRenderer("first", Vector3f(0, 0, 10));
    MessageProbe* probe = DestroyOnWillRenderObject(first, MakeRenderer("second", Vector3f(0, 0, 11)));
    Frame();
    EXPECT_EQ(1, CountLog("first OnWillRenderObject"));
    EXPECT_EQ(0, CountLog("second OnWillRenderObject"));
    EXPECT_EQ(1, GetRendererScene().GetRendererCount());
    probe->onMessage = nullptr;

    // From "OnBecameInvisible": the renderer destroys a neighbour as it leaves the view.
    BoxRenderer* neighbour = MakeRenderer("neighbour", Vector3f(0, 0, 12));
    Frame();
    probe->onMessage = [this, neighbour](MessageProbe&, const std::string& message) {
        if (message == "OnBecameInvisible")
            Destroy(neighbour);
    };
    first->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    neighbour->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    Frame();
    Frame();
    EXPECT_EQ(1, CountLog("first OnBecameInvisible"));
    EXPECT_EQ(1, GetRendererScene().GetRendererCount());
}

TEST_F(CameraTest, ARendererDestroyedWhileOnlyATextureCameraCullsLeavesTheScene)
{
    std::unique_ptr<RenderTexture, ObjectDeleter> target(CreateRenderTexture(64, 64, 0, 0));
    Camera* camera = MakeCamera("texture", 0, false);
    camera->SetTargetTexture(target.get());
    BoxRenderer* first = MakeRenderer("first", Vector3f(0, 0, 10));
    MessageProbe* probe = DestroyOnWillRenderObject(first, MakeRenderer("second", Vector3f(0, 0, 11)));
    Frame();
    // The frame had no screen camera: the end of the frame applied the removal.
    EXPECT_EQ(1, GetRendererScene().GetRendererCount());
    EXPECT_EQ(0, GetRendererScene().GetPendingRemovalCount());
    probe->onMessage = nullptr;
    first->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    Frame();
    Frame();
    EXPECT_EQ(1, CountLog("first OnBecameInvisible"));
}
