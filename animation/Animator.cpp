/*
 * Runs one animated object from its avatar and controller assets: CreateBindings builds the
 * memory, input, workspace and output blocks that evaluation needs, and ClearBindings gives them
 * back. Static jobs take the Animator as a void pointer; UpdateJob evaluates the controller and
 * the frame's motion, and WriteSkeletonPoseJob later puts the result into transforms or a pose
 * buffer. The steps that can reach scripts or other components (FireAnimationEvents, ApplyMotion,
 * WriteOutput) have quiet variants that first test whether anyone would notice. The avatar
 * position m_AvatarX ties these together: motion advances it, the transform follows it, and the
 * transform's final pose is copied back into it. Messages about changed assets drop the bindings,
 * since these point straight into asset data.
 */
#include "animation/Animator.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "animation/AnimationClip.h"
#include "animation/AnimatorManager.h"
#include "animation/ClipSetBindings.h"
#include "animation/KinervaAnimation.h"
#include "animation/NameHash.h"
#include "animation/kinerva/HumanOutput.h"
#include "animation/kinerva/MuscleNames.h"
#include "animation/kinerva/RootMotion.h"
#include "animation/kinerva/Skeleton.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameManager.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/LiveObject.h"
#include "core/MessageHandler.h"
#include "core/Transform.h"
#include "core/serialize/TypeTree.h"
#include "player/TimeManager.h"
#include "render/renderers/Renderer.h"

using namespace kinerva;

namespace
{
// Gives null both for a component without a game object and for a game object without a transform,
// so callers test this one result.
Transform* TransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(FindComponentOfClass(*gameObject, kTransformClassID)) : nullptr;
}

// The message table stores plain functions, so each handler gets the animator as a void pointer
// and casts it back. The integer carried is the set of change bits that
// Animator::OnTransformChanged reads.
void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt());
}

// Shared by the controller, motion and avatar messages. The bindings keep raw pointers into those
// assets, so they are dropped whole; CreateBindings has to run again before there is anything to
// evaluate.
void OnAssetChangedMessage(void* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearBindings(); }

// A renderer added later must count for visibility too. SetupCulling rebuilds the whole list, so
// no renderer is entered twice.
void OnDidAddComponentMessage(void* receiver, int, MessageData& data)
{
    Object* added = data.GetObject();
    if (added != nullptr && IsDerivedFrom(added->GetClassID(), kRendererClassID))
        static_cast<Animator*>(receiver)->SetupCulling();
}

// The fourth components are fixed at 0 for the position and 1 for the scale. SamePoseBits compares
// all 16 bytes of the position, so other code that fills m_AvatarX has to keep the same 0.
xform WorldXform(Transform& transform)
{
    xform x;
    const Vector3f p = transform.GetPosition();
    const Quaternionf q = transform.GetRotation();
    const Vector3f s = transform.GetLossyScale();
    x.t = float4(p.x, p.y, p.z, 0);
    x.q = float4(q.x, q.y, q.z, q.w);
    x.s = float4(s.x, s.y, s.z, 1);
    return x;
}

// Expects a unit quaternion; UpdateJob normalizes first. A quarter turn about z, q = (0, 0,
// 0.7071, 0.7071), with v = (1, 0, 0) gives c = (0, 0.7071, 0) and d = (-0.5, 0, 0), so the result
// is (0, 1, 0).
float4 Rotate(const float4& q, const float4& v)
{
    // v + 2w (u x v) + 2 u x (u x v)
    const float cx = q.y * v.z - q.z * v.y, cy = q.z * v.x - q.x * v.z, cz = q.x * v.y - q.y * v.x;
    const float dx = q.y * cz - q.z * cy, dy = q.z * cx - q.x * cz, dz = q.x * cy - q.y * cx;
    return float4(v.x + 2 * (q.w * cx + dx), v.y + 2 * (q.w * cy + dy), v.z + 2 * (q.w * cz + dz), 0);
}

// The number of skeleton nodes matched below a candidate (node 0 is the candidate itself).
int ScoreHierarchy(Transform& candidate, const Skeleton& skeleton)
{
    const uint32_t count = skeleton.m_NodeCount;
    std::vector<Transform*> matched(count, nullptr);
    std::vector<uint32_t> states(count, kNameHashInitialState);
    std::vector<int> childrenMatched(count, 0);
    // The candidate counts as node 0 whatever its name is, so the score is at least 1. Its name is
    // left out of the paths too: states[0] stays at the initial hash state.
    matched[0] = &candidate;
    int score = 1;
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = skeleton.ParentOf(int32_t(i));
        // Nodes are visited in index order, so a parent must have a lower index than its children
        // to be known here. A node whose parent was not matched is skipped, and with it everything
        // below.
        if (parent < 0 || uint32_t(parent) >= i || matched[parent] == nullptr)
            continue;
        Transform& parentTransform = *matched[parent];
        const int children = parentTransform.GetChildrenCount();
        const uint32_t id = skeleton.m_ID.Get()[i];
        for (int k = 0; k < children; ++k)
        {
            // The search starts after as many children as were already matched, so siblings in the
            // same order on both sides are found at the first try. With 3 children and 1 matched,
            // the order is 1, 2, 0. The remainder is taken only inside the loop, where children is
            // above zero.
            const int index = (childrenMatched[parent] + k) % children;
            Transform* child = parentTransform.GetChild(index);
            if (child == nullptr)
                continue;
            const uint32_t state = AppendPathComponent(states[parent], child->GetGameObject().GetName());
            // The skeleton's IDs are the inverted form of the running hash. The uninverted state
            // is what gets stored, because the paths of deeper nodes are built by appending to it.
            if (~state == id)
            {
                matched[i] = child;
                states[i] = state;
                ++childrenMatched[parent];
                ++score;
                break;
            }
        }
    }
    return score;
}

// Used when the skeleton's transforms are not in the scene: only the candidate's direct children
// are compared, by plain name and not by path. The score can be 0, unlike that of ScoreHierarchy.
int ScoreExposed(Transform& candidate, const AvatarConstant& avatar)
{
    int score = 0;
    for (int c = 0; c < candidate.GetChildrenCount(); ++c)
        if (Transform* child = candidate.GetChild(c))
        {
            const uint32_t id = HashName(child->GetGameObject().GetName());
            for (uint32_t n = 0; n < avatar.m_SkeletonNameIDArray.m_Count; ++n)
                score += avatar.m_SkeletonNameIDArray[n] == id ? 1 : 0;
        }
    return score;
}

// Lists a transform before its children, so a transform's whole subtree follows it without gaps.
// The early stop in FindAvatarRoot relies on this order. The recursion goes as deep as the
// hierarchy.
void CollectDepthFirst(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
        if (Transform* child = transform.GetChild(c))
            CollectDepthFirst(*child, out);
}
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass);

