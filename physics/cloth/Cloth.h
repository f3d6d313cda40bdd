#pragma once

#include <cstdint>
#include <vector>

#include "core/Behaviour.h"
#include "core/BehaviourManager.h"
#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/math/ColorRGBA.h"
#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "foundation/math/Vector4.h"
#include "platform/physics/PhysicsLibrary.h"
#include "render/mesh/Mesh.h"

namespace Quarn
{
// The base of the two cloth components (class 183, abstract): the shared settings, the buffers the
// library simulates into and the ones the renderer draws, the cooking of the cloth mesh, the shared
// part of the library descriptor, the processing of what a step delivered (torn vertices, the copy
// into the drawn buffers), sleeping and waking, and the per-fixed-step external and random
// acceleration. Main thread, except a skinned cloth's after-step write-back on its scene's job.
class Cloth : public Behaviour
{
public:
    static constexpr int kClassID = 183;  // fixed: data files store it
    typedef Behaviour Super;

    Cloth(MemoryLabel label, ObjectCreationMode mode);
    ~Cloth() override;

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void ResetDefaults() override;
    void Deactivate(int deactivateOperation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    QUARN_DECLARE_SERIALIZE(Cloth)

    virtual void UpdateMeshData();
    virtual void Pause();
    virtual void Resume();
    virtual void Create() = 0;
    virtual void Cleanup();

    // Setters: out-of-range values log their message and store the replacement; a live cloth
    // takes the value at once and wakes at the next fixed step.
    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }

    // +1 or -1 reasons to sleep; the live cloth pauses while the count is not 0.
    void AdjustPauseCount(int amount);

    // Fills the simulation buffers (and the drawn ones) from m_Mesh; false when the mesh has no
    // collision data or is too large for 16-bit indices.
    bool SetupMeshData(bool worldSpace, bool keepTopology, int tearMultiplier);
    void FillReceiveBuffers(NxMeshData& data);
    NxClothMesh* CookMesh(bool tearable);
    bool FillCommonDescriptor(NxClothDesc& desc, bool tearable);

    // The process-wide random generator of the random acceleration.
    static void ResetRandom();
    static uint32_t RandomDraw();
    // A draw as a number in [0, 1).
    static float RandomUnit();
    static void InitializeClass();
    static void CleanupClass();
    // The cloths with a library cloth, in creation order.
    static const std::vector<Cloth*>& GetLiveCloths();

    NxCloth* GetLibraryCloth() const { return m_LibraryCloth; }
    int GetPauseCount() const { return m_PauseCount; }
    bool IsPaused() const { return m_Paused; }
    bool NeedsWake() const { return m_NeedsWake; }

    PPtr<Mesh> m_Mesh;
    float m_BendingStiffness;
    float m_StretchingStiffness;
    float m_Damping;
    float m_Thickness;
    bool m_UseGravity;
    bool m_SelfCollision;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;

    // The library's receive buffers and the counts it writes.
    NxU32 m_SimulatedVertexCount = 0;
    NxU32 m_ReportedVertexCount = 0;
    NxU32 m_DrawVertexCount = 0;
    NxU32 m_SimulatedIndexCount = 0;
    NxU32 m_ReportedIndexCount = 0;
    NxU32 m_DrawIndexCount = 0;
    NxU32 m_ReportedParentIndexCount = 0;
    std::vector<Vector3f> m_SimulatedPositions;
    std::vector<Vector3f> m_SimulatedNormals;
    std::vector<uint16_t> m_SimulatedIndices;
    std::vector<uint16_t> m_ParentIndices;
    // The drawn mesh's own buffers when it differs from the simulated one.
    std::vector<Vector3f> m_SeparatePositions;
    std::vector<Vector3f> m_SeparateNormals;
    std::vector<uint16_t> m_SeparateIndices;
    std::vector<Vector3f>* m_DrawPositions;
    std::vector<Vector3f>* m_DrawNormals;
    std::vector<uint16_t>* m_DrawIndices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UVs;
    std::vector<Vector2f> m_UVs2;
    std::vector<PackedColorRGBA> m_Colors;
    // For each drawn vertex its simulated vertex; empty when the drawn mesh is the simulated one.
    std::vector<uint16_t> m_VertexRemap;

protected:
    // The random acceleration added to the external one, per axis spread over [-r, r].
    Vector3f DrawRandomAcceleration() const;
    // Makes the library cloth of the descriptor in the scene and enters it into the live list.
    // Without a scene, or when the library refuses it, the descriptor's cooked mesh is released
    // and false comes back.
    bool CreateLibraryCloth(NxScene* scene, NxClothDesc& desc);
    NxCloth* m_LibraryCloth = nullptr;
    NxScene* m_ClothScene = nullptr;
    bool m_Paused = false;
    bool m_NeedsWake = false;
    int m_PauseCount = 0;
    NxU32 m_OriginalVertexCount = 0;

private:
    BehaviourListNode m_FixedUpdateNode;
};

template <class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
        transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
        transfer.Transfer(m_Damping, "m_Damping");
        transfer.Transfer(m_Thickness, "m_Thickness");
        transfer.Transfer(m_UseGravity, "m_UseGravity");
        transfer.Transfer(m_SelfCollision, "m_SelfCollision");
        transfer.Align();
        transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration", 0x200000);
        transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration", 0x200000);
    }
}
}  // namespace Quarn
