// Trees: the prototype records taken from prefabs, the wind, the Tree component, the imposter's
// layout and angles, and the tree renderer's distances, fade, partition and billboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/WindZone.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/RuntimeShader.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"
#include "textures/RenderTexture.h"
#include "player/GameObjectUtility.h"
#include "render/camera/Camera.h"
#include "render/lights/Light.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/MeshRenderer.h"
#include "terrain/TerrainTreeRenderer.h"
#include "terrain/Tree.h"
#include "terrain/TreeImposter.h"
#include "terrain/TreeWind.h"
#include "terrain/fuzz/TreeFuzzSupport.h"
#include "terrain/tests/TerrainTestSupport.h"

namespace
{
// Follows trees from prefab to screen: prototype records, wind, imposter cells, distances,
// billboards and the renderer that joins them. Tests with objects use the TreeTest fixture, where
// Prefab and Forest build a terrain and RefreshPrototypes turns its prefabs into records; that
// call must come before an imposter or renderer is constructed, as both work from the records.
// Plain calculations run without a device on hand-made records. The fixture owns what is passed to
// Keep and puts back the script mapper and the render-texture capability it replaced.
constexpr float kDeg = 3.14159265f / 180.0f;

// Draws in the material's _Color and without culling, so a pixel read from the imposter tells
// which material drew it.
const char* kBillboardShader = R"(Shader "Tests/TreeBillboard" {
    Properties { _Color ("Color", Color) = (1,1,1,1) }
    SubShader { Pass { Cull Off Lighting Off Color [_Color] } }
})";
// The mesh shader draws plain white, unlike its billboard dependency. A coloured imposter pixel
// thus proves that the billboard copy was used and not the mesh material.
const char* kTreeShader = R"(Shader "Tests/Tree" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _Cutoff ("Cutoff", Float) = 0.5
    }
    SubShader { Pass { Color (1,1,1,1) } }
    Dependency "BillboardShader" = "Tests/TreeBillboard"
})";
// Names no billboard dependency, which leads to the "must use" message in the prefab problem test.
const char* kPlainShader = R"(Shader "Tests/PlainTree" {
    SubShader { Pass { Color (1,1,1,1) } }
})";

