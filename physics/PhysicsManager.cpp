/*
 * Starts and stops the physics library, owns its main and dormant scenes and drives them from the
 * player loop. Before the fixed steps, interpolated transforms return to their actors' poses; each
 * fixed step then simulates, writes actor poses to the transforms and sends the events that the
 * library's callbacks queued; afterwards the in-between poses are shown. The SDK, scenes, queues
 * and body lists are file-wide state, not members of the manager object, so they exist without
 * one. At level load an empty main scene is replaced by a new one.
 */
#include "physics/PhysicsManager.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <string>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/ConversionRegistry.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/CallbackArray.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/SystemInfo.h"
#include "foundation/math/Ray.h"
#include "physics/Collider.h"
#include "physics/PhysicMaterial.h"
#include "physics/Rigidbody.h"
#include "core/Transform.h"
#include "core/GameObject.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "physics/PhysicsModule.h"
#include "physics/character/CharacterController.h"
#include "physics/joints/Joint.h"
#include "player/GameObjectUtility.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"

namespace
{
// Every allocation of the physics library, under the "Physics" label.
class PhysicsAllocator : public NxUserAllocator
{
public:
    void* mallocDebug(size_t size, const char*, int) override { return malloc(size); }
    void* mallocDebug(size_t size, const char*, int, const char*, int) override { return malloc(size); }
    // The other allocating overloads end here and drop the debug name, file and line. Blocks are
    // aligned to 16 bytes, and realloc passes the same alignment and label, so a block keeps both
    // when it grows.
    void* malloc(size_t size) override { return AllocateWithLabel(size, 16, kMemPhysics, 0, "", __LINE__); }
    void* malloc(size_t size, int) override { return malloc(size); }
    void* realloc(void* memory, size_t size) override
    {
        return ReallocateWithLabel(memory, size, 16, kMemPhysics, 0, "", __LINE__);
    }
    void free(void* memory) override { FreeWithLabel(memory, kMemPhysics); }
    void check() override {}
};

// The library's messages go to the log; code 206 (a warning the library repeats) is dropped.
class ErrorStream : public NxUserOutputStream
{
public:
    void reportError(int code, const char* message, const char* file, int line) override
    {
        if (code == NXE_DB_WARNING)
            return;
        LogMessage(message, 0, file, line, kLogModeError, 0, 0);
    }
    int reportAssertViolation(const char* message, const char* file, int line) override
    {
        LogMessage(message, 0, file, line, kLogModeAssert, 0, 0);
        return 0;
    }
    void print(const char* message) override { LogMessage(message, 0, "", 0, kLogModeLog, 0, 0); }
};

// InitializeClass hands these two objects to the SDK and to cooking by address, so they must
// outlive both; file-wide storage sees to that.
PhysicsAllocator g_Allocator;
ErrorStream g_ErrorStream;
NxPhysicsSDK* g_SDK = nullptr;
NxScene* g_Scene = nullptr;
// Made once by CreateScene and kept when the main scene is rebuilt. FixedUpdate flushes its caches
// but does not simulate it.
NxScene* g_DormantScene = nullptr;
std::vector<RaycastHit> g_RaycastAllHits;

// Layer mask bits over the 32 shape groups.
NxU32 GroupsOf(int layerMask)
{
    // Bit n selects shape group n: a mask of 256 tests group 8 alone, and -1 becomes 0xFFFFFFFF,
    // which selects all 32.
    return (NxU32)layerMask;
}

NxRay ToNxRay(const Ray& ray)
{
    return NxRay{{ray.origin.x, ray.origin.y, ray.origin.z}, {ray.direction.x, ray.direction.y, ray.direction.z}};
}

float LibraryDistance(float maxDistance)
{
    // Positive infinity, a caller's way to say "no limit", becomes the library's largest finite
    // number. Any other value, such as 50, passes unchanged.
    return std::isinf(maxDistance) && maxDistance > 0 ? NX_MAX_REAL : maxDistance;
}

void FillSceneDesc(NxSceneDesc& desc)
{
    // Assigning a fresh description first drops whatever the caller had set in it.
    desc = NxSceneDesc();
    desc.maxTimestep = 1.0f / 60.0f;
    desc.maxIter = 8;
    desc.flags = 0x40;
    desc.subdivisionLevel = 5;
    desc.staticStructure = 4;
    desc.dynamicTreeRebuildRateHint = 100;
}

// The message-mask bit of components that want "OnDidVelocityChange" after each write-back.
constexpr uint32_t kVelocityChangeMessageMask = 0x20;
// The defaults the file carries for the library-held settings when no library is running.
constexpr float kNoLibraryBounceThreshold = 2;
constexpr float kNoLibrarySleepVelocity = 0.15f;
constexpr float kNoLibrarySleepAngularVelocity = 0.14f;
constexpr float kNoLibraryMaxAngularVelocity = 7;
constexpr float kNoLibraryMinPenetration = 1;
}  // namespace

void ConvertRaycastHit(const NxRaycastHit& in, RaycastHit& out)
{
    out.point = Vector3f(in.worldImpact.x, in.worldImpact.y, in.worldImpact.z);
    out.normal = Vector3f(in.worldNormal.x, in.worldNormal.y, in.worldNormal.z);
    out.faceID = in.faceID;
    out.distance = in.distance;
    out.barycentric = Vector2f(in.u, in.v);
    // The shape's user data is read as its Collider; a hit without a shape names no collider.
    out.collider = in.shape != nullptr ? static_cast<Collider*>(in.shape->userData) : nullptr;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrAt(kPhysicsManager));
}

