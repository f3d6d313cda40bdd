// The off-mesh link component: dynamic connections between its end transforms (layer 1 and
// deactivated links make none), following moved ends, baked connections controlled in place, and
// re-creation after a carving rebuild.
#include "core/GameManager.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "navigation/NavMeshObstacle.h"
#include "navigation/OffMeshLink.h"
#include "navigation/runtime/RuntimeMesh.h"
#include "navigation/tests/NavSceneSupport.h"

namespace
{
// 2 x 2 tiles of 4 x 4 unit cells; tile 0 holds a baked connection after its 16 polygons.
NavBakeGrid LinkGrid()
{
    // Both ends of the connection lie in tile 0, in its cells (0, 0) and (3, 0), so no other tile
    // gets a record.
    NavBakeGrid g = FlatGrid(8, 8, 4);
    NavBakeOffMesh c;
    const float s[3] = {0.5f, 0, 0.5f}, e[3] = {3.5f, 0, 0.5f};
    std::memcpy(c.start, s, sizeof(s));
    std::memcpy(c.end, e, sizeof(e));
    g.offMesh.push_back(c);
    return g;
}

class LinkScene : public NavScene
{
protected:
    // Makes a link between two new points and returns it enabled. With a mesh installed the
    // connection exists on return, so tests read GetDynamicRef without running a frame first.
    OffMeshLink* AddLink(const Vector3f& start, const Vector3f& end, void (*configure)(OffMeshLink&) = nullptr)
    {
        // The end points are made before the link, so TearDown, going backwards, destroys the link
        // before the transforms it refers to.
        Transform* a = AddPoint(start);
        Transform* b = AddPoint(end);
        OffMeshLink* link = Add<OffMeshLink>("OffMeshLink", Vector3f(0, 0, 0));
        link->m_Start = PPtr<Transform>(a);
        link->m_End = PPtr<Transform>(b);
        if (configure)
            configure(*link);
        // Enabled again with its fields: as after loading.
        link->SetEnabled(false);
        // configure has to run before this call, since enabling is what acts on the fields.
        link->SetEnabled(true);
        return link;
    }
    Transform* EndOf(OffMeshLink* link) { return link->m_End; }
    // The base reference stands for polygon 0 of the tile, and the ground polygons take 0 to 15,
    // so index 16 is the connection. It is worked out at each call because a reload changes the
    // base reference.
    dtPolyReference BakedRef() const { return Mesh()->GetTileBaseRef(Mesh()->GetTileByIndex(0)) | 16; }
};
}  // namespace

// A link that may not connect still enters the manager's list, so the frames keep reaching it, yet
// they must leave the mesh untouched.
TEST_F(LinkScene, LayerOneAndDeactivatedLinksCreateNothingAndTryEveryFrame)
{
    Install(LinkGrid());
    const struct
    {
        const char* name;
        void (*configure)(OffMeshLink&);
        bool creates;
    } cases[] = {
        {"layer 0", nullptr, true},
        {"layer 1", [](OffMeshLink& l) { l.m_NavMeshLayer = 1; }, false},
        {"deactivated", [](OffMeshLink& l) { l.m_Activated = false; }, false},
    };
    for (const auto& k : cases)
    {
        // The start lies in tile 2 (x 0 to 4, z 4 to 8) and the end in tile 3 beside it, hence
        // side 0 below.
        OffMeshLink* link = AddLink(Vector3f(1.5f, 0, 5.5f), Vector3f(6.5f, 0, 6.5f), k.configure);
        EXPECT_GE(link->GetManagerIndex(), 0) << k.name;
        // Read after the link was enabled, so for the rows that create nothing it shows that three
        // further frames change nothing either.
        const int counter = Mesh()->GetChangeCounter();
        for (int frame = 0; frame < 3; ++frame)
            m_Manager->UpdateCarvingAndLinks();
        EXPECT_EQ(k.creates, link->GetDynamicRef() != 0) << k.name;
        if (k.creates)
        {
            const dtDynamicOffMeshLink* record = Mesh()->FindDynamicOffMesh(link->GetDynamicRef());
            ASSERT_NE(nullptr, record);
            EXPECT_EQ((uint32_t)link->GetInstanceID(), record->userId);
            EXPECT_EQ(0, record->side) << "the end lies in the +x neighbour";
        }
        else
            EXPECT_EQ(counter, Mesh()->GetChangeCounter()) << k.name << ": nothing was made";
        // Disabling removes the connection and the list entry in the same call, without waiting
        // for a frame.
        link->SetEnabled(false);
        EXPECT_EQ(0u, link->GetDynamicRef());
        EXPECT_EQ(-1, link->GetManagerIndex());
    }
}