// Fixture with a graphics device and a script mapper of its own, so shader names registered by one
// test are unknown to the next. Objects are destroyed while the device still exists, which is why
// the base TearDown comes last.
class TreeTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // Shader dependencies are found by name through the script mapper.
        m_SavedMapper = GetManagerPtrAt(kScriptMapperManager);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerAt(kScriptMapperManager, m_Mapper);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it);
        m_Objects.clear();
        SetManagerAt(kScriptMapperManager, m_SavedMapper);
        DestroyObjectImmediate(m_Mapper);
        gGraphicsCaps.hasRenderToTexture = m_SavedRenderToTexture;
        // The error shader outlives the test's shaders and holds state objects of this test's
        // device, which goes now: the next test makes it again with its own device.
        Shader::DeleteErrorShader();
        GLES20DeviceTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        // From here on the fixture owns the object. A test that destroys a kept object itself must
        // first take it out of m_Objects, or TearDown destroys it again.
        m_Objects.push_back(object);
        return object;
    }
    Shader* CompileShader(const char* text)
    {
        Shader* shader = Keep(static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        shader->SetScriptText(text);
        // Setting the text only stores it; OnAfterLoad is the step that turns it into a usable
        // shader.
        shader->OnAfterLoad(kDidLoadFromDisk);
        return shader;
    }
    // Tree shaders whose "BillboardShader" dependency resolves.
    Material* TreeMaterial()
    {
        // Compiled once per test and shared by its materials. The billboard shader is registered
        // first, so its name can already be resolved when the tree shader is compiled.
        if (m_TreeShader == nullptr)
        {
            m_Mapper->AddShader(CompileShader(kBillboardShader), "Tests/TreeBillboard");
            m_TreeShader = CompileShader(kTreeShader);
        }
        return Keep(Material::CreateMaterial(m_TreeShader, 0));
    }
    // A mesh of two crossed quads filling the box from min to max.
    Mesh* CrossedQuads(const Vector3f& min, const Vector3f& max, int subMeshes = 1)
    {
        Mesh* mesh = Keep(static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        const float cx = (min.x + max.x) * 0.5f, cz = (min.z + max.z) * 0.5f;
        // Vertices 0 to 3 form the quad facing z at the box's middle, and 4 to 7 the one facing x.
        const Vector3f v[8] = {Vector3f(min.x, min.y, cz), Vector3f(max.x, min.y, cz), Vector3f(min.x, max.y, cz),
                               Vector3f(max.x, max.y, cz), Vector3f(cx, min.y, min.z), Vector3f(cx, min.y, max.z),
                               Vector3f(cx, max.y, min.z), Vector3f(cx, max.y, max.z)};
        mesh->SetVertices(v, 8);
        mesh->SetSubMeshCount(subMeshes);
        const UInt32 first[6] = {0, 1, 2, 2, 1, 3}, second[6] = {4, 5, 6, 6, 5, 7};
        mesh->SetIndices(first, 6, 0, kPrimitiveTriangles);
        // With a single sub-mesh only the first quad has indices; the second quad's vertices are
        // present but not drawn.
        if (subMeshes > 1)
            mesh->SetIndices(second, 6, 1, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        return mesh;
    }
    // An inactive prefab with the mesh and the materials on a renderer of the class.
    Quarn::GameObject* Prefab(Mesh* mesh, const std::vector<Material*>& materials)
    {
        Quarn::GameObject* prefab = Keep(CreateGameObjectWithComponents("tree", {"Transform", "MeshFilter", "MeshRenderer"}));
        prefab->Deactivate(Quarn::kNormalDeactivate);
        static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*prefab, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
        auto* r = static_cast<Renderer*>(Quarn::FindComponentOfClass(*prefab, Renderer::kClassID));
        // The material count is free to differ from the mesh's sub-mesh count, and entries may be
        // null; tests use both cases.
        r->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            r->SetMaterial(PPtr<Material>(materials[i]), (int)i);
        return prefab;
    }
    // A 32 x 32 flat terrain whose trees use the prefabs.
    TerrainData* Forest(const std::vector<Quarn::GameObject*>& prefabs)
    {
        // One level gives 33 samples, so the ground is 32 units wide and a tree at 0.5 stands at
        // 16. Records are not refreshed here: the test calls RefreshPrototypes once its instances
        // are in place.
        TerrainData* data = Keep(MakeTerrainData(1, [](int, int) { return 0; }, Vector3f(1.0f, 100.0f, 1.0f)));
        TreeDatabase& trees = data->GetTreeDatabase();
        for (Quarn::GameObject* prefab : prefabs)
        {
            TreePrototype prototype;
            // A null prefab is accepted and still takes up a prototype index.
            prototype.prefab = prefab;
            trees.m_TreePrototypes.push_back(prototype);
        }
        return data;
    }
    static TreeInstance Instance(float x, float z, int index, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain's size, not world units. White for both colours
        // leaves the prototype's look unchanged.
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = PackedColorRGBA(255, 255, 255, 255);
        tree.lightmapColor = PackedColorRGBA(255, 255, 255, 255);
        tree.index = index;
        return tree;
    }
    Shader* m_TreeShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_SavedMapper = nullptr;
    // Read when the fixture is constructed, before a test can switch the capability off, and
    // written back in TearDown.
    bool m_SavedRenderToTexture = gGraphicsCaps.hasRenderToTexture;
    std::vector<Object*> m_Objects;
};

// Makes a record directly, without prefab, mesh or device. The aspect follows from the sizes, so a
// width of 4 on a height of 10 gives 0.4; passing top equal to height puts the tree's foot at 0.
TreePrototypeData Prototype(float height, float top, float width)
{
    TreePrototypeData p;
    p.height = height;
    p.top = top;
    p.billboardWidth = width;
    p.billboardAspect = width / height;
    p.bounds = AABB(Vector3f(0, top - height / 2, 0), Vector3f(width / 3.8f, height / 2, width / 3.8f));
    p.bendFactor = 1.0f;
    return p;
}
}  // namespace

TEST_F(TreeTest, APrototypeRecordCopiesThePrefabsMaterialsAndMeasuresItsMesh)
{
    Material* material = TreeMaterial();
    material->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Bounds offset to +x: the billboard width comes from the far side (|max x| = 3).
    Mesh* mesh = CrossedQuads(Vector3f(1, 0, -1), Vector3f(3, 8, 1));
    TerrainData* data = Forest({Prefab(mesh, {material})});
    data->GetTreeDatabase().RefreshPrototypes();
    const std::vector<TreePrototypeData>& records = data->GetTreeDatabase().GetPrototypeData();
    ASSERT_EQ(records.size(), 1u);
    const TreePrototypeData& p = records[0];
    EXPECT_EQ(p.mesh.Dereference(), mesh);
    EXPECT_FLOAT_EQ(p.height, 8.0f);
    EXPECT_FLOAT_EQ(p.top, 8.0f);
    // The factor applies to the largest distance from the trunk axis, 3, not to the mesh's own
    // width of 2. That gives 5.7, so a lopsided tree still fits when the billboard is centred on
    // the trunk.
    EXPECT_FLOAT_EQ(p.billboardWidth, 1.9f * 3.0f);
    EXPECT_FLOAT_EQ(p.billboardAspect, 1.9f * 3.0f / 8.0f);
    ASSERT_EQ(p.cutoffFactors.size(), 1u);
    EXPECT_FLOAT_EQ(p.cutoffFactors[0], 2.0f) << "0.5 / 0.25";
    EXPECT_FLOAT_EQ(0.5f / p.cutoffFactors[0], 0.25f) << "what the renderer hands back as _Cutoff";
    EXPECT_EQ(p.colors[0], ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Material* meshCopy = p.meshMaterials[0].Dereference();
    Material* billboardCopy = p.billboardMaterials[0].Dereference();
    ASSERT_NE(meshCopy, nullptr);
    ASSERT_NE(billboardCopy, nullptr);
    // The records hold copies, so changes made for drawing do not reach the prefab's own material.
    EXPECT_NE(meshCopy, material);
    EXPECT_EQ(meshCopy->GetHideFlags(), 13);
    EXPECT_EQ(meshCopy->GetShader(), m_TreeShader);
    ASSERT_NE(billboardCopy->GetShader(), nullptr);
    // The billboard copy has its shader exchanged for the one the tree shader names as its
    // dependency.
    EXPECT_STREQ(billboardCopy->GetShader()->GetName(), "Tests/TreeBillboard");

    // Refreshing again replaces the copies (the old ones are destroyed).
    const int oldCopy = p.meshMaterials[0].GetInstanceID();
    // The records are rebuilt by this call, so p must not be used after it; only the instance ID
    // taken beforehand is. Looking up the ID of a destroyed object gives null.
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(PPtr<Material>(oldCopy).Dereference(), nullptr);
}

TEST_F(TreeTest, PrefabProblemsAreReportedAndLeaveTheRecordEmpty)
{
    Material* plain = Keep(Material::CreateMaterial(CompileShader(kPlainShader), 0));
    Mesh* mesh = CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1));
    Quarn::GameObject* noRenderer = Keep(CreateGameObjectWithComponents("bare", {"Transform", "MeshFilter"}));
    static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*noRenderer, MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
    Quarn::GameObject* missingMaterial = Prefab(mesh, {nullptr});
    Quarn::GameObject* noBillboard = Prefab(mesh, {plain});
    // Each entry fails at a different step: no prefab, no renderer, a null material, a shader
    // without a billboard version. One failure does not stop the next entry from being examined.
    TerrainData* data = Forest({nullptr, noRenderer, missingMaterial, noBillboard});
    // The missing-prefab message quotes the terrain data's name, since there is no prefab to name.
    data->SetName("Forest");
    ConsoleCapture console;
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(console.CountContaining("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                                      "instance of the Forest asset"),
              1u);
    EXPECT_EQ(console.CountContaining("The tree bare couldn't be instanced because the prefab contains no valid mesh renderer"), 1u);
    EXPECT_EQ(console.CountContaining("The tree tree couldn't be instanced because one of the materials is missing"), 1u);
    EXPECT_EQ(console.CountContaining("The tree tree must use the Nature/Soft Occlusion shader."), 1u);
    const std::vector<TreePrototypeData>& records = data->GetTreeDatabase().GetPrototypeData();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].mesh.IsNull());
    EXPECT_TRUE(records[1].mesh.IsNull());
    EXPECT_TRUE(records[2].meshMaterials.empty()) << "a missing material stops before the copies";
    // The last problem is reported but does not end the work: this record still gets its material
    // copies.
    ASSERT_EQ(records[3].billboardMaterials.size(), 1u);
    EXPECT_EQ(records[3].billboardMaterials[0].Dereference()->GetShader(), plain->GetShader())
        << "without a billboard shader the copy keeps the material's own";
}