bool RaycastsHitTriggers()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager the answer is true, the same as the constructor's default.
    return manager == nullptr || manager->GetRaycastsHitTriggers();
}

// Null before InitializeClass, after CleanupClass, and for the whole run when the library could
// not be created. Methods here take null to mean that physics is off.
NxPhysicsSDK* PhysicsManager::GetSDK()
{
    return g_SDK;
}

// The scene can be replaced by RecreateSceneIfEmpty, so fetch it anew instead of keeping the
// pointer across a level load.
NxScene* PhysicsManager::GetScene()
{
    return g_Scene;
}

NxScene* PhysicsManager::GetDormantScene()
{
    return g_DormantScene;
}

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(0, -9.81f, 0), m_SolverIterationCount(6), m_RaycastsHitTriggers(true),
      m_LayerCollisionMatrix(32, 0xFFFFFFFFu)
{
    // Without the library only the member defaults above are set; there is no SDK to take
    // parameters and no scene to take report callbacks.
    if (g_SDK == nullptr)
        return;
    g_SDK->setParameter(NX_SKIN_WIDTH, 0.01f);
    g_SDK->setParameter(NX_CONTINUOUS_CD, 1.0f);
    g_SDK->setParameter(NX_CCD_EPSILON, 0.01f);
    InstallReportCallbacks();
}

// Nothing is released here: the SDK, the scenes and the report objects are file-wide and go in
// CleanupClass.
PhysicsManager::~PhysicsManager() {}

void PhysicsManager::ResetDefaults()
{
    Super::ResetDefaults();
    if (g_SDK == nullptr)
        return;
    m_Gravity = Vector3f(0, -9.81f, 0);
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    g_SDK->setParameter(NX_SKIN_WIDTH, 0.01f);
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaFlagSimpleEditor);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaFlagSimpleEditor);

    // The library keeps these as SDK parameters; the file only carries them.
    float bounceThreshold = kNoLibraryBounceThreshold, sleepVelocity = kNoLibrarySleepVelocity,
          sleepAngularVelocity = kNoLibrarySleepAngularVelocity, maxAngularVelocity = kNoLibraryMaxAngularVelocity,
          minPenetration = kNoLibraryMinPenetration;
    // Writing takes the live values from the SDK. Reading starts from the defaults above, not from
    // the SDK's current parameters.
    if (g_SDK != nullptr && !TransferFunction::kIsReading)
    {
        // The SDK holds the bounce threshold negated and the sleep velocities squared, so both
        // directions convert. A file value of 2 is -2 in the SDK, and a sleep velocity of 0.15 is
        // 0.0225 there.
        bounceThreshold = -g_SDK->getParameter(NX_BOUNCE_THRESHOLD);
        sleepVelocity = std::sqrt(g_SDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
        sleepAngularVelocity = std::sqrt(g_SDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
        maxAngularVelocity = g_SDK->getParameter(NX_MAX_ANGULAR_VELOCITY);
        minPenetration = g_SDK->getParameter(NX_SKIN_WIDTH);
    }
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMetaFlagHideInEditor);

    if constexpr (TransferFunction::kIsReading)
    {
        if (g_SDK != nullptr)
        {
            g_SDK->setParameter(NX_BOUNCE_THRESHOLD, -bounceThreshold);
            g_SDK->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, sleepVelocity * sleepVelocity);
            g_SDK->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, sleepAngularVelocity * sleepAngularVelocity);
            g_SDK->setParameter(NX_MAX_ANGULAR_VELOCITY, maxAngularVelocity);
            g_SDK->setParameter(NX_SKIN_WIDTH, minPenetration);
        }
        // A stored count of 0 becomes 1 and one of 500 becomes 100.
        m_SolverIterationCount = std::max(1, std::min(100, m_SolverIterationCount));
        // A matrix of fewer than 32 rows gets the default rows (every layer collides), so the
        // 32 rows ApplyLayerCollisionMatrix reads always exist.
        if (m_LayerCollisionMatrix.size() < 32)
            m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    }
}

QUARN_IMPLEMENT_SERIALIZE(PhysicsManager)

void PhysicsManager::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if (g_SDK == nullptr)
        return;
    // A scene fresh from CreateScene has the default gravity and no layer matrix, so this method
    // has to run again after each rebuild; RecreateSceneIfEmpty sees to it.
    g_Scene->setGravity(NxVec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
    ApplyLayerCollisionMatrix();
    // Only the instance registered as the manager may write the scene's material 0.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // The main scene takes the new gravity at once. Cloth scenes read the manager's value in
    // BeginClothStep, so they follow at their next step.
    m_Gravity = gravity;
    if (g_Scene != nullptr)
        g_Scene->setGravity(NxVec3{gravity.x, gravity.y, gravity.z});
}

void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (g_Scene == nullptr || m_LayerCollisionMatrix.size() < 32)
        return;
    // Only the half of the matrix with j >= i is read, since a pair of groups has one flag. For
    // layers 2 and 5, bit 5 of row 2 decides; bit 2 of row 5 is not looked at.
    for (int i = 0; i < 32; ++i)
        for (int j = i; j < 32; ++j)
            g_Scene->setGroupCollisionFlag((NxCollisionGroup)i, (NxCollisionGroup)j, (m_LayerCollisionMatrix[i] >> j) & 1);
}

