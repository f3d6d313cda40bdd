#include "foundation/tests/ConsoleCapture.h"
#include "render/tests/CameraTestSupport.h"

TEST_F(CameraTest, LightmapIndicesOutsideTheByteAreRefused)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    struct Case
    {
        int index, stored;
        bool hasIndex, withTexture, logs;
    };
    const Case cases[] = {{-1, -1, false, false, false},
                          {256, -1, false, false, true},
                          {254, 254, true, false, false},
                          {3, 3, true, true, false}};
    for (const Case& c : cases)
    {
        ConsoleCapture log;
        r->SetLightmapIndex(c.index);
        EXPECT_EQ(c.stored, r->GetLightmapIndexInt()) << c.index;
        EXPECT_EQ(c.hasIndex, r->HasLightmapIndex()) << c.index;
        EXPECT_EQ(c.withTexture, r->IsLightmappedWithTexture()) << c.index;
        EXPECT_EQ(c.logs ? 1u : 0u, log.CountContaining("Lightmap index must be less than 256")) << c.index;
    }
}

TEST_F(CameraTest, SubsetIndicesFollowTheMaterialCount)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    r->SetMaterialCount(2);
    r->SetSubsetIndex(1, 0);
    ASSERT_EQ(2u, r->GetSubsetIndices().size());
    r->SetMaterialCount(3);
    ASSERT_EQ(3u, r->GetSubsetIndices().size());
    EXPECT_EQ(0, r->GetSubsetIndex(0));
    EXPECT_EQ(0, r->GetSubsetIndex(1));
    EXPECT_EQ(2, r->GetSubsetIndex(2));
    r->SetSortingOrder(2);
    EXPECT_EQ(0x00020000, r->GetSortingWord());
}

// Disabling a visible renderer tells it at once; re-enabling joins the scene at the next pending
// pass only.
TEST_F(CameraTest, DisablingAVisibleRendererSendsBecameInvisibleAtOnce)
{
    MakeCamera("eye", 0, false);
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10));
    Frame();
    ASSERT_TRUE(r->IsVisibleInScene());
    r->SetEnabled(false);
    EXPECT_EQ(1, CountLog("r OnBecameInvisible"));
    EXPECT_FALSE(r->IsInScene());
    r->SetEnabled(true);
    EXPECT_FALSE(r->IsInScene());
    EXPECT_EQ(1, Renderer::GetPendingRendererCount());
    RenderManager::UpdateAllRenderers();
    EXPECT_TRUE(r->IsInScene());
}
