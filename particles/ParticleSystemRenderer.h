#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/PPtr.h"
#include "foundation/DynamicArray.h"
#include "foundation/math/AABB.h"
#include "render/batching/BatchRenderer.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/Renderer.h"

class ParticleSystem;
class ChannelAssigns;
struct MinMaxAABB;

// The renderer of the particle system on its game object (class 199, renderer kind 8), which also
// draws the particles of every descendant system without a renderer of its own (the drawn
// descendants: the walk goes through children in order, skips a child with its own renderer and its
// subtree, and stops at a child without a system). Each particle becomes a camera-facing,
// stretched or world-plane quad written in view space into the device's dynamic buffer, or one
// mesh instance (mode 4). Consecutive particle renderers with one material draw as one group
// through RenderMultiple. Its world bounds are the box the system hands over every frame.
// Main thread.
class ParticleSystemRenderer : public Renderer
{
public:
    QUARN_CLASS_PREAMBLE(ParticleSystemRenderer, Renderer)
    static constexpr int kMaxMeshes = 4;
    // Particles of one batch group (four vertices each, 21332 vertices).
    static constexpr int kMaxParticlesPerGroup = 5333;
    enum RenderMode
    {
        kBillboard = 0,
        kStretched = 1,
        kHorizontal = 2,
        kVertical = 3,
        kMesh = 4,
    };
    enum SortMode
    {
        kSortNone = 0,
        kSortByDistance = 1,
        kSortYoungestFirst = 2,
        kSortOldestFirst = 3,
    };

    ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    QUARN_DECLARE_SERIALIZE(ParticleSystemRenderer)

    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateLocalAABB() override;
    void UpdateSceneRegistration() override;
    // Particles are written in view space: the render loop's world matrix is the identity and the
    // world box is the local box moved by the transform's position and rotation.
    void UpdateTransformInfo() override;
    float GetSortingFudge() const override { return m_SortingFudge; }

    // Draws this renderer alone.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // The particle kind's batch entry: groups of at most 5333 particles, each drawn at once.
    static void RenderMultiple(const BatchInstance* instances, int count, const ChannelAssigns& channels);

    // The system's particle count with those of its drawn descendants.
    static size_t CountParticles(ParticleSystem& system, bool root);
    // Builds the geometry of `count` particles of the system and its drawn descendants; with
    // `external` the quads are written there (4 * count vertices of 52 bytes) and not drawn.
    static void BuildGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                              void* external, size_t count);

    // The system's frame-end box: its own and its drawn descendants', in the renderer's space.
    void CombineBounds(ParticleSystem& system, MinMaxAABB& box, bool root);
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    AABB GetWorldBounds() const;

    // The mesh cache of mode 4, rebuilt after a load.
    void CacheMeshes();
    void OnMeshDeleted(Mesh* mesh);
    Mesh* GetCachedMesh(int i) const { return m_CachedMeshes[i]; }
    const dynamic_array<UInt16>& GetMeshTriangles(int i) const { return m_MeshTriangles[i]; }

    // Settings.
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float v) { m_NormalDirection = v; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float v) { m_VelocityScale = v; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float v) { m_LengthScale = v; }
    void SetMesh(int slot, PPtr<Mesh> mesh) { m_Meshes[slot] = mesh; }

    static void InitializeClass();
    static void CleanupClass();

    // The settings' defaults, no meshes, zero bounds.
    void ResetDefaults() override;

private:
    void ReleaseMeshCache();

    int32_t m_RenderMode;
    int32_t m_SortMode;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;
    float m_VelocityScale;
    float m_LengthScale;
    float m_SortingFudge;
    float m_NormalDirection;
    Mesh* m_CachedMeshes[kMaxMeshes];
    MeshObjectUserNode m_MeshUserNodes[kMaxMeshes];
    dynamic_array<UInt16> m_MeshTriangles[kMaxMeshes];
    PPtr<Mesh> m_Meshes[kMaxMeshes];
    AABB m_LocalBounds;
};

// The drawn descendants of a system, in pre-order (children in order): a child with its own
// renderer is left out with its subtree, a child without a system ends its branch.
void CollectDrawnDescendants(ParticleSystem& system, std::vector<ParticleSystem*>& out);
// The renderer on the system's game object, or null.
ParticleSystemRenderer* GetParticleSystemRenderer(ParticleSystem& system);
