/*
 * Ties a component to the renderer scene and keeps its bounds, layer, materials and sorting data
 * up to date there. Registration is deferred: a renderer that should appear joins a global pending
 * list, and UpdatePendingRenderers later gives it a scene handle and fills its node. Leaving
 * happens at once through RemoveFromScene, which can run scripts that destroy the renderer, so its
 * result must be checked before members are touched again. A valid handle means that the renderer
 * is in the scene, and most updates to scene data depend on it.
 */
#include "render/renderers/Renderer.h"

#include <algorithm>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/math/AABB.h"
#include "gfx/material/Material.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "render/camera/RendererScene.h"
#include "render/misc/LODGroup.h"

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Renderer, &Renderer::InitializeClass, nullptr, &Renderer::CleanupClass);

namespace
{
// Renderers waiting for their scene registration (UpdatePendingRenderers), in order.
IntrusiveListLink<Renderer> g_PendingRenderers;

void EnsureListHead()
{
    // A null link means that the head was not set up yet. Linked to itself it is an empty list,
    // which the code below relies on instead of null tests.
    if (g_PendingRenderers.next == nullptr)
        g_PendingRenderers.next = g_PendingRenderers.prev = &g_PendingRenderers;
}

void OnRendererTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Renderer*>(static_cast<Quarn::Component*>(receiver))->MarkTransformDirty();
}

void OnLayersChangedHandler(void* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(static_cast<Quarn::Component*>(receiver));
    // The scene node holds its own copy of the layer. A renderer outside the scene has no node and
    // gets the layer in UpdateSceneNode when it registers.
    if (renderer->IsInScene())
        GetRendererScene().GetNode(renderer->GetSceneHandle()).layer = renderer->GetLayer();
}

// The references of the material list travel as "PPtr<Material>" (the material class's own
// header is not needed for that).
struct MaterialClass
{
    static constexpr int kClassID = kMaterialClassID;
};
// Transfer reinterprets the material array with this element type, so a different size would
// misplace the elements.
static_assert(sizeof(PPtr<MaterialClass>) == sizeof(PPtr<Material>), "one instance ID each");
}

void Renderer::InitializeClass()
{
    EnsureListHead();
    RegisterMessageHandler(kClassID, kTransformChanged, &OnRendererTransformChanged, kIntMessageParameter);
    RegisterMessageHandler(kClassID, kLayerChanged, &OnLayersChangedHandler, 0);
}

void Renderer::CleanupClass()
{
    if (g_PendingRenderers.next == nullptr)
        return;
    // Each Unlink moves the head on to the next node, so the loop ends with an empty list and no
    // renderer still linked to it.
    while (g_PendingRenderers.next != &g_PendingRenderers)
        g_PendingRenderers.next->Unlink();
}

Renderer::Renderer(RendererType type, MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(type), m_SceneHandle(kInvalidSceneHandle), m_PendingNode(this),
      m_Materials(kMemRenderer), m_SubsetIndices(kMemRenderer), m_LODGroup(nullptr), m_Enabled(true),
      m_AllowedInScene(true), m_UseLightProbes(false), m_LastLightProbeTetrahedron(-1), m_SortingLayer(0),
      m_SortingOrder(0)
{
}

Material* Renderer::GetInstantiatedMaterial(int index, bool allowShared)
{
    // An index outside the list counts as a null shared material rather than an error.
    Material* shared = index >= 0 && index < GetMaterialCount() ? m_Materials[index].Dereference() : nullptr;
    Material* own = Material::GetInstantiatedMaterial(shared, *this, allowShared);
    // A negative index has no slot to store into, so the material is only returned.
    if (own == shared || index < 0)
        return own;
    // With one slot and index 3 the list grows to four; slots 1 and 2 hold null references.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    m_Materials[index] = PPtr<Material>(own);
    return own;
}

RendererPropertyBlock* Renderer::GetPropertyBlock()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = new RendererPropertyBlock();
    return m_CustomProperties;
}

