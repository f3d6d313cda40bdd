#pragma once

#include "core/PPtr.h"
#include "render/mesh/Mesh.h"
#include "render/renderers/BaseRenderer.h"

class Camera;
class FixedBlockPool;

// A renderer drawn for one frame only: a fixed matrix, bounds, one material and a layer. It lives
// in an intermediate-renderer list (the renderer scene's, or a camera's) until that list is
// cleared, which destroys it. Main thread.
class IntermediateRenderer : public BaseRenderer
{
public:
    explicit IntermediateRenderer(RendererType type) : BaseRenderer(type) {}

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int index) const override { return m_Material; }
    virtual int GetLayerMask() const { return m_Layer < 32 ? (1 << m_Layer) : 0; }

    // Stores the material, the layer (0 above 31) and the shadow flags, and computes the fixed
    // transform information and world bounds; the renderer then counts as visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer,
                    bool castShadows, bool receiveShadows);

protected:
    PPtr<Material> m_Material;
    int m_Layer = 0;
};

// An intermediate renderer drawing one sub-mesh of a mesh. It joins the mesh's user list, so a
// mesh destroyed first leaves it drawing nothing. Made in the "MeshIntermediateRenderer" pool:
// delete returns it there.
class MeshIntermediateRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    MeshIntermediateRenderer() : IntermediateRenderer(kRendererMeshIntermediate), m_MeshNode(this) {}
    ~MeshIntermediateRenderer() override;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    // Stores the mesh (joining its user list) and the sub-mesh index (0 when out of range), then
    // IntermediateRenderer::Initialize.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material, int layer,
                    bool castShadows, bool receiveShadows, int subMeshIndex);

    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

protected:
    // For renderers of their own kind built in a pool of their own (the terrain's patches).
    explicit MeshIntermediateRenderer(RendererType type) : IntermediateRenderer(type), m_MeshNode(this) {}
    // Stores the mesh (joining its user list) and the sub-mesh index (0 when out of range), the
    // mesh part of Initialize (for renderers kept for reuse, which set the rest themselves).
    void AttachMesh(Mesh* mesh, int subMeshIndex)
    {
        m_Mesh = mesh;
        m_SubMeshIndex = 0;
        if (mesh != nullptr)
        {
            mesh->AddIntermediateUser(m_MeshNode);
            if (subMeshIndex >= 0 && subMeshIndex < mesh->GetSubMeshCount())
                m_SubMeshIndex = subMeshIndex;
        }
    }
    // Leaves the mesh's user list and forgets the mesh (for renderers kept for reuse).
    void DetachMesh()
    {
        m_MeshNode.Unlink();
        m_Mesh = nullptr;
    }

private:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
    MeshIntermediateUserNode m_MeshNode;
};

// Draws a mesh for one frame: a pooled mesh intermediate renderer over the mesh's own bounds, in
// the camera's list when a camera is given, else in the renderer scene's frame list. Returns it.
MeshIntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                               int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                               Camera* camera);