void PhysicsManager::ApplyDefaultMaterial()
{
    if (g_Scene == nullptr)
        return;
    // The cache is what PhysicMaterial::OnAfterLoad compares itself with. If the default has no
    // library material yet, the copy below does nothing, and the material's own load makes it
    // later because the cache matches.
    m_DefaultMaterialCache = m_DefaultMaterial.Dereference();
    if (m_DefaultMaterialCache != nullptr)
    {
        m_DefaultMaterialCache->CopyToDefaultMaterial();
        return;
    }
    NxMaterialDesc desc;
    // Without a default material these frictions are written out in full, which also replaces what
    // an earlier default had copied into material 0.
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    if (NxMaterial* defaults = g_Scene->getMaterialFromIndex(0))
        defaults->loadFromDesc(desc);
}

namespace
{
// These three queues carry events from the library's callbacks to ProcessReports, which empties
// them. They belong to neither a scene nor a manager, so a scene rebuild leaves them as they are.
std::vector<TriggerRecord> g_TriggerQueue;
std::vector<CollisionRecord> g_ContactQueue;
std::vector<JointBreakRecord> g_JointBreakQueue;

Vector3f ToVector(const NxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Collider* ColliderOf(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The library's callbacks only record; the messages go out after the step.
class TriggerMessage : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxShapeFlag status) override
    {
        Collider* trigger = ColliderOf(&triggerShape);
        Collider* other = ColliderOf(&otherShape);
        // The instance IDs are taken now, while both colliders can still be read; by delivery a
        // pointer alone could not tell whether its collider still exists.
        g_TriggerQueue.push_back(TriggerRecord{(uint32_t)status, trigger, other, trigger != nullptr ? trigger->GetInstanceID() : 0,
                                               other != nullptr ? other->GetInstanceID() : 0});
    }
};

class ContactMessage : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        // The record is filled in place, and the reference stays valid because nothing else is
        // queued before the callback returns.
        g_ContactQueue.emplace_back();
        CollisionRecord& record = g_ContactQueue.back();
        record.events = events;
        Vector3f velocity[2] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
        for (int side = 0; side < 2; ++side)
        {
            NxActor* actor = pair.actors[side];
            if (actor == nullptr)
                continue;
            (side == 0 ? record.body0 : record.body1) = static_cast<Rigidbody*>(actor->userData);
            (side == 0 ? record.collider0 : record.collider1) = actor->getNbShapes() != 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
            // A static actor keeps the zero velocity set above. A body moving at (3, 0, 0) into a
            // wall gives a relative velocity of (3, 0, 0); if the other side moves at (1, 0, 0),
            // it is (2, 0, 0).
            if (actor->isDynamic())
                velocity[side] = ToVector(actor->getLinearVelocity());
        }
        record.normalForce = ToVector(pair.sumNormalForce);
        record.frictionForce = ToVector(pair.sumFrictionForce);
        record.relativeVelocity = velocity[0] - velocity[1];
        record.points.reserve(pair.nbPoints);
        for (NxU32 i = 0; i < pair.nbPoints; ++i)
        {
            const NxContactPoint& point = pair.points[i];
            record.points.push_back(ContactPointRecord{ColliderOf(point.shapes[0]), ColliderOf(point.shapes[1]),
                                                       ToVector(point.point), ToVector(point.normal)});
        }
    }
};

// The library releases a broken joint itself once told (true): the component forgets it first.
class BrokenJointMessage : public NxUserNotify
{
public:
    bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) override
    {
        Quarn::Joint* joint = static_cast<Quarn::Joint*>(brokenJoint.userData);
        if (joint != nullptr)
            joint->ForgetLibraryJoint();
        // The ID is queued instead of the pointer, because the component may be destroyed before
        // ProcessReports reaches the record. An ID of 0 marks a joint that had no component.
        g_JointBreakQueue.push_back(JointBreakRecord{breakingImpulse, joint != nullptr ? joint->GetInstanceID() : 0});
        return true;
    }
};

void SendTrigger(Quarn::GameObject* to, const EngineMessage& message, Collider* other)
{
    if (to == nullptr)
        return;
    MessageData data;
    data.SetObject(other, kColliderClassID);
    to->SendMessage(message, data);
}

// The record's collider while it still exists; null once it was destroyed (a leave recorded when
// its shape was released on the way to destruction).
Collider* LiveCollider(Collider* collider, int32_t instanceID)
{
    // The stored pointer is only compared, not read, so this works for a destroyed collider.
    // Looking up by ID also rejects a new object that happens to sit at the old address.
    return collider != nullptr && instanceID != 0 && FindObjectInIDMap(instanceID) == collider ? collider : nullptr;
}

Quarn::GameObject* GameObjectOf(Quarn::Component* component)
{
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

// The component a body's or collider's side of a pair sends to: the body, else the collider.
Quarn::Component* Receiver(Rigidbody* body, Collider* collider)
{
    return body != nullptr ? static_cast<Quarn::Component*>(body) : collider;
}
}  // namespace