Renderer::~Renderer()
{
    // The group keeps pointers to its renderers, so it has to drop this one before the memory
    // goes.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    // Normally the renderer left the scene when it was deactivated; one destroyed without that
    // (a locked scene at the time, a test) must not stay in the table.
    if (m_SceneHandle != kInvalidSceneHandle && GetRendererScenePtr() != nullptr)
    {
        // Removed directly and not through RemoveFromScene, which would send the invisible message
        // from an object already being destroyed.
        GetRendererScene().RemoveRenderer(m_SceneHandle);
        m_SceneHandle = kInvalidSceneHandle;
    }
    m_PendingNode.Unlink();
}

bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !m_AllowedInScene)
        return false;
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Renderer::JoinPendingList()
{
    EnsureListHead();
    // A node that is already last stays put. Any other node, including one in the list that
    // UpdatePendingRenderers is working through, is moved to the end of the global list.
    if (m_PendingNode.IsInList() && m_PendingNode.next == &g_PendingRenderers)
        return;
    m_PendingNode.Unlink();
    m_PendingNode.prev = g_PendingRenderers.prev;
    m_PendingNode.next = &g_PendingRenderers;
    g_PendingRenderers.prev->next = &m_PendingNode;
    g_PendingRenderers.prev = &m_PendingNode;
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged value runs the comparison of wanted and actual scene state again, now
    // with the new enabled flag.
    SetAllowedInScene(m_AllowedInScene);
}

void Renderer::SetAllowedInScene(bool allowed)
{
    m_AllowedInScene = allowed;
    const bool should = ShouldBeInScene();
    // Nothing to do when the state already matches. A renderer disabled while it is still pending
    // also returns here and stays in the list; UpdateSceneRegistration asks ShouldBeInScene again
    // and then leaves it out.
    if (should == (m_SceneHandle != kInvalidSceneHandle))
        return;
    if (should)
        JoinPendingList();
    else
    {
        // False means that a script destroyed this renderer during the removal, so no member may
        // be used after it.
        if (!RemoveFromScene())
            return;
        m_PendingNode.Unlink();
        InvokeEvent(kObjectEventBecameInvisible);
    }
}

bool Renderer::RemoveFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return true;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the invisible message goes out, so a script that calls back into this
    // renderer finds it already outside the scene.
    m_SceneHandle = kInvalidSceneHandle;
    if (!m_IsVisibleInScene)
        return true;
    const LiveObject self(*this);
    BecameInvisible();
    // The LiveObject was made before the message and answers without touching the possibly freed
    // renderer.
    return self.IsAlive();
}

void Renderer::UpdateSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == kInvalidSceneHandle)
    {
        // Without a scene the handle stays invalid, and UpdateSceneNode then returns at once.
        if (RendererScene* scene = GetRendererScenePtr())
            m_SceneHandle = scene->AddRenderer(this);
    }
    UpdateSceneNode();
}

void Renderer::UpdateSceneNode()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    RendererScene& scene = GetRendererScene();
    // The bounds array is indexed by the scene handle. The box is written first and the node's
    // dirty mark is cleared after it.
    scene.GetBounds()[m_SceneHandle] = GetWorldAABB();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.boundsDirty = 0;
    GameObject* go = GetGameObjectPtr();
    // Tests the same mask bit as SetSupportedMessageMask: a mask of 0x18 gives 1, a mask of 0x0F
    // gives 0. The two places must agree.
    node.hasWillRenderObject = go != nullptr && (go->GetSupportedMessages() & 16u) != 0 ? 1 : 0;
    node.layer = GetLayer();
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(this, node.lodGroup, node.lodIndexMask);
    else
    {
        // Without a group both values are reset, so nothing from a former group stays in the node.
        node.lodGroup = 0;
        node.lodIndexMask = 0;
    }
}

