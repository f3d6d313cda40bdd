/*
 * Gives a terrain its physics presence by wrapping the height field obtained from the terrain
 * manager in a static shape. Create is the centre: it tears down the previous state, builds the
 * shape, links the collider to the height map and then adds the tree capsules, which borrow the
 * shape's material. Cleanup undoes the shape, the trees and the link, and also runs when the data
 * announces its destruction. m_TerrainData is the data wanted, while m_LinkedData is the data
 * whose height map currently lists this collider; the two can differ between SetTerrainData and
 * the next Create.
 */
#include "terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "physics/PhysicsManager.h"
#include "physics/colliders/PrimitiveColliders.h"
#include "player/ModuleInterfaces.h"
#include "render/renderers/TerrainManagerInterface.h"

TerrainCollider::TerrainCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

TerrainCollider::~TerrainCollider()
{
    // Inside a destructor the call resolves to this class's own Cleanup, so the tree actors are
    // released too. The Unlink after it then finds an empty link and does nothing.
    Cleanup();
    Unlink();
}

// The shape is built from the data's height field, so new data calls for a new shape. If Create
// runs with null data, it stops after its Cleanup and leaves no shape.
void TerrainCollider::SetTerrainData(const PPtr<TerrainData>& data)
{
    m_TerrainData = data;
    CreateIfActiveAndEnabled(nullptr);
}

void TerrainCollider::Unlink()
{
    // Through the data's ID: data destroyed without telling this collider is simply gone.
    if (TerrainData* linked = m_LinkedData.Dereference())
        linked->GetHeightmap().RemoveCollider(this);
    m_LinkedData = PPtr<TerrainData>();
}

// Every early return comes after Cleanup, so a failed build leaves no old shape or tree capsules
// behind.
void TerrainCollider::Create(Rigidbody* ignoreRigidbody)
{
    Cleanup();
    TerrainData* data = m_TerrainData.Dereference();
    ITerrainManager* manager = GetITerrainManager();
    if (data == nullptr || manager == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    PhysicsHeightField* field = manager->GetHeightField(heightmap);
    if (field == nullptr)
        return;
    const Vector3f& scale = heightmap.GetScale();
    NxHeightFieldShapeDesc desc;
    desc.heightField = reinterpret_cast<NxHeightField*>(field);
    // Samples are stored as integers, so the vertical scale is divided by the sample range to give
    // world units per sample step. Rows run along x and columns along z.
    desc.heightScale = scale.y / kHeightmapSampleRange;
    desc.rowScale = scale.x;
    desc.columnScale = scale.z;
    const int materialIndex = manager->GetHeightmapMaterialIndex(heightmap);
    // A sample holds only the low 7 bits of the material index; the rest goes here. Index 130
    // splits into high bits 1 and low bits 2. Index 129 has low bits 1, equal to the hole
    // material, so that terrain gets hole material 0.
    desc.materialIndexHighBits = (NxMaterialIndex)(materialIndex >> 7);
    // Every sample carries the terrain's own material: a hole material equal to it would leave the
    // whole terrain without collision, so that terrain has none (0).
    desc.holeMaterial = (materialIndex & 127) == kTerrainHoleMaterial ? 0 : kTerrainHoleMaterial;
    desc.meshFlags = 1;
    // The static actor's pose is set from the Transform once the shape exists.
    if (!FinalizeCreate(desc, true, ignoreRigidbody) || m_Shape == nullptr)
        return;
    // The link is made only once the shape exists, so the height map does not list a collider that
    // failed to build.
    Unlink();
    heightmap.AddCollider(this);
    m_LinkedData = PPtr<TerrainData>(data);
    // As a user, the game object receives the terrain messages that end up in OnTerrainChanged.
    data->AddUser(GetGameObjectPtr());
    if (m_CreateTreeColliders && IsApplicationPlaying())
        CreateTreeColliders(*data);
}

void TerrainCollider::Cleanup()
{
    Super::Cleanup();
    ReleaseTreeColliders();
    Unlink();
}

// Each tree has its own actor, and releasing the actor frees its shape. The list is cleared even
// without a scene, so that no stale pointers stay in it.
void TerrainCollider::ReleaseTreeColliders()
{
    NxScene* scene = PhysicsManager::GetScene();
    if (scene != nullptr)
        for (NxShape* shape : m_TreeShapes)
            scene->releaseActor(shape->getActor());
    m_TreeShapes.clear();
}

// Only the position is used; the rotation stays identity, so turning the Transform moves nothing
// here.
void TerrainCollider::FetchPoseFromTransform()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    NxMat34 pose = NxMat34::Identity();
    const Vector3f position = transform->GetPosition();
    pose.t = NxVec3{position.x, position.y, position.z};
    m_Shape->setGlobalPose(pose);
}