// Moves the end twice: from 2.5 to 2.8, which is inside the radius, and then to 3.5, a full unit
// from where the connection was made.
TEST_F(LinkScene, MovedEndsWithinTheRadiusKeepTheConnectionFurtherOnesRemakeIt)
{
    Install(LinkGrid());
    OffMeshLink* link = AddLink(Vector3f(1.5f, 0, 5.5f), Vector3f(2.5f, 0, 7.5f),
                                [](OffMeshLink& l) { l.m_AutoUpdatePositions = true; });
    const dtPolyReference ref = link->GetDynamicRef();
    ASSERT_NE(0u, ref);
    const int counter = Mesh()->GetChangeCounter();

    EndOf(link)->SetPosition(Vector3f(2.8f, 0, 7.5f));
    m_Manager->UpdateCarvingAndLinks();
    EXPECT_EQ(ref, link->GetDynamicRef());
    EXPECT_EQ(counter, Mesh()->GetChangeCounter()) << "0.3 is within the radius 0.5";
    // pos holds the start in 0 to 2 and the end in 3 to 5. The kept connection still ends at 2.5,
    // not at the transform's 2.8.
    EXPECT_EQ(2.5f, Mesh()->FindDynamicOffMesh(ref)->pos[3]);

    EndOf(link)->SetPosition(Vector3f(3.5f, 0, 7.5f));
    m_Manager->UpdateCarvingAndLinks();
    ASSERT_NE(0u, link->GetDynamicRef());
    // The mesh's change counter shows the remake, so the test does not depend on the value the new
    // reference gets.
    EXPECT_NE(counter, Mesh()->GetChangeCounter()) << "removed and made again";
    EXPECT_EQ(3.5f, Mesh()->FindDynamicOffMesh(link->GetDynamicRef())->pos[3]);
}

// A link that does not follow its ends keeps its connection while the application plays, however
// far an end moves; while it does not play, every navigation frame makes the connection again from
// where the ends are now.
TEST_F(LinkScene, WhileNotPlayingEveryFrameRemakesTheConnectionAtTheEndsPositions)
{
    Install(LinkGrid());
    const struct
    {
        bool playing;
        // The x at which the connection ends after the frame: 2.5 is where it was made, 3.5 where
        // the end has moved to.
        float endXAfter;
        bool remade;
    } cases[] = {{true, 2.5f, false}, {false, 3.5f, true}};
    for (const auto& k : cases)
    {
        OffMeshLink* link = AddLink(Vector3f(1.5f, 0, 5.5f), Vector3f(2.5f, 0, 7.5f));
        // Following must be off, or the move by one unit would remake the connection in the
        // playing row too.
        ASSERT_FALSE(link->m_AutoUpdatePositions);
        const dtPolyReference ref = link->GetDynamicRef();
        ASSERT_NE(0u, ref);
        const int counter = Mesh()->GetChangeCounter();
        EndOf(link)->SetPosition(Vector3f(3.5f, 0, 7.5f));
        {
            // The state holds for the one frame only and is put back at the end of the block; the
            // last line of the test checks that it was.
            ScopedApplicationPlaying state(k.playing);
            m_Manager->UpdateCarvingAndLinks();
        }
        ASSERT_NE(0u, link->GetDynamicRef()) << k.playing;
        EXPECT_EQ(k.remade, counter != Mesh()->GetChangeCounter()) << k.playing;
        EXPECT_EQ(k.endXAfter, Mesh()->FindDynamicOffMesh(link->GetDynamicRef())->pos[3]) << k.playing;
        // Otherwise the first row's link would be remade as well in the second row's frame, where
        // the application does not play.
        link->SetEnabled(false);
    }
    EXPECT_TRUE(IsApplicationPlaying());
}

