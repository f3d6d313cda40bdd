// The cloth components: mesh data, settings on a live cloth, pausing, tearing, the random
// acceleration and the cloth renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/CallbackArray.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/tests/GfxTestSupport.h"
#include "physics/cloth/ClothRenderer.h"
#include "physics/cloth/InteractiveCloth.h"
#include "physics/tests/PhysicsTestScene.h"

namespace
{
using Quarn::Cloth;
using Quarn::InteractiveCloth;

// Makes cloths from small generated meshes and compares the component's own buffers with the state
// of the library's cloth behind them. MakeCloth calls Create on default settings, while tests that
// need other starting values set the fields first and then call Create or OnAfterLoad. A simulated
// frame runs in a fixed order: FixedUpdate, a scene step, then UpdateMeshData, which takes over
// the delivered vertices and indices. Some tests write the reported counts themselves to stand for
// such a delivery. The renderer tests add a graphics device on top of the same scene.
class ClothScene : public SteppedPhysicsScene
{
protected:
    // A mesh of the vertices (normals (0, 0, -1) unless told otherwise, uvs when given).
    Mesh* MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& indices,
                   const std::vector<Vector2f>& uvs = {}, bool normals = true)
    {
        Mesh* mesh = NewMesh(vertices, indices);
        if (normals)
        {
            // One normal for each vertex, because the channel has to be as long as the vertex
            // array.
            std::vector<Vector3f> n(vertices.size(), Vector3f(0, 0, -1));
            mesh->SetNormals(n.data(), n.size());
        }
        // Without uvs the channel is not set at all, which the renderer test needs to see uv
        // reported as missing.
        if (!uvs.empty())
            mesh->SetUV(0, uvs.data(), uvs.size());
        return mesh;
    }

    // An n x n grid of unit quads in the xy plane, (n + 1)^2 vertices.
    Mesh* GridMesh(int n, bool normals = true)
    {
        std::vector<Vector3f> v;
        std::vector<uint32_t> idx;
        // An n of 9 gives 10 * 10 = 100 vertices and 9 * 9 * 6 = 486 indices, the numbers the
        // buffer size checks rest on.
        ClothGrid(n, v, idx);
        return MakeMesh(v, idx, {}, normals);
    }

    // Sets the mesh and calls Create directly, so the values are not passed through OnAfterLoad.
    // Use it only where the default settings will do; the names in more become further components
    // on the same object.
    InteractiveCloth* MakeCloth(Mesh* mesh, const std::vector<const char*>& more = {})
    {
        std::vector<const char*> components = {"InteractiveCloth"};
        components.insert(components.end(), more.begin(), more.end());
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), components);
        InteractiveCloth* cloth =
            static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
        cloth->m_Mesh = mesh;
        cloth->Create();
        return cloth;
    }
};

// Four corners of a quad, repeated once.
const std::vector<Vector3f> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
// The second pair of triangles names vertices 4 to 7, which lie on 0 to 3, so after welding both
// pairs cover the same quad.
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};