TEST(TreeWind, ZonesAddUpAtABox)
{
    WindZoneList zones;
    const AABB box(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(ComputeWindAtBounds(zones, box, 3.0f).x, 0.0f);
    WindZone directional, near, far;
    // The axis has length 2 on purpose. The wind along z comes out as 2 and not 4, so the axis
    // gives a direction only and windMain the strength.
    directional.axis = Vector3f(0, 0, 2);
    directional.windMain = 2.0f;
    directional.windTurbulence = 0.5f;
    near.mode = WindZone::kSpherical;
    // Distance is measured to the box and not to its centre: the box reaches from x 9 to 11, so it
    // is 3 away and not 4.
    near.position = Vector3f(6, 0, 0);
    near.radius = 6.0f;
    near.windMain = 1.0f;
    far.mode = WindZone::kSpherical;
    far.position = Vector3f(0, 0, 0);
    far.radius = 9.0f;  // the box's nearest face is 9 away: no wind from it
    // So strong that even a small leak past the radius would spoil the sums below.
    far.windMain = 100.0f;
    // The list links the zones themselves, so a later change to directional is seen by the next
    // call without adding it again.
    zones.PushBack(directional.GetNode());
    zones.PushBack(near.GetNode());
    zones.PushBack(far.GetNode());
    const Vector4f wind = ComputeWindAtBounds(zones, box, 3.0f);
    // The near zone is 3 from the box: 1 - 9 / 36 = 0.75, blowing along +x.
    EXPECT_FLOAT_EQ(wind.x, 0.75f);
    EXPECT_FLOAT_EQ(wind.y, 0.0f);
    EXPECT_FLOAT_EQ(wind.z, 2.0f);
    EXPECT_FLOAT_EQ(wind.w, 0.5f);
    // A pulse of magnitude 1 at frequency 0 and box at x 10: 1 + (cos 1 + cos 0.05 + cos 0.375) × 0.333.
    directional.windPulseMagnitude = 1.0f;
    // The frequency of 0 takes time out of the phase, leaving 1 from the box's x. The cosines use
    // 1, 0.05 and 0.375 of that phase and add up to about 2.47, so the pulse is about 1.82 and the
    // wind about 3.64.
    const float pulse = 1.0f + (std::cos(1.0f) + std::cos(0.05f) + std::cos(0.375f)) * 0.333f;
    EXPECT_NEAR(ComputeWindAtBounds(zones, box, 3.0f).z, 2.0f * pulse, 1e-5f);
}

TEST_F(TreeTest, TheTreeComponentReplacesItsRenderersPropertiesByTheWind)
{
    Quarn::GameObject* object = Keep(CreateGameObjectWithComponents("tree", {"Transform", "MeshFilter", "MeshRenderer", "Tree"}));
    auto* renderer = static_cast<MeshRenderer*>(Quarn::FindComponentOfClass(*object, MeshRenderer::kClassID));
    auto* tree = static_cast<Tree*>(Quarn::FindComponentOfClass(*object, Tree::kClassID));
    ASSERT_NE(tree, nullptr);
    // A single bit is set, so the component signs up for one message only.
    EXPECT_EQ(tree->GetSupportedMessageMask(), 16u);
    RendererPropertyBlock* block = renderer->GetPropertyBlock();
    // An entry from elsewhere, planted to show that the tree rewrites the whole block and does not
    // merge into it.
    block->AddFloat(FastPropertyName("_Other"), 3.0f);
    tree->OnWillRenderObject();
    ASSERT_EQ(block->GetEntries().size(), 1u) << "other entries do not survive";
    const float* wind = block->FindProperty(FastPropertyName("_Wind"), 1, 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), std::vector<float>({0, 0, 0, 0}));

    WindZone zone;
    zone.axis = Vector3f(1, 0, 0);
    zone.windMain = 2.0f;
    // This list is shared by the whole process and the zone lives on the stack, so the zone has to
    // be unlinked before the test returns.
    GetWindZoneList().PushBack(zone.GetNode());
    const uint32_t calmHash = renderer->GetPropertyBlockHash();
    tree->OnWillRenderObject();
    // Looked up again because the block was refilled, and the earlier pointer may no longer point
    // at its data.
    wind = block->FindProperty(FastPropertyName("_Wind"), 1, 4);
    EXPECT_FLOAT_EQ(wind[0], 2.0f);
    EXPECT_NE(renderer->GetPropertyBlockHash(), calmHash) << "the hash follows the block";
    zone.GetNode().RemoveFromList();

    // Without a MeshRenderer (a skinned one, or none) the tree does nothing.
    Quarn::GameObject* bare = Keep(CreateGameObjectWithComponents("bare", {"Transform", "Tree"}));
    // There is nothing to compare here; the call just has to return without a renderer to write
    // to.
    static_cast<Tree*>(Quarn::FindComponentOfClass(*bare, Tree::kClassID))->OnWillRenderObject();
}

TEST(TreeImposterLayout, CellsShareTheNearestPowerOfTwo)
{
    std::vector<TreePrototypeData> prototypes(3);
    // A cell is 256 × aspect + 1 wide with the aspect held to at most 1. The aspects 0.5, 1 and 2
    // thus give 129, 257 and 257, and the third tree gets no more room than the second.
    prototypes[0].billboardAspect = 0.5f;
    prototypes[1].billboardAspect = 1.0f;
    prototypes[2].billboardAspect = 2.0f;
    std::vector<Rectf> rects;
    // s = 129 + 257 + 257 = 643: 512 is nearer than 1024.
    ASSERT_EQ(TreeImposter::ComputeLayout(prototypes, rects), 512);
    ASSERT_EQ(rects.size(), 3u);
    const float s = 643.0f, e = 1.0f / 512.0f;
    // Each cell is inset by one texel, e, on its left and right, so filtering at a cell's edge
    // does not pick up the neighbour. Offsets add up as 0, 128 and 384 over the total of 643.
    EXPECT_FLOAT_EQ(rects[0].x, e);
    EXPECT_FLOAT_EQ(rects[0].width, 128.0f / s - 2 * e);
    EXPECT_FLOAT_EQ(rects[1].x, e + 128.0f / s);
    EXPECT_FLOAT_EQ(rects[2].x, e + 384.0f / s);
    EXPECT_FLOAT_EQ(rects[2].width, 256.0f / s - 2 * e);
    EXPECT_EQ(rects[2].height, 1.0f);
    // Many prototypes stop at 2048; none give width 0.
    EXPECT_EQ(TreeImposter::ComputeLayout(std::vector<TreePrototypeData>(20), rects), 2048);
    EXPECT_EQ(TreeImposter::ComputeLayout(std::vector<TreePrototypeData>(), rects), 0);
}

