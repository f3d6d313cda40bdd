#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/Component.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "foundation/IntrusiveListLink.h"
#include "render/camera/SceneNode.h"
#include "render/renderers/BaseRenderer.h"

class LODGroup;
class Transform;

// The renderer component (class 25, abstract): the serialized material list, sub-mesh indices,
// static-batch root, light-probe settings and sorting. It keeps itself in the renderer scene while
// it is enabled on an active game object (joining once per frame through the pending list,
// leaving at once), marks its scene bounds dirty when its transform or local bounds change, and
// passes the scene's became-visible and became-invisible notifications on to its game object.
// Main thread.
class Renderer : public Quarn::Component, public BaseRenderer
{
public:
    QUARN_CLASS_PREAMBLE(Renderer, Quarn::Component)

    Renderer(RendererType type, MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SetSupportedMessageMask(uint32_t mask) override;
    void Deactivate(int deactivateOperation) override;
    QUARN_DECLARE_SERIALIZE(Renderer)

    // BaseRenderer
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    int GetMaterialCount() const override { return (int)m_Materials.size(); }
    PPtr<Material> GetMaterial(int index) const override { return m_Materials[index]; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    int GetSubsetIndex(int index) const override;

    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int materialIndex, int subMeshIndex);
    // Joins or leaves the renderer scene and refreshes its node.
    virtual void UpdateSceneRegistration();

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetAllowedInScene(bool allowed);
    bool ShouldBeInScene() const;
    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Material> material, int index) { m_Materials[index] = material; }
    // The renderer's own copy of the material of slot `index` (made by the material on first use,
    // named "<name> (Instance)"), stored in that slot; the list grows to index + 1 when shorter
    // (the new slots between stay empty). A slot past the list starts from the default material.
    Material* GetInstantiatedMaterial(int index, bool allowShared);
    // The renderer's property block, made empty on first use; owned by the renderer.
    RendererPropertyBlock* GetPropertyBlock();
    void SyncSubsetIndices();
    void ClearSubsetIndices();
    void MarkSceneBoundsDirty();
    void MarkTransformDirty();
    // Leaves the renderer scene; a visible renderer is told it became invisible, whose script
    // message may destroy it: false then, and nothing of it may be read any more.
    bool RemoveFromScene();
    // Writes the world box, the "OnWillRenderObject" flag, the layer and the LOD membership into
    // the renderer's scene node.
    void UpdateSceneNode();
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetLightmapIndex(int index) { SetLightmapIndexInt(index); }
    Transform* GetTransformForRendering() const;

    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    bool GetUseLightProbes() const { return m_UseLightProbes; }

    // Takes every renderer off the pending-registration list, in order, and updates its scene
    // registration (the second half of UpdateAllRenderers).
    static void UpdatePendingRenderers();
    static int GetPendingRendererCount();

    static void InitializeClass();
    static void CleanupClass();

protected:
    // Queues the renderer for a scene-registration update (UpdatePendingRenderers).
    void JoinPendingList();

private:

    SceneHandle m_SceneHandle;
    IntrusiveListLink<Renderer> m_PendingNode;
    dynamic_array<PPtr<Material>> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    bool m_AllowedInScene;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    // The light-probe cell found last for this renderer, the walk's start next time. No render
    // loop samples probes for renderers yet (LightSelectionObject::probeCellCache stays null), so
    // nothing reads it so far.
    [[maybe_unused]] int m_LastLightProbeTetrahedron;
    int16_t m_SortingLayer;
    int16_t m_SortingOrder;
};