TEST_F(ClothScene, RepeatedVerticesWeldAndKeepADrawnMeshOnlyWhenTheirAttributesDiffer)
{
    // The remap gives the simulated vertex for each drawn one, and is empty when the cloth draws
    // straight from the simulated buffers.
    struct Case
    {
        const char* what;
        std::vector<Vector3f> vertices;
        std::vector<Vector2f> uvs;
        bool separate;
        std::vector<uint16_t> remap;
    };
    const std::vector<Vector2f> quadUVs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::vector<Vector2f> otherUVs = quadUVs;
    // Vertex 4 lies on vertex 0 but has uv (0.5, 0) instead of (0, 0), so one welded vertex could
    // not carry both.
    otherUVs.insert(otherUVs.end(), {{0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 1}});
    std::vector<Vector2f> sameUVs = quadUVs;
    sameUVs.insert(sameUVs.end(), quadUVs.begin(), quadUVs.end());
    // A repeat of vertex 0 before the last first occurrence, with the same uv as vertex 0, while the
    // vertex after it differs from the welded vertex its index would name.
    const std::vector<Vector3f> early = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
    // Mesh vertex 2 welds into 0, so mesh vertex 3 becomes simulated vertex 2. Comparing uvs by
    // the unwelded index would set (0, 0) against (0, 1) and wrongly find a difference.
    const std::vector<Vector2f> earlyUVs = {{0, 0}, {1, 0}, {0, 0}, {0, 1}};
    const Case cases[] = {
        {"other uvs", kQuad, otherUVs, true, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"equal uvs", kQuad, sameUVs, false, {}},
        {"a repeat before a first occurrence", early, earlyUVs, false, {}},
    };
    for (const Case& c : cases)
    {
        // In the mesh of four the second triangle starts at 2, the repeat of 0, so it too becomes
        // a copy of the first once welded.
        std::vector<uint32_t> indices = c.vertices.size() == 8 ? kQuadIndices : std::vector<uint32_t>{0, 1, 3, 2, 1, 3};
        InteractiveCloth* cloth = MakeCloth(MakeMesh(c.vertices, indices, c.uvs));
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr) << c.what;
        EXPECT_EQ(cloth->m_SimulatedVertexCount, c.vertices.size() == 8 ? 4u : 3u) << c.what;
        EXPECT_EQ(cloth->m_VertexRemap, c.remap) << c.what;
        // The draw pointer shows which buffer is in use, so comparing addresses tells a separate
        // drawn mesh from a shared one.
        EXPECT_EQ(cloth->m_DrawPositions == &cloth->m_SeparatePositions, c.separate) << c.what;
        EXPECT_EQ(cloth->m_DrawVertexCount, c.separate ? c.vertices.size() : cloth->m_SimulatedVertexCount) << c.what;
        // A welded vertex draws with the uv of the first mesh vertex at its position.
        if (c.vertices.size() == 4)
        {
            // Simulated vertex 2 comes from mesh vertex 3, whose uv is (0, 1); mesh vertex 2 would
            // have given (0, 0).
            EXPECT_EQ(cloth->m_UVs[2].x, 0);
            EXPECT_EQ(cloth->m_UVs[2].y, 1);
        }
    }
}

TEST_F(ClothScene, TearMultiplierSizesTheBuffersAndMissingNormalsOnlyWarn)
{
    ConsoleCapture log;
    InteractiveCloth* plain = MakeCloth(GridMesh(9));
    // A cloth that cannot tear gets exactly its 100 vertices, with no spare room and no parent
    // indices.
    EXPECT_EQ(plain->m_SimulatedPositions.size(), 100u);
    EXPECT_TRUE(plain->m_ParentIndices.empty());
    EXPECT_EQ(plain->GetLibraryCloth()->getFlags() & NX_CLF_TEARABLE, 0u);
    EXPECT_EQ(plain->GetLibraryCloth()->getClothMesh()->getFlags() & NX_CLOTH_MESH_TEARABLE, (NxU32)NX_CLOTH_MESH_TEARABLE)
        << "cooked tearable even so";

    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
    InteractiveCloth* tearable = static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
    // The fields are filled by hand here because the tear factor must be known when Create sizes
    // the buffers.
    tearable->m_Mesh = GridMesh(9);
    tearable->m_TearFactor = 0.5f;
    tearable->m_AttachmentTearFactor = 0;
    tearable->Create();
    ASSERT_NE(tearable->GetLibraryCloth(), nullptr);
    // Tearing adds vertices while the cloth is live, so the buffers are made twice as long: 2 *
    // 100 vertices and 2 * 486 indices.
    EXPECT_EQ(tearable->m_SimulatedPositions.size(), 200u);
    EXPECT_EQ(tearable->m_ParentIndices.size(), 200u);
    EXPECT_EQ(tearable->m_SimulatedIndices.size(), 2 * 486u);
    // The component stores the stretch beyond rest length and the library wants the whole ratio: 1
    // + 0.5 = 1.5, and 1 + 0 = 1 for the attachments.
    EXPECT_FLOAT_EQ(tearable->GetLibraryCloth()->getTearFactor(), 1.5f);
    EXPECT_FLOAT_EQ(tearable->GetLibraryCloth()->getAttachmentTearFactor(), 1.0f);
    EXPECT_NE(tearable->GetLibraryCloth()->getFlags() & NX_CLF_TEARABLE, 0u);

    // Both cloths so far had normals, so the count of 1 that follows belongs to the bare mesh
    // alone.
    EXPECT_EQ(log.CountContaining("Cloth simulation requires normals!"), 0u);
    InteractiveCloth* bare = MakeCloth(GridMesh(3, false));
    EXPECT_EQ(log.CountContaining("Cloth simulation requires normals!"), 1u);
    ASSERT_NE(bare->GetLibraryCloth(), nullptr) << "it still simulates";
    // The normals' buffer must still hold a zero for each vertex, not leftover memory.
    for (NxU32 i = 0; i < bare->m_SimulatedVertexCount; ++i)
        EXPECT_EQ(bare->m_SimulatedNormals[i], Vector3f(0, 0, 0));
}

