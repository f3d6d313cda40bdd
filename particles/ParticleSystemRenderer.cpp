/*
 * Draws a particle system, together with the systems below it that have no renderer of their own,
 * singly through Render or several at once through RenderMultiple. Bounds and particle counts rest
 * on the same set of systems, gathered by CollectDrawnDescendants, and that set must stand still
 * during a draw. Mesh references are loaded into m_Meshes, from which CacheMeshes derives raw
 * pointers and index lists, with user nodes that lead a mesh's deletion back to OnMeshDeleted. The
 * renderer is let into the scene once a system is found on its game object, and visibility changes
 * are passed on to that system.
 */
#include "particles/ParticleSystemRenderer.h"

#include <algorithm>

#include "core/EngineClasses.h"
#include "core/LiveObject.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "particles/ParticleGeometry.h"
#include "particles/ParticleSystem.h"
#include "render/camera/CameraManager.h"

QUARN_IMPLEMENT_ENGINE_CLASS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr,
                             &ParticleSystemRenderer::CleanupClass);

namespace
{
ParticleSystemRenderer& AsRenderer(void* receiver)
{
    // The cast goes through Component first because a void pointer carries no type to adjust from:
    // the receiver must have been passed as a Component pointer.
    return static_cast<ParticleSystemRenderer&>(*static_cast<Quarn::Component*>(receiver));
}

void OnMeshDeleteHandler(void* receiver, int, MessageData& data)
{
    AsRenderer(receiver).OnMeshDeleted(static_cast<Mesh*>(data.GetObject()));
}

ParticleSystem* FindSystem(Quarn::GameObject& gameObject)
{
    // The downcast relies on the exact class ID. With no such component the result stays null,
    // which callers test.
    return static_cast<ParticleSystem*>(Quarn::FindComponentWithExactClassID(gameObject, kParticleSystemClassID));
}

ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    Quarn::GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? FindSystem(*gameObject) : nullptr;
}

// The references of the mesh slots travel as "PPtr<Mesh>".
struct MeshClass
{
    static constexpr int kClassID = kMeshClassID;
};
}  // namespace

ParticleSystemRenderer* GetParticleSystemRenderer(ParticleSystem& system)
{
    Quarn::GameObject* gameObject = system.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(
        Quarn::FindComponentWithExactClassID(*gameObject, kParticleSystemRendererClassID));
}

// Walks depth first and appends a parent before its children, without the starting system itself.
// A child with its own renderer, or with no system, ends the walk on that branch: in A > B > C,
// where only B has a renderer, C is not collected for A either.
void CollectDrawnDescendants(ParticleSystem& system, std::vector<ParticleSystem*>& out)
{
    Quarn::GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        Quarn::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr ||
            Quarn::FindComponentWithExactClassID(*childObject, kParticleSystemRendererClassID) != nullptr)
            continue;
        ParticleSystem* childSystem = FindSystem(*childObject);
        if (childSystem == nullptr)
            continue;
        out.push_back(childSystem);
        CollectDrawnDescendants(*childSystem, out);
    }
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnMeshDeleteHandler, 0);
    BatchRenderer::SetBatchDrawFunction(kRendererParticleSystem, &ParticleSystemRenderer::RenderMultiple);
    // The downcast holds only if the batch renderer asks this about particle renderers.
    BatchRenderer::SetParticleRendersMeshesFunction([](const BaseRenderer& renderer) {
        return static_cast<const ParticleSystemRenderer&>(renderer).GetRenderMode() == kMesh;
    });
}

void ParticleSystemRenderer::CleanupClass()
{
    // Takes back the function pointers set in InitializeClass, so the batch renderer keeps none
    // into this class.
    BatchRenderer::SetBatchDrawFunction(kRendererParticleSystem, nullptr);
    BatchRenderer::SetParticleRendersMeshesFunction(nullptr);
}

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode)
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMeshes[i] = nullptr;
        // The owner is set once here, so CacheMeshes only has to link the nodes.
        m_MeshUserNodes[i].owner = this;
        
    }
    ResetDefaults();
    // The renderer joins the scene only through UpdateSceneRegistration, while a system is there.
    SetAllowedInScene(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    ReleaseMeshCache();
}