// The stale row has to come first: it expects the record as baked (flags 1, cost -1, user 0), and
// the second row then writes to that same record.
TEST_F(LinkScene, ABakedConnectionIsControlledInPlaceAndAStaleOneIsLeftAlone)
{
    Install(LinkGrid());
    // Taken before the reload, since BakedRef gives the new reference afterwards.
    const dtPolyReference stale = BakedRef();
    // The reload gives tile 0 a new salt: the old reference is stale.
    dynamic_array<uint8_t>& blob = m_Asset->GetMeshData();
    ASSERT_EQ(kDtSuccess, Mesh()->ReloadTileFromSet(blob.data(), (int)blob.size(), 0));
    const struct
    {
        bool stale;
    } cases[] = {{true}, {false}};
    for (const auto& k : cases)
    {
        OffMeshLink* link = AddLink(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        // The fields are set while the link is disabled and followed by the load call, so that
        // enabling finds them as it would after loading a level.
        link->SetEnabled(false);
        link->m_DtPolyRef = k.stale ? stale : BakedRef();
        link->m_Activated = false;
        link->m_CostOverride = 7.0f;
        link->OnAfterLoad(kDidLoadFromDisk);
        link->SetEnabled(true);
        EXPECT_EQ(-1, link->GetManagerIndex()) << "a baked connection needs no per-frame work";
        m_Manager->UpdateCarvingAndLinks();
        const dtOffMeshRecord* record;
        const dtMeshPoly* poly;
        ASSERT_EQ(1, Mesh()->FindStaticOffMesh(BakedRef(), &record, &poly));
        // With a current reference the deactivated link clears the polygon's flags and puts its
        // cost and its instance ID into the record; with a stale one all three keep their baked
        // values.
        EXPECT_EQ(k.stale ? 1u : 0u, poly->flags) << "stale " << k.stale;
        EXPECT_EQ(k.stale ? -1.0f : 7.0f, record->cost) << "stale " << k.stale;
        EXPECT_EQ(k.stale ? 0u : (uint32_t)link->GetInstanceID(), record->userId) << "stale " << k.stale;
        // Neither row may fall back to a dynamic connection between the end transforms.
        EXPECT_EQ(0u, link->GetDynamicRef());
        link->SetEnabled(false);
    }
}

// The link lies wholly in tile 2 and the carver in tile 3, so the connection must also survive the
// rebuild of a tile it does not touch.
TEST_F(LinkScene, ACarvingRebuildRemakesTheDynamicConnections)
{
    Install(LinkGrid());
    OffMeshLink* link = AddLink(Vector3f(1.5f, 0, 5.5f), Vector3f(2.5f, 0, 7.5f));
    ASSERT_NE(0u, link->GetDynamicRef());
    NavMeshObstacle* carver = Add<NavMeshObstacle>("NavMeshObstacle", Vector3f(6, 0, 6));
    carver->SetCarve(true);
    const dtPolyReference tile = Mesh()->GetTileBaseRef(Mesh()->GetTileByIndex(3));
    m_Manager->UpdateCarvingAndLinks();
    // Makes sure that the tile was really rebuilt; without that the checks below would pass on the
    // first connection.
    ASSERT_FALSE(Mesh()->IsValidRef(tile));
    ASSERT_NE(0u, link->GetDynamicRef());
    EXPECT_NE(nullptr, Mesh()->FindDynamicOffMesh(link->GetDynamicRef()));
    // One manager step does both the carving and the links, so no update may be left over for the
    // next frame.
    EXPECT_FALSE(link->GetNeedsUpdate());
}

// Needs no mesh, as only the fields are written and read.
TEST_F(LinkScene, TheBinaryFormEndsWithTheFieldsInOrderAndReadsBack)
{
    OffMeshLink* link = Add<OffMeshLink>("OffMeshLink", Vector3f(0, 0, 0));
    link->m_NavMeshLayer = 3;
    // Four different bytes, so that a shifted or reordered reference is noticed.
    link->m_DtPolyRef = 0x01020304u;
    link->m_CostOverride = 2.5f;
    link->m_BiDirectional = true;
    link->m_Activated = false;
    link->m_AutoUpdatePositions = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*link, bytes, 0);
    // Reference and cost take four bytes each and the three switches one byte each, which makes
    // 11. The layer is not among these and is checked through the copy.
    ASSERT_GE(bytes.size(), 11u);
    const uint8_t* tail = bytes.data() + bytes.size() - 11;
    uint32_t ref;
    float cost;
    std::memcpy(&ref, tail, 4);
    std::memcpy(&cost, tail + 4, 4);
    EXPECT_EQ(0x01020304u, ref);
    EXPECT_EQ(2.5f, cost);
    EXPECT_EQ(1, tail[8]);
    EXPECT_EQ(0, tail[9]);
    EXPECT_EQ(1, tail[10]);

    OffMeshLink* copy = Add<OffMeshLink>("OffMeshLink", Vector3f(0, 0, 0));
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(3u, copy->m_NavMeshLayer);
    EXPECT_EQ(0x01020304u, copy->m_DtPolyRef);
    EXPECT_FALSE(copy->m_Activated);
    EXPECT_TRUE(copy->m_AutoUpdatePositions);
}