TEST_F(ClothScene, SettersReplaceValuesTheLibraryRefuses)
{
    InteractiveCloth* cloth = MakeCloth(GridMesh(2));
    // Plain function pointers are enough, as the lambdas capture nothing; stored reads back the
    // component's field, not the library's value.
    struct Case
    {
        const char* what;
        void (*set)(InteractiveCloth&);
        float (*stored)(InteractiveCloth&);
        float want;
        const char* message;
    };
    // The replacement is the nearest value allowed: 1e-4 where zero itself is refused, 0 where it
    // is accepted, and 1 at the upper end. NaN compares false with everything, so it has to end up
    // at the lower bound like a value that is too small.
    const Case cases[] = {
        {"thickness -1", [](InteractiveCloth& c) { c.SetThickness(-1); }, [](InteractiveCloth& c) { return c.m_Thickness; },
         1e-4f, "value must be greater than 0"},
        {"stretching 0", [](InteractiveCloth& c) { c.SetStretchingStiffness(0); },
         [](InteractiveCloth& c) { return c.m_StretchingStiffness; }, 1e-4f, "value must be greater than 0"},
        {"density 0", [](InteractiveCloth& c) { c.SetDensity(0); }, [](InteractiveCloth& c) { return c.m_Density; }, 1e-4f,
         "value must be greater than 0"},
        {"bending 2", [](InteractiveCloth& c) { c.SetBendingStiffness(2); },
         [](InteractiveCloth& c) { return c.m_BendingStiffness; }, 1, "value must be smaller than or equal to 1"},
        {"friction -1", [](InteractiveCloth& c) { c.SetFriction(-1); }, [](InteractiveCloth& c) { return c.m_Friction; }, 0,
         "value must be greater than or equal to 0"},
        {"thickness NaN", [](InteractiveCloth& c) { c.SetThickness(std::nanf("")); },
         [](InteractiveCloth& c) { return c.m_Thickness; }, 1e-4f, "value must be greater than 0"},
        {"pressure NaN", [](InteractiveCloth& c) { c.SetPressure(std::nanf("")); },
         [](InteractiveCloth& c) { return c.m_Pressure; }, 0, "value must be greater than or equal to 0"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        ConsoleCapture log;
        c.set(*cloth);
        EXPECT_EQ(c.stored(*cloth), c.want) << c.what;
        EXPECT_EQ(log.CountContaining(c.message), 1u) << c.what;
        // All cases share one cloth, and a setter may rebuild it, so the library's cloth is
        // fetched again each time.
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr) << c.what << ": the library took the replacement";
    }
    // The NaN case was the last to set the thickness, and its replacement has reached the library
    // too.
    EXPECT_FLOAT_EQ(cloth->GetLibraryCloth()->getThickness(), 1e-4f);
    EXPECT_FLOAT_EQ(cloth->GetLibraryCloth()->getDensity(), 1e-4f) << "the density change rebuilt the cloth";
}