void Renderer::UpdatePendingRenderers()
{
    EnsureListHead();
    if (g_PendingRenderers.next == &g_PendingRenderers)
        return;
    // The pass takes the renderers pending when it starts. A renderer that joins the list again
    // from its own registration (a skinned renderer whose bounds follow its bones joins every
    // frame) waits for the next pass instead of being registered again and again in this one.
    IntrusiveListLink<Renderer> taken;
    taken.next = g_PendingRenderers.next;
    taken.prev = g_PendingRenderers.prev;
    // The first and last nodes still point at the global head; they are relinked to the local one
    // before the global list is emptied.
    taken.next->prev = &taken;
    taken.prev->next = &taken;
    g_PendingRenderers.next = g_PendingRenderers.prev = &g_PendingRenderers;
    while (taken.next != &taken)
    {
        Renderer* renderer = taken.next->owner;
        // Unlinked before registering, so that a renderer joining again during the call lands in
        // the global list and not in this one.
        taken.next->Unlink();
        renderer->UpdateSceneRegistration();
    }
    // Leaves the local head unlinked before it goes out of scope.
    taken.next = taken.prev = nullptr;
}

int Renderer::GetPendingRendererCount()
{
    EnsureListHead();
    int count = 0;
    for (IntrusiveListLink<Renderer>* link = g_PendingRenderers.next; link != &g_PendingRenderers; link = link->next)
        ++count;
    return count;
}

void Renderer::SetSupportedMessageMask(uint32_t mask)
{
    // Outside the scene nothing is stored, because UpdateSceneNode reads the game object's mask
    // when the renderer registers.
    if (m_SceneHandle != kInvalidSceneHandle)
        GetRendererScene().GetNode(m_SceneHandle).hasWillRenderObject = (mask & 16u) != 0 ? 1 : 0;
}

void Renderer::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // The pending node is touched only if the renderer survived the invisible message.
    if (RemoveFromScene())
        m_PendingNode.Unlink();
}

void Renderer::BecameVisible()
{
    // The flag is set before the event and the message, so listeners already see the renderer as
    // visible.
    m_IsVisibleInScene = true;
    InvokeEvent(kObjectEventBecameVisible);
    MessageData data;
    SendMessage(kBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    m_IsVisibleInScene = false;
    // The message reaches scripts, which may destroy this renderer (its game object with it).
    const LiveObject self(*this);
    MessageData data;
    SendMessage(kBecameInvisible, data);
    // The event comes after the message, the reverse of BecameVisible, and is skipped if the
    // message destroyed the renderer.
    if (self.IsAlive())
        InvokeEvent(kObjectEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? (int)go->GetLayer() : 0;
}

Transform* Renderer::GetTransformForRendering() const
{
    GameObject* go = GetGameObjectPtr();
    // Only a renderer with subset indices and a batch root uses the root's transform; any other
    // uses the transform of its own game object, or null without one.
    if (m_SubsetIndices.empty() || m_StaticBatchRoot.IsNull())
        return go != nullptr ? static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)) : nullptr;
    return m_StaticBatchRoot.Dereference();
}

void Renderer::UpdateTransformInfo()
{
    Transform* t = GetTransformForRendering();
    // Without a transform the previous matrix and bounds stay as they were.
    if (t == nullptr)
        return;
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = t->ComputeLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // The world box is computed here, from the matrix as it stands, before the scaled case below
    // replaces the matrix and the local box.
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    if (m_TransformInfo.transformType != 0)
    {
        Matrix4x4f scale;
        float uniformScale = 1.0f;
        const int type = t->GetWorldMatrixAndScale(m_TransformInfo.worldMatrix, scale, uniformScale);
        // A uniform scale of 4 gives 0.25; a zero scale falls back to 1.
        m_TransformInfo.invScale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
        if ((type & 2) != 0)
        {
            // The local box is rebuilt from the mesh before the scale is applied, so repeated
            // updates do not scale it twice. It then matches the mesh copy that has the scale
            // baked in.
            UpdateLocalAABB();
            TransformAABB(m_TransformInfo.localAABB, scale, m_TransformInfo.localAABB);
        }
    }
}

int Renderer::GetSubsetIndex(int index) const
{
    // An empty list stands for the identity: slot 2 draws sub-mesh 2. With a filled list the index
    // must be within its size.
    return m_SubsetIndices.empty() ? index : (int)m_SubsetIndices[index];
}