TEST(TreeImposterLayout, PitchGivesTheSquashFactor)
{
    // The factor b has a floor of 0.1 and reaches 1 when looking straight down. 330° is a camera
    // tilted 30° upwards and gets the floor as well. The other factor is simply 1 - cos, so it is
    // 0 for a level view.
    struct Case
    {
        float degrees, b;
    } cases[] = {{30, 0.1f}, {65, 0.5f}, {90, 1.0f}, {330, 0.1f}, {0, 0.1f}};
    for (const Case& c : cases)
    {
        float a = 0, b = 0;
        TreeImposter::ComputeAngleFactors(c.degrees * kDeg, a, b);
        EXPECT_NEAR(b, c.b, 1e-5f) << c.degrees;
        EXPECT_NEAR(a, 1.0f - std::cos(c.degrees * kDeg), 1e-5f) << c.degrees;
    }
    // The limit for a new rendering lies between 0.05° and 0.2°, so tiny camera movements cost
    // nothing.
    EXPECT_FALSE(TreeImposter::AngleMoved(1.0f, 1.0f + 0.05f * kDeg));
    EXPECT_TRUE(TreeImposter::AngleMoved(1.0f, 1.0f + 0.2f * kDeg));
    // 6.2831 lies just under a full turn. Plain subtraction would see almost 360° here, while the
    // real turn is about 0.05°.
    EXPECT_FALSE(TreeImposter::AngleMoved(6.2831f, 0.0f + 0.05f * kDeg)) << "wrapped across 2π";
    EXPECT_TRUE(TreeImposter::AngleMoved(INFINITY, 0.0f)) << "never rendered";
}

TEST_F(TreeTest, TheImposterRendersAgainOnlyWhenTheCameraTurns)
{
    TerrainData* data = Forest({Prefab(CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1)), {TreeMaterial()})});
    data->GetTreeDatabase().RefreshPrototypes();
    Quarn::GameObject* holder = Keep(CreateGameObjectWithComponents("eye", {"Transform", "Camera"}));
    Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*holder, Camera::kClassID));
    Transform* transform = holder->QueryTransform();
    // Built after RefreshPrototypes because the texture's size comes from the records' aspects;
    // here the aspect is 1.9 × 1 / 4 = 0.475.
    TreeImposter imposter(data->GetTreeDatabase());
    ASSERT_TRUE(imposter.IsAvailable());
    ASSERT_NE(imposter.GetTexture(), nullptr);
    EXPECT_EQ(imposter.GetTexture()->GetWidth(), 128) << "one cell of 256 × 0.475 + 1: 128 is the nearer power of two";
    EXPECT_STREQ(imposter.GetTexture()->GetName(), "Tree Imposter Texture");
    transform->SetLocalEulerAngles(Vector3f(20, 0, 0));
    // The first update renders whatever the angle is, since nothing has been drawn yet.
    imposter.UpdateImposters(*camera);
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    transform->SetLocalEulerAngles(Vector3f(20.05f, 0, 0));
    imposter.UpdateImposters(*camera);
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    transform->SetLocalEulerAngles(Vector3f(20.2f, 0, 0));
    // The turn since the last rendering is now 0.2°, above the limit, so the cells are drawn again
    // and the angle factors follow the new pitch.
    imposter.UpdateImposters(*camera);
    EXPECT_EQ(imposter.GetRenderCount(), 2);
    float a = 0, b = 0;
    imposter.GetAngleFactors(a, b);
    EXPECT_NEAR(a, 1.0f - std::cos(20.2f * kDeg), 1e-4f);

    // Without render textures, and without prototypes, there is no imposter to draw.
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_FALSE(TreeImposter(data->GetTreeDatabase()).IsAvailable());
    // Switched on again so that the missing prototypes alone explain the next result.
    gGraphicsCaps.hasRenderToTexture = true;
    TreeDatabase empty;
    TreeImposter none(empty);
    EXPECT_FALSE(none.IsAvailable());
    EXPECT_EQ(none.GetTexture(), nullptr);
}

TEST(TreeDistances, TheCrossFadeIsCutToTheTreeDistance)
{
    // The arguments are imposter support, billboard start, tree distance and the wished
    // cross-fade. The fade may not run past the tree distance, so 25 is cut to 60 - 50 = 10.
    const TreeDistances cut = TreeDistances::Compute(true, 50.0f, 60.0f, 25.0f);
    EXPECT_FLOAT_EQ(cut.crossFadeLength, 10.0f) << "T - S";
    EXPECT_FLOAT_EQ(cut.billboardStartSqr, 2500.0f);
    EXPECT_FLOAT_EQ(cut.fadeEndSqr, 3600.0f);
    // A negative length is taken as no cross-fade.
    EXPECT_FLOAT_EQ(TreeDistances::Compute(true, 50.0f, 60.0f, -3.0f).crossFadeLength, 0.0f);
    EXPECT_FLOAT_EQ(TreeDistances::Compute(true, 80.0f, 60.0f, 5.0f).billboardStartSqr, 3600.0f) << "S = min(B, T)";
    const TreeDistances none = TreeDistances::Compute(false, 50.0f, 500.0f, 5.0f);
    EXPECT_FLOAT_EQ(none.treeDistanceSqr, 2500.0f) << "without imposters trees end at the billboard distance";
    EXPECT_FLOAT_EQ(none.crossFadeLength, 0.0f);

    const TreeDistances d = TreeDistances::Compute(true, 50.0f, 500.0f, 10.0f);
    EXPECT_FLOAT_EQ(d.Fade(50.0f * 50.0f), 1.0f);
    EXPECT_FLOAT_EQ(d.Fade(60.0f * 60.0f), 0.0f);
    // Fade takes a squared distance but runs evenly over the distance itself: 55 is halfway from
    // 50 to 60 and gives 0.5. Interpolating the squares would give about 0.52.
    EXPECT_FLOAT_EQ(d.Fade(55.0f * 55.0f), 0.5f);
    EXPECT_FLOAT_EQ(none.Fade(1e6f), 1.0f) << "no cross-fade: always 1";
}

