#pragma once

#include "core/serialize/ValueTypeTransfers.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "platform/physics/PhysicsController.h"

// Moves a character as an upright capsule that slides along walls, climbs steps up to a height
// and refuses slopes steeper than a limit, without forces (class 143). The capsule controller of
// the physics layer does the moves; the component feeds it, reports the shapes it touched to the
// game object ("OnControllerColliderHit", immediate destruction forbidden meanwhile) and keeps the
// Transform in step. It is a Collider only in that the controller's capsule stands in the shape
// slot; it is never a trigger and stores no material. Main thread only.
class CharacterController : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(CharacterController, Collider)

    CharacterController(MemoryLabel label, ObjectCreationMode mode);
    ~CharacterController() override;
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(CharacterController)

    static void InitializeClass();
    // The one controller manager, made with the physics scene and released with it.
    static void CreateControllerManager();
    static void ReleaseControllerManager();

    bool SupportsMaterial() const override { return false; }
    void SetIsTrigger(bool isTrigger) override;
    AABB GetBounds() override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    // The move with its collision flags (4: touching below); 0 without a controller.
    uint32_t Move(const Vector3f& displacement);
    // The animator's root motion with gravity gathered into the vertical speed; false when the
    // controller is not enabled.
    bool ApplyBuiltinRootMotion(RootMotionData& motion);
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    NxController* GetController() const { return m_Controller; }
    // The descriptor Create hands to the layer.
    NxCapsuleControllerDesc MakeDescriptor();
    // (radius, cylinder height) from the lossy scale.
    Vector2f GetScaledRadiusAndHeight();

private:
    NxController* m_Controller = nullptr;
    float m_MinMoveDistance = 0;
    float m_SkinWidth = 0.08f;
    float m_SlopeLimit = 45;
    float m_StepOffset = 0.3f;
    float m_Height = 2;
    float m_Radius = 0.3f;
    Vector3f m_Center = Vector3f(0, 0, 0);
    bool m_DetectCollisions = true;
    float m_VerticalSpeed = 0;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    uint32_t m_CollisionFlags = 0;
};

template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // The Component's fields only: no material, trigger or enabled flag is stored.
    Quarn::Component::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Height, "m_Height", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Radius, "m_Radius", kMetaFlagSimpleEditor);
        transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaFlagSimpleEditor);
        transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaFlagSimpleEditor);
        transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaFlagSimpleEditor);
        transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(m_Center, "m_Center");
    }
}
