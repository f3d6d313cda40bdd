/*
 * Moves a capsule through the physics scene with the physics library's character controller and
 * keeps the Transform in step with it. Create builds the native controller from the serialized
 * settings, transform messages resize or reposition it, and Move drives it, sends the collected
 * hits to the game object and writes the resulting position back. One controller manager and one
 * hit report are shared by all instances, so Move swaps the report's records out around its own
 * use. A null m_Controller means there is no native controller; setters then only store their
 * values, and Move does nothing.
 */
#include "physics/character/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "render/renderers/BoundsQueries.h"
#include "physics/PhysicsManager.h"
#include "player/TimeManager.h"
#include "scripting/bindings/PhysicsCollision.h"

namespace
{
// One shape touched in a move, as the hit report recorded it.
struct ControllerHitRecord
{
    // Taken from the touched shape's userData and not owned by the record.
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Collects the shapes a move touches for the moving controller's game object, when that game
// object handles "OnControllerColliderHit"; answers the layer with no action.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        // The userData is the component pointer that MakeDescriptor stored.
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->userData);
        Quarn::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        // Hits are gathered only when someone will receive them, so Move has nothing to send for
        // other game objects.
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kControllerColliderHit))
            return NX_ACTION_NONE;
        // The hit is only recorded here. Scripts run after the library's move has returned, not
        // from inside its callback.
        records.push_back(ControllerHitRecord{static_cast<Collider*>(hit.shape->userData),
                                              Vector3f((float)hit.worldPos.x, (float)hit.worldPos.y, (float)hit.worldPos.z),
                                              Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z),
                                              Vector3f(hit.dir.x, hit.dir.y, hit.dir.z), hit.length});
        return NX_ACTION_NONE;
    }
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }

    std::vector<ControllerHitRecord> records;
};

// Created by the first Create that finds a scene, and released through the class clean-up.
NxControllerManager* g_ControllerManager = nullptr;
ControllerHitReport g_HitReport;

NxExtendedVec3 Extended(const Vector3f& v)
{
    return NxExtendedVec3{v.x, v.y, v.z};
}
}  // namespace

CharacterController::CharacterController(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

CharacterController::~CharacterController()
{
    Cleanup();
}

void CharacterController::CreateControllerManager()
{
    if (g_ControllerManager == nullptr)
        g_ControllerManager = NxCreateControllerManager(nullptr);
}

void CharacterController::ReleaseControllerManager()
{
    NxReleaseControllerManager(g_ControllerManager);
    // Clearing the pointer makes a later Cleanup skip the released manager, and lets
    // CreateControllerManager build a new one.
    g_ControllerManager = nullptr;
}

void CharacterController::ResetDefaults()
{
    Super::ResetDefaults();
    m_Center = Vector3f(0, 0, 0);
    m_MinMoveDistance = 0;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45;
    m_StepOffset = 0.3f;
    m_Height = 2;
    m_Radius = 0.3f;
}

void CharacterController::Reset()
{
    Super::Reset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The capsule is sized from the local origin, not from the middle of the bounds. Centre
        // (0, 1, 0) with extent (0.5, 1, 0.3) gives radius 0.5 and height 2 * (1 + 1) = 4.
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2 * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2);
    }
}

void CharacterController::OnAfterLoad(AwakeFromLoadMode mode)
{
    // An inactive game object gets no native controller here, and the settings simply wait in the
    // fields.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
        Create(nullptr);
    Super::OnAfterLoad(mode);
}

void CharacterController::SetIsTrigger(bool isTrigger)
{
    // Asking for a trigger is logged as an error and the flag stays false; passing false is
    // silent.
    if (isTrigger)
        LogMessage("A Character Controller cannot be a trigger.", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
    m_IsTrigger = false;
}

Vector2f CharacterController::GetScaledRadiusAndHeight()
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    // The larger horizontal scale wins and signs are dropped. With scale (2, 1, -3), radius 0.3
    // and height 2, the radius becomes 0.9 and the height 2 - 1.8 = 0.2, the straight part between
    // the caps. Both are kept at 1e-5 or more.
    const float r = std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius;
    return Vector2f(std::max(1e-5f, r), std::max(1e-5f, std::max(1e-5f, std::fabs(s.y * m_Height)) - 2 * r));
}

