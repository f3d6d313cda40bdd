#include <string>
#include <vector>

#include "foundation/tests/ConsoleCapture.h"
#include "platform/occlusion/OcclusionLibrary.h"
#include "render/camera/SceneCulling.h"
#include "render/misc/SceneSettings.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
std::vector<uint8_t> Blob(const std::vector<int32_t>& users)
{
    std::vector<float> boxes;
    for (size_t i = 0; i < users.size(); ++i)
        boxes.insert(boxes.end(), {-1, -1, 5, 1, 1, 15});
    std::vector<uint8_t> bytes(OcclusionBuildBlob(users.data(), boxes.data(), (int)users.size(), nullptr, 0, nullptr, 0));
    OcclusionBuildBlob(users.data(), boxes.data(), (int)users.size(), nullptr, 0, bytes.data(), bytes.size());
    return bytes;
}

struct OcclusionTest : CameraTest
{
    void SetUp() override
    {
        CameraTest::SetUp();
        settings = static_cast<SceneSettings*>(CreateObjectOfClass(SceneSettings::kClassID, 0, kMemBaseObject,
                                                                   kCreateObjectDefault));
        SetManagerAt(kSceneSettingsManager, settings);
    }
    void TearDown() override
    {
        DeleteObject(settings);  // the renderer scene drops the data it uses
        GetRendererScene().RebuildIfNeeded();
        CameraTest::TearDown();
    }
    SceneSettings* settings = nullptr;
};
}

// Our blob names renderers 2 and 0 of the objects array: they take handles 0 and 1 in the blob's
// order, and the occlusion path culls with the blob's boxes.
TEST_F(OcclusionTest, BakedObjectsTakeTheFirstHandlesInTheDataOrder)
{
    Camera* camera = MakeCamera("eye", 0, false);
    BoxRenderer* a = MakeRenderer("a", Vector3f(0, 0, 10), false);
    BoxRenderer* b = MakeRenderer("b", Vector3f(0, 0, 10), false);
    BoxRenderer* c = MakeRenderer("c", Vector3f(0, 0, 10), false);
    settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(a));
    settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(b));
    settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(c));
    const std::vector<uint8_t> blob = Blob({2, 0});
    settings->SetPVSData(blob.data(), blob.size());
    GetRendererScene().SetOcclusionDataChanged();
    GetRendererScene().RebuildIfNeeded();
    EXPECT_EQ(2, GetRendererScene().GetStaticCount());
    EXPECT_EQ(0, c->GetSceneHandle());
    EXPECT_EQ(1, a->GetSceneHandle());
    EXPECT_EQ(2, b->GetSceneHandle());
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), VisibleNames(*camera));
}

TEST_F(OcclusionTest, ForeignDataIsRefusedAndCullsByPlanes)
{
    Camera* camera = MakeCamera("eye", 0, false);
    MakeRenderer("a", Vector3f(0, 0, 10), false);
    const uint8_t foreign[] = {1, 0, 0, 0, 'o', 'l', 'd'};
    ConsoleCapture log;
    settings->SetPVSData(foreign, sizeof foreign);
    EXPECT_EQ(1u, log.CountContaining(
                      "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data."));
    EXPECT_EQ(nullptr, settings->GetOcclusionData());
    GetRendererScene().SetOcclusionDataChanged();
    GetRendererScene().RebuildIfNeeded();
    EXPECT_EQ(0, GetRendererScene().GetStaticCount());
    EXPECT_EQ((std::vector<std::string>{"a"}), VisibleNames(*camera));
}

// A query with no data bound answers 5: the parameters lose their occlusion flags and the lists
// are the plane-culled ones.
TEST_F(CameraTest, AnOcclusionQueryWithoutDataFallsBackToPlanes)
{
    Camera* camera = MakeCamera("eye", 0, false);
    MakeRenderer("near", Vector3f(0, 0, 10), false);
    MakeRenderer("behind", Vector3f(0, 0, -10), false);
    CullResults results;
    camera->Cull(results);
    OcclusionQuery query;
    SceneCullParameters& params = results.sceneCullParameters;
    params.useOcclusionCulling = params.useStaticOcclusion = true;
    params.occlusionQuery = &query;
    CullSceneWithOcclusion(params, results.visibleLists);
    EXPECT_FALSE(params.useOcclusionCulling);
    EXPECT_FALSE(params.useStaticOcclusion);
    ASSERT_EQ(1, results.visibleLists[kDynamicRenderers].size);
    EXPECT_EQ(0, results.visibleLists[kDynamicRenderers].indices[0]);
}

// The library's light query keeps, in candidate order, the spheres that reach into the frustum of
// the last visibility query (every sphere before any query ran), skips indices outside the
// spheres, and stops at the room it was given.
TEST(OcclusionLibrary, TheLightQueryKeepsTheSpheresInTheLastFrustum)
{
    const std::vector<uint8_t> blob = Blob({0});
    OcclusionData* data = OcclusionLoadFromMemory(blob.data(), blob.size());
    OcclusionQuery query;
    query.Bind(data);
    // Spheres: 0 at x = 2 (in), 1 at x = -0.5 with radius 1 (reaches in), 2 at x = -3 (out).
    const float spheres[12] = {2, 0, 0, 1, -0.5f, 0, 0, 1, -3, 0, 0, 1};
    const int candidates[5] = {2, 0, 7, -1, 1};
    int out[4] = {}, count = -1;
    ASSERT_EQ(kOcclusionQueryOK, query.QueryLights(candidates, 5, spheres, 3, out, 4, count));
    EXPECT_EQ((std::vector<int>{2, 0, 1}), std::vector<int>(out, out + count)) << "no frustum yet";

    OcclusionFrustum frustum = {};
    const float plane[4] = {1, 0, 0, 0};
    ASSERT_TRUE(OcclusionFrustumAddPlane(frustum, plane));
    int objects[1], objectCount = 0;
    query.QueryVisibility(frustum, objects, 1, objectCount);
    ASSERT_EQ(kOcclusionQueryOK, query.QueryLights(candidates, 5, spheres, 3, out, 4, count));
    EXPECT_EQ((std::vector<int>{0, 1}), std::vector<int>(out, out + count));
    EXPECT_EQ(kOcclusionQueryOutOfMemory, query.QueryLights(candidates, 5, spheres, 3, out, 1, count));
    EXPECT_EQ((std::vector<int>{0}), std::vector<int>(out, out + count));
    OcclusionFree(data);
}