// Also runs on nodes that were never linked, as on the first CacheMeshes, so Unlink has to accept
// those.
void ParticleSystemRenderer::ReleaseMeshCache()
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        m_CachedMeshes[i] = nullptr;
        m_MeshUserNodes[i].Unlink();
        m_MeshTriangles[i].clear();
    }
}

void ParticleSystemRenderer::ResetDefaults()
{
    m_RenderMode = kBillboard;
    m_SortMode = kSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_LocalBounds = AABB::zero;
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    ResetDefaults();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Not a number reads as 0 in both.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

void ParticleSystemRenderer::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // The references in m_Meshes are settled only after loading, so the pointers derived from them
    // are taken here.
    CacheMeshes();
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this one sequence, which keeps both sides in the same order. A
    // field added or moved here changes the stored data.
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    // The reinterpret_cast changes only the type name that is transferred; it depends on PPtr
    // having the same layout for both type arguments.
    transfer.Transfer(reinterpret_cast<PPtr<MeshClass>&>(m_Meshes[0]), "m_Mesh");
    transfer.Transfer(reinterpret_cast<PPtr<MeshClass>&>(m_Meshes[1]), "m_Mesh1");
    transfer.Transfer(reinterpret_cast<PPtr<MeshClass>&>(m_Meshes[2]), "m_Mesh2");
    transfer.Transfer(reinterpret_cast<PPtr<MeshClass>&>(m_Meshes[3]), "m_Mesh3");
    // Loaded values get the same limits as in CheckConsistency: a size of -1 becomes 0, a normal
    // direction of 3 becomes 1.
    if constexpr (TransferFunction::kIsReading)
    {
        m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
        m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
    }
}

QUARN_IMPLEMENT_SERIALIZE(ParticleSystemRenderer)
// The value walks of tests and tools read and write a renderer directly.
template void ParticleSystemRenderer::Transfer(BinaryReadTransfer&);
template void ParticleSystemRenderer::Transfer(BinaryWriteTransfer&);

// ---- Mesh cache ----

