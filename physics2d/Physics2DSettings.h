#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "physics2d/PhysicsMaterial2D.h"

class b2World;
class b2Body;
class PhysicsMaterial2D;
class Rigidbody2D;

// The 2D world's settings (class 19, global manager slot 16): gravity, the default material,
// the solver iterations of each step, whether queries see triggers and the layer collision matrix
// (entry i, bit j: layer i collides with layer j). Loading applies the gravity to the world.
class Physics2DSettings : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(Physics2DSettings, GlobalGameManager)

    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    QUARN_DECLARE_SERIALIZE(Physics2DSettings)

    static void InitializeClass();
    static void CleanupClass();

    // Stores the gravity and gives it to the world; a gravity other than (0, 0) wakes every
    // dynamic body whose gravity scale is not 0.
    void SetGravity(const Vector2f& gravity);
    const Vector2f& GetGravity() const { return m_Gravity; }
    PhysicsMaterial2D* GetDefaultMaterial() const { return m_DefaultMaterial.Dereference(); }
    void SetDefaultMaterial(PhysicsMaterial2D* material) { m_DefaultMaterial = PPtr<PhysicsMaterial2D>(material); }
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    // Always 32 rows once loaded or reset.
    std::vector<uint32_t>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    // Whether objects on layer a collide with objects on layer b (row a, bit b only).
    bool LayersCollide(int a, int b) const;

private:
    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations = 8;
    int m_PositionIterations = 3;
    bool m_RaycastsHitTriggers = true;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The settings in slot 16, or null.
Physics2DSettings* GetPhysics2DSettings();

// The 2D module's interface the player loop reaches through its hooks.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void Interpolate() = 0;
    virtual void ResetInterpolations() = 0;
};

// One interpolated or extrapolated Rigidbody2D's pose of the last fixed step. Linked into the
// manager's list while the body's interpolation mode is not 0.
struct InterpolationInfo2D
{
    InterpolationInfo2D* previous = nullptr;
    InterpolationInfo2D* next = nullptr;
    Vector3f position;
    Quaternionf rotation;
    Rigidbody2D* body = nullptr;
    int skip = 1;
};

// Steps the world once per fixed step, writes the awake bodies' poses back into their
// transforms, delivers the step's contact messages and interpolates the poses once per frame.
class Physics2DManager : public IPhysics2D
{
public:
    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void Interpolate() override;
    void ResetInterpolations() override;

    // False while the manager itself writes poses into transforms: colliders and bodies then
    // ignore "OnTransformChanged".
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    void SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }

    // Inserts at the front of the list / unlinks.
    void LinkInterpolation(InterpolationInfo2D& info);
    static void UnlinkInterpolation(InterpolationInfo2D& info);

    // The interpolation blend factor of a frame: (time - fixed time) / fixed step, in [0, 1].
    static float BlendFactor(double time, double fixedTime, float fixedDeltaTime);

private:
    bool m_TransformMessagesEnabled = true;
    InterpolationInfo2D m_Head;  // sentinel of the circular list
};

// The module state: null before the settings class is initialised and after its clean-up.
Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
// Whether transform changes are acted on (true without a manager).
bool Physics2DTransformMessagesEnabled();

// The body pose as a transform rotation: about z by the angle in radians.
Quaternionf RotationAboutZ(float radians);
// The z Euler angle, in radians, of a rotation.
float ZAngleOf(const Quaternionf& rotation);

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
    {
        // A matrix of fewer than 32 rows gets all-ones rows, so every layer's row exists.
        if (m_LayerCollisionMatrix.size() < 32)
            m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    }
}