TEST(TreeMeshValues, FadeSquashesAndCalmAirLeavesTheTreeUpright)
{
    TreeInstance tree;
    tree.widthScale = tree.heightScale = 1.0f;
    tree.color = PackedColorRGBA(255, 128, 0, 255);
    // A white lightmap counts as 256 and not 255, so multiplying and shifting by 8 hands the
    // tree's colour back without loss.
    tree.lightmapColor = PackedColorRGBA(255, 255, 255, 255);
    const TreePrototypeData prototype = Prototype(10, 10, 4);
    const TreeMeshValues start = ComputeMeshTreeValues(tree, prototype, 1.0f, Vector3f(3, 0, 4), 12.5f);
    EXPECT_FLOAT_EQ(start.squash, 1.0f);
    EXPECT_TRUE(start.bend.IsIdentity()) << "no wind: no bend and no sway";
    EXPECT_EQ(start.wind.w, 0.0f);
    EXPECT_FLOAT_EQ(start.color.g, 128.0f / 255.0f) << "(128 × 256) >> 8";
    // A fully faded mesh keeps 0.04 of its depth, so the squash does not reach zero.
    EXPECT_FLOAT_EQ(ComputeMeshTreeValues(tree, prototype, 0.0f, Vector3f(3, 0, 4), 0.0f).squash, 0.04f);
}

TEST(TreeBillboards, CornersSpreadFromTheBase)
{
    TreeInstance tree;
    tree.widthScale = tree.heightScale = 1.0f;
    tree.color = tree.lightmapColor = PackedColorRGBA(255, 255, 255, 255);
    TreeBillboardVertex v[4];
    const Rectf cell(0.25f, 0.0f, 0.5f, 1.0f);
    // The four vertices share the tree's foot as their position. The corner's sideways and upward
    // offsets travel in uv1, while uv0 holds the texture column and the height measured from the
    // billboard's middle.
    TerrainTreeRenderer::BillboardVertices(tree, Prototype(10, 10, 4), cell, Vector3f(1, 2, 3), v);
    EXPECT_EQ(v[3].position, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(v[0].uv1[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2].uv1[1], 10.0f);
    EXPECT_FLOAT_EQ(v[0].uv0[1], -5.0f);
    EXPECT_FLOAT_EQ(v[3].uv0[1], 5.0f);
    EXPECT_FLOAT_EQ(v[0].uv1[0], -2.0f);
    EXPECT_FLOAT_EQ(v[1].uv1[0], 2.0f);
    // The cell starts at 0.25 and is 0.5 wide, so its two edges are the columns 0.25 and 0.75.
    EXPECT_FLOAT_EQ(v[0].uv0[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1].uv0[0], 0.75f);
    EXPECT_EQ(v[0].color.g, 255);
    EXPECT_EQ(v[0].color.a, 255);

    // Wider than tall: size 12, margin 3, with a height scale of 2.
    tree.heightScale = 2.0f;
    // The billboard is as tall as the larger of height and width, 12, and the extra 6 is split
    // evenly below and above the tree. It therefore runs from -3 to 9 before the height scale
    // doubles both ends.
    TerrainTreeRenderer::BillboardVertices(tree, Prototype(6, 6, 12), cell, Vector3f(0, 0, 0), v);
    EXPECT_FLOAT_EQ(v[1].uv1[1], -3.0f * 2.0f);
    EXPECT_FLOAT_EQ(v[3].uv1[1], 9.0f * 2.0f);
    // Half of the size 12. Unlike the offsets in uv1, this value is not multiplied by the height
    // scale.
    EXPECT_FLOAT_EQ(v[2].uv0[1], 6.0f);
}

TEST(TreeBillboards, SectorsOrderTheGroupFarthestFirst)
{
    // The box covers 5 to 15 in x and z, and the sectors form a 3 × 3 grid around it: columns grow
    // with x, while rows run from high z down to low z. A camera at (30, 0, 12) is in the third
    // column of the middle row, 3 + 2 = 5.
    const AABB group(Vector3f(10, 0, 10), Vector3f(5, 5, 5));
    EXPECT_EQ(TerrainTreeRenderer::ComputeSector(Vector3f(10, 0, 30), group), 1);
    EXPECT_EQ(TerrainTreeRenderer::ComputeSector(Vector3f(10, 0, -30), group), 7);
    EXPECT_EQ(TerrainTreeRenderer::ComputeSector(Vector3f(11, 0, 9), group), 4);
    EXPECT_EQ(TerrainTreeRenderer::ComputeSector(Vector3f(0, 0, 0), group), 6);
    EXPECT_EQ(TerrainTreeRenderer::ComputeSector(Vector3f(30, 0, 12), group), 5);
    std::vector<TreeInstance> instances(3);
    instances[0].position = Vector3f(0.5f, 0, 0.2f);
    instances[1].position = Vector3f(0.5f, 0, 0.9f);
    instances[2].position = Vector3f(0.5f, 0, 0.5f);
    const std::vector<int> trees = {0, 1, 2};
    EXPECT_EQ(TerrainTreeRenderer::SortForSector(instances, trees, 1), std::vector<int>({0, 2, 1}))
        << "seen from +z, the tree at z 0.2 is farthest";
    EXPECT_EQ(TerrainTreeRenderer::SortForSector(instances, trees, 7), std::vector<int>({1, 2, 0}));
    // Sector 4 is the box itself. From inside no single direction is farthest, so the trees keep
    // their given order.
    EXPECT_EQ(TerrainTreeRenderer::SortForSector(instances, trees, 4), std::vector<int>({0, 1, 2}));
}

TEST_F(TreeTest, TheRendererPartitionsValidTreesIntoLeavesAndMakesTheirRenderers)
{
    Mesh* mesh = CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1), 2);
    // Three materials on a two-sub-mesh mesh: two renderers per tree.
    TerrainData* data = Forest({Prefab(mesh, {TreeMaterial(), TreeMaterial(), TreeMaterial()}),
                                Prefab(CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 2, 1)), {TreeMaterial()})});
    TreeDatabase& trees = data->GetTreeDatabase();
    // Spread along x so that the partition can separate them; a leaf holds at most 500 here, so
    // the whole set cannot fit into two.
    for (int i = 0; i < 1001; ++i)
        trees.m_TreeInstances.push_back(Instance(i / 1001.0f, 0.5f, 0));
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.5f, 5));   // past the two prototypes
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.5f, -1));  // negative
    trees.m_TreeInstances.push_back(Instance(0.25f, 0.75f, 1, 2.0f, 1.5f));
    trees.RefreshPrototypes();
    // The second argument is the terrain's position, which is added to the tree positions when
    // their renderers are made.
    TerrainTreeRenderer renderer(trees, Vector3f(100, 0, 0), -1);
    ASSERT_TRUE(renderer.HasDatabase());
    ASSERT_NE(renderer.GetRoot(), nullptr);
    int leafTrees = 0, leaves = 0;
    // Walks the partition with an explicit stack. Inner nodes hold no trees themselves and have
    // two children, so the leaves alone account for the total.
    std::vector<const TreePartitionNode*> stack{renderer.GetRoot()};
    while (!stack.empty())
    {
        const TreePartitionNode* node = stack.back();
        stack.pop_back();
        if (node->IsLeaf())
        {
            ++leaves;
            leafTrees += (int)node->trees.size();
            EXPECT_LE(node->trees.size(), 500u);
            for (int t : node->trees)
                EXPECT_TRUE(t < 1001 || t == 1003) << "trees out of range are left out";
        }
        else
        {
            EXPECT_TRUE(node->trees.empty());
            stack.push_back(node->children[0].get());
            stack.push_back(node->children[1].get());
        }
    }
    // The 1001 trees in a row and the last one. The two with bad indices, 1001 and 1002, appear in
    // no leaf.
    EXPECT_EQ(leafTrees, 1002);
    EXPECT_GE(leaves, 3);
    // 1001 trees × 2 sub-meshes, then one renderer for the last tree.
    const std::vector<TreeMeshIntermediateRenderer*>& renderers = renderer.GetMeshTreeRenderers();
    // The number of renderers per tree is the smaller of its materials and sub-meshes: the third
    // material has no sub-mesh to draw and adds none.
    ASSERT_EQ(renderers.size(), 2003u);
    // The last tree: at (100 + 8, 0, 24), its box raised by ey × (h - 1) and scaled (2, 1.5, 2).
    const AABB& box = renderers.back()->GetTransformInfo().worldAABB;
    // x is the terrain's 100 plus 0.25 × 32. The mesh box reaches from 0 to 2 in y, so at scale
    // 1.5 its centre moves from 1 to 1.5 and its foot stays on the ground.
    EXPECT_FLOAT_EQ(box.m_Center.x, 108.0f);
    EXPECT_FLOAT_EQ(box.m_Center.y, 1.0f + 1.0f * 0.5f);
    EXPECT_FLOAT_EQ(box.m_Extent.x, 2.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.y, 1.5f);
}