void Renderer::SetSubsetIndex(int materialIndex, int subMeshIndex)
{
    // The first call writes out the identity list. With three materials, setting slot 1 to
    // sub-mesh 5 turns 0, 1, 2 into 0, 5, 2, and from then on the renderer counts as statically
    // batched.
    if (m_SubsetIndices.empty())
        for (int i = 0; i < GetMaterialCount(); ++i)
            m_SubsetIndices.push_back((uint32_t)i);
    if (materialIndex >= 0 && materialIndex < (int)m_SubsetIndices.size())
        m_SubsetIndices[materialIndex] = (uint32_t)subMeshIndex;
    MarkSceneBoundsDirty();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    // New slots start as null references, and the index list is brought to the same length right
    // after.
    m_Materials.resize_initialized((size_t)count, PPtr<Material>());
    SyncSubsetIndices();
    MarkSceneBoundsDirty();
}

void Renderer::SyncSubsetIndices()
{
    if (m_SubsetIndices.empty() || (int)m_SubsetIndices.size() == GetMaterialCount())
        return;
    const int old = (int)m_SubsetIndices.size();
    m_SubsetIndices.resize_initialized((size_t)GetMaterialCount(), 0);
    // Added slots get their own number: indices 5, 6 grown to four slots become 5, 6, 2, 3.
    // Shrinking just cuts the end off.
    for (int i = old; i < GetMaterialCount(); ++i)
        m_SubsetIndices[i] = (uint32_t)i;
    MarkSceneBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Back to the identity mapping, which also ends the use of the static batch root.
    m_SubsetIndices.clear();
    MarkSceneBoundsDirty();
}

void Renderer::MarkSceneBoundsDirty()
{
    // Two marks are kept: this one makes UpdateTransformInfo rebuild the local box, and the
    // scene's own mark tells it that the stored world box is stale.
    m_BoundsDirty = true;
    if (m_SceneHandle != kInvalidSceneHandle && GetRendererScenePtr() != nullptr)
        GetRendererScene().MarkBoundsDirty(m_SceneHandle);
}

void Renderer::MarkTransformDirty()
{
    m_TransformDirty = true;
    MarkSceneBoundsDirty();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    // The layer fills the low 16 bits and the order the high 16: layer 2 with order 3 gives
    // 0x00030002. The casts to uint16_t keep a negative layer from spreading its sign bits into
    // the order.
    m_SortingWord = (int)((uint32_t)(uint16_t)m_SortingLayer | ((uint32_t)(uint16_t)m_SortingOrder << 16));
}

void Renderer::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    if ((mode & 1) == 0)
        SetAllowedInScene(m_AllowedInScene);
    GameObject* go = GetGameObjectPtr();
    // An active object joins even when the renderer is disabled, since registration makes the
    // final decision. One already in the scene has its node refreshed by the same pass.
    if (go != nullptr && go->IsActiveInHierarchy())
        JoinPendingList();
    else
        m_PendingNode.Unlink();
    // Loading writes the two sorting fields without going through the setter, and the combined
    // word is not serialized, so it is rebuilt here.
    m_SortingWord = (int)((uint32_t)(uint16_t)m_SortingLayer | ((uint32_t)(uint16_t)m_SortingOrder << 16));
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data can hold material and index lists of different lengths; the index list is fitted
    // to the materials.
    SyncSubsetIndices();
}

void Renderer::Reset()
{
    Super::Reset();
    // A reset renderer has one material slot; when the list was empty, that slot holds a null
    // reference.
    SetMaterialCount(1);
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    // One sequence serves both writing and reading, so moving a call changes the binary layout.
    // Derived renderers put these fields ahead of their own.
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagHideInEditor);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(reinterpret_cast<dynamic_array<PPtr<MaterialClass>>&>(m_Materials), "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaFlagHideInEditor);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaFlagHideInEditor);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    // Pads after the flag so that the reference that follows starts on an aligned offset in the
    // stream.
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kMetaFlagHideInEditor);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaFlagHideInEditor);
}

QUARN_IMPLEMENT_SERIALIZE(Renderer)

// The derived renderers (mesh, skinned mesh, particle, cloth, sprite) start their field walks with
// this one, from their own files: the walk is instantiated here for each transfer, not left to
// whatever this file's object happens to keep out of line.
template void Renderer::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Renderer::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Renderer::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Renderer::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
