/*
 * Answers queries about a controller by forwarding them to a borrowed controller and swapping
 * clips in the lists that come back. The clip set bindings are built on the first request and then
 * kept. The setters and the source-change messages take the same route: the cached set is dropped
 * first and the users are notified last, so a user that binds again causes a fresh build. The link
 * into the borrowed controller's user list has to follow the reference, so it is undone and remade
 * when the reference is replaced.
 */
#include "animation/AnimatorOverrideController.h"

#include "animation/ClipSetBindings.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/MessageHandler.h"

namespace
{
// The borrowed controller or one of the substituted clips changed: the cached set no longer
// matches it, and the animators bound to it must let go of it and bind again.
void OnSourceChanged(void* receiver, int, MessageData&)
{
    auto* self = static_cast<AnimatorOverrideController*>(receiver);
    // The set goes before the users are told: GetAnimationSetBindings returns any set that is
    // still cached, so a user binding again during the notification would otherwise get the
    // outdated one.
    self->ClearAnimationSet();
    self->NotifyUsers();
}

void InitializeAnimatorOverrideController()
{
    // The handlers are registered for this class ID, which is what lets OnSourceChanged cast its
    // untyped receiver to this class.
    RegisterMessageHandler(AnimatorOverrideController::kClassID, kDidModifyAnimatorController, &OnSourceChanged, 0);
    RegisterMessageHandler(AnimatorOverrideController::kClassID, kDidModifyMotion, &OnSourceChanged, 0);
}
}  // namespace

// Registered by the animation module beside the fixed class table.
QUARN_IMPLEMENT_MODULE_ENGINE_CLASS(AnimatorOverrideController, "AnimatorOverrideController",
                                    kRuntimeAnimatorControllerClassID, &InitializeAnimatorOverrideController, nullptr,
                                    nullptr);

AnimatorOverrideController::AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Clips(kMemDynamicArray), m_SetAllocator(label), m_ControllerNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The node is a member of this object, so it has to leave the controller's user list before
    // the object's memory goes away.
    CrossReferenceNode::Unlink(m_ControllerNode);
    // Released here in the body, while m_SetAllocator, which the set was built with, is still
    // alive.
    ClearAnimationSet();
    m_Clips.clear_dealloc();
}

// Only the reference and the pairs are serialized; the cached set and the user link are runtime
// state, made again after loading.
template <class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // The controller base adds no fields to NamedObject's.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

QUARN_IMPLEMENT_SERIALIZE(AnimatorOverrideController)

void AnimatorOverrideController::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // A reference that does not resolve leaves the node unlinked, but the users are told either
    // way.
    if (RuntimeAnimatorController* controller = m_Controller.Dereference())
        CrossReferenceNode::Link(controller->GetUsers(), m_ControllerNode);
    NotifyUsers();
}

void AnimatorOverrideController::SetController(RuntimeAnimatorController* controller)
{
    CrossReferenceNode::Unlink(m_ControllerNode);
    ClearAnimationSet();
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    // Reuses the load path to link the node and notify the users; with a null controller only the
    // notification happens.
    OnAfterLoad(kDefaultAwakeFromLoad);
}

void AnimatorOverrideController::SetClips(const dynamic_array<AnimationClipOverride>& clips)
{
    ClearAnimationSet();
    m_Clips = clips;
    // Told only once the new pairs are in place, because a user that binds at once builds its set
    // from m_Clips.
    NotifyUsers();
}

const kinerva::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    // Looked up on every call instead of being cached. The call is virtual, so a borrowed override
    // controller forwards in turn to the one it borrows.
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    return controller != nullptr ? controller->GetAsset() : nullptr;
}

void* AnimatorOverrideController::GetAnimationSetBindings()
{
    if (m_AnimationSet == nullptr)
        BuildAnimationSet();
    // This object keeps ownership: the pointer is good only until the next ClearAnimationSet.
    return m_AnimationSet;
}

std::string AnimatorOverrideController::StringFromID(uint32_t id) const
{
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    return controller != nullptr ? controller->StringFromID(id) : std::string();
}

// The search stops at the first matching pair. With pairs A to B and A to C, clip A becomes B; if
// B must resolve and does not, the answer is A, not C. Results are not substituted again, so pairs
// A to B and B to C still turn A into B.
PPtr<AnimationClip> AnimatorOverrideController::Substitute(const PPtr<AnimationClip>& original, bool requireResolved) const
{
    // Pairs are matched by reference, not by the object they resolve to; the first pair wins.
    for (const AnimationClipOverride& pair : m_Clips)
        if (pair.m_OriginalClip == original)
            return !requireResolved || pair.m_OverrideClip.Dereference() != nullptr ? pair.m_OverrideClip : original;
    return original;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::SubstitutedClips(bool requireResolved)
{
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    if (controller == nullptr)
        return {};
    std::vector<PPtr<AnimationClip>> clips = controller->GetAnimationClips();
    // Entries are replaced in place and none is added or dropped, which keeps each clip at the
    // index the controller constant uses.
    for (PPtr<AnimationClip>& clip : clips)
        clip = Substitute(clip, requireResolved);
    return clips;
}

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClips() { return SubstitutedClips(true); }

std::vector<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClipsToRegister()
{
    return SubstitutedClips(false);
}

void AnimatorOverrideController::BuildAnimationSet()
{
    ClearAnimationSet();
    RuntimeAnimatorController* controller = m_Controller.Dereference();
    const kinerva::ControllerConstant* constant = controller != nullptr ? controller->GetAsset() : nullptr;
    if (constant == nullptr)
    {
        m_Clips.clear_dealloc();
        return;
    }
    RebuildDependencies();
    // Uses the list in which unresolved overrides have fallen back to their originals, and the
    // same allocator that ClearAnimationSet releases with.
    m_AnimationSet = BuildClipSetBindings(constant, GetAnimationClips(), m_SetAllocator);
}

void AnimatorOverrideController::ClearAnimationSet()
{
    ReleaseClipSetBindings(static_cast<ClipSetBindings*>(m_AnimationSet), m_SetAllocator);
    // Nulling the pointer makes the next GetAnimationSetBindings build again and keeps a second
    // clear from releasing the same set twice.
    m_AnimationSet = nullptr;
}