void PhysicsManager::InstallReportCallbacks()
{
    // Removing first makes the call repeatable: the constructor and the scene rebuild both come
    // here, and the earlier report objects are deleted instead of lost.
    RemoveReportCallbacks();
    if (g_Scene == nullptr)
        return;
    g_Scene->setUserTriggerReport(static_cast<NxUserTriggerReport*>(new TriggerMessage()));
    g_Scene->setUserContactReport(static_cast<NxUserContactReport*>(new ContactMessage()));
    g_Scene->setUserNotify(static_cast<NxUserNotify*>(new BrokenJointMessage()));
}

void PhysicsManager::RemoveReportCallbacks()
{
    if (g_Scene == nullptr)
        return;
    // The scene's user pointers are the only record of the report objects, so each is read back
    // and deleted before its slot is cleared. Deleting a null pointer does nothing.
    delete static_cast<NxUserTriggerReport*>(g_Scene->getUserTriggerReport());
    delete static_cast<NxUserContactReport*>(g_Scene->getUserContactReport());
    delete static_cast<NxUserNotify*>(g_Scene->getUserNotify());
    g_Scene->setUserTriggerReport(nullptr);
    g_Scene->setUserContactReport(nullptr);
    g_Scene->setUserNotify(nullptr);
}

void PhysicsManager::ProcessReports()
{
    // Message handlers run arbitrary game code. Forbidding immediate destruction until the queues
    // are done keeps the objects that later records point to alive.
    SetImmediateDestroyForbidden(true);
    for (size_t i = 0; i < g_TriggerQueue.size(); ++i)
    {
        // The copy and the index both stay usable if a handler causes another trigger event to be
        // queued, which may move the vector's storage.
        const TriggerRecord record = g_TriggerQueue[i];
        const EngineMessage& message = record.status == 2 ? kTriggerExit : record.status == 1 ? kTriggerEnter : kTriggerStay;
        // A destroyed side gets nothing and is named as nobody's other: the survivor's message
        // carries no collider.
        Collider* a = LiveCollider(record.trigger, record.triggerID);
        Collider* b = LiveCollider(record.other, record.otherID);
        // The trigger's own object hears first, then the other side's body, or its collider when
        // it has no body. A collider on a child of its body's object hears separately only if it
        // is a trigger itself. A trigger whose body sits on another object passes the event to
        // that body too.
        Quarn::Component* ra = a == nullptr ? nullptr : a->GetRigidbody() != nullptr ? static_cast<Quarn::Component*>(a->GetRigidbody()) : a;
        Quarn::Component* rb = b == nullptr ? nullptr : b->GetRigidbody() != nullptr ? static_cast<Quarn::Component*>(b->GetRigidbody()) : b;
        SendTrigger(GameObjectOf(a), message, b);
        SendTrigger(GameObjectOf(rb), message, a);
        if (b != nullptr && GameObjectOf(rb) != GameObjectOf(b) && b->GetIsTrigger())
            SendTrigger(GameObjectOf(b), message, a);
        if (a != nullptr && GameObjectOf(ra) != GameObjectOf(a))
            SendTrigger(GameObjectOf(ra), message, b);
    }
    g_TriggerQueue.clear();

    static const EngineMessage* const kMessages[3] = {&kEnterContact, &kExitContact, &kStayContact};
    for (size_t i = 0; i < g_ContactQueue.size(); ++i)
    {
        CollisionRecord& record = g_ContactQueue[i];
        // The event bits 2, 4 and 8 select enter, exit and stay in the order of kMessages. One
        // record can carry several: events of 10 is 2 + 8 and sends enter, then stay.
        for (int bit = 0; bit < 3; ++bit)
        {
            if (!(record.events & (2u << bit)))
                continue;
            MessageData data;
            data.type = kCollisionMessageParameter;
            // Handlers get a pointer to the queued record itself, which is gone once the queue is
            // cleared. Both sides share the record, and flipped is set before each send to tell
            // which side is being addressed.
            data.data = (intptr_t)&record;
            record.flipped = false;
            if (Quarn::GameObject* to = GameObjectOf(Receiver(record.body0, record.collider0)))
                to->SendMessage(*kMessages[bit], data);
            record.flipped = true;
            if (Quarn::GameObject* to = GameObjectOf(Receiver(record.body1, record.collider1)))
                to->SendMessage(*kMessages[bit], data);
        }
    }
    g_ContactQueue.clear();

    for (size_t i = 0; i < g_JointBreakQueue.size(); ++i)
    {
        const JointBreakRecord record = g_JointBreakQueue[i];
        // Resolved by ID, so a joint that an earlier message led to be destroyed comes out null
        // and is skipped.
        Quarn::Joint* joint = record.jointID != 0 ? PPtr<Quarn::Joint>(record.jointID).Dereference() : nullptr;
        if (joint == nullptr)
            continue;
        Quarn::GameObject* gameObject = joint->GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            MessageData data;
            data.SetFloat(record.impulse);
            gameObject->SendMessage(kJointBreak, data);
        }
        // Looked up again because the handlers have just run and the earlier pointer may no longer
        // be good.
        joint = PPtr<Quarn::Joint>(record.jointID).Dereference();
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The ban on immediate destruction is lifted for this one call, since the broken
            // joint's component has to go now, and is then restored for the remaining records.
            SetImmediateDestroyForbidden(false);
            DestroyObjectImmediate(joint, true);
            SetImmediateDestroyForbidden(true);
        }
    }
    g_JointBreakQueue.clear();
    SetImmediateDestroyForbidden(false);
}