TEST_F(TreeTest, WithoutMaterialsOrPrototypesNothingIsDrawn)
{
    TerrainData* data = Forest({nullptr});
    data->GetTreeDatabase().m_TreeInstances.push_back(Instance(0.5f, 0.5f, 0));
    {
        // Keeps the expected missing-prefab message out of the test's output.
        ConsoleCapture quiet;
        data->GetTreeDatabase().RefreshPrototypes();
    }
    TerrainTreeRenderer renderer(data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    // One tree instance exists, but with no prototype that can be drawn the renderer builds no
    // partition at all.
    EXPECT_FALSE(renderer.HasDatabase());
    EXPECT_EQ(renderer.GetRoot(), nullptr);
}

TEST_F(TreeTest, NearTreesDrawAsMeshesAndFarOnesAsBillboardsOnlyWithRenderTextures)
{
    Material* material = TreeMaterial();
    material->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    TerrainData* data = Forest({Prefab(CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1)), {material})});
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.25f, 0));   // 8 from the camera
    trees.m_TreeInstances.push_back(Instance(0.5f, 1.0f, 0));    // 32 from the camera
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.75f, 7));   // no such prototype
    trees.RefreshPrototypes();
    Quarn::GameObject* eye = Keep(CreateGameObjectWithComponents("eye", {"Transform", "Camera"}));
    eye->QueryTransform()->SetPosition(Vector3f(16, 10, 0));
    // The eye is 10 above flat ground, so it is tipped down a little to bring both trees into
    // view.
    eye->QueryTransform()->SetLocalEulerAngles(Vector3f(10, 0, 0));
    Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID));
    TerrainTreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    ASSERT_NE(renderer.GetImposter(), nullptr);
    ASSERT_TRUE(renderer.GetImposter()->IsAvailable());
    // Billboards start at 20, trees end at 100, the cross-fade is 5 long and the layer is 3. With
    // the eye's height counted in, the trees are about 12.8 and 33.5 away. Neither lies in the
    // band from 20 to 25, so each is drawn in one form only.
    renderer.Render(*camera, {}, 20.0f, 100.0f, 5.0f, 3);
    EXPECT_EQ(renderer.GetMeshTrees(), std::vector<int>({0}));
    EXPECT_EQ(renderer.GetFarBillboardCount(), 1);
    ASSERT_NE(renderer.GetFarBillboardMesh(0), nullptr);
    // One tree makes one quad, so the far mesh holds exactly four vertices.
    EXPECT_EQ(renderer.GetFarBillboardMesh(0)->GetVertexCount(), 4);
    EXPECT_EQ(renderer.GetImposter()->GetRenderCount(), 1);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    renderer.AppendMeshTreeRenderers(nodes, bounds);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].layer, 3) << "the terrain's layer";
    const RendererPropertyBlock* block = nodes[0].renderer->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    // The record stores the factor 0.5 / 0.25 = 2, and the renderer divides 0.5 by it again to
    // restore the material's own cutoff.
    EXPECT_FLOAT_EQ(block->GetFloat(FastPropertyName("_Cutoff")), 0.25f);
    EXPECT_FLOAT_EQ(block->GetFloat(FastPropertyName("_SquashAmount")), 1.0f) << "inside the billboard start";
    const float* wind = block->FindProperty(FastPropertyName("_Wind"), 1, 4);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), std::vector<float>({0, 0, 0, 0}));
    const float* bend = block->FindProperty(FastPropertyName("_TerrainEngineBendTree"), 4, 4);
    ASSERT_NE(bend, nullptr);
    Matrix4x4f bendMatrix;
    std::copy(bend, bend + 16, bendMatrix.GetPtr());
    // With no wind zone in the list the bend must be the identity, or the tree would lean in still
    // air.
    EXPECT_TRUE(bendMatrix.IsIdentity());
    EXPECT_TRUE(nodes[0].renderer->GetCastShadows());
    // Render leaves its renderers with the camera, so they are cleared before the second Render
    // adds its own.
    camera->GetIntermediateRenderers().Clear();

    // Without render textures the far tree is not drawn at all.
    gGraphicsCaps.hasRenderToTexture = false;
    // The same renderer is used again: the capability is checked as it draws and not only when it
    // is constructed.
    renderer.Render(*camera, {}, 20.0f, 100.0f, 5.0f, 3);
    EXPECT_FALSE(renderer.GetImposter()->IsAvailable());
    EXPECT_EQ(renderer.GetMeshTrees(), std::vector<int>({0}));
    EXPECT_EQ(renderer.GetFarBillboardCount(), 0);
    // 20 squared: without imposters trees end where billboards would have begun, so the tree at 32
    // falls away.
    EXPECT_FLOAT_EQ(renderer.GetDistances().treeDistanceSqr, 400.0f);
    camera->GetIntermediateRenderers().Clear();
}

