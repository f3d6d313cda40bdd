#pragma once

#include <vector>

#include "physics/Collider.h"
#include "terrain/TerrainData.h"

// A terrain's 3D collision (class 154): one height-field shape over its terrain data's height map
// (the field itself is the height map's), placed at its Transform's world position and never
// turned or scaled by it, and while the application plays one static capsule actor per placed
// tree whose prototype prefab carries a CapsuleCollider. While it has a shape the collider is on
// the height map's collider list (so height changes rebuild it) and its game object in the terrain
// data's user set (so the data's destruction, "OnTerrainChanged" 256, releases it). Main thread.
class TerrainCollider : public Collider
{
public:
    // The terrain module registers the class itself (its ID is fixed: data files store it).
    static constexpr int kClassID = 154;
    typedef Collider Super;
    // The 7-bit sample material that makes a height-field triangle a hole; a terrain whose own
    // material has it in its low bits gets none (0).
    static constexpr int kTerrainHoleMaterial = 1;

    TerrainCollider(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainCollider() override;
    int GetClassID() const override { return kClassID; }
    QUARN_DECLARE_SERIALIZE(TerrainCollider)

    static void InitializeClass();

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;
    void OnTerrainChanged(int flags);

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(const PPtr<TerrainData>& data);
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    // The capsule shapes of the tree actors, in creation order.
    const std::vector<NxShape*>& GetTreeShapes() const { return m_TreeShapes; }

private:
    void CreateTreeColliders(TerrainData& data);
    void ReleaseTreeColliders();
    void Unlink();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders = true;
    PPtr<TerrainData> m_LinkedData;  // whose height map lists this collider
    std::vector<NxShape*> m_TreeShapes;
};

template <class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
}