// Needs the SDK and sets up only what is the same for each new main scene. Gravity, layer matrix
// and default material from the manager follow in OnAfterLoad, and the report callbacks in
// InstallReportCallbacks.
void PhysicsManager::CreateScene()
{
    NxSceneDesc desc;
    FillSceneDesc(desc);
    if (g_DormantScene == nullptr)
        g_DormantScene = g_SDK->createScene(desc);
    g_Scene = g_SDK->createScene(desc);
    g_Scene->setGravity(NxVec3{0, -9.81f, 0});
    g_Scene->setTiming(1.0f, 8, 1);
    // Each actor group asks for contact events through the bits that ProcessReports tests: group 0
    // for none, group 1 for enter and exit (2 + 4), group 2 also for stay (8). A pair gets the
    // union, so groups 0 and 1 report 6, and 1 and 2 report 14.
    static const NxU32 kReportFlags[3] = {0, 6, 14};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g_Scene->setActorGroupPairFlags((NxCollisionGroup)i, (NxCollisionGroup)j, kReportFlags[i] | kReportFlags[j]);
    // Holds only until ApplyLayerCollisionMatrix runs, which sets this pair from row 3 of the
    // matrix.
    g_Scene->setGroupCollisionFlag(3, 3, false);
    // These two frictionless materials are created before any PhysicMaterial makes its own in the
    // new scene, so they come at the same place in the creation order each time.
    NxMaterialDesc zero;
    zero.dynamicFriction = 0;
    zero.staticFriction = 0;
    g_Scene->createMaterial(zero);
    zero.flags = 16;
    g_Scene->createMaterial(zero);
    // Sizing releases the existing cloth scenes first, so a rebuild of the main scene also takes
    // the library cloth from any cloth still in them.
    SizeClothScenes(GetProcessorCount());
}

// Releases the library side of each PhysicMaterial while g_Scene still exists. The components live
// on and forget their pointers, so their destructors do not release the same material again.
void PhysicsManager::ReleaseLibraryMaterials(std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>>* saved)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(PhysicMaterial::kClassID, &materials, false);
    for (Object* object : materials)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
        if (material->GetLibraryMaterial() == nullptr)
            continue;
        NxMaterialDesc desc;
        material->GetLibraryMaterial()->saveToDesc(desc);
        if (saved != nullptr)
            saved->push_back({material, desc});
        g_Scene->releaseMaterial(*material->GetLibraryMaterial());
        material->ForgetLibraryMaterial();
    }
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    // A single actor, static shape or joint left in the scene keeps it, because components still
    // point to those objects. Materials do not count, as they can be made again.
    if (g_SDK == nullptr || g_Scene->getNbActors() != 0 || g_Scene->getNbStaticShapes() != 0 || g_Scene->getNbJoints() != 0)
        return;
    std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>> saved;
    // This and the removal of the callbacks need the old scene, so both come before its release.
    ReleaseLibraryMaterials(&saved);
    RemoveReportCallbacks();
    g_SDK->releaseScene(*g_Scene);
    g_Scene = nullptr;
    CreateScene();
    InstallReportCallbacks();
    // Each material has forgotten its library side, so OnAfterLoad makes a new one and a new
    // index. This precedes the manager's turn, because copying the default into material 0 needs
    // that material to exist.
    for (auto& entry : saved)
        entry.first->OnAfterLoad(kDefaultAwakeFromLoad);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->OnAfterLoad(kDefaultAwakeFromLoad);
}

namespace
{
constexpr int kDepthLists = 64;
std::vector<Rigidbody*> g_DepthLists[kDepthLists];
std::vector<Rigidbody*> g_Interpolated;
bool g_TransformSyncEnabled = true;

// Removes the first match and keeps the order of the rest; a body that is not in the list is no
// error.
void Unlink(std::vector<Rigidbody*>& list, Rigidbody* body)
{
    auto at = std::find(list.begin(), list.end(), body);
    if (at != list.end())
        list.erase(at);
}

// Scoped: the manager writes body poses; bodies and colliders ignore the change messages.
struct TransformSyncOff
{
    TransformSyncOff() { g_TransformSyncEnabled = false; }
    // Sets the flag to true instead of restoring its earlier value, so these scopes must not be
    // nested: the inner one would switch the sync back on too early.
    ~TransformSyncOff() { g_TransformSyncEnabled = true; }
};

// The classes whose transform-changed handler is the colliders' own, which does nothing while the
// manager writes the poses back (their shapes ride on the bodies): the write-back passes them over.
// Made from the message table on first use, again when the table is a new one.
struct WriteBackReceivers
{
    const MessageHandlerTable* table = nullptr;
    int classCount = 0;
    std::vector<uint8_t> colliderClasses;