void TerrainCollider::TransformChanged(int changeMask)
{
    Super::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    // An exact comparison, not a bit test: other notices, such as the one sent after loading, are
    // ignored.
    if (flags == TerrainData::kTerrainDataWillBeDestroyed)
        Cleanup();
}

// Needs m_Shape, which Create has checked before calling. It appends to m_TreeShapes, so the list
// must be empty beforehand; Cleanup at the start of Create sees to that.
void TerrainCollider::CreateTreeColliders(TerrainData& data)
{
    NxScene* scene = PhysicsManager::GetScene();
    ITerrainManager* manager = GetITerrainManager();
    Transform* transform = GetTransformPtr();
    Quarn::GameObject* self = GetGameObjectPtr();
    if (scene == nullptr || manager == nullptr || transform == nullptr || self == nullptr)
        return;
    const TreeDatabase& trees = data.GetTreeDatabase();
    const Vector3f origin = transform->GetPosition();
    const Vector3f size = manager->GetTerrainSize(data.GetHeightmap());

    // One pair of descriptors serves all trees. Only the radius, height, layer group and pose are
    // rewritten per tree.
    NxCapsuleShapeDesc capsule;
    capsule.materialIndex = m_Shape->getMaterial();
    capsule.userData = this;
    NxActorDesc actorDesc;
    actorDesc.shape = &capsule;
    const uint32_t messages = self->GetSupportedMessages();
    actorDesc.group = (messages & 1) ? 2 : (messages & 2) ? 1 : 0;

    const int prototypeCount = (int)trees.m_TreePrototypes.size();
    for (const TreeInstance& tree : trees.m_TreeInstances)
    {
        // A negative index is as missing as one past the end.
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            LogMessage("Prototype for tree missing.", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
            continue;
        }
        Quarn::GameObject* prefab = trees.m_TreePrototypes[(size_t)tree.index].prefab.Dereference();
        if (prefab == nullptr)
            continue;
        auto* prefabCapsule = static_cast<CapsuleCollider*>(Quarn::FindComponentOfClass(*prefab, kCapsuleColliderClassID));
        if (prefabCapsule == nullptr)
            continue;
        // Tree positions are fractions of the terrain size. With origin x 100, position 0.25 and
        // size 2000, the tree stands at x = 600.
        const Vector3f base(origin.x + tree.position.x * size.x, origin.y + tree.position.y * size.y,
                            origin.z + tree.position.z * size.z);
        const float w = std::fabs(tree.widthScale), h = std::fabs(tree.heightScale);
        const float r = prefabCapsule->GetRadius(), height = prefabCapsule->GetHeight();
        const Vector3f& c = prefabCapsule->GetCenter();
        capsule.radius = std::max(1e-5f, w * r);
        // The PhysX capsule height excludes the two round caps, so they are taken off the full
        // height. Height 2, height scale 1.5, radius 0.5 and width scale 1 give 3 - 1 = 2. The
        // lower bound keeps the value positive when the caps use up the whole height.
        capsule.height = std::max(1e-5f, std::max(1e-5f, h * height) - 2.0f * w * r);
        capsule.group = (NxCollisionGroup)prefab->GetLayer();
        actorDesc.globalPose = NxMat34::Identity();
        actorDesc.globalPose.t = NxVec3{base.x + tree.widthScale * c.x, base.y + tree.heightScale * c.y,
                                        base.z + tree.widthScale * c.z};
        NxActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            LogMessage("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?", 0, "",
                       __LINE__, kLogModeError, GetInstanceID(), 0);
            // All or nothing: the trees made so far are released as well, while the terrain's own
            // shape remains.
            ReleaseTreeColliders();
            return;
        }
        m_TreeShapes.push_back(actor->getShapes()[0]);
    }
}

namespace
{
void OnTerrainChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(data.GetInt());
}
}  // namespace

void TerrainCollider::InitializeClass()
{
    // Registered for this class ID, which is why the handler can cast its receiver straight to
    // TerrainCollider.
    RegisterMessageHandler(kClassID, kTerrainChanged, &OnTerrainChangedMessage, kIntMessageParameter);
}

QUARN_IMPLEMENT_SERIALIZE(TerrainCollider)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(TerrainCollider, "TerrainCollider", kColliderClassID, &TerrainCollider::InitializeClass,
                                    nullptr, nullptr);
