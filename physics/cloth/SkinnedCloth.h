#pragma once

#include <vector>

#include "foundation/math/Matrix3x3.h"
#include "physics/cloth/Cloth.h"

class SkinnedMeshRenderer;

// The constraint of one simulated vertex of a skinned cloth: how far it may move from its skinned
// position (maxDistance, moved by maxDistanceBias), and the sphere it stays out of (radius, centred
// collisionSphereDistance behind the skinned position along its normal).
struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0;

    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (!TransferFunction::kIsRemapping)
        {
            transfer.Transfer(maxDistance, "maxDistance");
            transfer.Transfer(maxDistanceBias, "maxDistanceBias");
            transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
            transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
        }
    }
};

namespace Quarn
{
// A cloth that follows the skinned mesh renderer of its game object (class 163): each frame the
// renderer's skinned vertices (world orientation, without the root's translation) become the
// positions the particles are held near, the cloth steps in one of the physics manager's cloth
// scenes on a job, and the results are written back into the renderer's skinned buffer. The root's
// motion reaches the cloth as external acceleration (a drag growing with the square of its speed
// and an inertial push against its acceleration). Enabling fades the constraint in over 0.1 s.
//
// Threads: LateUpdate, the setters and creation on the main thread; SetSkinnedVertices in the
// renderer's cloth pass; WriteBackResults in its scene's job, touching only this cloth and its
// renderer's skinned buffer. A vertex exchange that finds the renderer's mesh changed does not
// rebuild the cloth there: it marks it, and RebuildMarked (main thread, after the pass) does.
class SkinnedCloth : public Cloth
{
public:
    static constexpr int kClassID = 163;  // fixed: data files store it
    typedef Cloth Super;

    SkinnedCloth(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    int GetClassID() const override { return kClassID; }
    void ResetDefaults() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;
    QUARN_DECLARE_SERIALIZE(SkinnedCloth)

    // The renderer's skinned vertices (positions, optional normals and tangents, `stride` bytes
    // apart), valid until the write-back. Nothing without a live cloth.
    void SetSkinnedVertices(const void* vertices, const void* normals, const void* tangents, int stride);
    // After the scene's step: the simulated vertices into the renderer's buffer, in the root's
    // orientation; the buffer's addresses are then forgotten until the next exchange.
    void WriteBackResults();
    // m_Coefficients padded to the simulated vertices, passed to the live cloth with the maximum
    // distances scaled by the blend weight.
    void ApplyCoefficients();

    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    // Stored, padded and applied at once.
    void SetCoefficients(const std::vector<ClothConstrainCoefficients>& coefficients);

    // Rebuilds, on the main thread, the cloths a vertex exchange found out of date.
    static void RebuildMarked();
    bool IsMarkedForRebuild() const { return m_MarkedForRebuild; }

    float GetBlendWeight() const { return m_BlendWeight; }
    float GetBlendTarget() const { return m_BlendTarget; }
    const Vector3f& GetLastRootVelocity() const { return m_LastRootVelocity; }
    SkinnedMeshRenderer* GetRenderer() const;

    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    std::vector<ClothConstrainCoefficients> m_Coefficients;

private:
    Vector3f RootPosition() const;

    float m_BlendWeight = 0;
    float m_BlendTarget = 1;
    float m_BlendTime = 0.1f;
    bool m_FirstFrame = true;
    bool m_MarkedForRebuild = false;
    const void* m_SkinnedVertices = nullptr;
    const void* m_SkinnedNormals = nullptr;
    const void* m_SkinnedTangents = nullptr;
    Matrix3x3f m_SkinnedToLocal;
    uint32_t m_SkinnedStride = 0;
    Vector3f m_LastRootPosition;
    Vector3f m_LastRootVelocity;
    std::vector<NxClothConstrainCoefficients> m_Blended;
    BehaviourListNode m_LateUpdateNode;
};

template <class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
        transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
        transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
    }
}
}  // namespace Quarn