// Loaded values the library refuses are replaced before the cloth is first made from them, so a
// zero thickness or a NaN density in the data still gives a cloth.
TEST_F(ClothScene, LoadedValuesOutOfRangeAreReplacedBeforeTheClothIsMade)
{
    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
    cloth->m_Mesh = GridMesh(2);
    cloth->m_Thickness = 0;
    cloth->m_Density = std::nanf("");
    ConsoleCapture log;
    // Loading is the path under test: it has to correct the fields before it makes the cloth from
    // them.
    cloth->OnAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(cloth->m_Thickness, 1e-4f);
    EXPECT_EQ(cloth->m_Density, 1e-4f);
    // One message for the zero thickness and one for the NaN density.
    EXPECT_EQ(log.CountContaining("value must be greater than 0"), 2u);
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    EXPECT_FLOAT_EQ(cloth->GetLibraryCloth()->getThickness(), 1e-4f);
}

// A loaded collision response above 1 is kept, and the cloth is made with the library's largest, 1,
// as the setter passes it to a live cloth (the cloth used not to be made at all).
TEST_F(ClothScene, LoadedCollisionResponseAboveOneStillMakesTheCloth)
{
    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
    cloth->m_Mesh = GridMesh(2);
    cloth->m_CollisionResponse = 5;
    cloth->OnAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    // The field keeps the loaded 5; only the value handed to the library is cut to 1.
    EXPECT_EQ(cloth->m_CollisionResponse, 5);
    EXPECT_FLOAT_EQ(cloth->GetLibraryCloth()->getCollisionResponseCoefficient(), 1);
    EXPECT_NE(cloth->GetLibraryCloth()->getFlags() & NX_CLF_COLLISION_TWOWAY, 0u);
}

// A self-colliding cloth whose triangles do not all hang together by their edges (separate
// pieces, two triangles meeting at a corner, a cloth torn apart) steps like one that does: the
// face tree of the self-collision is built for any mesh (a step used to run forever).
TEST_F(ClothScene, SelfCollidingClothInPiecesSteps)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3f> vertices;  // none: a 4 x 4 grid
        std::vector<uint32_t> indices;
        bool torn;  // tears nearly at rest length, hung from a box over its top row
    };
    // The two pieces share no vertex at all, and the bow tie's triangles share vertex 0 but no
    // edge. The last case starts whole and comes apart only while it is stepped.
    const Case cases[] = {
        {"one piece", {}, {}, false},
        {"two pieces", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {0, 1, 2, 3, 4, 5}, false},
        {"a bow tie", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {0, 1, 2, 0, 3, 4}, false},
        {"torn apart", {}, {}, true},
    };
    for (const Case& c : cases)
    {
        Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
        InteractiveCloth* cloth =
            static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
        cloth->m_Mesh = c.vertices.empty() ? GridMesh(4) : MakeMesh(c.vertices, c.indices);
        cloth->m_SelfCollision = true;
        if (c.torn)
        {
            BoxCollider* hook = Add<BoxCollider>(Vector3f(0.4f, 0, 0));
            hook->SetSize(Vector3f(1, 0.1f, 1));
            cloth->m_AttachedColliders.push_back(ClothAttachment{hook, false, false});
            // The library's limit becomes 1.000001 times the rest length, and the low stiffness
            // below lets the cloth's own weight stretch it past that.
            cloth->m_TearFactor = 1e-6f;
            cloth->m_StretchingStiffness = 1e-4f;
        }
        cloth->OnAfterLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(cloth->GetLibraryCloth(), nullptr) << c.what;
        // Taken before any step, so that growth in the vertex count can be put down to tearing.
        const NxU32 made = cloth->m_SimulatedVertexCount;
        for (int i = 0; i < 10; ++i)
        {
            cloth->FixedUpdate();
            Steps(1);
            cloth->UpdateMeshData();
        }
        EXPECT_EQ(cloth->IsTorn(), c.torn) << c.what;
        EXPECT_EQ(cloth->m_SimulatedVertexCount > made, c.torn) << c.what;
        // A broken solve would show up as NaN or infinity, which the count checks above would not
        // notice.
        for (NxU32 i = 0; i < cloth->m_SimulatedVertexCount; ++i)
            ASSERT_TRUE(std::isfinite(cloth->m_SimulatedPositions[i].y)) << c.what << ", vertex " << i;
        DestroyObjectImmediate(gameObject);
        // The object is already destroyed, so its pointer must leave the scene's list too, or the
        // list would keep a dangling entry.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
    }
}

