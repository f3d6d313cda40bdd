#pragma once

#include <vector>

#include "physics/Collider.h"
#include "physics/cloth/Cloth.h"

// One collider a cloth is attached to.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    static constexpr size_t kMinByteSize = 10;
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        if constexpr (!TransferFunction::kIsRemapping)
        {
            transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
            transfer.Transfer(m_Tearable, "m_Tearable");
        }
    }
};

namespace Quarn
{
// A free cloth made from a mesh in the main physics scene (class 160), in world space: it collides
// with the scene, can be inflated by pressure, tears, and hangs from the colliders it is attached
// to when it is created. A ClothRenderer on the same game object draws it. Main thread.
class InteractiveCloth : public Cloth
{
public:
    static constexpr int kClassID = 160;  // fixed: data files store it
    typedef Cloth Super;

    InteractiveCloth(MemoryLabel label, ObjectCreationMode mode);
    ~InteractiveCloth() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void FixedUpdate() override;
    void UpdateMeshData() override;
    void Pause() override;
    void Resume() override;
    void Create() override;
    QUARN_DECLARE_SERIALIZE(InteractiveCloth)

    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    bool IsTorn() const { return m_Torn; }

    static void InitializeClass();
    static void CleanupClass();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    float m_TearFactor;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    std::vector<ClothAttachment> m_AttachedColliders;

private:
    void CheckTorn();

    bool m_Torn = false;
    PPtr<Mesh> m_CreatedMesh;
};

template <class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Friction, "m_Friction");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_Pressure, "m_Pressure");
        transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
        transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
        transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
        transfer.Transfer(m_TearFactor, "m_TearFactor");
    }
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
}  // namespace Quarn
