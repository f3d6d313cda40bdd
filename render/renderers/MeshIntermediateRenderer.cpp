/*
 * Builds short-lived renderers from a fixed matrix and hands them to a list that owns them from
 * then on. DrawMeshIntermediate takes a block from a shared pool, Initialize computes the final
 * transform data and bounds, and the chosen list later destroys the renderer, which returns the
 * block. The pool is made by the runtime callback or by the first allocation, whichever comes
 * first.
 */
#include "render/renderers/MeshIntermediateRenderer.h"

#include <new>

#include "foundation/FixedBlockPool.h"
#include "foundation/RuntimeCallbacks.h"
#include "gfx/device/GfxDevice.h"
#include "render/camera/Camera.h"
#include "render/camera/RendererScene.h"
#include "render/renderers/MeshRenderer.h"

namespace
{
FixedBlockPool* g_MeshIntermediatePool = nullptr;

FixedBlockPool& MeshIntermediatePool()
{
    if (g_MeshIntermediatePool == nullptr)
        g_MeshIntermediatePool =
            new FixedBlockPool(false, "MeshIntermediateRenderer", (int)sizeof(MeshIntermediateRenderer), 65536, kMemRenderer);
    return *g_MeshIntermediatePool;
}

void CreateMeshIntermediatePool()
{
    MeshIntermediatePool();
}

void DestroyMeshIntermediatePool()
{
    delete g_MeshIntermediatePool;
    // Cleared so that a later operator delete skips the pool and a later allocation makes a new
    // one.
    g_MeshIntermediatePool = nullptr;
}

// The initializer is run for its side effect, registering the pool's creation and destruction
// during static initialization.
const int s_MeshIntermediatePoolCallbacks =
    RegisterRuntimeCallbacks(0, &CreateMeshIntermediatePool, &DestroyMeshIntermediatePool, 0);
}  // namespace

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material,
                                      int layer, bool castShadows, bool receiveShadows)
{
    m_Material = material;
    // Layer 31 is kept, while 32 or -1 becomes 0, so the shift in GetLayerMask stays within 32
    // bits.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    info.localAABB = localBounds;
    // A pure translation (terrain patches, most one-frame meshes) moves the box's centre only.
    const float* m = matrix.m_Data;
    // Elements 12 to 14 hold the translation and are left out of the test. The comparison is
    // exact; a matrix that is only nearly a translation takes the general path below.
    const bool translationOnly = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f && m[4] == 0.0f &&
                                 m[5] == 1.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
                                 m[10] == 1.0f && m[11] == 0.0f && m[15] == 1.0f;
    if (translationOnly)
    {
        info.transformType = 0;
        info.invScale = 1.0f;
        // A box centred at (1, 0, 0) moved by (10, 0, 5) ends up centred at (11, 0, 5) with the
        // same extent.
        info.worldAABB = AABB(localBounds.m_Center + matrix.GetPosition(), localBounds.m_Extent);
    }
    else
    {
        float scale = 1.0f;
        info.transformType = ClassifyMatrixScale(matrix, scale, 1e-5f);
        // A scale of 2 gives 0.5; a scale of 0 gives 0 instead of a division by zero.
        info.invScale = scale != 0.0f ? 1.0f / scale : 0.0f;
        TransformAABB(localBounds, matrix, info.worldAABB);
    }
    BecameVisible();
    // UpdateTransformInfo is empty for these renderers, so the values computed above are final and
    // are marked as up to date.
    ClearTransformDirty();
}

MeshIntermediateRenderer::~MeshIntermediateRenderer() = default;

void* MeshIntermediateRenderer::operator new(size_t size)
{
    void* block = MeshIntermediatePool().Allocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    if (block != nullptr && g_MeshIntermediatePool != nullptr)
        g_MeshIntermediatePool->Deallocate(block);
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                                          int subMeshIndex)
{
    // The mesh is attached first, so it is already in place when the base call reports the
    // renderer as visible.
    AttachMesh(mesh, subMeshIndex);
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    // The pointer is null when no mesh was given or when OnAssetDeleted cleared it before the
    // draw.
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    // The sub-mesh comes from Initialize; subsetIndex plays no part here.
    DrawMesh(channels, *m_Mesh, m_SubMeshIndex);
}

MeshIntermediateRenderer* DrawMeshIntermediate(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                               int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
                                               Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB();
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    renderer->Initialize(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    // The list takes ownership, so callers must not delete the result or keep it past the list's
    // clearing. With neither a camera nor a scene the renderer is deleted and null is returned.
    // GetLayer is passed because Initialize may have replaced the requested layer.
    if (camera != nullptr)
        camera->GetIntermediateRenderers().Add(renderer, renderer->GetLayer());
    else if (RendererScene* scene = GetRendererScenePtr())
        scene->GetFrameList().Add(renderer, renderer->GetLayer());
    else
        delete renderer, renderer = nullptr;
    return renderer;
}