TEST_F(ClothScene, TearFactorChangesRebuildOrUpdateAndATearSwitchesPressureOff)
{
    InteractiveCloth* cloth = MakeCloth(GridMesh(4));
    NxCloth* first = cloth->GetLibraryCloth();
    // Going from no tearing to 0.3 changes the buffer sizes, so the cloth is made anew: 25
    // vertices become room for 50.
    cloth->SetTearFactor(0.3f);
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    EXPECT_NE(cloth->GetLibraryCloth()->getFlags() & NX_CLF_TEARABLE, 0u) << "rebuilt tearable";
    EXPECT_EQ(cloth->m_SimulatedPositions.size(), 50u);
    NxCloth* second = cloth->GetLibraryCloth();
    cloth->SetTearFactor(0.6f);
    // Tearable before and after, so the buffers still fit and the same library cloth only takes
    // the new factor, 1 + 0.6.
    EXPECT_EQ(cloth->GetLibraryCloth(), second) << "no rebuild";
    EXPECT_FLOAT_EQ(second->getTearFactor(), 1.6f);
    (void)first;

    cloth->SetPressure(1);
    EXPECT_NE(second->getFlags() & NX_CLF_PRESSURE, 0u);
    // A delivery with more vertices than simulated is a tear (the layer's own tests tear for real).
    Steps(1);
    // 26 reported against 25 simulated; the next FixedUpdate compares the two and marks the cloth
    // as torn.
    cloth->m_ReportedVertexCount = cloth->m_SimulatedVertexCount + 1;
    cloth->FixedUpdate();
    ASSERT_TRUE(cloth->IsTorn());
    EXPECT_EQ(second->getFlags() & NX_CLF_PRESSURE, 0u);
    cloth->SetPressure(2);
    // The setter still stores the value, but a torn cloth no longer passes it on as a pressure
    // flag.
    EXPECT_EQ(cloth->m_Pressure, 2);
    EXPECT_EQ(second->getFlags() & NX_CLF_PRESSURE, 0u) << "pressure stays off once torn";
    // The torn vertex is drawn: the drawn count follows the library's.
    cloth->UpdateMeshData();
    // FixedUpdate only noticed the tear; UpdateMeshData is what moves both counts from 25 to 26.
    EXPECT_EQ(cloth->m_DrawVertexCount, 26u);
    EXPECT_EQ(cloth->m_SimulatedVertexCount, 26u);
}