void ParticleSystemRenderer::CacheMeshes()
{
    // Old links go first, because the refill packs usable meshes to the front and may put another
    // mesh on a node. With slot 0 empty and slot 1 set, the mesh of slot 1 lands at index 0, so
    // cache indices are not slot numbers.
    ReleaseMeshCache();
    int next = 0;
    for (int slot = 0; slot < kMaxMeshes; ++slot)
    {
        Mesh* mesh = m_Meshes[slot].Dereference();
        // Only meshes with exactly one submesh are taken. One with null indices or another
        // topology is still cached, but with an empty triangle list.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const UInt16* indices = mesh->GetSubMeshIndexPointer(0);
        dynamic_array<UInt16>& triangles = m_MeshTriangles[next];
        if (indices != nullptr && subMesh.topology == kPrimitiveTriangles)
            triangles.assign(indices, indices + subMesh.indexCount);
        else if (indices != nullptr && subMesh.topology == kPrimitiveTriangleStrip)
        {
            // The length of the list is known only after conversion, hence the temporary vector. A
            // strip 0 1 2 3 describes two triangles, so six indices; they repeat 16-bit values, so
            // narrowing them back loses nothing.
            std::vector<UInt32> list;
            StripToTriangles(indices, subMesh.indexCount, list);
            triangles.resize_uninitialized(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                triangles[i] = (UInt16)list[i];
        }
        m_CachedMeshes[next] = mesh;
        // The cached pointer does not keep the mesh alive; this link is what lets its deletion
        // reach OnMeshDeleted.
        mesh->AddObjectUser(m_MeshUserNodes[next]);
        ++next;
    }
}

// The loop goes on after a match because the same mesh may sit in several slots. Cleared entries
// are not closed up, so null can stand between cached meshes.
void ParticleSystemRenderer::OnMeshDeleted(Mesh* mesh)
{
    for (int i = 0; i < kMaxMeshes; ++i)
        if (m_CachedMeshes[i] != nullptr && m_CachedMeshes[i] == mesh)
        {
            m_CachedMeshes[i] = nullptr;
            m_MeshUserNodes[i].Unlink();
        }
}

// ---- Scene membership, bounds and visibility ----

void ParticleSystemRenderer::UpdateSceneRegistration()
{
    if (SystemOf(*this) != nullptr)
    {
        // Set before the base class call below, so that the base already finds the renderer
        // allowed.
        SetAllowedInScene(true);
        MarkSceneBoundsDirty();
    }
    Super::UpdateSceneRegistration();
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    // The matrix stays identity, so the transform's position and rotation enter only through
    // worldAABB.
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = 0;
    m_TransformInfo.invScale = 1.0f;
    m_TransformInfo.localAABB = m_LocalBounds;
    m_TransformInfo.worldAABB = GetWorldBounds();
}

// Applies position and rotation but no scale: a box from -1 to 1 on x, unrotated at x = 5, becomes
// 4 to 6 whatever the transform's scale. CombineBounds takes out the same two parts, so the two
// must change together.
AABB ParticleSystemRenderer::GetWorldBounds() const
{
    Transform* transform = GetTransformForRendering();
    if (transform == nullptr)
        return m_LocalBounds;
    AABB world;
    TransformAABBWithPositionRotation(m_LocalBounds, transform->GetPosition(), transform->GetRotation(), world);
    return world;
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    MarkSceneBoundsDirty();
}

// Starts from the root's box and widens it axis by axis: -1 to 1 joined with 0 to 4 gives -1 to 4.
// Stored boxes count even for systems that have no particles at the moment.
void ParticleSystemRenderer::CombineBounds(ParticleSystem& root, MinMaxAABB& box, bool)
{
    Transform* transform = GetTransformForRendering();
    // A box in world space brought into the renderer's space (its position and rotation).
    auto toLocal = [transform](ParticleSystem& system) {
        const ParticleRuntimeState& state = system.GetState();
        AABB bounds(MinMaxAABB(state.boundsMin, state.boundsMax));
        // Boxes of systems that move with the transform are taken as they are. Without a transform
        // a world box also stays unchanged, which fits GetWorldBounds returning the local box in
        // that case.
        if (!system.GetSettings().moveWithTransform && transform != nullptr)
            InverseTransformAABB(bounds, transform->GetPosition(), transform->GetRotation(), bounds);
        return MinMaxAABB(bounds);
    };
    box = toLocal(root);
    std::vector<ParticleSystem*> descendants;
    CollectDrawnDescendants(root, descendants);
    for (ParticleSystem* system : descendants)
    {
        const MinMaxAABB child = toLocal(*system);
        for (int k = 0; k < 3; ++k)
        {
            box.m_Min[k] = std::min(box.m_Min[k], child.m_Min[k]);
            box.m_Max[k] = std::max(box.m_Max[k], child.m_Max[k]);
        }
    }
}

// The renderer's visibility message reaches scripts, which may destroy this renderer (and the
// system): nothing of it is read after that.
void ParticleSystemRenderer::BecameVisible()
{
    const LiveObject self(*this);
    Super::BecameVisible();
    if (!self.IsAlive())
        return;
    // Looked up after the base call, so no pointer to the system is held while scripts run.
    if (ParticleSystem* system = SystemOf(*this))
        system->OnBecameVisible();
}

void ParticleSystemRenderer::BecameInvisible()
{
    const LiveObject self(*this);
    Super::BecameInvisible();
    if (!self.IsAlive())
        return;
    if (ParticleSystem* system = SystemOf(*this))
        system->OnBecameInvisible();
}

// ---- Drawing ----

size_t ParticleSystemRenderer::CountParticles(ParticleSystem& system, bool)
{
    // A system with 100 particles and collected children with 20 and 5 gives 125. Vertex space is
    // sized from this number, so it must cover the same systems as the geometry.
    size_t count = system.GetParticleCount();
    std::vector<ParticleSystem*> descendants;
    CollectDrawnDescendants(system, descendants);
    for (ParticleSystem* child : descendants)
        count += child->GetParticleCount();
    return count;
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Must come before the counts are read, since a job still changing particles could make the
    // count and the geometry disagree.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = SystemOf(*this);
    if (system == nullptr || GetCameraManager().GetCurrentCameraPtr() == nullptr)
        return;
    const size_t count = CountParticles(*system, true);
    if (count != 0)
        BuildGeometry(*system, *this, channels, nullptr, count);
}

namespace
{
ParticleSystemRenderer& RendererOf(const BatchInstance& instance)
{
    // Holds because RenderMultiple is registered for kRendererParticleSystem alone.
    return static_cast<ParticleSystemRenderer&>(*instance.renderer);
}

// One group of a batch: [begin, end) with `total` particles, in one quad chunk when the total fits.
void RenderBatchGroup(const BatchInstance* begin, const BatchInstance* end, size_t total,
                      const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The first entry's property block serves the whole group, so grouped entries must agree on
    // their properties.
    if (begin != end)
        if (RendererPropertyBlock* block = RendererOf(*begin).GetCustomProperties())
            device.SetMaterialProperties(*block);
    const Matrix4x4f savedView = device.GetViewMatrix();
    void* vertices = nullptr;
    // Above the limit no shared chunk is requested and vertices stays null, so BuildGeometry gets
    // no target. RenderMultiple lets this happen only for a single entry. If the chunk cannot be
    // had, the group is not drawn.
    if (total <= (size_t)ParticleSystemRenderer::kMaxParticlesPerGroup &&
        !device.GetDynamicVBO().GetChunk(kParticleQuadChannelMask, (UInt32)(4 * total), 0, kDrawQuads, &vertices,
                                         nullptr))
        return;
    size_t written = 0;
    for (const BatchInstance* entry = begin; entry != end; ++entry)
    {
        ParticleSystemRenderer& renderer = RendererOf(*entry);
        ParticleSystem* system = SystemOf(renderer);
        if (system == nullptr)
            continue;
        const size_t n = ParticleSystemRenderer::CountParticles(*system, true);
        if (n == 0)
            continue;
        // Four vertices per particle: after an entry with 3 particles the next one starts at
        // vertex 12.
        void* at = vertices != nullptr ? (ParticleQuadVertex*)vertices + 4 * written : nullptr;
        ParticleSystemRenderer::BuildGeometry(*system, renderer, channels, at, n);
        written += n;
    }
    if (vertices == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Releases the full requested size, so the counts added up here must equal the total the
    // caller measured. The chunk is released before it is drawn.
    device.GetDynamicVBO().ReleaseChunk((UInt32)(4 * total), 0);
    // The shared quads are drawn without a view transform, so their vertices must already be in
    // view space. The saved matrix is put back afterwards for later draws.
    device.SetViewMatrix(identity);
    device.GetDynamicVBO().DrawChunk(channels);
    // A quad is two triangles and four vertices: 10 particles from 3 entries report 20, 40 and 3.
    // A lone entry saved no draw and is not reported.
    if (end - begin > 1)
        device.AddBatchingStats((int)(2 * total), (int)(4 * total), (int)(end - begin));
    device.SetViewMatrix(savedView);
}
}  // namespace

// Fills groups greedily in the given order. With a limit of 100 and counts 60, 30, 20 and 150, the
// first two are drawn together as 90, then 20 by itself because 150 does not fit beside it, then
// 150 alone.
void ParticleSystemRenderer::RenderMultiple(const BatchInstance* instances, int count, const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    const BatchInstance* group = instances;
    const BatchInstance* end = instances + count;
    size_t total = 0;
    for (const BatchInstance* entry = instances; entry != end;)
    {
        ParticleSystemRenderer& renderer = RendererOf(*entry);
        ParticleSystem* system = SystemOf(renderer);
        if (system == nullptr)
        {
            // The entry stays inside the current group's range and adds nothing to total;
            // RenderBatchGroup skips it again.
            ++entry;
            continue;
        }
        const size_t c = CountParticles(*system, true);
        // Meshes are drawn in chunks of their own: such an entry is drawn alone, between groups.
        if (renderer.GetRenderMode() == kMesh)
        {
            // The pending group is drawn first, which keeps the order of the instances.
            if (total != 0)
                RenderBatchGroup(group, entry, total, channels);
            if (c != 0)
                BuildGeometry(*system, renderer, channels, nullptr, c);
            group = ++entry;
            total = 0;
            continue;
        }
        if (total + c <= (size_t)kMaxParticlesPerGroup)
        {
            total += c;
            ++entry;
            continue;
        }
        if (total != 0)
        {
            RenderBatchGroup(group, entry, total, channels);
            // The entry is not consumed: the loop meets it again with total at 0, where it either
            // opens a new group or is drawn alone below.
            group = entry;
            total = 0;
            continue;
        }
        RenderBatchGroup(entry, entry + 1, c, channels);
        group = ++entry;
    }
    // Draws what was still being gathered when the instances ran out.
    if (total != 0)
        RenderBatchGroup(group, end, total, channels);
}