    const std::vector<uint8_t>& Classes()
    {
        const MessageHandlerTable* current = GetMessageHandlerTable();
        // The class count is compared along with the address, so a table that grew in place is
        // noticed too.
        if (current == table && (current == nullptr || current->classCount == classCount))
            return colliderClasses;
        table = current;
        classCount = current != nullptr ? current->classCount : 0;
        colliderClasses.assign((size_t)classCount, 0);
        const int index = kTransformChanged.index;
        if (current == nullptr || index < 0 || Collider::kClassID >= classCount)
            return colliderClasses;
        const MessageHandlerFunc colliders = current->classLists[Collider::kClassID].GetHandler(index);
        if (colliders == nullptr)
            return colliderClasses;
        // A class is marked only when its handler is the very function that Collider uses. A
        // collider class with a handler of its own stays 0 and goes on hearing the message.
        for (int classID = 0; classID < classCount; ++classID)
            colliderClasses[(size_t)classID] =
                current->HasSupport(index, classID) && current->classLists[classID].GetHandler(index) == colliders;
        return colliderClasses;
    }
};
WriteBackReceivers g_WriteBackReceivers;

void ActorPose(NxActor& actor, Vector3f& position, Quaternionf& rotation)
{
    NxVec3 p;
    NxQuat q;
    actor.getGlobalPositionAndOrientationQuat(p, q);
    position = Vector3f(p.x, p.y, p.z);
    rotation = Quaternionf(q.x, q.y, q.z, q.w);
}
}  // namespace

void PhysicsManager::AddRigidbodyAtDepth(int depth, Rigidbody* body)
{
    // The last list takes all depths from 63 up, each with a logged error; a body at depth 70
    // lands in list 63, where parents are no longer sure to come before children. A negative depth
    // goes to list 0.
    if (depth >= kDepthLists - 1)
    {
        LogMessage("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", 0, "",
                   __LINE__, kLogModeError, 0, 0);
        depth = kDepthLists - 1;
    }
    g_DepthLists[depth < 0 ? 0 : depth].push_back(body);
}

void PhysicsManager::RemoveRigidbodyFromDepthLists(Rigidbody* body)
{
    // The body's depth is not passed in, so all lists are searched; this works even if the
    // hierarchy has changed since the body was added.
    for (std::vector<Rigidbody*>& list : g_DepthLists)
        Unlink(list, body);
}

void PhysicsManager::AddInterpolated(Rigidbody* body)
{
    g_Interpolated.insert(g_Interpolated.begin(), body);
}

void PhysicsManager::RemoveInterpolated(Rigidbody* body)
{
    Unlink(g_Interpolated, body);
}

bool PhysicsManager::IsTransformSyncEnabled()
{
    return g_TransformSyncEnabled;
}

float PhysicsManager::InterpolationFactor(float frameTime, float fixedTime, float fixedDeltaTime)
{
    // The share of a fixed step that has passed since the last one: frame time 1.03, fixed time
    // 1.02 and a step of 0.02 give 0.5. The result is kept within [0, 1], and a NaN from 0 / 0
    // comes out as 0 because t > 0 is false.
    const float t = (frameTime - fixedTime) / fixedDeltaTime;
    return t > 0 ? (t < 1 ? t : 1) : 0;
}

void PhysicsManager::FixedUpdate()
{
    if (g_SDK == nullptr)
        return;
    // Must come before simulate: for mode 1 the pose taken here is the start of the blend in
    // InterpolateTransforms, and the pose after the step is its end. Clearing skipThisFrame ends a
    // skip that was asked for before this step.
    for (Rigidbody* body : g_Interpolated)
    {
        RigidbodyInterpolationNode* node = body->GetInterpolationNode();
        node->skipThisFrame = false;
        if (body->GetInterpolation() == 1)
            ActorPose(*body->GetActor(), node->position, node->rotation);
    }
    g_DormantScene->flushCaches();
    // The call to fetchResults blocks until the step is complete, so the poses read below are
    // final and the callbacks have filled their queues.
    g_Scene->simulate(GetTimeManager().GetFixedDeltaTime());
    g_Scene->flushStream();
    g_Scene->fetchResults(1, true);
    {
        TransformSyncOff off;
        // A moved body's own colliders and the body itself need no word of the move; every other
        // receiver of the transform's change message (and every child) hears it as before.
        const std::vector<uint8_t>& colliderClasses = g_WriteBackReceivers.Classes();
        Quarn::PassedOverReceivers passedOver;
        passedOver.classes = colliderClasses.data();
        passedOver.classCount = (int)colliderClasses.size();
        // The lists run from shallow to deep, so a parent is written before its nested bodies. The
        // other way round, moving the parent would carry an already placed child away from its
        // actor's pose.
        for (std::vector<Rigidbody*>& list : g_DepthLists)
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Each body is a chain of reads through records that lie far apart (the
                // component, its actor, the actor's body); the ones a few places ahead are
                // fetched while this one is written.
                if (i + 8 < list.size())
                    __builtin_prefetch(list[i + 8]);
                // The prefetches are staged so that each one reads through memory an earlier one
                // asked for. The body at place 12 is fetched when i is 4, its actor and game
                // object at 8, its pose at 10 and its transform at 11. They affect speed only, not
                // results.
                if (i + 4 < list.size())
                {
                    __builtin_prefetch(list[i + 4]->GetActor());
                    __builtin_prefetch(list[i + 4]->GetGameObjectPtr());
                }
                if (i + 2 < list.size())
                {
                    if (NxActor* ahead = list[i + 2]->GetActor())
                        ahead->prefetchPose();
                    if (Quarn::GameObject* ahead = list[i + 2]->GetGameObjectPtr())
                        __builtin_prefetch(ahead->GetComponentContainerInternal().data());
                }
                if (i + 1 < list.size())
                    __builtin_prefetch(list[i + 1]->GetTransformPtr());
                Rigidbody* body = list[i];
                NxActor* actor = body->GetActor();
                // A sleeping actor has not moved, so its transform is still right. For a body
                // driven by its transform the pose flows the other way, and writing it back would
                // work against that.
                if (actor == nullptr || actor->isSleeping() || body->IsDrivenByTransform())
                    continue;
                Transform* transform = body->GetTransformPtr();
                if (transform == nullptr)
                    continue;
                Vector3f position;
                Quaternionf rotation;
                ActorPose(*actor, position, rotation);
                // A kinematic body not driven by its transform takes the written pose as its
                // target from the message, so it hears it.
                passedOver.component = body->GetIsKinematic() ? nullptr : body;
                transform->SetPositionAndRotationPassingOver(position, rotation, passedOver);
                // Components that follow a body's velocity (their mask bit 0x20) get it after the move.
                Quarn::GameObject* gameObject = body->GetGameObjectPtr();
                if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kVelocityChangeMessageMask) != 0)
                {
                    const NxVec3 v = actor->getLinearVelocity();
                    Vector3f velocity(v.x, v.y, v.z);
                    MessageData data;
                    data.type = kVelocityMessageParameter;
                    // Points to a local variable, so a receiver may use the velocity only during
                    // the call.
                    data.data = (intptr_t)&velocity;
                    gameObject->SendMessage(kDidVelocityChange, data);
                }
            }
    }
    // Outside the TransformSyncOff scope, so a transform moved by a message handler reaches its
    // body and colliders as usual.
    ProcessReports();
}