// A cloth drawn from its own mesh (every quad of a 4 x 4 grid with its own four vertices, uvs per
// quad) torn for real: each new simulated vertex gets a drawn vertex with its parent's uv, and
// every drawn index, the ones the tear moved and the ones a delivery appends, names a drawn vertex
// standing for the simulated index at the same place.
TEST_F(ClothScene, TearingASeparateDrawnMeshMapsEveryIndexThroughTheRemap)
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<uint32_t> indices;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Index of the quad's first vertex. In the loop below k % 2 picks the column and k / 2
            // the row, so k = 3 is the corner one across and one down.
            const uint32_t a = (uint32_t)vertices.size();
            for (int k = 0; k < 4; ++k)
            {
                // The whole-number sum is formed before scaling, so neighbouring quads get
                // bit-for-bit equal corners: column 0 with k = 1 and column 1 with k = 0 both give
                // 1 * 0.2.
                vertices.push_back(Vector3f((float)(c + k % 2) * 0.2f, -(float)(r + k / 2) * 0.2f, 0));
                uvs.push_back(Vector2f((float)(k % 2), (float)(k / 2)));
            }
            indices.insert(indices.end(), {a + 2, a + 3, a, a, a + 3, a + 1});
        }
    BoxCollider* hook = Add<BoxCollider>(Vector3f(0.4f, 0, 0));
    // The box spans x from -0.1 to 0.9 and y from -0.05 to 0.05, so it holds the whole top row at
    // y = 0 and nothing of the next row at -0.2.
    hook->SetSize(Vector3f(1, 0.1f, 1));
    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
    cloth->m_Mesh = MakeMesh(vertices, indices, uvs);
    cloth->m_AttachedColliders.push_back(ClothAttachment{hook, false, false});
    cloth->m_TearFactor = 0.01f;
    cloth->m_StretchingStiffness = 0.2f;
    cloth->OnAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(cloth->GetLibraryCloth(), nullptr);
    // 16 quads of four vertices make 64 drawn ones, which weld to 5 * 5 = 25 simulated ones.
    ASSERT_EQ(cloth->m_SimulatedVertexCount, 25u);
    ASSERT_EQ(cloth->m_VertexRemap.size(), 64u);
    ASSERT_EQ(cloth->m_DrawPositions, &cloth->m_SeparatePositions);

    // Every drawn index stands for the simulated index at its place; a drawn vertex sits where its
    // simulated vertex is.
    auto expectMapped = [&](const char* when) {
        // A failed ASSERT in here leaves only the lambda, so the test itself goes on after it.
        ASSERT_EQ(cloth->m_DrawIndexCount, cloth->m_SimulatedIndexCount) << when;
        ASSERT_LE(cloth->m_DrawIndexCount, cloth->m_SeparateIndices.size()) << when;
        for (NxU32 p = 0; p < cloth->m_DrawIndexCount; ++p)
        {
            const uint16_t drawn = (*cloth->m_DrawIndices)[p];
            ASSERT_LT(drawn, cloth->m_DrawVertexCount) << when << ", index " << p;
            // The two index buffers are compared place by place: the drawn index is taken through
            // the remap and must give the simulated index at the same place.
            EXPECT_EQ(cloth->m_VertexRemap[drawn], cloth->m_SimulatedIndices[p]) << when << ", index " << p;
        }
        for (NxU32 d = 0; d < cloth->m_DrawVertexCount; ++d)
            EXPECT_EQ(cloth->m_SeparatePositions[d], cloth->m_SimulatedPositions[cloth->m_VertexRemap[d]]) << when << ", vertex " << d;
    };

    for (int i = 0; i < 5; ++i)
    {
        cloth->FixedUpdate();
        Steps(1);
        cloth->UpdateMeshData();
    }
    ASSERT_TRUE(cloth->IsTorn());
    const NxU32 torn = cloth->m_SimulatedVertexCount;
    ASSERT_GT(torn, 25u);
    // Each torn vertex adds one drawn vertex behind the 64 original ones.
    EXPECT_EQ(cloth->m_DrawVertexCount, 64 + (torn - 25));
    EXPECT_EQ(cloth->m_VertexRemap.size(), cloth->m_DrawVertexCount);
    for (NxU32 j = 25; j < torn; ++j)
    {
        // New drawn vertices follow in the order of the simulated ones: 25 is drawn as 64, 26 as
        // 65.
        const NxU32 drawn = 64 + (j - 25);
        EXPECT_EQ(cloth->m_VertexRemap[drawn], j);
        // The parent's first drawn vertex gives the uv.
        const uint16_t parent = cloth->m_ParentIndices[j];
        // Several drawn vertices can stand for one parent, each with its own uv, so the search
        // settles on the lowest one.
        const size_t first = (size_t)(std::find(cloth->m_VertexRemap.begin(), cloth->m_VertexRemap.end(), parent) -
                                      cloth->m_VertexRemap.begin());
        EXPECT_EQ(cloth->m_UVs[drawn], cloth->m_UVs[first]) << "torn vertex " << j;
    }
    bool namesATornVertex = false;
    // Makes sure the tear really moved some index to a new vertex; otherwise the mapping check
    // below would prove nothing about torn ones.
    for (NxU32 p = 0; p < cloth->m_SimulatedIndexCount; ++p)
        namesATornVertex = namesATornVertex || cloth->m_SimulatedIndices[p] >= 25;
    EXPECT_TRUE(namesATornVertex);
    expectMapped("after the tear");

    // A delivery that appends two triangles: torn vertices, original ones and a repeat.
    const NxU32 count = cloth->m_SimulatedIndexCount;
    // Mixes the newest torn vertex, used twice, with the first torn one and three original
    // vertices.
    const uint16_t added[6] = {(uint16_t)(torn - 1), 0, 24, 12, (uint16_t)(torn - 1), 25};
    ASSERT_GE(cloth->m_SimulatedIndices.size(), count + 6);
    // The new indices go right behind the valid ones, in the spare half of the buffer, before the
    // reported count is raised to cover them.
    std::copy(added, added + 6, cloth->m_SimulatedIndices.begin() + count);
    cloth->m_ReportedIndexCount = count + 6;
    // The vertex count stays the same, so this delivery must be handled for its new indices alone.
    cloth->m_ReportedVertexCount = torn;
    cloth->UpdateMeshData();
    EXPECT_EQ(cloth->m_SimulatedIndexCount, count + 6);
    expectMapped("after appended triangles");
}

