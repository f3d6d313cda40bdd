/*
 * Ties renderers to the detail levels of a LODGroup and keeps the group's entry in the global
 * LODGroupManager up to date. Registration computes a world-space point and size, hands them to
 * the manager, then marks each listed renderer's scene node with the group index and a bit mask of
 * its levels. m_LODGroupIndex carries the state: -1 is unregistered, 0 is registered without a
 * manager entry, and a positive value is the index used in manager updates. m_CachedRenderers
 * remembers which renderers were claimed, so they can be released even after the level list has
 * changed.
 */
#include "render/misc/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "render/camera/RendererScene.h"
#include "render/renderers/Renderer.h"

QUARN_IMPLEMENT_ENGINE_CLASS(LODGroup, &LODGroup::InitializeClass, nullptr, &LODGroup::CleanupClass);

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;

void OnLODGroupTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver is cast to Component first because a void pointer must return to the type it
    // came from before the step down to LODGroup.
    static_cast<LODGroup*>(static_cast<Quarn::Component*>(receiver))->OnTransformChanged(data.GetInt());
}

Transform* ComponentTransform(const Quarn::Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(FindComponentWithExactClassID(*go, Transform::kClassID)) : nullptr;
}

SceneNode* NodeOf(Renderer* renderer)
{
    // A renderer outside the scene has no node to mark. Callers look the node up at each use and
    // do not store it.
    if (!renderer->IsInScene() || GetRendererScenePtr() == nullptr)
        return nullptr;
    return &GetRendererScene().GetNode(renderer->GetSceneHandle());
}
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return g_LODGroupManager;
}

template <class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template <class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(renderers, "renderers");
}

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnLODGroupTransformChanged, kIntMessageParameter);
    if (g_LODGroupManager == nullptr)
        g_LODGroupManager = new LODGroupManager();
}

void LODGroup::CleanupClass()
{
    delete g_LODGroupManager;
    // Groups that outlive the manager test this pointer before calling it, so it must not dangle.
    g_LODGroupManager = nullptr;
}

LODGroup::LODGroup(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalReferencePoint(0, 0, 0), m_Size(1.0f), m_ScreenRelativeTransitionHeight(0.0f),
      m_LODs(kMemDynamicArray), m_Enabled(true), m_LODGroupIndex(-1), m_CachedRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
    // Renderers that outlive the group forget it.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->SetLODGroup(nullptr);
}

void LODGroup::ResetDefaults()
{
    Super::ResetDefaults();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::Reset()
{
    Super::Reset();
    static const float kHeights[3] = {0.6f, 0.3f, 0.1f};
    for (float h : kHeights)
    {
        LOD& lod = m_LODs.emplace_back();
        lod.screenRelativeHeight = h;
    }
}

void LODGroup::CheckConsistency()
{
    // Surplus levels are cut off at the end. A level's index becomes a bit position in the nodes'
    // masks, which limits how many can exist.
    Super::CheckConsistency();
    if (m_LODs.size() > (size_t)kMaximumLODLevels)
        m_LODs.resize_initialized((size_t)kMaximumLODLevels);
}

void LODGroup::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Loading may have replaced m_LODs while the group was registered. The old claims are released
    // first, through the cached list, and then rebuilt from the new levels if the object is
    // active.
    UnregisterFromManager();
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        RegisterWithManager();
}

void LODGroup::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    UnregisterFromManager();
}

float LODGroup::GetWorldSpaceScale()
{
    Transform* t = ComponentTransform(*this);
    if (t == nullptr)
        return 1.0f;
    const Vector3f s = t->GetLossyScale();
    // Takes the largest axis without its sign: a scale of (1, -3, 2) gives 3, so an m_Size of 2
    // becomes 6 in world space.
    return std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
}

void LODGroup::RegisterWithManager()
{
    if (m_Enabled && g_LODGroupManager != nullptr)
    {
        Transform* t = ComponentTransform(*this);
        const Vector3f point = t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
        g_LODGroupManager->AddLODGroup(*this, point, m_Size * GetWorldSpaceScale());
    }
    else
        m_LODGroupIndex = 0;
    // Runs after the index is settled, because the nodes receive a copy of it. A disabled group
    // also claims its renderers, with index 0.
    RegisterCachedRenderers();
}

