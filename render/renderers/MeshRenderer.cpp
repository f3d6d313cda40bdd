/*
 * Draws a mesh for a game object and decides which mesh that is: the cached one, or a private copy
 * with a non-uniform scale baked in. Mesh and transform messages only set flags and mark bounds
 * dirty; the copy is checked and rebuilt lazily in GetMeshUsedForRendering, which both single
 * draws and the batching hooks call. A static batch, recognised by a non-empty subset index list,
 * bypasses that check. The free draw functions at the end issue the device calls and expect the
 * pass to be set up.
 */
#include "render/renderers/MeshRenderer.h"

#include <cmath>
#include <limits>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/device/VBO.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"

QUARN_IMPLEMENT_ENGINE_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, nullptr, nullptr);

namespace
{
MeshRenderer& AsMeshRenderer(void* receiver)
{
    // The void pointer is read as a Component first, because the class also has BaseRenderer as a
    // base and a direct cast to MeshRenderer would skip any pointer adjustment.
    return *static_cast<MeshRenderer*>(static_cast<Quarn::Component*>(receiver));
}

void OnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    AsMeshRenderer(receiver).OnTransformChanged((int)data.data);
}
void OnBoundsHandler(void* receiver, int, MessageData&) { AsMeshRenderer(receiver).OnMeshBoundsChanged(); }
void OnDeleteHandler(void* receiver, int, MessageData&) { AsMeshRenderer(receiver).OnMeshDeleted(); }
void OnModifyHandler(void* receiver, int, MessageData&) { AsMeshRenderer(receiver).OnMeshChanged(); }

bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares element by element, so 2.0 and 2.000001 count as equal while 2.0 and 2.001 do not.
    // This keeps rounding noise from rebuilding the scaled copy.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
            return false;
    return true;
}
}  // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(kRendererMesh, label, mode),
      m_MeshNode(this),
      m_CachedMesh(nullptr),
      m_ScaledMesh(nullptr),
      m_ScaledMeshCheck(true),
      m_MeshChanged(false)
{
}

MeshRenderer::~MeshRenderer()
{
    // Leaves the mesh's user list, so the mesh no longer reaches this renderer, and then frees the
    // copy that it owns.
    m_MeshNode.Unlink();
    DestroyScaledMesh();
}

void MeshRenderer::InitializeClass()
{
    // Runs after the base's handlers: the transform message marks the scaled copy for a check and
    // then marks the transform dirty.
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedHandler, kIntMessageParameter);
    // The three mesh messages differ in cost: changed bounds only mark the transform and bounds
    // dirty, deletion drops the cached pointer, and a modified mesh also forces the scaled copy to
    // be rebuilt.
    RegisterMessageHandler(kClassID, kDidModifyBounds, &OnBoundsHandler, 0);
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDeleteHandler, 0);
    RegisterMessageHandler(kClassID, kDidModifyMesh, &OnModifyHandler, 0);
    // Runs of mesh-renderer draws that the render loops collect go through the mesh batching.
    MeshBatchHooks& hooks = GetMeshBatchHooks();
    // The static_cast relies on the caller passing a MeshRenderer; the dynamic_cast tests in the
    // functions registered below keep other classes of the same kind out.
    hooks.getMeshUsedForRendering = [](BaseRenderer& renderer) -> Mesh* {
        return static_cast<MeshRenderer&>(renderer).GetMeshUsedForRendering();
    };
    hooks.drawMeshRaw = [](VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex) {
        DrawMeshRaw(vbo, mesh, channels, subsetIndex);
    };
    BatchRenderer::SetBatchDrawFunction(kRendererMesh, &RenderMeshRendererBatch);
    BatchRenderer::SetChunkRunFunctions(
        kRendererMesh,
        [](BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels) {
            return dynamic_cast<MeshRenderer*>(&renderer) != nullptr &&
                   CanJoinMeshChunkRun(renderer, subsetIndex, channels);
        },
        [](const BatchInstance* instances, int count, const ChannelAssigns& channels, ChunkRunRange* ranges,
           uint32_t& serial) {
            // Another renderer class of the mesh kind ends the run where it stands.
            int mine = 0;
            // For instances A, A, B, A, where only B is of another class, the count stops at 2 and
            // just the first two are passed on.
            while (mine < count && dynamic_cast<MeshRenderer*>(instances[mine].renderer) != nullptr)
                ++mine;
            return WriteMeshChunkRun(instances, mine, channels, ranges, serial);
        });
}