TEST_F(TreeTest, TheImposterDrawsEachPrototypeIntoItsCellOverTheBackground)
{
    Material* green = TreeMaterial();
    green->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Mesh* gone = CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1));
    TerrainData* data = Forest({Prefab(CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1)), {green}), Prefab(gone, {green})});
    data->GetTreeDatabase().RefreshPrototypes();
    // The second prototype's mesh goes: its cell keeps the background.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gone));
    DestroyObjectImmediate(gone);
    Quarn::GameObject* eye = Keep(CreateGameObjectWithComponents("eye", {"Transform", "Camera"}));
    TreeImposter imposter(data->GetTreeDatabase());
    ASSERT_TRUE(imposter.IsAvailable());
    RenderTexture* texture = imposter.GetTexture();
    ASSERT_EQ(texture->GetWidth(), 256) << "two cells of 122.6: 245 is nearer 256";
    imposter.UpdateImposters(*static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID)));
    ASSERT_TRUE(texture->IsCreated());
    // The pixel reads below take from the active render target, so the imposter's texture has to
    // be the active one.
    RenderTexture::SetActive(texture);
    WriteTestFrame(ReadTestFrame(256, 256), "tree-imposter-cells");
    const std::vector<Rectf>& cells = imposter.GetCellRects();
    // Reads one pixel from the middle column of a cell; cell coordinates are fractions, so they
    // are scaled by the texture's 256 pixels.
    auto pixelAt = [&](const Rectf& cell, float v) {
        std::vector<UInt8> pixel(4);
        GetGfxDevice().ReadPixelsRGBA((int)((cell.x + cell.width * 0.5f) * 256), (int)(v * 256), 1, 1, pixel.data());
        return pixel;
    };
    EXPECT_EQ(pixelAt(cells[0], 0.5f), std::vector<UInt8>({0, 255, 0, 255})) << "the tree's middle";
    // The background's alpha of 0 against the tree's 255 is what sets tree apart from empty cell.
    EXPECT_EQ(pixelAt(cells[1], 0.5f), std::vector<UInt8>({51, 51, 51, 0})) << "no mesh: the background";
    RenderTexture::SetActive(nullptr);

    // The device drops its render surfaces: the next update draws the cells again, unturned.
    Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID));
    // The camera has not turned, so this update draws nothing and the count stays at 1.
    imposter.UpdateImposters(*camera);
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    GetGfxDevice().ReleaseResources(1);
    ASSERT_FALSE(texture->IsCreated());
    // The angle is still the same, so the comparison of angles alone would skip this update. The
    // lost surface has to force a new drawing, or the far trees would be empty.
    imposter.UpdateImposters(*camera);
    EXPECT_EQ(imposter.GetRenderCount(), 2);
    ASSERT_TRUE(texture->IsCreated());
    RenderTexture::SetActive(texture);
    WriteTestFrame(ReadTestFrame(256, 256), "tree-imposter-cells-after-device-loss");
    EXPECT_EQ(pixelAt(cells[0], 0.5f), std::vector<UInt8>({0, 255, 0, 255})) << "the tree is back";
    EXPECT_EQ(pixelAt(cells[1], 0.5f), std::vector<UInt8>({51, 51, 51, 0}));
    RenderTexture::SetActive(nullptr);
}

// The first four lights give the tree light vectors; the colours of unused slots go black while
// their directions stay; in linear space the colours are converted.
TEST_F(TreeTest, TheFirstFourLightsLightTheTrees)
{
    auto light = [&](const Vector3f& euler, const ColorRGBAf& color, float intensity) {
        Quarn::GameObject* holder = Keep(CreateGameObjectWithComponents("sun", {"Transform", "Light"}));
        holder->QueryTransform()->SetLocalEulerAngles(euler);
        auto* l = static_cast<Light*>(Quarn::FindComponentOfClass(*holder, Light::kClassID));
        l->SetType(kLightDirectionalType);
        l->SetColor(color);
        l->SetIntensity(intensity);
        return l;
    };
    // The light vectors go to the global sheet, which the shader system makes (run alone, no earlier
    // test has started it).
    Glimmer::InitShaderSystem();
    // A pitch of 90° aims the light straight down and a yaw of 90° aims the other along +x. The
    // stored vectors are the reverse of these.
    Light* down = light(Vector3f(90, 0, 0), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 2.0f);
    Light* east = light(Vector3f(0, 90, 0), ColorRGBAf(0.02f, 0.5f, 0.0f, 0.5f), 1.0f);
    Glimmer::PropertySheet* global = Glimmer::GetGlobalPropertySheet();
    ASSERT_NE(global, nullptr);
    const FastPropertyName direction2("_TerrainTreeLightDirections2"), color2("_TerrainTreeLightColors2");
    // Marker values for a slot that two lights do not fill: without them, a direction left alone
    // could not be told from one that was never written.
    global->SetVectorXYZW(direction2, 7, 8, 9, 1);
    global->SetVectorXYZW(color2, 1, 1, 1, 1);
    // An unset vector comes back as an empty list, which near rejects by its size, so the
    // comparison fails instead of reading through null.
    auto vector = [&](const char* name) {
        const Vector4f* v = global->FindVector(FastPropertyName(name));
        return v != nullptr ? std::vector<float>({v->x, v->y, v->z, v->w}) : std::vector<float>();
    };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f)
                return false;
        return true;
    };
    // Intensity multiplies alpha as well and nothing is clamped: blue and alpha of the first light
    // both come out as 1 × 2 = 2.
    TerrainTreeRenderer::SetTreeLights({down, east});
    EXPECT_PRED2(near, vector("_TerrainTreeLightDirections0"), std::vector<float>({0, 1, 0, 0})) << "towards the light";
    EXPECT_PRED2(near, vector("_TerrainTreeLightDirections1"), std::vector<float>({-1, 0, 0, 0}));
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors0"), std::vector<float>({1, 0.5f, 2, 2})) << "colour × intensity";
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors1"), std::vector<float>({0.02f, 0.5f, 0, 0.5f}));
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors2"), std::vector<float>({0, 0, 0, 0}));
    EXPECT_PRED2(near, vector("_TerrainTreeLightDirections2"), std::vector<float>({7, 8, 9, 1})) << "left as it was";

    // This setting is process-wide, so it is reset straight after the one call that needs it,
    // before a check can fail.
    SetActiveColorSpaceQuery([] { return (int)kLinearColorSpace; });
    TerrainTreeRenderer::SetTreeLights({down, east, down, east, down});
    SetActiveColorSpaceQuery(nullptr);
    // Conversion comes after the intensity: green 0.25 × 2 = 0.5 becomes about 0.214. Blue, at 2,
    // is above 1 and is raised to 2.4 without the offset, giving about 5.28.
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors0"),
                 std::vector<float>({1, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), std::pow(2.0f, 2.4f), 2}))
        << "from 1 up raised alone; alpha as it is";
    // The red of 0.02 is small enough for the straight part of the sRGB curve, so it is divided by
    // 12.92 and gives about 0.00155.
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors1"), std::vector<float>({0.02f / 12.92f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 0, 0.5f}));
    EXPECT_PRED2(near, vector("_TerrainTreeLightColors3"), vector("_TerrainTreeLightColors1")) << "the fifth light is not used";
    EXPECT_PRED2(near, vector("_TerrainTreeLightDirections2"), std::vector<float>({0, 1, 0, 0}));
}