// A step of zero length moves no body, so there is no write-back to transforms; it lets the
// library bring its state up to date and delivers the events found while time stands still.
void PhysicsManager::ZeroTimeStep()
{
    if (g_SDK == nullptr)
        return;
    g_Scene->simulate(0);
    g_Scene->flushCaches();
    g_Scene->flushStream();
    g_Scene->fetchResults(1, true);
    ProcessReports();
}

void PhysicsManager::InterpolateTransforms()
{
    if (g_Interpolated.empty())
        return;
    TransformSyncOff off;
    const TimeManager& time = GetTimeManager();
    // Seconds since the last fixed step, used for extrapolation. Unlike the factor t it is not
    // clamped.
    const float a = (float)time.GetCurTime() - (float)time.GetFixedTime();
    const float t = InterpolationFactor((float)time.GetCurTime(), (float)time.GetFixedTime(), time.GetFixedDeltaTime());
    for (Rigidbody* body : g_Interpolated)
    {
        RigidbodyInterpolationNode* node = body->GetInterpolationNode();
        NxActor* actor = body->GetActor();
        Transform* transform = body->GetTransformPtr();
        // A sleeping actor needs no in-between pose, and one marked to be skipped stays as it is
        // until the next fixed step clears the mark.
        if (node->skipThisFrame || actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        ActorPose(*actor, position, rotation);
        // Mode 2 runs ahead of the last step using the actor's velocities: at 5 units a second and
        // 0.01 seconds after the step, the body is shown 0.05 units further on.
        if (body->GetInterpolation() == 2)
        {
            const NxVec3 v = actor->getLinearVelocity(), w = actor->getAngularVelocity();
            position = position + Vector3f(v.x, v.y, v.z) * a;
            const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
            if (length > 1e-5f)
            {
                // Builds the turn as a quaternion from half the angle, with s also normalizing the
                // axis. An angular velocity of (0, 2, 0) over 0.01 seconds gives h = 0.01, a turn
                // of 0.02 radians about y. It multiplies from the left because the angular
                // velocity is in world space.
                const float h = length * a * 0.5f, s = std::sin(h) / length;
                Quaternionf delta(w.x * s, w.y * s, w.z * s, std::cos(h));
                const float m = Magnitude(delta);
                delta = m < 1e-5f ? Quaternionf::identity() : delta / m;
                rotation = delta * rotation;
            }
        }
        else if (body->GetInterpolation() == 1)
        {
            // Mode 1 blends from the pose before the last step to the pose after it, so the body
            // is shown up to one step late but does not overshoot. With t = 0.25 it stands a
            // quarter of the way.
            position = node->position * (1 - t) + position * t;
            rotation = Slerp(node->rotation, rotation, t);
        }
        else
            continue;
        // Only the shown pose changes: with the sync off, bodies and colliders ignore the move and
        // the actor keeps its simulated pose.
        transform->SetPositionAndRotation(position, rotation);
    }
}

// Undoes InterpolateTransforms before the fixed steps, so that code in those steps sees the
// simulated poses and not the blended ones.
void PhysicsManager::ResetInterpolatedTransforms()
{
    for (Rigidbody* body : g_Interpolated)
    {
        NxActor* actor = body->GetActor();
        Transform* transform = body->GetTransformPtr();
        if (actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        Vector3f position;
        Quaternionf rotation;
        ActorPose(*actor, position, rotation);
        transform->SetPositionAndRotationSilent(position, rotation);
    }
}

bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask)
{
    if (g_Scene == nullptr)
        return false;
    NxRaycastHit result;
    // On a miss the caller's hit is left untouched, so it may be read only after a true result.
    if (g_Scene->raycastClosestShape(ToNxRay(ray), NX_ALL_SHAPES, result, GroupsOf(layerMask), LibraryDistance(maxDistance)) ==
        nullptr)
        return false;
    ConvertRaycastHit(result, hit);
    return true;
}

// Cheaper than Raycast when only the yes or no matters: the library may stop at the first shape it
// finds, not the closest.
bool PhysicsManager::RaycastTest(const Ray& ray, float maxDistance, int layerMask)
{
    return g_Scene != nullptr &&
           g_Scene->raycastAnyShape(ToNxRay(ray), NX_ALL_SHAPES, GroupsOf(layerMask), LibraryDistance(maxDistance));
}

namespace
{
// The all-hits report: appends every hit and goes on.
class RaycastCollector : public NxUserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const NxRaycastHit& hit) override
    {
        RaycastHit converted;
        ConvertRaycastHit(hit, converted);
        m_Hits.push_back(converted);
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};
}  // namespace