void MeshRenderer::RenderMeshRendererBatch(const BatchInstance* instances, int count, const ChannelAssigns& channels)
{
    // Another renderer class of the mesh kind has no mesh to batch: such a run draws one by one.
    for (int i = 0; i < count; ++i)
        if (dynamic_cast<MeshRenderer*>(instances[i].renderer) == nullptr)
        {
            // One foreign renderer sends the whole run down this path. Each instance's matrix is
            // set here because MeshRenderer::Render sets none itself.
            for (int k = 0; k < count; ++k)
            {
                GetGfxDevice().SetWorldMatrixAndType(instances[k].xform, instances[k].xformType);
                instances[k].renderer->Render(instances[k].subsetIndex, channels);
            }
            return;
        }
    RenderMeshBatch(instances, count, channels);
}

void MeshRenderer::OnTransformChanged(int flags)
{
    // Flags of 9 contain bit 8 and request a check of the scaled copy; flags of 1 only mark the
    // transform dirty, and the present copy stays in use.
    if ((flags & 8) != 0)
        m_ScaledMeshCheck = true;
    MarkTransformDirty();
}

void MeshRenderer::OnMeshChanged()
{
    // Both flags are needed: the check alone would find the same scale and keep a copy made from
    // the old mesh data.
    m_MeshChanged = true;
    m_ScaledMeshCheck = true;
    MarkTransformDirty();
}