void Animator::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedMessage, kIntMessageParameter);
    // These three messages share one handler, because a change to any of the assets makes the
    // bindings stale in the same way.
    RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &OnAssetChangedMessage, 0);
    RegisterMessageHandler(kClassID, kDidModifyMotion, &OnAssetChangedMessage, 0);
    RegisterMessageHandler(kClassID, kDidModifyAvatar, &OnAssetChangedMessage, 0);
    RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponentMessage, kDidAddComponent.parameterKind);
    AnimatorManager::Initialize();
    InstallKinervaAnimation();
    BuildNameHashTable();
    BuildMuscleCurveNames();
}

void Animator::CleanupClass()
{
    // Undone in the reverse order of InitializeClass, so the manager still exists while the
    // animation hooks are removed.
    UninstallKinervaAnimation();
    AnimatorManager::Cleanup();
}

// The output buffer is also used for the local pose, so it is handed out only while
// m_SkeletonPoseOutputReady is set. WriteSkeletonPoseJob sets the flag after it has turned the
// pose into global space; SetVisible clears it before a fresh evaluation.
const SkeletonPose* Animator::GetGlobalSpaceSkeletonPose() const
{
    const AnimatorBindings& b = m_Bindings;
    return b.memory != nullptr && b.memory->m_SkeletonPoseOutputReady && b.output != nullptr
               ? b.output->m_SkeletonPoseOutput
               : nullptr;
}

Animator::Animator(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Renderers(kMemDynamicArray), m_AvatarNode(this), m_ControllerNode(this)
{
}

// The renderers hold this animator's address as event data, and the assets' user lists hold its
// two nodes, so both ties have to be cut before the memory goes away.
Animator::~Animator()
{
    ClearBindings();
    UnregisterRenderers();
    CrossReferenceNode::Unlink(m_AvatarNode);
    CrossReferenceNode::Unlink(m_ControllerNode);
}

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    // The strings below are the names the fields are stored under, so renaming one would part it
    // from data already saved.
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaFlagDontAnimate);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics", kMetaFlagDontAnimate);
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaFlagDontAnimate);
}

QUARN_IMPLEMENT_SERIALIZE(Animator)

void Animator::ResetDefaults()
{
    m_CullingMode = kCullingAlwaysAnimate;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
    m_HasTransformHierarchy = true;
}

// SetupCulling sets the visibility directly, without the extra evaluation SetVisible can make. The
// registration comes last, so the manager is handed an animator that has already been bound.
void Animator::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    CreateBindings();
    SetupCulling();
    UpdateManagerRegistration();
}

// CreateBindings and SetupCulling return at once while the animator is inactive, so what is
// released here stays released until it is active again.
void Animator::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    ClearBindings();
    UnregisterRenderers();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

// The manager registration is left alone, since it depends on the controller and not on the
// avatar. While inactive only the reference is stored, and the bindings wait for the next
// CreateBindings.
void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = PPtr<Avatar>(avatar);
    CreateBindings();
}

void Animator::SetController(RuntimeAnimatorController* controller)
{
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    CreateBindings();
    // Having a controller is one of the conditions for being listed, so setting or removing it can
    // move the animator into or out of the manager.
    UpdateManagerRegistration();
}

void Animator::SetCullingMode(int mode)
{
    m_CullingMode = mode;
    SetupCulling();
}

void Animator::SetAnimatePhysics(bool animatePhysics)
{
    if (animatePhysics == m_AnimatePhysics)
        return;
    // There is one list index for frame steps and one for physics steps. The animator leaves its
    // list while the old flag still holds; UpdateManagerRegistration then finds it unlisted and
    // adds it under the new flag.
    RemoveFromManager();
    m_AnimatePhysics = animatePhysics;
    UpdateManagerRegistration();
}

bool Animator::AvatarIsHuman() const
{
    const Avatar* avatar = m_Avatar.Dereference();
    return avatar != nullptr && avatar->IsHuman();
}

// ----- Bindings ---------------------------------------------------------------------------------------

void Animator::CreateBindings()
{
    // This test comes before ClearBindings, so a call on an inactive animator changes nothing at
    // all.
    if (!IsActive())
        return;
    ClearBindings();
    const AvatarConstant* avatarConstant = nullptr;
    if (Avatar* avatar = m_Avatar.Dereference())
    {
        avatarConstant = avatar->GetAsset();
        // The node enters the avatar's list of users here and is taken out again by ClearBindings,
        // so each rebuild starts from an unlinked node.
        CrossReferenceNode::Link(avatar->GetUsers(), m_AvatarNode);
    }
    // Has to run before BindController, which needs the avatar constant, the avatar memory and the
    // root found here. A null constant is allowed and leads to an empty avatar.
    m_AvatarRoot = BindAvatar(avatarConstant, m_Bindings, m_Allocator);
    if (RuntimeAnimatorController* controller = m_Controller.Dereference())
    {
        CrossReferenceNode::Link(controller->GetUsers(), m_ControllerNode);
        const ControllerConstant* constant = controller->GetAsset();
        const ClipSetBindings* bindings = static_cast<const ClipSetBindings*>(controller->GetAnimationSetBindings());
        // The link above is made before this test, so a controller without usable data is still
        // linked to the animator, only without controller bindings.
        if (constant != nullptr && bindings != nullptr && bindings->animationSet != nullptr)
            BindController(*constant, *bindings, m_AvatarRoot, m_Bindings, m_Allocator);
    }
}

