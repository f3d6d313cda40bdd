// The world box of what a game object shows: its renderer in the scene, else its mesh filter's
// mesh, else nothing.
#include "core/ClassIDs.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/GameObjectBounds.h"
#include "render/renderers/MeshFilter.h"
#include "render/renderers/Renderer.h"
#include "render/tests/CameraTestSupport.h"

namespace
{
// Compares within 1e-5 because turning by a quaternion with rounded parts such as 0.70710678 gives
// values near the expected ones, not equal to them.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}
}  // namespace

TEST_F(CameraTest, GameObjectWorldBoundsComeFromTheRendererInTheSceneElseTheMesh)
{
    // A mesh whose bounds are centred at (1, 2, 3) with extent (0.5, 1, 1.5).
    Mesh* block = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(block->GetInstanceID());
    // The first two corners alone span the box, from (0.5, 1, 1.5) to (1.5, 3, 4.5); the third
    // lies on its surface and only completes the triangle.
    const Vector3f corners[] = {{0.5f, 1, 1.5f}, {1.5f, 3, 4.5f}, {0.5f, 3, 1.5f}};
    const uint32_t triangle[] = {0, 1, 2};
    block->SetVertices(corners, 3);
    block->SetIndices(triangle, 3, 0, kPrimitiveTriangles);

    auto makeObject = [&](std::vector<const char*> components, bool withMesh) {
        components.insert(components.begin(), "Transform");
        GameObject* gameObject = CreateGameObjectWithComponents("shown", components);
        m_Objects.push_back(gameObject->GetInstanceID());
        // An object without a MeshFilter has nowhere to put the mesh, so withMesh then has no
        // effect.
        if (auto* filter = static_cast<MeshFilter*>(Quarn::FindComponentOfClass(*gameObject, kMeshFilterClassID)))
            filter->SetSharedMesh(withMesh ? PPtr<Mesh>(block) : PPtr<Mesh>());
        // Moved, turned a quarter about y and scaled, so that local space cannot pass for world space:
        // the mesh's centre (1, 2, 3) lands on (10 + 2 * 3, 2 * 2, -2 * 1), its extent becomes
        // (2 * 1.5, 2 * 1, 2 * 0.5).
        gameObject->QueryTransform()->SetPosition(Vector3f(10, 0, 0));
        // This turn takes (x, y, z) to (z, y, -x), so the box's x and z extents change places.
        gameObject->QueryTransform()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
        gameObject->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
        return gameObject;
    };
    auto rendererOf = [](GameObject* gameObject) {
        return static_cast<Renderer*>(Quarn::FindComponentOfClass(*gameObject, kRendererClassID));
    };
    const Vector3f worldCentre(16, 4, -2), worldExtent(3, 2, 1);

    struct Case
    {
        const char* what;
        // found is the expected return value and also picks the expected box: the moved mesh's
        // when true, all zeros when false.
        bool withRenderer, rendererEnabled, withFilter, withMesh, found;
    };
    const Case cases[] = {
        {"a renderer in the scene", true, true, true, true, true},
        {"a disabled renderer: the filter's mesh", true, false, true, true, true},
        {"a filter's mesh alone", false, false, true, true, true},
        {"a disabled renderer without a filter", true, false, false, false, false},
        {"a filter without a mesh", false, false, true, false, false},
        {"nothing", false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> components;
        if (c.withFilter)
            components.push_back("MeshFilter");
        if (c.withRenderer)
            components.push_back("MeshRenderer");
        GameObject* gameObject = makeObject(components, c.withMesh);
        if (c.withRenderer)
        {
            // Stops the test when the lookup by the Renderer class ID misses the MeshRenderer,
            // since the next line would dereference null.
            ASSERT_NE(rendererOf(gameObject), nullptr) << c.what;
            rendererOf(gameObject)->SetEnabled(c.rendererEnabled);
        }
        // Starts from values that no case expects, so a call that leaves the box untouched fails
        // the checks below; when nothing is found the box must come back zeroed, not merely
        // unused.
        AABB box(Vector3f(7, 7, 7), Vector3f(7, 7, 7));
        EXPECT_EQ(c.found, GetGameObjectWorldBounds(*gameObject, box)) << c.what;
        ExpectNear(c.found ? worldCentre : Vector3f(0, 0, 0), box.GetCenter(), c.what);
        ExpectNear(c.found ? worldExtent : Vector3f(0, 0, 0), box.GetExtent(), c.what);
    }
}
