#pragma once

#include "core/serialize/ValueTypeTransfers.h"
#include "physics/Collider.h"

// A collider made of a ray (class 140): a thin swept capsule of the given length from m_Center down
// the game object's local -Y. It takes part in contacts like any collider but adds nothing to its
// body's mass. Main thread only.
class RaycastCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(RaycastCollider, Collider)

    RaycastCollider(MemoryLabel label, ObjectCreationMode mode);
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(RaycastCollider)

    static void InitializeClass();

    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    void SetLength(float length);
    float GetLength() const { return m_Length; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // max(1e-5, |lossy scale y * length|).
    float GetScaledLength();
    // The capsule's world pose: the start point, the world rotation turned half about X.
    Matrix4x4f GetWorldPoseMatrix();

private:
    Vector3f m_Center = Vector3f(0, 0, 0);
    float m_Length = 1;
};

template <class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Align();
        transfer.Transfer(m_Center, "m_Center", kMetaFlagSimpleEditor);
        transfer.Transfer(m_Length, "m_Length", kMetaFlagSimpleEditor);
    }
}