TEST_F(ClothScene, PausingAndLoadingDisabled)
{
    InteractiveCloth* cloth = MakeCloth(GridMesh(2));
    NxCloth* library = cloth->GetLibraryCloth();
    cloth->AdjustPauseCount(1);
    EXPECT_TRUE(library->isSleeping());
    // Pausing sets both bits of this mask besides putting the cloth to sleep, and resuming clears
    // them again.
    EXPECT_EQ(library->getFlags() & 6u, 6u);
    cloth->AdjustPauseCount(-1);
    EXPECT_FALSE(library->isSleeping());
    EXPECT_EQ(library->getFlags() & 6u, 0u);
    // A resumed cloth gets a fresh wake counter of about 0.4, so it does not fall asleep again at
    // once.
    EXPECT_FLOAT_EQ(library->getSleepWakeCounter(), 0.39999998f);

    Quarn::GameObject* gameObject = Make(Vector3f(0, 0, 0), {"InteractiveCloth"});
    InteractiveCloth* disabled = static_cast<InteractiveCloth*>(Quarn::FindComponentOfClass(*gameObject, InteractiveCloth::kClassID));
    disabled->m_Mesh = GridMesh(2);
    // Disabled before loading, so the load itself has to make the cloth and then pause it.
    disabled->SetEnabledInternal(false);
    disabled->OnAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(disabled->GetLibraryCloth(), nullptr) << "created";
    EXPECT_TRUE(disabled->GetLibraryCloth()->isSleeping()) << "then paused";
    EXPECT_EQ(disabled->GetPauseCount(), 1);
    // Enabling gives back the one pause that loading took, and the count of zero wakes the cloth.
    disabled->SetEnabled(true);
    EXPECT_FALSE(disabled->GetLibraryCloth()->isSleeping());
}

TEST_F(ClothScene, RandomAccelerationRepeatsAfterALevelLoad)
{
    InteractiveCloth* cloth = MakeCloth(GridMesh(2));
    cloth->m_ExternalAcceleration = Vector3f(1, 2, 3);
    cloth->FixedUpdate();
    // With a zero random acceleration the external one must arrive exactly, without any noise
    // added.
    const NxVec3 unchanged = cloth->GetLibraryCloth()->getExternalAcceleration();
    EXPECT_EQ(unchanged.x, 1);
    EXPECT_EQ(unchanged.y, 2);
    EXPECT_EQ(unchanged.z, 3);

    cloth->m_RandomAcceleration = Vector3f(4, 4, 4);
    // Collects 15 numbers, three for each of five updates. Around an external x of 1 a random
    // range of 4 allows -3 to 5.
    auto draws = [&] {
        std::vector<float> out;
        for (int i = 0; i < 5; ++i)
        {
            cloth->FixedUpdate();
            const NxVec3 a = cloth->GetLibraryCloth()->getExternalAcceleration();
            EXPECT_GE(a.x, 1 - 4);
            EXPECT_LE(a.x, 1 + 4);
            out.insert(out.end(), {a.x, a.y, a.z});
        }
        return out;
    };
    // The level-loaded callback resets the shared random state, so both rounds start from the same
    // seed and must match exactly.
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Invoke();
    const std::vector<float> first = draws();
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoaded].Invoke();
    EXPECT_EQ(draws(), first);
    // Compares x of the first and second updates, because a generator stuck on one value would
    // also pass the repeat check.
    EXPECT_NE(first[0], first[3]);
    // The seed's words: x = 1, then 1812433253 x + 1.
    Cloth::ResetRandom();
    // Each word follows from the one before, cut to 32 bits: 1812433253 * 1 + 1 is 0x6C078966.
    uint32_t x = 1, y = 0x6C078966u, z = 0x714ACB3Fu, w = 0xDBFFE6DCu;
    const uint32_t t = x ^ (x << 11);
    x = y, y = z, z = w;
    // One xorshift step worked by hand: t mixes the oldest word, the others move down one place,
    // and the new w is the number drawn.
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    EXPECT_EQ(Cloth::RandomDraw(), w);
}