TEST_F(TreeTest, BadTreesAreSkippedOrDrawnWithoutHarm)
{
    TerrainData* data = Forest({Prefab(CrossedQuads(Vector3f(-1, 0, -1), Vector3f(1, 4, 1)), {TreeMaterial()})});
    TreeDatabase& trees = data->GetTreeDatabase();
    // Not-a-number and infinity stand in for damaged tree data. A NaN makes ordinary comparisons
    // false, so it can slip past simple range checks.
    const float nan = std::nanf(""), inf = INFINITY;
    trees.m_TreeInstances.push_back(Instance(nan, 0.5f, 0));
    trees.m_TreeInstances.push_back(Instance(0.5f, inf, 0, inf, -inf));
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.5f, 0, 0.0f, 0.0f));
    // With a single prototype, index 1 is the first one out of range.
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.5f, 1));
    trees.m_TreeInstances.push_back(Instance(0.5f, 0.5f, -7));
    for (int i = 0; i < 600; ++i)
        trees.m_TreeInstances.push_back(Instance(0.25f, 0.25f, 0));  // one spot: never split
    trees.RefreshPrototypes();
    Quarn::GameObject* eye = Keep(CreateGameObjectWithComponents("eye", {"Transform", "Camera"}));
    eye->QueryTransform()->SetPosition(Vector3f(16, 10, -5));
    Camera* camera = static_cast<Camera*>(Quarn::FindComponentOfClass(*eye, Camera::kClassID));
    TerrainTreeRenderer renderer(trees, Vector3f(0, 0, 0), -1);
    ASSERT_NE(renderer.GetRoot(), nullptr);
    renderer.Render(*camera, {}, 5.0f, 100.0f, 2.0f, 0);
    // Rebuilding between two renderings checks that nothing kept from the first one is used after
    // the partition is replaced.
    renderer.Rebuild();
    renderer.Render(*camera, {}, 5.0f, 100.0f, 2.0f, 0);
    camera->GetIntermediateRenderers().Clear();
    // Instances 3 and 4 carry the indices 1 and -7. The others may or may not be drawn as meshes,
    // so nothing is asked of them.
    for (int t : renderer.GetMeshTrees())
        EXPECT_TRUE(t != 3 && t != 4) << "trees whose prototype index is out of range are never drawn";
    // Trees at one spot stay in one leaf, however many.
    std::vector<const TreePartitionNode*> stack{renderer.GetRoot()};
    size_t largest = 0;
    while (!stack.empty())
    {
        const TreePartitionNode* node = stack.back();
        stack.pop_back();
        largest = std::max(largest, node->trees.size());
        if (!node->IsLeaf())
        {
            stack.push_back(node->children[0].get());
            stack.push_back(node->children[1].get());
        }
    }
    // This leaf goes over the usual limit of 500. No split can separate equal positions, so the
    // partition has to stop there and not divide for ever.
    EXPECT_GE(largest, 600u);
}

// The fuzz target's tree step (terrain/fuzz/TreeFuzzSupport.h) over the seed corpus and over a
// file holding trees, two of them with prototype indices out of range. QUARN_WRITE_TREE_SEED
// names a path to write that file to (how the corpus's "trees" seed was made).
TEST_F(TreeTest, TheFuzzTargetsTreeStepRunsOverItsSeeds)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name : {"empty", "level0", "level1_splats"})
    {
        FILE* file = std::fopen((std::string(QUARN_TERRAIN_CORPUS) + "/" + name).c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        std::vector<uint8_t> bytes;
        // The value is kept as an int so that a byte of 255 is not mistaken for the end of the
        // file.
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back((uint8_t)c);
        std::fclose(file);
        seeds.push_back(bytes);
    }
    {
        TerrainData* data = Keep(MakeTerrainData(1, [](int x, int z) { return x + z; }, Vector3f(1.0f, 100.0f, 1.0f)));
        TreeDatabase& trees = data->GetTreeDatabase();
        // The prototypes are left without prefabs; what counts is that there are two, so the
        // indices 5 and -1 are out of range.
        trees.m_TreePrototypes.resize(2);
        trees.m_TreeInstances = {Instance(0.5f, 0.5f, 0), Instance(0.25f, 0.75f, 1, 2.0f, 1.5f), Instance(0.1f, 0.1f, 5),
                                 Instance(0.9f, 0.9f, -1)};
        // Added after the corpus files because the capsule count checked at the end reflects the
        // last seed run.
        seeds.push_back(WriteTerrainDataBytes(*data));
        if (const char* path = std::getenv("QUARN_WRITE_TREE_SEED"))
            if (FILE* out = std::fopen(path, "wb"))
            {
                std::fwrite(seeds.back().data(), 1, seeds.back().size(), out);
                std::fclose(out);
            }
    }
    // Each seed takes the full loading path into a new object: read the bytes, run OnAfterLoad,
    // then exercise the trees. The console is captured so that messages about bad data do not fill
    // the output.
    for (const std::vector<uint8_t>& bytes : seeds)
    {
        ConsoleCapture quiet;
        TerrainData* terrain =
            Keep(static_cast<TerrainData*>(CreateObjectOfClass(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        ReadTerrainDataBytes(*terrain, bytes);
        terrain->OnAfterLoad(kDidLoadFromDisk);
        ExerciseTrees(*terrain);
    }
    EXPECT_EQ(GetFuzzTreeCapsuleCount(), 2) << "the last seed: capsules for its two trees in range only";
}