void MeshRenderer::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    DestroyScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subMeshIndex)
{
    Super::SetSubsetIndex(materialIndex, subMeshIndex);
    // Must follow the change, since a non-empty index list makes GetMeshUsedForRendering return an
    // existing scaled copy without any check, and that copy would be drawn in place of the
    // combined mesh.
    DestroyScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_MeshReference = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    // Resolves the reference and stops if the pointer is unchanged. Subset indices are cleared
    // only when another mesh was cached before, so the first mesh after loading keeps the indices
    // read from the file.
    Mesh* mesh = m_MeshReference.Dereference();
    if (mesh == m_CachedMesh)
        return;
    // A static batch does not survive a mesh change.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshCheck = true;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    MarkTransformDirty();
    // The node leaves the former mesh's user list before it joins the new one; with a null mesh it
    // stays in none.
    m_MeshNode.Unlink();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::DestroyScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // The copy is an engine object and goes through DeleteObject, while the small struct around it
    // is plain heap memory.
    if (m_ScaledMesh->mesh != nullptr)
        DeleteObject(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    m_ScaledMeshCheck = false;
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    // A statically batched renderer draws the combined mesh in world space.
    if (!m_ScaledMeshCheck || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : mesh;

    // Cleared before the work, so later calls return straight away until a message or a mesh
    // change sets it again.
    m_ScaledMeshCheck = false;
    Transform* t = GetTransformForRendering();
    Matrix4x4f world, scale;
    scale.SetIdentity();
    float uniformScale = 1.0f;
    // Without a transform the type is 0, which leads to the plain mesh below.
    const int type = t != nullptr ? t->GetWorldMatrixAndScale(world, scale, uniformScale) : 0;
    // Bit 2 of the type marks a non-uniform scale. Without it, or with no vertices to scale, any
    // copy is dropped and the shared mesh is drawn.
    if ((type & 2) == 0 || mesh->GetVertexCount() == 0)
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return mesh;
    }
    // The copy is kept only if it exists, its baked scale still matches and the source mesh is
    // unchanged. A rotated object with the same scale matrix therefore keeps its copy.
    if (m_ScaledMesh != nullptr && MatricesClose(m_ScaledMesh->scale, scale) && !m_MeshChanged)
        return m_ScaledMesh->mesh;

    if (m_ScaledMesh == nullptr)
        m_ScaledMesh = new ScaledMeshData();
    if (m_ScaledMesh->mesh == nullptr)
    {
        // The new mesh gets its defaults and its load call before CopyTransformed fills it. It is
        // made once and refilled on later rebuilds.
        Mesh* copy = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        copy->ResetDefaults();
        copy->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(13);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshChanged = false;
    // The baked scale is stored beside the copy because the next check compares against it. For a
    // scale of (2, 1, 1), a vertex at (1, 1, 1) is stored at (2, 1, 1).
    m_ScaledMesh->scale = scale;
    m_ScaledMesh->mesh->CopyTransformed(*mesh, scale);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& box = m_TransformInfo.localAABB;
    const Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
    {
        box = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // Without subset indices the whole mesh belongs to this renderer, so its own bounds serve.
    if (GetSubsetIndices().empty() || mesh->GetSubMeshCount() == 0)
    {
        box = mesh->GetBounds();
        return;
    }
    const int slots = GetMaterialCount();
    if (slots == 1)
    {
        // A batched renderer draws just its part of the combined mesh; the bounds of the whole
        // mesh would also cover the parts of others.
        box = GetSubMeshClamped(*mesh, GetSubsetIndex(0)).localAABB;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from inverted infinities lets the first box replace both corners without a special
    // case.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (int i = 0; i < slots; ++i)
    {
        const AABB& b = GetSubMeshClamped(*mesh, GetSubsetIndex(i)).localAABB;
        const Vector3f a = b.GetCenter() - b.GetExtent(), c = b.GetCenter() + b.GetExtent();
        lo = Vector3f(std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z));
        hi = Vector3f(std::fmax(hi.x, c.x), std::fmax(hi.y, c.y), std::fmax(hi.z, c.z));
    }
    // Along one axis, boxes with centres 0 and 4 and extent 1 give corners -1 and 5, hence centre
    // 2 and extent 3.
    box = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    // The world matrix must already be on the device. The mesh is fetched here so that a pending
    // scale check happens before the draw.
    Mesh* mesh = GetMeshUsedForRendering();
    if (mesh == nullptr)
        return;
    if (RendererPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMesh(channels, *mesh, subsetIndex);
}

int MeshRenderer::GetStaticBatchIndex() const
{
    // Renderers drawing from the same combined mesh share its instance ID as their batch index; 0
    // stands for not batched.
    if (GetSubsetIndices().empty() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

int MeshRenderer::GetMeshID() const
{
    return m_CachedMesh != nullptr ? (int)m_CachedMesh->GetMeshID() : 0;
}

// ----- Draw functions

void DrawMeshRaw(VBO& vbo, const Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex)
{
    // Clamping an index needs at least one sub-mesh to clamp to.
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& s = GetSubMeshClamped(mesh, subMeshIndex);
    vbo.DrawVBO(channels, s.firstByte, s.indexCount, (PrimitiveType)s.topology, s.firstVertex, s.vertexCount);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex)
{
    // The vertex buffer is requested for the channels that the shader pass reads; if none can be
    // had, nothing is drawn.
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    if (vbo == nullptr)
        return;
    DrawMeshRaw(*vbo, mesh, channels, subMeshIndex);
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex,
                        int transformType)
{
    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved by value, because the setters below replace what the device holds.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Without a current camera the device's present view matrix stays in use.
    if (CameraManager* manager = GetCameraManagerPtr())
        if (Camera* camera = manager->GetCurrentCameraPtr())
            device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMeshIndex == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMesh(channels, mesh, i);
    }
    else
        DrawMesh(channels, mesh, subMeshIndex);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void DrawMeshWithTransformType1(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix,
                                int subMeshIndex)
{
    // Type 1 is passed on unchecked, so the caller must supply a matrix that fits it.
    DrawMeshWithMatrix(channels, mesh, matrix, subMeshIndex, 1);
}

void DrawMeshAtPositionRotation(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                                const Quaternionf& rotation, int subMeshIndex)
{
    Matrix4x4f matrix;
    QuaternionToMatrix4x4(rotation, matrix);
    // The rotation is written first, then the translation goes into elements 12 to 14. A rotation
    // and a translation hold no scale, hence transform type 0.
    matrix.m_Data[12] = position.x;
    matrix.m_Data[13] = position.y;
    matrix.m_Data[14] = position.z;
    DrawMeshWithMatrix(channels, mesh, matrix, subMeshIndex, 0);
}
