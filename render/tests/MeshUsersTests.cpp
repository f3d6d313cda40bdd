#include <string>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "player/IPhysics.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"
#include "render/tests/MeshTestSupport.h"

namespace
{
std::vector<std::string>& Received()
{
    static std::vector<std::string> events;
    return events;
}

// Renderer stand-ins: meshes named after the user, with handlers for the three mesh messages
// that record them with the sender's name. Their list nodes live beside them.
struct ObjectUser
{
    explicit ObjectUser(Mesh* object) : node(object) {}
    MeshObjectUserNode node;
};

void RecordMessage(const char* what, void* receiver, MessageData& data)
{
    Received().push_back(std::string(static_cast<Mesh*>(receiver)->GetName()) + " " + what + " " +
                         reinterpret_cast<Mesh*>(data.data)->GetName());
}
void OnModify(void* r, int, MessageData& d) { RecordMessage("modified", r, d); }
void OnBounds(void* r, int, MessageData& d) { RecordMessage("bounds", r, d); }
void OnDelete(void* r, int, MessageData& d) { RecordMessage("deleted", r, d); }

// A one-frame renderer stand-in: forgets the mesh when it is deleted.
struct FrameUser : MeshIntermediateUser
{
    FrameUser() : node(this) {}
    void OnAssetBoundsChanged() override { ++boundsChanges; }
    void OnAssetDeleted() override { mesh = nullptr; }
    MeshIntermediateUserNode node;
    Mesh* mesh = nullptr;
    int boundsChanges = 0;
};

// Counts the physics module's cooking and creation.
struct CountingPhysics : IPhysics
{
    int cooked = 0, created = 0, fromCooked = 0, released = 0;
    PhysicsCookedMesh* CookCollisionMesh(Mesh*, CollisionMeshKind) override
    {
        ++cooked;
        return reinterpret_cast<PhysicsCookedMesh*>(this);
    }
    PhysicsCollisionMesh* CreateCollisionMesh(Mesh*, CollisionMeshKind) override
    {
        ++created;
        return reinterpret_cast<PhysicsCollisionMesh*>(this);
    }
    PhysicsCollisionMesh* CreateCollisionMeshFromCooked(CollisionMeshKind, PhysicsCookedMesh*) override
    {
        ++fromCooked;
        return reinterpret_cast<PhysicsCollisionMesh*>(this);
    }
    void ReleaseTriangleMesh(PhysicsCollisionMesh*) override { ++released; }
    void ReleaseConvexMesh(PhysicsCollisionMesh*) override { ++released; }
    void ReleaseCookedData(PhysicsCookedMesh*) override {}
};

const Vector3f kTriangle[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
const UInt32 kIndices[3] = {0, 1, 2};
}  // namespace

class MeshUsers : public MeshTest
{
protected:
    void SetUp() override
    {
        if (RanInAFreshChildProcess())
            GTEST_SKIP();
        Received().clear();
        // The message table is made anew with the handlers (the test has the process to itself).
        FreeMessageHandlerTable();
        InitMessageHandlerTable();
        InitializeAllClasses();
        RegisterMessageHandler(Mesh::kClassID, kDidModifyMesh, &OnModify, 0);
        RegisterMessageHandler(Mesh::kClassID, kDidModifyBounds, &OnBounds, 0);
        RegisterMessageHandler(Mesh::kClassID, kDidDeleteMesh, &OnDelete, Mesh::kClassID);
        PostInitializeAllClasses();
        BuildMessageHandlerTable();
    }
    Mesh* NewUser(const char* name)
    {
        Mesh* user = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        user->SetName(name);
        return user;
    }
};

TEST_F(MeshUsers, UsersHearOfChangesBoundsAndDeletionInOrder)
{
    Mesh* mesh = NewMesh("Rock");
    Mesh* a = NewUser("a");
    Mesh* b = NewUser("b");
    ObjectUser userA(a), userB(b);
    mesh->AddObjectUser(userA.node);
    mesh->AddObjectUser(userB.node);
    FrameUser frame;
    frame.mesh = mesh;
    mesh->AddIntermediateUser(frame.node);

    // A new vertex count changes the bounds; the same count only modifies.
    mesh->SetVertices(kTriangle, 3);
    EXPECT_EQ((std::vector<std::string>{"a modified Rock", "b modified Rock", "a bounds Rock", "b bounds Rock"}),
              Received());
    Received().clear();
    mesh->SetVertices(kTriangle, 3);
    EXPECT_EQ((std::vector<std::string>{"a modified Rock", "b modified Rock"}), Received());
    EXPECT_EQ(1, frame.boundsChanges);

    // An index set that passes its tests, SetBounds and RecalculateBounds tell of bounds.
    Received().clear();
    userB.node.Unlink();
    ASSERT_TRUE(mesh->SetIndices(kIndices, 3, 0, kPrimitiveTriangles));
    mesh->SetBounds(AABB());
    mesh->RecalculateBounds();
    EXPECT_EQ((std::vector<std::string>{"a bounds Rock", "a modified Rock", "a bounds Rock", "a bounds Rock"}), Received());
    EXPECT_EQ(4, frame.boundsChanges);

    // Deleting the mesh: the object user gets the message, the frame user forgets the mesh, and
    // neither is left linked to it.
    Received().clear();
    m_Meshes.clear();
    DeleteObject(mesh);
    EXPECT_EQ((std::vector<std::string>{"a deleted Rock"}), Received());
    EXPECT_EQ(nullptr, frame.mesh);
    EXPECT_FALSE(userA.node.IsInList());
    EXPECT_FALSE(frame.node.IsInList());
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(MeshUsers, CollisionMeshesAreCookedOnLoadAndMarkedChangedByPositionsAndIndices)
{
    CountingPhysics physics;
    SetIPhysics(&physics);
    Mesh* mesh = NewMesh("Hull");
    mesh->SetVertices(kTriangle, 3);
    mesh->SetIndices(kIndices, 3, 0, kPrimitiveTriangles);
    Mesh* loaded = NewMesh("Loaded");
    ASSERT_TRUE(ReadMeshBytes(*loaded, WriteMeshBytes(*mesh)));

    // Usage flags 4 and 2 cook both kinds on the loading thread; the main-thread step makes them
    // physics meshes without marking them changed (loaded from a file).
    loaded->SetMeshUsageFlags(6);
    loaded->OnAfterLoadThreaded();
    EXPECT_EQ(2, physics.cooked);
    loaded->OnAfterLoad(kDidLoadThreaded);
    EXPECT_EQ(2, physics.fromCooked);
    EXPECT_FALSE(loaded->GetCollisionMeshCache()->IsChanged());
    EXPECT_NE(nullptr, loaded->GetSharedTriangleCollisionMesh());
    EXPECT_EQ(0, physics.created);

    // Colours do not touch the collision data; positions do.
    const PackedColorRGBA colours[3] = {};
    loaded->SetColors32(colours, 3);
    EXPECT_FALSE(loaded->GetCollisionMeshCache()->IsChanged());
    loaded->SetVertices(kTriangle, 3);
    EXPECT_TRUE(loaded->GetCollisionMeshCache()->IsChanged());

    // A mesh cooked on first use; deleting it releases what it cooked.
    EXPECT_NE(nullptr, mesh->GetSharedConvexCollisionMesh());
    EXPECT_EQ(1, physics.created);
    m_Meshes.clear();
    DeleteObject(mesh);
    DeleteObject(loaded);
    EXPECT_EQ(3, physics.released);
    SetIPhysics(nullptr);
}

TEST_F(MeshUsers, OwnInstancesAreMadeOnceAndNamedAfterTheirSource)
{
    Mesh* owner = NewUser("Boulder");
    Mesh* shared = NewMesh("Rock");
    shared->SetVertices(kTriangle, 3);
    shared->SetIndices(kIndices, 3, 0, kPrimitiveTriangles);

    Mesh* instance = InstantiateMeshForOwner(shared, *owner);
    ASSERT_NE(shared, instance);
    m_Meshes.push_back(instance);
    EXPECT_STREQ("Rock Instance", instance->GetName());
    EXPECT_EQ(3, instance->GetVertexCount());
    EXPECT_EQ(3u, instance->GetSubMesh(0).indexCount);
    EXPECT_EQ(instance, InstantiateMeshForOwner(instance, *owner));

    // No mesh: a new one named after the owner. A shared mesh without vertices is taken over.
    Mesh* made = InstantiateMeshForOwner(nullptr, *owner);
    m_Meshes.push_back(made);
    EXPECT_STREQ("Boulder", made->GetName());
    EXPECT_EQ(owner->GetInstanceID(), made->GetOwner());
    EXPECT_NE(0u, made->GetMeshID());
    Mesh* empty = NewMesh("Empty");
    EXPECT_EQ(empty, InstantiateMeshForOwner(empty, *owner));
    EXPECT_STREQ("Boulder", empty->GetName());
    DeleteObject(owner);
}