// Makes the blocks that depend on the avatar alone and returns the transform the avatar is bound
// to. With an avatar asset the constant is borrowed: ownsAvatarConstant stays false and
// ReleaseBindings leaves it alone.
Transform* Animator::BindAvatar(const AvatarConstant* constant, AnimatorBindings& b, memory::Allocator& allocator)
{
    if (constant == nullptr)
    {
        // Without an avatar an empty constant is built, so the later steps can count on having
        // one. It belongs to the bindings, which is why ownsAvatarConstant is set for
        // ReleaseBindings.
        b.avatarConstant =
            CreateAvatarConstantRuntime(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        b.ownsAvatarConstant = true;
    }
    else
        b.avatarConstant = const_cast<AvatarConstant*>(constant);
    if (b.avatarConstant == nullptr)
        return nullptr;
    b.memory = CreateAvatarMemory(*b.avatarConstant, allocator);
    b.input = CreateAvatarInput(*b.avatarConstant, allocator);
    b.workspace = CreateAvatarWorkspace(*b.avatarConstant, allocator);
    b.output = CreateAvatarOutput(*b.avatarConstant, m_HasTransformHierarchy, allocator);
    Transform* root = FindAvatarRoot(b.avatarConstant);
    // With a hierarchy the skeleton's nodes are bound to scene transforms; without one only the
    // exposed transforms are. WriteOutput and WriteSkeletonPoseJob branch on the same flag, so the
    // bindings have to be made anew if it changes.
    if (root != nullptr && b.avatarConstant->m_AvatarSkeleton.Get() != nullptr)
        b.transformBindings = m_HasTransformHierarchy ? BindAvatarSkeleton(*root, *b.avatarConstant, allocator)
                                                      : BindExposedTransforms(*root, *b.avatarConstant, allocator);
    // The first evaluation starts from where the object stands in the world. This is the
    // animator's own transform, which need not be the avatar root.
    if (Transform* transform = TransformOf(*this); transform != nullptr && b.memory != nullptr)
        b.memory->m_AvatarX = WorldXform(*transform);
    return root;
}

// Adds the blocks that depend on the controller. It can stop part way and leave some of them null,
// so whoever uses the bindings must test for that.
void Animator::BindController(const ControllerConstant& controller, const ClipSetBindings& clipSet,
                              Transform* avatarRoot, AnimatorBindings& b, memory::Allocator& allocator)
{
    if (b.avatarConstant == nullptr || b.memory == nullptr || avatarRoot == nullptr)
        return;
    b.controller = &controller;
    // Binding the clips' values to the scene fixes the value layout, and that layout sizes the
    // controller memory, the controller workspace and the dynamic values below. So this step comes
    // first, and without a layout nothing further is made.
    b.genericBindings = BindSceneValues(clipSet, *avatarRoot, b.avatarConstant, controller, allocator, Layout());
    if (b.genericBindings == nullptr || b.genericBindings->data.constant == nullptr)
        return;
    const ValueArrayConstant& layout = *b.genericBindings->data.constant;
    b.controllerMemory = CreateControllerMemory(controller, AvatarHasHuman(*b.avatarConstant),
                                                AvatarHasRootMotion(*b.avatarConstant), layout, allocator);
    // The avatar memory now refers to the controller memory, while b.controllerMemory keeps the
    // pointer for direct use and for the release.
    b.memory->m_ControllerMemory.Set(b.controllerMemory);
    b.setMemory = CreateAnimationSetMemory(*clipSet.animationSet, false, allocator);
    if (b.workspace != nullptr)
        b.workspace->m_ControllerWorkspace =
            CreateControllerWorkspace(controller, *b.avatarConstant, *clipSet.animationSet, layout, allocator);
    if (b.output != nullptr)
        b.output->m_DynamicValuesOutput = CreateValueArray(layout, allocator);
    // True only when both the controller workspace and the dynamic value array exist. Either can
    // be absent, because its parent block was not made or its own creation gave null.
    b.controllerPartsMade = b.workspace != nullptr && b.workspace->m_ControllerWorkspace != nullptr &&
                            b.output != nullptr && b.output->m_DynamicValuesOutput != nullptr;
    // One entry for each controller layer.
    if (b.input != nullptr)
        b.input->m_GotoStateInfos =
            blob_detail::NewArray<GotoStateInfo>(allocator, controller.m_LayerArray.m_Count, 4);
    if (b.controllerMemory != nullptr)
    {
        const AnimationSet* set = clipSet.animationSet;
        // The callback captures nothing, so the animation set travels through the void context.
        // The const_cast only serves that parameter: the callback casts back to const and just
        // reads.
        InitializeNodeDurations(
            controller,
            [](void* context, uint32_t layer, uint32_t slot) {
                const AnimationSet& s = *static_cast<const AnimationSet*>(context);
                // A slot without a clip lasts 0 seconds. A clip that starts at 0.5 and stops at
                // 2.0 lasts 1.5.
                const ClipMuscleConstant* clip = s.m_ClipSlots[layer][slot].m_Clip;
                return clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
            },
            const_cast<AnimationSet*>(set), *b.controllerMemory);
    }
}

void Animator::ReleaseBindings(AnimatorBindings& b, memory::Allocator& allocator)
{
    DestroyAnimationSetMemory(b.setMemory, allocator);
    // A compacted memory holds the controller memory inside its one block.
    if (b.avatarMemorySize == 0)
        DestroyControllerMemory(b.controllerMemory, allocator);
    ReleaseSceneValueBindings(b.genericBindings, allocator);
    ReleaseAvatarSkeletonBinding(b.transformBindings, allocator);
    // The controller workspace is reached through the avatar workspace, so it has to be destroyed
    // before DestroyAvatarWorkspace frees the pointer to it.
    if (b.workspace != nullptr)
        DestroyControllerWorkspace(b.workspace->m_ControllerWorkspace, allocator);
    DestroyAvatarOutput(b.output, allocator);
    DestroyAvatarInput(b.input, allocator);
    memory::FreeBlock(b.memory, allocator);
    DestroyAvatarWorkspace(b.workspace, allocator);
    // The constant goes last, after the blocks that were made from it, and only when BindAvatar
    // built it. One that came from the avatar asset stays with the asset.
    if (b.ownsAvatarConstant)
        DestroyAvatarConstantRuntime(b.avatarConstant, allocator);
    // Resets every pointer, so a repeated release, such as Deactivate followed by the destructor,
    // has no old block to free twice.
    b = AnimatorBindings{};
}

void Animator::ClearBindings()
{
    // Listeners are told first, while the bindings still exist, so they can let go of what they
    // took from them. The event is sent even when nothing was bound.
    InvokeEvent(kObjectEventAnimatorBindingsCleared);
    ReleaseSamplingArena();
    ReleaseBindings(m_Bindings, m_Allocator);
    m_AvatarRoot = nullptr;
    CrossReferenceNode::Unlink(m_AvatarNode);
    CrossReferenceNode::Unlink(m_ControllerNode);
}

Transform* Animator::FindAvatarRoot() { return FindAvatarRoot(m_Bindings.avatarConstant); }

// Scores each transform at or below the animator's own as a possible root of the skeleton and
// takes the best. Without a skeleton to compare, or without a match, the animator's own transform
// is the root.
Transform* Animator::FindAvatarRoot(const AvatarConstant* avatar)
{
    Transform* own = TransformOf(*this);
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (own == nullptr || skeleton == nullptr || skeleton->m_NodeCount == 0)
        return own;
    std::vector<Transform*> candidates;
    CollectDepthFirst(*own, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // In depth-first order a candidate's subtree lies entirely within the entries from i on,
        // which bounds its score. With 10 candidates and a best score of 4, the search stops at i
        // = 6, where at most 4 transforms are left.
        if (bestScore >= int(candidates.size() - i))
            break;
        const int score = m_HasTransformHierarchy ? ScoreHierarchy(*candidates[i], *skeleton)
                                                  : ScoreExposed(*candidates[i], *avatar);
        // Only a strictly better score replaces the best, so of equal candidates the first in
        // depth-first order wins, and a parent is preferred to its child.
        if (score > bestScore)
        {
            bestScore = score;
            best = candidates[i];
        }
    }
    return best != nullptr ? best : own;
}

// ----- Culling and registration -----------------------------------------------------------------------

void Animator::SetupCulling()
{
    if (!IsActive())
        return;
    // Drops the old list and its events first, so the rebuild below does not register a renderer
    // twice.
    UnregisterRenderers();
    if (m_CullingMode != kCullingBasedOnRenderers)
    {
        // The other culling modes watch no renderers, so the animator simply counts as visible. A
        // value left over from renderer culling must not survive the change of mode.
        m_Visible = true;
        return;
    }
    std::vector<Transform*> transforms;
    if (Transform* own = TransformOf(*this))
        CollectDepthFirst(*own, transforms);
    // Takes one renderer for each game object, at the animator's own transform and below.
    for (Transform* transform : transforms)
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (Component* renderer = FindComponentOfClass(*owner, kRendererClassID))
            {
                m_Renderers.push_back(static_cast<Renderer*>(renderer));
                renderer->AddEvent(&Animator::OnRendererEvent, this);
            }
    // With no renderer in the list the animator ends up not visible. m_Visible is set directly, so
    // setting up culling does not cause an evaluation.
    bool visible = false;
    for (Renderer* renderer : m_Renderers)
        visible = visible || renderer->IsVisibleInScene();
    m_Visible = visible;
}

void Animator::UnregisterRenderers()
{
    // The callback and user data must be the same pair that SetupCulling gave to AddEvent, since
    // that pair is what identifies the registration.
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_Renderers.clear();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // One renderer going out of view does not hide the animator while another is still seen, so
    // the whole list is asked again.
    auto anyVisible = [&animator] {
        for (Renderer* renderer : animator.m_Renderers)
            if (renderer->IsVisibleInScene())
                return true;
        return false;
    };
    if (kind == kObjectEventBecameVisible)
        animator.SetVisible(true);
    else if (kind == kObjectEventBecameInvisible)
        animator.SetVisible(anyVisible());
    else if (kind == kObjectEventWillDestroy)
    {
        dynamic_array<Renderer*>& list = animator.m_Renderers;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == sender)
            {
                // The order of the list does not matter, so the last entry fills the gap. The
                // dying renderer has to be out of the list before anyVisible goes through it.
                list[i] = list.back();
                list.pop_back();
                break;
            }
        animator.SetVisible(anyVisible());
    }
}

