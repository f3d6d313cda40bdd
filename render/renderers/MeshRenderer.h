#pragma once

#include "render/batching/MeshBatching.h"
#include "core/PPtr.h"
#include "foundation/math/Matrix4x4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/Renderer.h"

class ChannelAssigns;
class VBO;

// The renderer of a static mesh (class 23): one sub-mesh per material slot, the mesh handed over by
// the game object's MeshFilter. It follows the mesh's change messages and, while its transform has
// a non-uniform scale, draws a hidden copy with the scale baked in so that lighting sees correct
// normals. Main thread.
class MeshRenderer : public Renderer
{
public:
    QUARN_CLASS_PREAMBLE(MeshRenderer, Renderer)

    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int deactivateOperation) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subMeshIndex) override;

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override;
    int GetMeshID() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_MeshReference; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    // The cached mesh, or its scaled copy while the transform has a non-uniform scale.
    Mesh* GetMeshUsedForRendering();
    Mesh* GetScaledMesh() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr; }
    void DestroyScaledMesh();

    static void InitializeClass();
    // The mesh kind's batch entry: RenderMeshBatch for runs of mesh renderers.
    static void RenderMeshRendererBatch(const BatchInstance* instances, int count, const ChannelAssigns& channels);

    // Message handlers.
    void OnTransformChanged(int flags);
    void OnMeshBoundsChanged() { MarkTransformDirty(); }
    void OnMeshDeleted() { m_CachedMesh = nullptr; }
    void OnMeshChanged();

private:
    struct ScaledMeshData
    {
        Matrix4x4f scale;
        Mesh* mesh = nullptr;
    };

    MeshObjectUserNode m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_MeshReference;
    ScaledMeshData* m_ScaledMesh;
    bool m_ScaledMeshCheck;
    bool m_MeshChanged;
};

// GetSubMeshClamped (render/batching/MeshBatching.h) picks the sub-mesh a stored index draws.

// The draw functions every mesh draw goes through, with the pass already set up.
void DrawMeshRaw(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// Draws with the matrix as world matrix and the current camera's view (all sub-meshes for -1);
// the device's view and world matrices are restored afterwards.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                        int transformType);
void DrawMeshWithTransformType1(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix,
                                int subMeshIndex);
void DrawMeshAtPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                                const Quaternionf& rotation, int subMeshIndex);
