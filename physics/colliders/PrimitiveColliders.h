/*
 * Declares three colliders that follow one pattern: unscaled dimensions and a local centre in the
 * fields, and a live shape kept by the base class. Getters return the stored values, while the
 * GetScaled functions compute what the shape receives from the current transform at each call. The
 * base drives creation, scale and pose changes through the overrides. The Transfer templates sit
 * in the header so that each transfer type can instantiate them.
 */
#pragma once

#include "physics/Collider.h"

// The three primitive colliders: a box (class 65), a sphere (135) and a capsule (136). Their
// dimensions follow the Transform's lossy scale with absolute values; sphere and capsule lengths
// never fall below 1e-5. Setters store the value and update a live shape whether or not it
// changed. Main thread only.

class BoxCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(BoxCollider, Collider)

    BoxCollider(MemoryLabel label, ObjectCreationMode mode);
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    // Fits the box to the game object's local bounds, or falls back to a unit box when there are
    // none.
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(BoxCollider)

    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    // Gives null when there is no physics SDK. The scale multiplies the already scaled dimensions.
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f GetScaledHalfExtents();

private:
    // In the transform's local space, so it moves, turns and scales with the transform.
    Vector3f m_Center;
    // Full edge lengths, halved on the way to the library. Zero after construction until
    // ResetDefaults, a transfer or SetSize fills it.
    Vector3f m_Size;
};

class SphereCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(SphereCollider, Collider)

    SphereCollider(MemoryLabel label, ObjectCreationMode mode);
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(SphereCollider)

    AABB GetBounds() override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Uses the largest absolute scale of the three axes.
    float GetScaledRadius();

private:
    // Before scaling; GetRadius returns this value, not the one the shape has.
    float m_Radius = 0.5f;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
public:
    QUARN_CLASS_PREAMBLE(CapsuleCollider, Collider)

    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(CapsuleCollider)

    AABB GetBounds() override;
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, NxMat34& out) override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    // Only stores the value. A live shape keeps its orientation until its pose is next fetched
    // from the transform.
    void SetDirectionInternal(int direction) { m_Direction = direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // (radius, height of the cylindrical part).
    Vector2f GetScaledRadiusAndHeight();
    // The world pose: the centre's world point, world rotation times the direction rotation.
    Matrix4x4f GetWorldPoseMatrix();

private:
    float m_Radius = 0.5f;
    // The whole height from tip to tip, caps included. With the default radius of 0.5 the default
    // height leaves no cylinder between the caps.
    float m_Height = 1;
    // 0 is X and 2 is Z; other values count as Y.
    int m_Direction = 1;
    Vector3f m_Center;
};

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    // The base's fields go first, and the calls below set the order of the rest, which differs
    // from the order of declaration: size before centre.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Separates the base's fields from the four-byte values that follow.
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Height, "m_Height", kMetaFlagSimpleEditor);
    // Transferred without a range check; DirectionRotation copes by treating unknown values as Y.
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