void Animator::SetVisible(bool visible)
{
    const bool wasVisible = m_Visible;
    m_Visible = visible;
    // Only the change from hidden to visible goes on, and only in a playing application for an
    // animator the manager has listed. The new value is already stored, so leaving here still
    // records it.
    if (wasVisible || !visible || !IsApplicationPlaying() || (m_FrameListIndex < 0 && m_PhysicsListIndex < 0))
        return;
    TimeManager* time = GetTimeManagerPtr();
    // The evaluation uses the step of the loop the animator belongs to, fixed or per frame. A zero
    // step, or no time manager, means no evaluation.
    const float dt = time == nullptr ? 0.0f : (m_AnimatePhysics ? time->GetFixedDeltaTime() : time->GetDeltaTime());
    if (dt == 0.0f || !IsReady())
        return;
    // Posed in the frame it comes back into view.
    AvatarMemory& memory = *m_Bindings.memory;
    // The old flag is saved and passed on to the evaluation, while the memory itself is marked as
    // being at its first evaluation. The ready flag is cleared as well, so a pose from before the
    // animator was hidden is not handed out as current.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    AnimatorManager::EvaluateAnimators(&self, 1, dt, firstEval, true);
}

void Animator::UpdateManagerRegistration()
{
    // A negative index means not in that list. Nothing happens when the listing already agrees
    // with what is wanted, so this can be called after any change.
    const bool shouldList = HasController() && IsAddedToManager();
    const bool listed = m_FrameListIndex >= 0 || m_PhysicsListIndex >= 0;
    if (shouldList && !listed)
        AddToManager();
    else if (!shouldList && listed)
        RemoveFromManager();
}

// ----- Frame steps ----------------------------------------------------------------------------------

bool Animator::HasRootMotionInPlay() const
{
    // Says whether the avatar can yield root motion: a human one, or one with a root motion node.
    // Whether that motion is applied to the object is the separate choice of m_ApplyRootMotion.
    const AvatarConstant* avatar = m_Bindings.avatarConstant;
    return avatar != nullptr && (AvatarHasHuman(*avatar) || AvatarHasRootMotion(*avatar));
}

void Animator::PrepareDeltaTime(float dt)
{
    // Rewinding a recording plays the recorder back; playback evaluates from the restored frame
    // over the rest of the way to the time it asked for.
    const bool rewinding = m_RecorderMode == kRecorderRecord && m_Speed < 0;
    // With the cursor at 2.0, a step of 0.1 and a speed of -1, playback goes to 1.9.
    if (rewinding)
        PlaybackRecorder(m_Recorder.GetCursorTime() + dt * m_Speed);
    else if (m_Bindings.input != nullptr)
        m_Bindings.input->m_DeltaTime = dt * m_Speed;
    // In playback this replaces the step written just above. The pending step is used once and
    // then zeroed, so a frame without a new playback request evaluates with a step of 0 and holds
    // the pose.
    if (rewinding || m_RecorderMode == kRecorderPlayback)
    {
        if (m_Bindings.input != nullptr)
            m_Bindings.input->m_DeltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0;
    }
}

// Evaluates the controller and the avatar, then works out the frame's motion in world space. The
// bindings are used without null tests, so it may run only for an animator whose controller
// bindings are complete.
int Animator::UpdateJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    AnimatorBindings& b = animator.m_Bindings;
    // Cleared first, so an avatar without root motion, which leaves early below, reports no
    // movement and not that of an earlier frame.
    animator.m_DeltaPosition = Vector3f(0, 0, 0);
    animator.m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    EvaluateController(*b.avatarConstant, *b.input, *b.output, *b.memory, *b.workspace, b.controller);
    EvaluateAvatar(b.genericBindings->data, *b.input, *b.output, *b.memory, *b.workspace, *b.setMemory);
    const AvatarConstant& avatar = *b.avatarConstant;
    const MotionOutput* motion = b.output->m_MotionOutput;
    if (motion == nullptr || !(AvatarHasHuman(avatar) || AvatarHasRootMotion(avatar)))
        return 0;
    // x refers into the avatar memory, which IntegrateRootMotion changes at the end. The deltas
    // have to be worked out before that call, because they use the rotation and scale from the
    // start of the frame.
    const xform& x = b.memory->m_AvatarX;
    const float scale = AvatarHasHuman(avatar) ? avatar.m_Human->m_Scale : 1.0f;
    const float4 q = NormalizeQuaternionFast(x.q);
    // The clip's motion is in avatar space, so it is scaled and then turned into the world. A
    // motion of 0.1 along z with an avatar scale of 2 and a human scale of 0.9 becomes 0.18; with
    // the avatar turned a quarter about y, it ends up as 0.18 along x.
    const float4 local(motion->m_DX.t.x * x.s.x * scale, motion->m_DX.t.y * x.s.y * scale,
                       motion->m_DX.t.z * x.s.z * scale, 0);
    const float4 d = Rotate(q, local);
    const float4 r = NormalizeQuaternionFast(motion->m_DX.q);
    animator.m_DeltaPosition = Vector3f(d.x, d.y, d.z);
    animator.m_DeltaRotation = Quaternionf(r.x, r.y, r.z, r.w);
    // The avatar root moves by the frame's motion.
    IntegrateRootMotion(avatar, *b.input, *b.output, *b.memory);
    return 0;
}