void LODGroup::UnregisterFromManager()
{
    // Makes repeated calls harmless, for example a reload after Deactivate.
    if (m_LODGroupIndex == -1)
        return;
    ClearCachedRenderers();
    // Index 0 has no entry to remove. The index is reset only afterwards, since this test still
    // needs it.
    if (m_LODGroupIndex != 0 && g_LODGroupManager != nullptr)
        g_LODGroupManager->RemoveLODGroup(*this);
    m_LODGroupIndex = -1;
}

void LODGroup::SyncWithManager()
{
    // An unregistered group needs no update; it uses its current values when it next registers.
    if (m_LODGroupIndex == -1)
        return;
    UnregisterFromManager();
    RegisterWithManager();
}

void LODGroup::RegisterCachedRenderers()
{
    for (int i = 0; i < (int)m_LODs.size(); ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = entry.renderer.Dereference();
            if (renderer == nullptr)
                continue;
            // The first listing claims the renderer and assigns the mask outright, which discards
            // any stale bits; later listings in the same group add theirs. A renderer in levels 0
            // and 2 ends with 1 | 4 = 5 and is cached once. If another group holds it, that claim
            // stands and a warning is logged.
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = NodeOf(renderer))
                {
                    node->lodGroup = m_LODGroupIndex;
                    node->lodIndexMask = 1 << i;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (renderer->GetLODGroup() != this)
            {
                char message[512];
                std::snprintf(message, sizeof message,
                              "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                              renderer->GetName(), GetName(), renderer->GetLODGroup()->GetName());
                LogMessage(message, 0, "", 0, kLogModeWarning, renderer->GetInstanceID(), 0);
            }
            else if (SceneNode* node = NodeOf(renderer))
                node->lodIndexMask |= 1 << i;
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    // Walks the claimed renderers and not m_LODs, so renderers held by another group are left
    // alone.
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = NodeOf(renderer))
        {
            node->lodGroup = 0;
            node->lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer* renderer, int& outIndex, int& outMask) const
{
    outIndex = m_LODGroupIndex;
    outMask = 0;
    // Comparing instance IDs avoids resolving the references. A renderer in levels 1 and 2 gives 2
    // | 4 = 6, and an unlisted one gives 0. The limit of 32 keeps the shift within an int.
    const int id = renderer->GetInstanceID();
    for (int i = 0; i < (int)m_LODs.size() && i < 32; ++i)
        for (const LODRenderer& entry : m_LODs[i].renderers)
            if (entry.renderer.GetInstanceID() == id)
                outMask |= 1 << i;
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
        if (m_CachedRenderers[i] == renderer)
        {
            // The last entry fills the hole, so the order of the list is not kept. One removal is
            // enough because a renderer is cached once; its node and group pointer are not changed
            // here.
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
}

void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    // Nodes hold copies of the index, so they must follow a change. Their level masks stay valid.
    for (Renderer* renderer : m_CachedRenderers)
        if (SceneNode* node = NodeOf(renderer))
            node->lodGroup = index;
}

void LODGroup::OnTransformChanged(int changeFlags)
{
    if (m_LODGroupIndex <= 0 || g_LODGroupManager == nullptr)
        return;
    Transform* t = ComponentTransform(*this);
    const Vector3f point = t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
    // With this bit set the size is computed again along with the point; otherwise the cheaper
    // position update is enough.
    if ((changeFlags & 8) != 0)
        g_LODGroupManager->UpdateLODGroupParameters(m_LODGroupIndex, *this, point, m_Size * GetWorldSpaceScale());
    else
        g_LODGroupManager->UpdateLODGroupPosition(m_LODGroupIndex, point);
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    // The group index and the cached renderers are not serialized, as OnAfterLoad builds them
    // again.
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", 0x200000);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlagHideInEditor);
}

QUARN_IMPLEMENT_SERIALIZE(LODGroup)
