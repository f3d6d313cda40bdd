#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/EngineMessages.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/Vector2.h"

class b2Body;
class Collider2D;
struct InterpolationInfo2D;

// A game object's 2D rigid body (class 50): one dynamic or kinematic Box2D body, its mass,
// drags, gravity scale, rotation lock, sleeping and bullet settings kept in step with the fields.
// The colliders of its game object and its children hang their fixtures on it. Main thread only.
class Rigidbody2D : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(Rigidbody2D, Quarn::Component)

    Rigidbody2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Rigidbody2D() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(Rigidbody2D)

    static void InitializeClass();

    // The existing body, or a new one from the fields and the transform.
    b2Body* CreateBody();
    void DestroyBody();
    // Mass m_Mass with the fixtures' centre and their inertia scaled to it (10 x mass without
    // fixtures). Dynamic bodies only.
    void UpdateMass();
    void UpdateInterpolation();
    void RecreateColliders();
    b2Body* GetBody() const { return m_Body; }
    InterpolationInfo2D* GetInterpolationInfo() const { return m_Interpolation; }

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    // Clamped to [0, 1e6] and given to the body's damping.
    void SetLinearDrag(float drag);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetFixedAngle(bool fixed);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetSleepingMode(uint8_t mode);
    void SetInterpolate(uint8_t mode) { m_Interpolate = mode > 2 ? 0 : mode; UpdateInterpolation(); }
    uint8_t GetInterpolate() const { return m_Interpolate; }
    void SetCollisionDetection(uint8_t mode) { m_CollisionDetection = mode; }

    // Dynamic bodies only: wakes the body and adds the force at its centre / the torque.
    void AddForce(const Vector2f& force);
    void AddTorque(float torque);

    Vector2f GetPosition() const;
    Vector2f GetVelocity() const;
    bool IsSleeping() const;
    // The body's angle in degrees (0 without a body).
    float GetRotation() const;
    // Angular velocity in degrees per second (0 without a body).
    float GetAngularVelocity() const;

    // Set on the live body at once (nothing without one), waking it; the transform follows when
    // the next fixed step writes the awake bodies back.
    void SetPosition(const Vector2f& position);
    void SetRotation(float degrees);
    void SetVelocity(const Vector2f& velocity);
    void SetAngularVelocity(float degreesPerSecond);
    void WakeUp();
    void Sleep();

    // Moves the body to the position / turns it to the angle (degrees) over the next fixed step:
    // the step runs with the velocity that gets there, so the bodies it meets on the way are
    // pushed, and the body's own velocity comes back after the step. A kinematic body ends the
    // step exactly at the target (Box2D caps one step's travel); a dynamic one where its contacts
    // let it. The last call before the step wins.
    void MovePosition(const Vector2f& position);
    void MoveRotation(float degrees);
    // The 2D manager's fixed step: before the world step, the pending move's velocities; after it,
    // the body's own again.
    void BeginPendingMove(float step);
    void EndPendingMove();

    void OnTransformChanged(int flags);
    // Takes an animator's root motion: a kinematic body is moved by the motion, a dynamic one gets
    // the motion as velocity (keeping the gravity-weighted share of its own velocity along the
    // object's up axis); either turns to the target rotation's z angle. Nothing without a body or
    // for a record a receiver has already applied; sets the record applied.
    void OnAnimatorMove(RootMotionData& motion);

    // The rigid body on the game object (unless it is the excluded one) or the nearest ancestor,
    // active in the hierarchy; its body need not exist.
    static Rigidbody2D* FindAttached(Quarn::GameObject* gameObject, Rigidbody2D* excluded);

private:
    b2Body* m_Body = nullptr;
    InterpolationInfo2D* m_Interpolation = nullptr;
    float m_Mass = 1.0f;
    float m_LinearDrag = 0;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.0f;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = 1;
    uint8_t m_CollisionDetection = 0;

    // The pending MovePosition / MoveRotation (not serialized).
    enum { kMovePosition = 1, kMoveRotation = 2 };
    int m_MoveFlags = 0;
    Vector2f m_MoveTarget = Vector2f(0, 0);
    float m_MoveAngle = 0;
    bool m_MoveStarted = false;
    Vector2f m_SavedVelocity = Vector2f(0, 0);
    float m_SavedAngularVelocity = 0;
};

template <class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}