// Sends the events of the clips the last evaluation played, each clip over the stretch of time it
// covered in that step.
void Animator::FireAnimationEvents()
{
    if (!m_FireEvents || m_Bindings.workspace == nullptr || m_Bindings.workspace->m_ControllerWorkspace == nullptr)
        return;
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    if (controller == nullptr)
        return;
    const ControllerWorkspace& cw = *m_Bindings.workspace->m_ControllerWorkspace;
    if (cw.m_ClipInfoCount == 0)
        return;
    // The events reach scripts, which may destroy this animator or change its bindings and
    // controller: the clips are gone through only while all of them stay.
    const LiveObject self(*this);
    const LiveObject controllerAlive(*controller);
    for (uint32_t i = 0; i < cw.m_ClipInfoCount; ++i)
    {
        const LayerClipInfo& info = cw.m_ClipInfos[i];
        // A negative index marks an entry without a clip.
        if (info.m_ClipIndex < 0)
            continue;
        AnimationClip* clip = controller->GetAnimationClip(size_t(info.m_ClipIndex));
        if (clip == nullptr || clip->GetEvents().empty())
            continue;
        // For a clip played backwards the two times change places. Going back from 0.8 to 0.6 asks
        // for the events between 0.6 and 0.8.
        if (info.m_Reverse)
            clip->FireEvents(info.m_ClipTime, info.m_PreviousClipTime, *this);
        else
            clip->FireEvents(info.m_PreviousClipTime, info.m_ClipTime, *this);
        // The order matters: members may be read only once self is known to be alive. cw may be
        // gone by now, so only its address is compared, and the loop reads the next entry only
        // when the workspace is still the same one.
        if (!self.IsAlive() || !controllerAlive.IsAlive() || m_Controller.Dereference() != controller ||
            m_Bindings.workspace == nullptr || m_Bindings.workspace->m_ControllerWorkspace != &cw)
            return;
    }
}

namespace
{
// True when a component of the game object has a handler for the message (it would be called).
bool AnyComponentTakes(const GameObject& gameObject, const EngineMessage& message)
{
    const MessageHandlerTable* table = GetMessageHandlerTable();
    if (table == nullptr)
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (table->HasSupport(message.index, gameObject.GetComponentClassIDAtIndex(i)))
            return true;
    return false;
}
}  // namespace

// Does the work of FireAnimationEvents and ApplyMotion when no one else would notice it. False is
// returned before anything is written, so the caller can then run both steps in full.
bool Animator::TryQuietUpdateSteps()
{
    // The events: none of the clips played has any.
    if (m_FireEvents && m_Bindings.workspace != nullptr && m_Bindings.workspace->m_ControllerWorkspace != nullptr)
    {
        const ControllerWorkspace& cw = *m_Bindings.workspace->m_ControllerWorkspace;
        RuntimeAnimatorController* controller = cw.m_ClipInfoCount != 0 ? m_Controller.Dereference() : nullptr;
        for (uint32_t i = 0; controller != nullptr && i < cw.m_ClipInfoCount; ++i)
        {
            const LayerClipInfo& info = cw.m_ClipInfos[i];
            AnimationClip* clip = info.m_ClipIndex >= 0 ? controller->GetAnimationClip(size_t(info.m_ClipIndex)) : nullptr;
            if (clip != nullptr && !clip->GetEvents().empty())
                return false;
        }
    }
    // The move, as ApplyMotion makes it.
    Transform* transform = TransformOf(*this);
    GameObject* gameObject = GetGameObjectPtr();
    // ApplyMotion does nothing in these cases either, so there is no work left and the answer is
    // true.
    if (transform == nullptr || gameObject == nullptr || m_Bindings.memory == nullptr)
        return true;
    if (RecorderDrivesMotion())
        return false;
    if (gameObject->WillHandleMessage(kAnimatorMove))
        return false;
    if (m_ApplyRootMotion && (HasRootMotionInPlay() || AnyComponentTakes(*gameObject, kAnimatorMoveBuiltin)))
        return false;
    // With nobody to take the move and no root motion to apply, all that remains of ApplyMotion is
    // to copy the transform's pose back.
    const Vector3f p = transform->GetPosition();
    const Quaternionf q = transform->GetRotation();
    m_Bindings.memory->m_AvatarX.t = float4(p.x, p.y, p.z, 0);
    m_Bindings.memory->m_AvatarX.q = float4(q.x, q.y, q.z, q.w);
    return true;
}

// Looks at every clip of the controller, not only those being played, so the answer does not
// depend on the current state. Without a controller it gives the cautious false; empty clip
// references are passed over.
bool Animator::ControllerClipsHaveNoEvents() const
{
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    if (controller == nullptr)
        return false;
    for (const PPtr<AnimationClip>& ref : controller->GetAnimationClips())
    {
        AnimationClip* clip = ref.Dereference();
        if (clip != nullptr && !clip->GetEvents().empty())
            return false;
    }
    return true;
}

namespace
{
// Whether copying a parentless transform's pose into the avatar position (the position and the
// rotation, as asked) would leave every bit as it is, a zero's sign included.
bool SamePoseBits(const xform& x, const Vector3f& p, const Quaternionf& q, bool position, bool rotation)
{
    // The bits are compared and not the values: 0.0 and -0.0 are equal as numbers but would count
    // as a change here. The fourth position component is 0, as in WorldXform.
    const float t[4] = {p.x, p.y, p.z, 0.0f};
    const float r[4] = {q.x, q.y, q.z, q.w};
    return (!position || std::memcmp(&x.t, t, sizeof(t)) == 0) && (!rotation || std::memcmp(&x.q, r, sizeof(r)) == 0);
}
}  // namespace