NxCapsuleControllerDesc CharacterController::MakeDescriptor()
{
    NxCapsuleControllerDesc desc;
    // The Transform must exist; Create checks that before calling.
    desc.position = Extended(GetTransformPtr()->TransformPoint(m_Center));
    desc.upDirection = 1;
    // The limit is held in degrees and passed as a cosine: 45 gives about 0.707. Limits between 90
    // and 180 have a negative cosine and are raised to 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360 * 2 * 3.1415927f));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &g_HitReport;
    desc.interactionFlag = 2;
    desc.userData = this;
    const Vector2f rh = GetScaledRadiusAndHeight();
    desc.radius = rh.x;
    desc.height = rh.y;
    desc.climbingMode = 1;
    return desc;
}

void CharacterController::Create(Rigidbody*)
{
    if (GetTransformPtr() == nullptr || PhysicsManager::GetScene() == nullptr)
        return;
    CreateControllerManager();
    const NxCapsuleControllerDesc desc = MakeDescriptor();
    // The old controller goes before the new one is made, so calling Create again does not leave
    // two capsules in the scene. If creation fails, both pointers are already null.
    Cleanup();
    m_Controller = g_ControllerManager->createController(PhysicsManager::GetScene(), desc);
    if (m_Controller == nullptr)
        return;
    m_Shape = m_Controller->getActor()->getShapes()[0];
    // Lets a hit on this capsule, reported during another controller's move, be traced back to
    // this collider.
    m_Shape->userData = this;
    // The layer serves as the collision group, matching the mask Move builds from the layer
    // matrix.
    m_Shape->setGroup((NxCollisionGroup)GetGameObject().GetLayer());
    // A new native controller knows nothing of the stored setting, so it is applied again.
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::Cleanup()
{
    if (m_Controller != nullptr && g_ControllerManager != nullptr)
        g_ControllerManager->releaseController(*m_Controller);
    // The shape belongs to the controller's actor, so both pointers are dropped together. This
    // also makes a second Cleanup harmless.
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    // Radius and height are recomputed together because the straight height depends on the scaled
    // radius.
    const Vector2f rh = GetScaledRadiusAndHeight();
    m_Controller->setRadius(rh.x);
    m_Controller->setHeight(rh.y);
}

void CharacterController::SetRadius(float radius)
{
    // The unscaled value is kept even without a native controller, and the next Create uses it.
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::TransformChanged(int changeMask)
{
    if (m_Controller == nullptr)
        return;
    // The bits are independent: a mask of 9 both resizes and repositions the capsule.
    if (changeMask & 8)
        ScaleChanged();
    if (changeMask & 1)
    {
        m_Controller->setPosition(Extended(GetTransformPtr()->TransformPoint(m_Center)));
        // A move from outside counts as a teleport, so the fall speed gathered so far is dropped.
        m_VerticalSpeed = 0;
    }
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    const Vector3f c = GetTransformPtr()->TransformPoint(m_Center);
    const Vector2f rh = GetScaledRadiusAndHeight();
    const float half = m_Height * 0.5f;
    return AABB(c, Vector3f(rh.x, half + rh.x, rh.x));
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    // The start position is kept to derive the velocity after the move.
    const NxExtendedVec3 noted = m_Controller->getPosition();
    // The library caches nearby geometry for a controller; this tells it that the scene may have
    // changed since.
    m_Controller->reportSceneChanged();
    std::vector<ControllerHitRecord> outer;
    // Any records already in the shared report are set aside, so the list holds only this move's
    // hits. They are put back after the move.
    outer.swap(g_HitReport.records);
    NxU32 flags = 0;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const int layer = GetGameObject().GetLayer();
    // The mask is the matrix row of this layer. Without a manager, or with a layer outside the
    // matrix, all bits are set and no group is filtered out.
    const NxU32 groups = manager != nullptr && layer >= 0 && layer < (int)manager->GetLayerCollisionMatrix().size()
                             ? manager->GetLayerCollisionMatrix()[layer]
                             : 0xFFFFFFFFu;
    m_Controller->move(NxVec3{displacement.x, displacement.y, displacement.z}, groups, m_MinMoveDistance, flags, 1.0f);

    // The hits go to the game object; the receivers' own moves collect their own.
    std::vector<ControllerHitRecord> records;
    records.swap(g_HitReport.records);
    g_HitReport.records.swap(outer);
    // The earlier state is remembered and restored rather than cleared, because a receiver may
    // call Move itself while an outer move still forbids immediate destruction.
    const bool forbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    for (const ControllerHitRecord& record : records)
    {
        MessageData data;
        data.type = kControllerColliderHitMessageParameter;
        data.data = (intptr_t)CreateManagedControllerColliderHit(
            ManagedControllerColliderHitData{this, record.collider, record.point, record.normal, record.moveDirection,
                                             record.moveLength});
        GetGameObject().SendMessage(kControllerColliderHit, data);
        // A receiver may have caused Cleanup, and the code below needs the controller. The flags
        // are still returned, but the stored flags, velocity and Transform are not updated.
        if (m_Controller == nullptr)
        {
            SetImmediateDestroyForbidden(forbidden);
            return flags;
        }
    }
    SetImmediateDestroyForbidden(forbidden);

    m_CollisionFlags = flags;
    // Touching ground ends a fall, while an upward speed is kept.
    if ((flags & NXCC_COLLISION_DOWN) && m_VerticalSpeed < 0)
        m_VerticalSpeed = 0;
    const NxExtendedVec3 now = m_Controller->getFilteredPosition();
    const float inverseDelta = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetInvDeltaTime() : 1.0f;
    // Velocity is the distance actually covered, not the one requested: 0.1 along x with an
    // inverse delta of 50 gives 5. Without a time manager the factor is 1.
    m_Velocity = Vector3f((float)(now.x - noted.x), (float)(now.y - noted.y), (float)(now.z - noted.z)) * inverseDelta;
    // The move of the Transform is not a teleport: this class's reaction is off meanwhile.
    NxController* controller = m_Controller;
    // With the pointer null, TransformChanged returns at once. Otherwise it would zero
    // m_VerticalSpeed after each move, and a fall driven by root motion could not build up speed.
    m_Controller = nullptr;
    GetTransformPtr()->MoveLocalPointTo(m_Center, Vector3f((float)now.x, (float)now.y, (float)now.z));
    m_Controller = controller;
    return flags;
}

bool CharacterController::ApplyBuiltinRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
        return false;
    const float dt = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetDeltaTime() : 0.0f;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0);
    // Speed gathers across calls until Move meets ground or a teleport clears it. From rest, with
    // gravity -9.81 and a delta of 0.02, it becomes -0.1962.
    m_VerticalSpeed += gravity.y * dt;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f step = motion.deltaPosition;
    // The weight blends falling with the animation's own height change. Continuing that example, a
    // weight of 0.5 and an animated rise of 0.1 give 0.5 * -0.003924 + 0.05, about 0.048.
    step.y = w * (m_VerticalSpeed * dt) + motion.deltaPosition.y * (1 - w);
    Move(step);
    // Only the position is swept against the scene; the rotation is set directly afterwards.
    GetTransformPtr()->SetRotation(motion.targetRotation);
    motion.didApply = true;
    return true;
}

namespace
{
void OnControllerTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<CharacterController*>(receiver)->TransformChanged(data.GetInt());
}

void OnControllerAnimatorMove(void* receiver, int, MessageData& data)
{
    // A message without motion data is ignored.
    if (RootMotionData* motion = reinterpret_cast<RootMotionData*>(data.data))
        static_cast<CharacterController*>(receiver)->ApplyBuiltinRootMotion(*motion);
}
}  // namespace

void CharacterController::InitializeClass()
{
    // The handlers are bound to this class ID, which is what allows them to cast the receiver
    // without a check.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnControllerTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnControllerAnimatorMove, kAnimatorMoveMessageParameter);
}

// Registration names the collider class as the base, so controller handles also pass the class
// test of the Collider natives. It also hands over ReleaseControllerManager, which frees the
// shared manager.
QUARN_IMPLEMENT_SERIALIZE(CharacterController)
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(CharacterController, "CharacterController", kColliderClassID,
                                    &CharacterController::InitializeClass, nullptr, &CharacterController::ReleaseControllerManager);
