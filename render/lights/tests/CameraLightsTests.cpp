/*
 * Checks what Camera::Cull leaves in a CullResults for renderers and lights that really exist in
 * the scene: the culled light list, the range of lights belonging to each renderer, and the shadow
 * cull data. The fixture builds game objects through the engine's creation calls and flushes
 * pending renderers before a test culls. The renderer scene is global, so the teardown settles it
 * before the next test starts.
 */
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "render/camera/CullResults.h"
#include "render/camera/RendererScene.h"
#include "render/lights/LightCulling.h"
#include "render/lights/tests/LightsTestSupport.h"
#include "render/shadows/ShadowCullData.h"

namespace
{
// A camera at the origin (looking along +z) and renderers made through game objects.
class CameraLightsTest : public LightsTest
{
protected:
    void SetUp() override { GetCameraManager().SetWindowRect(Rectf(0, 0, 64, 64)); }
    void TearDown() override
    {
        // The base teardown comes first, so the pending renderer updates and scene removals are
        // applied after it; emptying the frame list last keeps this test's entries out of the next
        // cull.
        LightsTest::TearDown();
        Renderer::UpdatePendingRenderers();
        GetRendererScene().ApplyPendingRemovals();
        GetRendererScene().ClearFrameList();
    }
    template <class T>
    T* AddTo(const Vector3f& position, int layer = 0)
    {
        GameObject* go = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_GameObjects.push_back(go);
        go->SetLayer(layer);
        // The Transform must exist before a position can be set through it. Layer and position are
        // both set before Activate, so the component becomes active at its final place.
        Quarn::AddComponentByClassID(*go, Transform::kClassID, nullptr, nullptr, 0);
        go->QueryTransform()->SetPosition(position);
        T* component = static_cast<T*>(Quarn::AddComponentByClassID(*go, T::kClassID, nullptr, nullptr, 0));
        go->Activate();
        Renderer::UpdatePendingRenderers();
        return component;
    }
};
}  // namespace

TEST_F(CameraLightsTest, ACameraCullListsItsLightsAndEachRenderersLights)
{
    Camera* camera = AddTo<Camera>(Vector3f(0, 0, 0));
    AddTo<LitBoxRenderer>(Vector3f(0, 0, 10));
    AddTo<LitBoxRenderer>(Vector3f(5, 0, 30), 3);
    Light* sun = MakeLight(kLightDirectionalType);
    Light* lamp = MakeLight(kLightPoint, Vector3f(0, 0, 12));
    // Range 4 around z = 12 covers z from 8 to 16 and takes in the box at z = 10; the box at (5,
    // 0, 30) is almost 19 units away.
    lamp->SetRange(4);
    sun->SetCullingMask(~(1u << 3));

    CullResults results;
    camera->Cull(results);
    ASSERT_NE(nullptr, results.shadowCullData);
    EXPECT_EQ(camera, results.shadowCullData->camera);
    ASSERT_NE(nullptr, results.culledLights);
    const CulledLightList& list = *results.culledLights;
    ASSERT_EQ(2, list.Size());
    EXPECT_EQ(sun, list[0].light);
    EXPECT_TRUE(list.hasMainLight);
    EXPECT_EQ(lamp, list[1].light);
    EXPECT_TRUE(list[1].onScreen);

    ASSERT_EQ(2u, results.nodes.size());
    ASSERT_EQ(3u, results.perObjectLightOffsets.size());
    for (size_t n = 0; n < results.nodes.size(); ++n)
    {
        // Node n owns the light indices from offset n up to, but not including, offset n + 1, so
        // two nodes need three offsets. The order of the nodes is not assumed: the layer tells the
        // boxes apart.
        const int begin = results.perObjectLightOffsets[n], end = results.perObjectLightOffsets[n + 1];
        if (results.nodes[n].renderer->GetLayer() == 0)
        {
            ASSERT_EQ(2, end - begin) << "the sun and the lamp beside it";
        }
        else
        {
            EXPECT_EQ(0, end - begin) << "on layer 3 the sun is masked and the lamp far";
        }
    }
}

TEST_F(CameraLightsTest, TheShadowCullDataFollowTheCamera)
{
    Camera* camera = AddTo<Camera>(Vector3f(1, 2, 3));
    CullResults results;
    camera->Cull(results);
    ASSERT_NE(nullptr, results.shadowCullData);
    const ShadowCullData& data = *results.shadowCullData;
    EXPECT_EQ(Vector3f(1, 2, 3), data.eyePos);
    EXPECT_NEAR(1.0f, data.viewDir.z, 1e-5f) << "the camera looks along +z";
    EXPECT_EQ(camera->GetProjectionFar(), data.projectionFar);
    EXPECT_FALSE(data.useSphereCulling);
    EXPECT_FLOAT_EQ(data.baseFarDistance + camera->GetFar(), data.cameraCullPlanes[5].distance)
        << "the camera's planes reach its far clip";
    // The pointer leads into the same CullResults, so the shadow data must not be used after that
    // object is gone.
    EXPECT_EQ(&results.sceneCullParameters, data.sceneCullParameters);
}

TEST_F(CameraLightsTest, WithoutALightEveryRendererHasAnEmptyRangeOfLights)
{
    Camera* camera = AddTo<Camera>(Vector3f(0, 0, 0));
    AddTo<LitBoxRenderer>(Vector3f(0, 0, 10));
    AddTo<LitBoxRenderer>(Vector3f(2, 0, 20), 3);
    AddTo<LitBoxRenderer>(Vector3f(-2, 0, 15));

    CullResults results;
    camera->Cull(results);
    ASSERT_NE(nullptr, results.culledLights);
    EXPECT_EQ(0, results.culledLights->Size());
    ASSERT_EQ(3u, results.nodes.size());
    ASSERT_EQ(4u, results.perObjectLightOffsets.size()) << "one offset a renderer and the end";
    for (int offset : results.perObjectLightOffsets)
        EXPECT_EQ(0, offset);
    EXPECT_TRUE(results.perObjectLightIndices.empty());
    EXPECT_TRUE(results.shadowCastingLights.empty());
}