// Tells whether the events and the move would leave everything as it is. It is const and writes
// nothing, and it takes only references that are already resolved, so false merely leaves the work
// to the main thread.
bool Animator::UpdateStepsQuietInJob(bool clipsHaveNoEvents) const
{
    const GameObject* gameObject = GetGameObjectRef().GetResolvedOrNull();
    const AvatarMemory* memory = m_Bindings.memory;
    Transform* transform = m_AvatarRoot;
    // The avatar root must be the transform of this very game object and have no parent, because
    // the comparison at the end uses local values in place of world ones.
    if (gameObject == nullptr || memory == nullptr || transform == nullptr ||
        transform->GetGameObjectRef().GetResolvedOrNull() != gameObject || !transform->GetFatherInternal().IsNull())
        return false;
    // More cautious than TryQuietUpdateSteps: unless the caller knows the clips have no events, a
    // single played clip is enough to refuse, without looking the clip up.
    if (!clipsHaveNoEvents && m_FireEvents && m_Bindings.workspace != nullptr &&
        m_Bindings.workspace->m_ControllerWorkspace != nullptr &&
        m_Bindings.workspace->m_ControllerWorkspace->m_ClipInfoCount != 0)
        return false;
    if (RecorderDrivesMotion())
        return false;
    // Any component that may take the move (by class, without asking the object) leaves it to the
    // main thread.
    if (AnyComponentTakes(*gameObject, kAnimatorMove))
        return false;
    if (m_ApplyRootMotion && (HasRootMotionInPlay() || AnyComponentTakes(*gameObject, kAnimatorMoveBuiltin)))
        return false;
    // A parentless transform's pose is its local one.
    return SamePoseBits(memory->m_AvatarX, transform->GetLocalPosition(), transform->GetLocalRotation(), true, true);
}

void Animator::ApplyMotion()
{
    Transform* transform = TransformOf(*this);
    GameObject* gameObject = GetGameObjectPtr();
    if (transform == nullptr || gameObject == nullptr || m_Bindings.memory == nullptr)
        return;
    if (RecorderDrivesMotion())
    {
        // The transform follows the recorded avatar position.
        const xform& x = m_Bindings.memory->m_AvatarX;
        transform->SetPositionAndRotationRaw(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
        return;
    }
    // The move messages reach scripts, which may destroy this animator (its game object with it):
    // nothing of it is read then, and the transform is found again otherwise.
    const LiveObject self(*this);
    // A component that handles the move message replaces the built-in motion entirely, and
    // m_ApplyRootMotion is then not looked at.
    if (gameObject->WillHandleMessage(kAnimatorMove))
    {
        MessageData data;
        SendMessage(kAnimatorMove, data);
    }
    else if (m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    if (!self.IsAlive())
        return;
    transform = TransformOf(*this);
    if (transform == nullptr || m_Bindings.memory == nullptr)
        return;
    // Scripts may have put the object somewhere other than the evaluated motion did, so the
    // transform's final pose becomes the start of the next evaluation. The scale is left alone
    // here; OnTransformChanged keeps it up to date.
    const Vector3f p = transform->GetPosition();
    const Quaternionf q = transform->GetRotation();
    m_Bindings.memory->m_AvatarX.t = float4(p.x, p.y, p.z, 0);
    m_Bindings.memory->m_AvatarX.q = float4(q.x, q.y, q.z, q.w);
}

// What "OnAnimatorMoveBuiltin" carries; a receiver that moves the object itself sets handled.
struct AnimatorMovePayload
{
    Vector3f deltaPosition;
    // The avatar's whole world rotation, whereas the position above is only the step made in this
    // frame.
    Quaternionf rotation;
    float gravityWeight;
    bool handled;
};

// Offers the motion to the components first and moves the transform only when none of them has set
// handled.
void Animator::ApplyBuiltinRootMotion()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    const AvatarMemory* memory = m_Bindings.memory;
    AnimatorMovePayload payload;
    payload.deltaPosition = m_DeltaPosition;
    payload.rotation = memory != nullptr ? Quaternionf(memory->m_AvatarX.q.x, memory->m_AvatarX.q.y,
                                                       memory->m_AvatarX.q.z, memory->m_AvatarX.q.w)
                                         : Quaternionf();
    payload.gravityWeight = m_Bindings.output != nullptr && m_Bindings.output->m_MotionOutput != nullptr
                                ? m_Bindings.output->m_MotionOutput->m_GravityWeight
                                : 0.0f;
    payload.handled = false;
    MessageData data;
    data.type = kAnimatorMoveBuiltin.parameterKind;
    // The payload lives on this stack frame, so a receiver may use the pointer only while the
    // message is being delivered.
    data.data = reinterpret_cast<intptr_t>(&payload);
    const LiveObject self(*this);
    SendMessage(kAnimatorMoveBuiltin, data);
    if (!self.IsAlive())
        return;
    // Handlers may have released the bindings or removed the transform, so both pointers are
    // fetched again and those from before the message are not used.
    transform = TransformOf(*this);
    memory = m_Bindings.memory;
    if (transform == nullptr)
        return;
    // Without root motion in play the avatar transform is the transform's own (copied back after
    // every move), so there is nothing to set, and setting it would only notify the hierarchy.
    if (payload.handled || memory == nullptr || !HasRootMotionInPlay())
        return;
    const xform& x = memory->m_AvatarX;
    transform->SetPositionAndRotationRaw(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
}

int Animator::AvatarPoseJob(void* userData)
{
    AnimatorBindings& b = static_cast<Animator*>(userData)->m_Bindings;
    EvaluateHumanIK(*b.avatarConstant, *b.input, *b.output, *b.memory, *b.workspace, b.controller);
    return 0;
}

// Does nothing unless m_IKPass is set in the controller workspace. The human output is evaluated
// first and the skeleton output after it. As in UpdateJob, the bindings must be complete, because
// b.workspace is used untested.
int Animator::AvatarIKJob(void* userData)
{
    AnimatorBindings& b = static_cast<Animator*>(userData)->m_Bindings;
    ControllerWorkspace* cw = b.workspace->m_ControllerWorkspace;
    if (cw == nullptr || !cw->m_IKPass)
        return 0;
    EvaluateHumanOutput(*b.avatarConstant, *b.input, *b.output, *b.memory, *b.workspace, b.controller);
    EvaluateSkeletonOutput(*b.avatarConstant, *b.input, *b.output, *b.memory, *b.workspace);
    return 0;
}

void Animator::SendOnAnimatorIK(int layer)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The message is built and sent only when some component would handle it.
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kAnimatorIK))
        return;
    MessageData data;
    data.SetInt(layer);
    SendMessage(kAnimatorIK, data);
}

