/*
 * Builds LOD groups over box renderers and checks which renderers a camera's culling then lists. A
 * test makes its renderers and a group, adds levels from finest to coarsest, and calls Register,
 * which loads the group and brings the renderers up to date; only then does it read scene nodes or
 * cull. The maximum LOD level belongs to the shared manager rather than to a group, so the fixture
 * resets it after each test.
 */
#include <string>
#include <vector>

#include "render/misc/LODGroup.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// Appends a level, so the order of calls gives the level index, starting at 0. An empty renderer
// list still makes a level and takes up an index.
void AddLOD(LODGroup& group, float height, std::initializer_list<Renderer*> renderers)
{
    LOD& lod = group.GetLODs().emplace_back();
    lod.screenRelativeHeight = height;
    for (Renderer* r : renderers)
        lod.renderers.push_back(LODRenderer{PPtr<Renderer>(r)});
}

struct LODTest : CameraTest
{
    LODGroup* MakeGroup(const char* name, const Vector3f& position, bool enabled = true)
    {
        GameObject* go = MakeObject(name, position, false);
        LODGroup* group = static_cast<LODGroup*>(Quarn::AddComponentByClassID(*go, LODGroup::kClassID, nullptr, nullptr, 0));
        group->SetEnabledInternal(enabled);
        group->GetLODs().clear();  // the three default levels a new group gets
        return group;
    }
    // Called after the last AddLOD. The pending renderers are updated last, once the group has
    // been activated and loaded, so that the scene is current when a test looks at it.
    void Register(LODGroup* group)
    {
        group->GetGameObject().Activate();
        group->OnAfterLoad(kDefaultAwakeFromLoad);
        Renderer::UpdatePendingRenderers();
    }
    void TearDown() override
    {
        GetLODGroupManagerPtr()->SetMaximumLODLevel(0);
        CameraTest::TearDown();
    }
};
}

TEST_F(LODTest, ARendererInTwoLODsHasBothBits)
{
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 10), false);
    LODGroup* group = MakeGroup("group", Vector3f(0, 0, 10));
    AddLOD(*group, 0.6f, {r});
    AddLOD(*group, 0.3f, {});
    AddLOD(*group, 0.1f, {r});
    Register(group);
    const SceneNode& node = GetRendererScene().GetNode(r->GetSceneHandle());
    // Levels 0 and 2 hold the renderer: bit 0 plus bit 2 is 1 + 4 = 5. The empty level 1 sets no
    // bit.
    EXPECT_EQ(5, node.lodIndexMask);
    EXPECT_EQ(group->GetLODGroupIndex(), node.lodGroup);
    // Index 0 stands for no registered group, as the disabled group's test shows, so a real one
    // lies above it.
    EXPECT_GT(node.lodGroup, 0);
}

// With maximum LOD level 1 the finest level of a two-level group is never chosen, however close
// the camera is; the coarser level is.
TEST_F(LODTest, MaximumLODLevelSkipsTheFinerLevels)
{
    Camera* camera = MakeCamera("eye", 0, false);
    BoxRenderer* fine = MakeRenderer("fine", Vector3f(0, 0, 1), false);
    BoxRenderer* coarse = MakeRenderer("coarse", Vector3f(0, 0, 1), false);
    LODGroup* group = MakeGroup("group", Vector3f(0, 0, 1));
    AddLOD(*group, 0.5f, {fine});
    AddLOD(*group, 0.01f, {coarse});
    Register(group);
    EXPECT_EQ((std::vector<std::string>{"fine"}), VisibleNames(*camera));
    GetLODGroupManagerPtr()->SetMaximumLODLevel(1);
    EXPECT_EQ((std::vector<std::string>{"coarse"}), VisibleNames(*camera));
    // A maximum past the last level leaves no level to choose: the group shows nothing instead of
    // falling back to the coarse renderer.
    GetLODGroupManagerPtr()->SetMaximumLODLevel(2);
    EXPECT_TRUE(VisibleNames(*camera).empty());
}

TEST_F(LODTest, ADisabledGroupsRenderersAreNeverListed)
{
    Camera* camera = MakeCamera("eye", 0, false);
    BoxRenderer* r = MakeRenderer("r", Vector3f(0, 0, 2), false);
    LODGroup* group = MakeGroup("group", Vector3f(0, 0, 2), false);
    AddLOD(*group, 0.5f, {r});
    Register(group);
    // The disabled group gets no index, yet its renderer stays hidden until the group is
    // unregistered.
    EXPECT_EQ(0, group->GetLODGroupIndex());
    EXPECT_TRUE(VisibleNames(*camera).empty());
    // Unregistered (deactivated), the renderer is an ordinary one again.
    group->UnregisterFromManager();
    EXPECT_EQ((std::vector<std::string>{"r"}), VisibleNames(*camera));
}

TEST_F(LODTest, NineLODsLoadAsEight)
{
    LODGroup* group = MakeGroup("group", Vector3f(0, 0, 0));
    // The heights fall steadily from 1/2 to 1/10, so the number of levels is what the check has to
    // cut.
    for (int i = 0; i < 9; ++i)
        AddLOD(*group, 1.0f / (i + 2), {});
    group->CheckConsistency();
    EXPECT_EQ(8, group->GetLODCount());
}

// The visible node's fade: the row's fade inside a group, 0.999 outside.
TEST_F(LODTest, VisibleNodesCarryTheirGroupsFade)
{
    Camera* camera = MakeCamera("eye", 0, false);
    BoxRenderer* inGroup = MakeRenderer("in", Vector3f(0, 0, 1), false);
    MakeRenderer("out", Vector3f(0, 0, 1), false);
    LODGroup* group = MakeGroup("group", Vector3f(0, 0, 1));
    AddLOD(*group, 0.5f, {inGroup});
    Register(group);
    CullResults results;
    camera->Cull(results);
    ASSERT_EQ(2u, results.nodes.size());
    // Nodes are told apart by renderer pointer, so the order of the cull results does not matter.
    for (const VisibleNode& node : results.nodes)
        EXPECT_FLOAT_EQ(node.renderer == inGroup ? 1.0f : kNoLODFade, node.lodFade);
}