// Adds a headless GL context and a device to the cloth scene, because the renderer fills a real
// vertex buffer.
class ClothRendererScene : public ClothScene
{
protected:
    void SetUp() override
    {
        ClothScene::SetUp();
        ASSERT_TRUE(m_Context.Create(64, 64)) << m_Context.GetError();
        // Holds back what the device logs while it is being installed.
        ConsoleCapture quiet;
        m_Device = InstallTestGLDevice();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the scene's objects go first, while the device that their vertex
        // buffers came from still exists, and the context goes last.
        ClothScene::TearDown();
        DestroyTestGLDevice(m_Device);
        m_Context.Destroy();
    }
    HeadlessGLContext m_Context;
    GfxDeviceGLES20* m_Device = nullptr;
};

TEST_F(ClothRendererScene, MissingChannelsAndVisibilityPauses)
{
    InteractiveCloth* cloth = MakeCloth(GridMesh(3), {"ClothRenderer"});
    ClothRenderer* renderer =
        static_cast<ClothRenderer*>(Quarn::FindComponentOfClass(cloth->GetGameObject(), ClothRenderer::kClassID));
    ASSERT_NE(renderer, nullptr);
    // Loaded only after MakeCloth has created the cloth, whose buffers the renderer draws from.
    renderer->OnAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(renderer->GetVBO(), nullptr);
    // Position, normal and uv asked of a mesh without uvs: uv is left out and recorded.
    const uint32_t request = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelUV);
    renderer->FillVBO(request);
    EXPECT_EQ(renderer->GetMissingChannels(), 1u << kVertexChannelUV);
    EXPECT_EQ(renderer->GetVBOChannels(), (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal));
    // The cloth supplies colours of its own with full red, so a mesh without colours does not
    // count that channel as missing.
    EXPECT_EQ(cloth->m_Colors.size(), cloth->m_DrawPositions->size());
    EXPECT_EQ(cloth->m_Colors[0].r, 255);

    // The bounds hold every drawn vertex, with an identity world matrix.
    renderer->UpdateTransformInfo();
    const AABB& box = renderer->GetTransformInfo().worldAABB;
    // Three quads of 0.2 span 0.6 on each side, so the centre in x and the half size in y are both
    // 0.3.
    EXPECT_NEAR(box.m_Center.x, 0.3f, 1e-5f);
    EXPECT_NEAR(box.m_Extent.y, 0.3f, 1e-5f);
    EXPECT_TRUE(renderer->GetTransformInfo().worldMatrix.IsIdentity());

    renderer->BecameInvisible();
    // The renderer has to remember that it already holds a pause. A second one would leave the
    // count at 1 after BecameVisible, and the cloth would stay asleep.
    renderer->BecameInvisible();
    EXPECT_EQ(cloth->GetPauseCount(), 1) << "a second invisibility adds no second pause";
    EXPECT_TRUE(cloth->GetLibraryCloth()->isSleeping());
    renderer->BecameVisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    EXPECT_FALSE(cloth->GetLibraryCloth()->isSleeping());
    // With the option off, going out of sight must leave the pause count alone.
    renderer->m_PauseWhenNotVisible = false;
    renderer->BecameInvisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0);
}
}  // namespace