// Writes one evaluated frame. With a transform hierarchy the values go into the scene transforms;
// without one they stay in the pose buffer, in global space.
int Animator::WriteSkeletonPoseJob(void* userData)
{
    Animator& animator = *static_cast<Animator*>(userData);
    AnimatorBindings& b = animator.m_Bindings;
    ControllerWorkspace* cw = b.workspace != nullptr ? b.workspace->m_ControllerWorkspace : nullptr;
    if (cw == nullptr || !cw->m_WriteOutPending)
        return 0;
    // The flag is cleared before the remaining tests, so each evaluation is written at most once,
    // and a frame that cannot be written is dropped and not tried again.
    cw->m_WriteOutPending = false;
    if (b.genericBindings == nullptr || b.output->m_DynamicValuesOutput == nullptr)
        return 0;
    const AvatarConstant& avatar = *b.avatarConstant;
    const bool human = AvatarHasHuman(avatar);
    if (animator.m_HasTransformHierarchy)
    {
        if (human && b.transformBindings != nullptr && b.output->m_SkeletonPoseOutput != nullptr)
            WriteSkeletonPoseLocal(*b.transformBindings, *b.output->m_SkeletonPoseOutput);
        // The avatar root's own transform is moved by the root motion step when root motion is in play.
        const Transform* skip = animator.HasRootMotionInPlay() ? TransformOf(animator) : nullptr;
        // Runs after the humanoid pose has been written, so where both set the same transform the
        // animated value is the one that remains.
        WriteTransformValues(*b.genericBindings, *b.output->m_DynamicValuesOutput, skip);
        return 0;
    }
    // Without a transform hierarchy the pose stays in the output: the animated values over the
    // avatar's pose (a humanoid's body nodes are already there), under the avatar transform, in
    // global space for the exposed transforms and the skinned renderers.
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* defaults = avatar.m_AvatarSkeletonPose.Get();
    SkeletonPose* pose = b.output->m_SkeletonPoseOutput;
    const SceneValueData& data = b.genericBindings->data;
    // The pose and the node table are indexed by skeleton node, so both must cover all nodes
    // before anything is written.
    if (skeleton == nullptr || skeleton->m_NodeCount == 0 || defaults == nullptr || pose == nullptr ||
        pose->m_X.m_Count < skeleton->m_NodeCount || data.nodeTable == nullptr || data.nodeCount < skeleton->m_NodeCount)
        return 0;
    // The reverse map tells which nodes belong to the human body and already have their pose. It
    // is passed on only when it covers the whole skeleton; otherwise the call gets null.
    const bool mapped = human && avatar.m_HumanSkeletonReverseIndexArray.m_Count >= skeleton->m_NodeCount;
    WriteValuesToSkeletonPose(*skeleton, *defaults, *b.output->m_DynamicValuesOutput, data.nodeTable, *pose,
                              mapped ? avatar.m_HumanSkeletonReverseIndexArray.begin() : nullptr, 1);
    // For an avatar that is not human, node 0 takes the avatar position, so the conversion below
    // carries it to every node under it.
    if (!human)
        (*pose)[0] = b.memory->m_AvatarX;
    // The conversion works in place: the same buffer holds local values before and global ones
    // after. So the ready flag may be set only once it is done.
    SkeletonPoseComputeGlobal(*skeleton, *pose, *pose);
    b.memory->m_SkeletonPoseOutputReady = true;
    return 0;
}

namespace
{
// True when every component of the transform's game object that takes "OnTransformChanged" is an
// animator, whose handler only reads the transform's world pose: such messages can come after the
// subtree's flags were set without changing anything. Reads only, so a job may ask.
bool OnlyAnimatorsReceiveTransformChanges(const Transform& transform)
{
    // Without a message table no message is delivered at all.
    const MessageHandlerTable* table = GetMessageHandlerTable();
    if (table == nullptr)
        return true;
    // The object is not loaded from here. If the reference is unresolved its components cannot be
    // asked, and the answer is the cautious false.
    const GameObject* gameObject = transform.GetGameObjectRef().GetResolvedOrNull();
    if (gameObject == nullptr)
        return false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int classID = gameObject->GetComponentClassIDAtIndex(i);
        if (table->HasSupport(kTransformChanged.index, classID) && !IsDerivedFrom(classID, kAnimatorClassID))
            return false;
    }
    return true;
}
}  // namespace

// The marking belongs directly after the write in the same job, so it describes the transforms
// just written and the main thread has only the messages left.
int Animator::WriteSkeletonPoseAndMarkJob(void* userData)
{
    WriteSkeletonPoseJob(userData);
    static_cast<Animator*>(userData)->MarkWrittenTransforms();
    return 0;
}

void Animator::MarkWrittenTransforms()
{
    // Cleared first, so each early return leaves the state as not marked and WriteOutput takes its
    // full notification path.
    m_TransformsMarked = false;
    if (!m_MarkTransformsInJob || !m_HasTransformHierarchy || m_AvatarRoot == nullptr ||
        m_Bindings.genericBindings == nullptr || m_Bindings.output == nullptr)
        return;
    // With root motion in play the write skips the animator's own transform and the changes are
    // marked for each child, so the receivers on the root are asked about only in the other case.
    const bool perChild = HasRootMotionInPlay();
    if (!perChild && !OnlyAnimatorsReceiveTransformChanges(*m_AvatarRoot))
        return;
    m_TransformsMarked =
        MarkTransformsChanged(*m_AvatarRoot, m_Bindings.genericBindings, m_Bindings.transformBindings, perChild);
}

// Answers whether WriteOutput would reach nobody but this animator: no floats or references to set
// on components, no frame to record, and no other receiver of the root's transform message.
bool Animator::WriteOutputIsQuiet() const
{
    if (!m_TransformsMarked || !m_HasTransformHierarchy || m_AvatarRoot == nullptr ||
        m_Bindings.genericBindings == nullptr || m_Bindings.output == nullptr || m_Bindings.memory == nullptr ||
        m_RecorderMode == kRecorderRecord)
        return false;
    const SceneValueBindings& generic = *m_Bindings.genericBindings;
    if (generic.floatTargetCount != 0 || generic.referenceTargetCount != 0)
        return false;
    GameObject* gameObject = GetGameObjectRef().GetResolvedOrNull();
    // The root has to be this object's own transform and have no parent, so that its local pose is
    // its world pose and the components checked below are those on the root.
    if (gameObject == nullptr || m_AvatarRoot->GetGameObjectRef().GetResolvedOrNull() != gameObject ||
        !m_AvatarRoot->GetFatherInternal().IsNull())
        return false;
    // Compared by instance and not by class, so a second animator on the same object also counts
    // as a listener and makes the write-out not quiet.
    if (const MessageHandlerTable* table = GetMessageHandlerTable())
        for (const Quarn::ComponentPair& pair : gameObject->GetComponentContainerInternal())
            if (pair.classID != kTransformClassID && table->HasSupport(kTransformChanged.index, pair.classID) &&
                pair.component.GetResolvedOrNull() != this)
                return false;
    return true;
}

// False means nothing has been done and the caller still has to make the normal write-out. The
// result of WriteOutput can be ignored, since the test has already established that it is quiet.
bool Animator::TryQuietWriteOutput(float dt, bool marksTrusted)
{
    if (!marksTrusted || !WriteOutputIsQuiet())
        return false;
    WriteOutput(dt, marksTrusted);
    return true;
}

