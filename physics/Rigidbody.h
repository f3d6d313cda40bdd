#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/EngineMessages.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "platform/physics/PhysicsLibrary.h"

class Transform;

// The previous pose a body interpolates from, and whether this frame skips interpolation (the
// body was just placed).
struct RigidbodyInterpolationNode
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity();
    bool skipThisFrame = true;
};

// A dynamic body (class 54): one library actor with a body, to which the colliders of its game
// object and of descendants without a body of their own attach their shapes. The actor lives in
// the main scene while the game object is active and in the dormant scene otherwise. The serialized
// values are the truth; setters store them and update a live actor. Main thread only.
class Rigidbody : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(Rigidbody, Quarn::Component)

    Rigidbody(MemoryLabel label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void SetSupportedMessageMask(uint32_t mask) override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(Rigidbody)

    static void InitializeClass();

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;

    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Makes the actor in the main scene (active) or the dormant scene, carrying a live body over.
    void Create(bool active);
    // Releases the actor; with rehome the colliders move to a body further up or static actors.
    void ReleaseActor(bool rehome);
    void UpdateMassDistribution();
    void UpdateInterpolationNode();
    void UpdateDepthListEntry();
    void SetPoseFromTransform();
    void TransformChanged(int changeMask);
    void ApplyRootMotion(RootMotionData& motion);

    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    bool IsDrivenByTransform() const { return m_DrivenByTransform; }
    RigidbodyInterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    Transform* GetTransformPtr() const;

private:
    NxActor* m_Actor = nullptr;
    float m_Mass = 1;
    float m_Drag = 0;
    float m_AngularDrag = 0.05f;
    bool m_InMainScene = false;
    bool m_AutomaticMassDistribution = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate = 0;
    bool m_DrivenByTransform = false;
    RigidbodyInterpolationNode* m_InterpolationNode = nullptr;
};

template <class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Mass, "m_Mass", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Drag, "m_Drag", kMetaFlagSimpleEditor);
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaFlagSimpleEditor);
        transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaFlagSimpleEditor);
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    }
}