// Returns one shared list that the next call clears, so copy the hits to keep them. They stand in
// the order the library reports them, not sorted by distance, and without a scene the list is
// empty.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    g_RaycastAllHits.clear();
    if (g_Scene != nullptr)
    {
        RaycastCollector collector(g_RaycastAllHits);
        g_Scene->raycastAllShapes(ToNxRay(ray), collector, NX_ALL_SHAPES, GroupsOf(layerMask), LibraryDistance(maxDistance));
    }
    return g_RaycastAllHits;
}

void PhysicsManager::InitializeClass()
{
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    InstallPhysicsModule();

    g_SDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &g_Allocator, &g_ErrorStream, NxPhysicsSDKDesc());
    // A failure is logged but does not stop the start: the loop steps below are still installed,
    // and they do nothing without an SDK or bodies.
    if (g_SDK == nullptr)
        LogMessage("Couldn't load physics", 0, "", __LINE__, 0x8011, 0, 0);
    if (!NxInitCooking(&g_Allocator, &g_ErrorStream))
        LogMessage("Couldn't load physics ", 0, "", __LINE__, 0x8011, 0, 0);
    if (g_SDK != nullptr)
    {
        g_SDK->setParameter(NX_ASYNCHRONOUS_MESH_CREATION, 0);
        CreateScene();
        // Comes after CreateScene so that the main scene already exists when the controller
        // manager is made.
        CharacterController::CreateControllerManager();
    }

    InstallPlayerLoopStep(PlayerLoopSlot::PhysicsFixedStep, "physics", &PhysicsManager::FixedUpdate);
    InstallPlayerLoopStep(PlayerLoopSlot::PhysicsAfterFixedSteps, "physics", &PhysicsManager::InterpolateTransforms);
    InstallPlayerLoopStep(PlayerLoopSlot::PhysicsTimeScaleZero, "physics", &PhysicsManager::ZeroTimeStep);
    InstallPlayerLoopStep(PlayerLoopSlot::PhysicsBeforeFixedSteps, "physics", &PhysicsManager::ResetInterpolatedTransforms);
    InstallPlayerLoopStep(PlayerLoopSlot::PhysicsRenderingFrame, "physics", &PhysicsManager::ClothStep);
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoading].Register(&PhysicsManager::RecreateSceneIfEmpty);
}

void PhysicsManager::CleanupClass()
{
    // Undoes InitializeClass step by step, starting with the loop steps so that none of them can
    // run on a library that is being taken down. They were installed even without an SDK, so they
    // are removed before the null check.
    RemovePlayerLoopStep(PlayerLoopSlot::PhysicsFixedStep, &PhysicsManager::FixedUpdate);
    RemovePlayerLoopStep(PlayerLoopSlot::PhysicsAfterFixedSteps, &PhysicsManager::InterpolateTransforms);
    RemovePlayerLoopStep(PlayerLoopSlot::PhysicsTimeScaleZero, &PhysicsManager::ZeroTimeStep);
    RemovePlayerLoopStep(PlayerLoopSlot::PhysicsBeforeFixedSteps, &PhysicsManager::ResetInterpolatedTransforms);
    RemovePlayerLoopStep(PlayerLoopSlot::PhysicsRenderingFrame, &PhysicsManager::ClothStep);
    GetGlobalCallbacks()[kGlobalCallbacksLevelLoading].Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    RemovePhysicsModule();
    NxCloseCooking();
    if (g_SDK == nullptr)
        return;
    // Colliders still alive lose their shapes before the scene goes.
    dynamic_array<Object*> colliders(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(Collider::kClassID, &colliders, false);
    for (Object* collider : colliders)
        static_cast<Collider*>(collider)->Cleanup();
    // These three work on objects inside the scenes or through the SDK, so they have to run while
    // both still exist; the scenes go next and the SDK last.
    CharacterController::ReleaseControllerManager();
    ReleaseClothScenes();
    ReleaseLibraryMaterials(nullptr);
    RemoveReportCallbacks();
    g_SDK->releaseScene(*g_Scene);
    g_SDK->releaseScene(*g_DormantScene);
    // Cleared so that objects destroyed later, such as a PhysicMaterial in its cleanup, find no
    // scene and leave the library alone.
    g_Scene = nullptr;
    g_DormantScene = nullptr;
    g_SDK->release();
    g_SDK = nullptr;
}

QUARN_IMPLEMENT_ENGINE_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass);