bool Animator::TryQuietWriteOutputInJob(float dt)
{
    if (!WriteOutputIsQuiet())
        return false;
    const SceneValueBindings& generic = *m_Bindings.genericBindings;
    // The root's own message reaches only this animator, which copies the root's pose into the
    // avatar position; stand in for it only where that copy would change nothing.
    const int32_t flags =
        generic.changeFlags | (m_Bindings.transformBindings != nullptr ? m_Bindings.transformBindings->changeFlags : 0);
    // With root motion in play the marked path sends nothing at all.
    if (!HasRootMotionInPlay() &&
        ((flags & 8) != 0 || !SamePoseBits(m_Bindings.memory->m_AvatarX, m_AvatarRoot->GetLocalPosition(),
                                           m_AvatarRoot->GetLocalRotation(), (flags & 1) != 0, (flags & 2) != 0)))
        return false;
    // What is left of WriteOutput. The marks stay set, so that a write-out the main thread still
    // makes in order (after an earlier one that was not quiet) takes the same path.
    if (dt != 0.0f)
        m_Bindings.memory->m_FirstEval = false;
    return true;
}

// Finishes a frame on the main thread: notifies about moved transforms, sets component values and
// records. The result is true when nothing outside the animator could have been affected, and
// false when something may have been or the bindings were lost.
bool Animator::WriteOutput(float dt, bool marksTrusted)
{
    // The marks are taken into a local and cleared at once, so they serve a single write-out. The
    // request to mark in the job is cleared with them and has to be made again for the next frame.
    const bool marked = m_TransformsMarked && marksTrusted;
    m_TransformsMarked = false;
    m_MarkTransformsInJob = false;
    if (!IsActive() || m_Bindings.genericBindings == nullptr || m_Bindings.output == nullptr)
        return true;
    bool quiet = true;
    SceneValueBindings& generic = *m_Bindings.genericBindings;
    if (m_HasTransformHierarchy && m_AvatarRoot != nullptr)
    {
        // The job marked the hierarchy and found no listener below the avatar root: only the
        // root's own messages (to animators) are left.
        if (marked)
            NotifyMarkedTransformsChanged(*m_AvatarRoot, &generic, m_Bindings.transformBindings, HasRootMotionInPlay());
        else
        {
            NotifyTransformsChanged(*m_AvatarRoot, &generic, m_Bindings.transformBindings, HasRootMotionInPlay());
            quiet = false;
        }
    }
    else if (!m_HasTransformHierarchy && m_Bindings.transformBindings != nullptr)
        if (const SkeletonPose* global = GetGlobalSpaceSkeletonPose())
        {
            WriteExposedTransformsWorld(*m_Bindings.transformBindings, *global);
            quiet = quiet && m_Bindings.transformBindings->exposedCount == 0;
        }
    const ValueArray* values = m_Bindings.output->m_DynamicValuesOutput;
    if (values != nullptr)
    {
        // A write whose script released the bindings (the animator's own among them, or the
        // animator with them) ends the write-out.
        if (!ApplyFloatValues(generic.floatTargets, int(generic.floatTargetCount), values->m_Float.begin()))
            return false;
        ApplyReferenceValues(generic.referenceTargets, int(generic.referenceTargetCount), values->m_Int.begin());
        quiet = quiet && generic.floatTargetCount == 0 && generic.referenceTargetCount == 0;
    }
    // An evaluation with a step of 0 does not use up the first evaluation; the flag stays set
    // until time has really passed.
    if (m_Bindings.memory != nullptr && dt != 0.0f)
        m_Bindings.memory->m_FirstEval = false;
    if (m_RecorderMode == kRecorderRecord)
        quiet = false;
    RecordFrame(dt);
    return quiet;
}

// Copies only the parts the flags name, so flags of 3 renew position and rotation and leave the
// stored scale as it was. Without controller memory nothing is copied.
void Animator::OnTransformChanged(int flags)
{
    if (m_Bindings.memory == nullptr || m_Bindings.controllerMemory == nullptr)
        return;
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    xform& x = m_Bindings.memory->m_AvatarX;
    if ((flags & 1) != 0)
    {
        const Vector3f p = transform->GetPosition();
        x.t = float4(p.x, p.y, p.z, 0);
    }
    if ((flags & 2) != 0)
    {
        const Quaternionf q = transform->GetRotation();
        x.q = float4(q.x, q.y, q.z, q.w);
    }
    if ((flags & 8) != 0)
    {
        const Vector3f s = transform->GetLossyScale();
        x.s = float4(s.x, s.y, s.z, 1);
    }
}

// ----- Parameters and layer states -------------------------------------------------------------------

ValueArray* Animator::GetParameterValues()
{
    // Points into the controller memory, so the result must not be kept beyond ClearBindings. It
    // is null when no controller is bound.
    return m_Bindings.controllerMemory != nullptr ? m_Bindings.controllerMemory->m_Values.Get() : nullptr;
}

// Returns the m_Index of the matching entry and not the entry's place in the list: an entry at
// place 5 with an m_Index of 2 gives 2. The type says how to read that index and is set only when
// the parameter is found, so test for -1 before using it.
int32_t Animator::FindParameter(uint32_t id, uint32_t& type) const
{
    const ControllerConstant* controller = m_Bindings.controller;
    const ValueArrayConstant* parameters = controller != nullptr ? controller->m_Values.Get() : nullptr;
    const int32_t index = FindValueIndex(parameters, id);
    if (index < 0)
        return -1;
    type = parameters->m_ValueArray[uint32_t(index)].m_Type;
    return int32_t(parameters->m_ValueArray[uint32_t(index)].m_Index);
}

// A layer names its state machine by index, so the layer number cannot be used directly: layer 2
// with an m_StateMachineIndex of 0 uses machine 0. The negative test must precede the cast, which
// would turn -1 into a huge number.
const StateMachineMemory* Animator::GetLayerStateMachine(int layer) const
{
    const ControllerConstant* controller = m_Bindings.controller;
    const ControllerMemory* memory = m_Bindings.controllerMemory;
    if (controller == nullptr || memory == nullptr || layer < 0 || uint32_t(layer) >= controller->m_LayerArray.m_Count)
        return nullptr;
    const uint32_t s = controller->m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    if (s >= memory->m_StateMachineCount)
        return nullptr;
    return memory->m_StateMachineMemory.Get()[s].Get();
}

// Takes the same route from layer to state machine as GetLayerStateMachine, but reads the outputs
// in the controller workspace. The two can differ in what is present, so a result from one does
// not promise one from the other.
const StateMachineOutput* Animator::GetLayerStateMachineOutput(int layer) const
{
    const ControllerConstant* controller = m_Bindings.controller;
    const ControllerWorkspace* cw =
        m_Bindings.workspace != nullptr ? m_Bindings.workspace->m_ControllerWorkspace : nullptr;
    if (controller == nullptr || cw == nullptr || layer < 0 || uint32_t(layer) >= controller->m_LayerArray.m_Count)
        return nullptr;
    const uint32_t s = controller->m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    return s < cw->m_StateMachineCount ? cw->m_StateMachineOutput[s] : nullptr;
}
