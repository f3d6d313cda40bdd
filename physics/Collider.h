#pragma once

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/math/AABB.h"
#include "foundation/math/Matrix4x4.h"
#include "physics/PhysicMaterial.h"
#include "physics/PhysicsManager.h"
#include "platform/physics/PhysicsLibrary.h"

class Rigidbody;
class Transform;
struct Ray;

// The base of the 3D colliders (class 56, abstract): at most one physics-library shape, on the
// actor of the nearest active Rigidbody at or above its game object, or on a static actor of its
// own in the main scene, with the shared settings (material, trigger, layer as shape group, contact-report
// group) and the shape life cycle. Derived classes supply the shape kind and its dimensions
// through Create and FinalizeCreate. Failures are logged and leave the collider without a shape;
// the next Create tries again. Main thread only.
class Collider : public Quarn::Component
{
public:
    QUARN_CLASS_PREAMBLE(Collider, Quarn::Component)

    Collider(MemoryLabel label, ObjectCreationMode mode);
    ~Collider() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void SetSupportedMessageMask(uint32_t mask) override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(Collider)

    static void InitializeClass();

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool isTrigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // World box: the shape's, or the transform's position with no extent without a shape.
    virtual AABB GetBounds();
    // Builds the shape, excluding the given body.
    virtual void Create(Rigidbody* ignoreRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    // The pose relative to the body's transform; false (logged) when it is not finite.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out);
    virtual void TransformChanged(int changeMask);
    virtual void FetchPoseFromTransform();
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale) { return nullptr; }

    Rigidbody* GetRigidbody() const;
    // The same body as an engine object (the actor's user data).
    Object* GetRigidbodyObject() const;
    void SetMaterial(const PPtr<PhysicMaterial>& material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    NxShape* GetShape() const { return m_Shape; }

    // This shape alone (layers play no part); false without a shape or on a miss.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);

    // Create when the game object is active and the collider enabled; the shape (or null).
    NxShape* CreateIfNeeded();
    void CreateIfActiveAndEnabled(Rigidbody* ignoreRigidbody);
    // The body's mass properties after a change of this shape's size or trigger flag.
    void UpdateRigidbodyMass();
    void UpdateCCDSkeleton();

protected:
    // The one path by which a derived Create makes its shape. False when none was made.
    bool FinalizeCreate(NxShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody);
    bool FinalizeCreateOnBody(NxShapeDesc& desc, Rigidbody& body);
    // A shape on a body: its local pose from the transforms; false for a static shape.
    bool SetPoseOnBody();
    Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignoreRigidbody);
    void SetStaticPoseWithCenter(const Vector3f& center);
    bool GetRelativeToParentPositionAndRotationWithCenter(Transform& transform, Transform& bodyTransform,
                                                          const Vector3f& center, NxMat34& out);
    Transform* GetTransformPtr() const;
    int MaterialIndexOf(const PPtr<PhysicMaterial>& material) const;

    PPtr<PhysicMaterial> m_Material;
    NxShape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

// The rigid part of an affine matrix as a pose; false (logging "Invalid parameter because it was
// infinity or nan.") when an element is not finite.
bool PoseFromMatrix(const Matrix4x4f& matrix, NxMat34& out);
// A pose from a rotation and a translation.
NxMat34 MakePose(const Quaternionf& rotation, const Vector3f& position);

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaFlagSimpleEditor);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagHideInEditor | kMetaFlagCheckBox);
        transfer.Align();
    }
}
