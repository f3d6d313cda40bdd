/*
 * Plays legacy clips on a game object and its children. The clip list is turned lazily into
 * AnimationState objects, which the component owns through raw pointers; playback calls only
 * change their enabled flags, weights and queue entries. UpdateAnimation then does the work of an
 * update: it synchronises layers, advances enabled states, deletes finished clones, starts queued
 * fades that are due and calls SampleInternal if something contributes. m_DirtyMask collects what
 * has to be rebound or re-sorted, and must be raised by whatever changes the clips or states.
 * Renderer visibility events decide whether the component stays linked in the AnimationManager's
 * lists.
 */
#include "animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/EngineClasses.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/Log.h"
#include "player/TimeManager.h"
#include "render/renderers/Renderer.h"

namespace
{
// Falls back to 0 without a time manager, so states can still be initialised then.
double CurrentTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// Decides whether a state can contribute to a sample. The clip test comes first, and a weight of
// 0.0001 or less counts as none, so a fully faded-out state causes no sampling on its own.
bool IsEnabledAndWeighted(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 0.0001f;
}
}  // namespace

QUARN_IMPLEMENT_ENGINE_CLASS(Animation, &Animation::InitializeClass, nullptr, &Animation::CleanupClass);

// Runs once for the class, not per component. CleanupClass undoes it, clearing the hook before the
// manager goes away. The name conversions link an alternative serialized name to the current one,
// as with m_PlayFixedFrameRate for the field that Transfer handles as m_AnimatePhysics.
void Animation::InitializeClass()
{
    SetClipStatesHook(&NotifyClipStates);
    AnimationManager::Initialize();
    RegisterFieldNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    SetClipStatesHook(nullptr);
    AnimationManager::Cleanup();
    FreeBindingTypeTrees();
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_AnimationManagerNode(this)
{
}

// The renderers hold this object as the user data of their event callback, so they are
// unregistered first; an event arriving later would reach a destroyed component. The list node is
// unlinked as well, so that the manager's lists keep no entry for it.
Animation::~Animation()
{
    UnregisterCullingRenderers();
    DeleteAllStates();
    ReleaseBindings();
    m_Queue.clear();
    m_Animations.clear();
    m_SyncedLayers.clear();
    m_AnimationManagerNode.Unlink();
}

// The order of the calls and the name strings define the serialized layout, so reordering or
// renaming changes what existing data means to the reader.
template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Animation, "m_Animation", kMetaFlagSimpleEditor);
    transfer.Transfer(m_Animations, "m_Animations", kMetaFlagSimpleEditor);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaFlagSimpleEditor);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // The two bools before this take less than a full word, so the stream is realigned before the
    // next integer.
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    // On reading, the values 2 and 3 are folded into kCulling_BasedOnRenderers, as SetCullingType
    // does, so the rest of the class compares against two values only.
    if constexpr (TransferFunction::kIsReading)
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCulling_BasedOnRenderers;
}

QUARN_IMPLEMENT_SERIALIZE(Animation)

void Animation::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Loading may have changed the culling type, so old registrations are dropped whatever the new
    // type is. With no states yet, registration is left to BuildAnimationStates.
    UnregisterCullingRenderers();
    if (m_CullingType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RegisterCullingRenderers();
    // Automatic play needs one of three mode bits, an active object and a running application.
    // Looking up the default clip builds the states if they don't exist yet.
    if (m_PlayAutomatically && (mode & (0x1 | 0x4 | 0x8)) != 0 && IsActive() && IsApplicationPlaying())
        PlayDefaultAnimation(kStopAll);
}

void Animation::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // For operation 1 playback and bindings are left as they are; any other value stops all states
    // and releases the bindings.
    if (deactivateOperation == 1)
        return;
    Stop();
    ReleaseBindings();
}

// ----- States -------------------------------------------------------------------------------------

int Animation::WrapModeFor(AnimationClip& clip) const
{
    // The clip's own mode wins and the component's is the fallback: a clip with mode 0 on a
    // component set to 2 yields 2, a clip with mode 1 yields 1.
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

// The queue and the active set both point into the state list, so they are emptied together with
// it. Every AnimationState pointer handed out earlier is invalid afterwards.
void Animation::DeleteAllStates()
{
    for (AnimationState* state : m_AnimationStates)
        delete state;
    m_AnimationStates.clear();
    m_Queue.clear();
    m_ActiveStateCount = 0;
}

// Removes one state and everything in this component that still points to it. The index must be
// valid, and since later states move down by one, a caller looping forwards must not advance after
// the call.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_AnimationStates[index];
    // A queued clone takes its queue entry along.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [state](const QueuedAnimation& entry) { return entry.state == state; }),
                  m_Queue.end());
    // Clones share their source's curve array: the source leaves them without one.
    for (AnimationState* other : m_AnimationStates)
        if (other != state && !other->HasFlag(AnimationState::kOwnsCurves) && other->GetCurves() == state->GetCurves() &&
            state->HasFlag(AnimationState::kOwnsCurves))
            other->FreeCurves();
    // Must follow the two clean-ups above, which still compare against the state's address and
    // curves.
    delete state;
    m_AnimationStates.erase(m_AnimationStates.begin() + index);
    // m_ActiveStates may still hold the deleted pointer; a count of zero keeps it from being used.
    m_ActiveStateCount = 0;
}

// Creates one state per usable clip, and does nothing while states exist. The lookup methods call
// it, so a plain query can create states, register renderers and link the component. If every clip
// is skipped the list stays empty and the next lookup goes through the clips again.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    DeleteAllStates();
    m_AnimationStates.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Dereference();
        // A reference that resolves to nothing is passed over, so state indices need not match
        // indices in the clip list.
        if (clip == nullptr)
            continue;
        if (clip->GetAnimationType() != AnimationClip::kLegacy)
        {
            LogNotLegacy(*clip);
            continue;
        }
        AnimationState* state = new AnimationState();
        state->Init(clip->GetName(), clip, CurrentTime(), WrapModeFor(*clip), false);
        m_AnimationStates.push_back(state);
    }
    if (m_CullingType == kCulling_BasedOnRenderers)
        RegisterCullingRenderers();
    m_DirtyMask |= kRebindDirty;
    // Linking during play requires at least one state, so this can succeed only after the list is
    // filled.
    AddToManager();
}

// Returns the first state of that name, or null. Queued clones carry a suffix in their name, so
// looking up "Walk" finds the source and not "Walk - Queued Clone". The pointer stays owned by the
// component and lasts until the state is deleted.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_AnimationStates.size());
}

// The index refers to the current order, which changes when states are sorted, added or deleted,
// so it shouldn't be kept across updates.
AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= static_cast<int>(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[index];
}

// Compares addresses, not names: a state of the same name on another component does not count as
// attached.
bool Animation::HasState(const AnimationState& state) const
{
    return std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) != m_AnimationStates.end();
}

// Orders by layer, highest first, then by name in descending order. For example "Walk" and "Idle"
// on layer 0 with "Aim" on layer 1 become Aim, Walk, Idle. The active set is emptied because it
// was chosen from the previous order.
void Animation::SortStates()
{
    std::stable_sort(m_AnimationStates.begin(), m_AnimationStates.end(), [](const AnimationState* a, const AnimationState* b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return a->GetName() > b->GetName();
    });
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kResortDirty;
}

// Moves a state's flags up to the component. The bits are merged without translation, so the
// state's dirty values have to match the DirtyFlags enum. Clearing them afterwards keeps one
// change from being reported twice.
void Animation::MergeDirtyFlags(AnimationState& state)
{
    m_DirtyMask |= static_cast<uint32_t>(state.GetDirtyMask());
    state.ClearDirtyMask();
}

// ----- Messages -----------------------------------------------------------------------------------

void Animation::LogNotFound(const std::string& name) const
{
    std::string message = "The animation state " + name +
                          " could not be played because it couldn't be found!\nPlease attach an animation clip with the name '" +
                          name + "' or call this function only for existing animations.";
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
}

void Animation::LogNotLegacy(AnimationClip& clip) const
{
    std::string message = std::string("The AnimationClip '") + clip.GetName() + "' used by the Animation component '" + GetName() +
                          "' must be marked as Legacy.";
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeWarning, clip.GetInstanceID(), 0);
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    std::string message = "The animation state " + state.GetName() +
                          " could not be played because it is not attached to the animation component!\nYou have to provide an "
                          "animation state that is attached to the same animation component.";
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
}

// ----- Playback -----------------------------------------------------------------------------------

bool Animation::Play(const std::string& name, int playMode)
{
    if (playMode == kPlayQueuedDeprecated)
        QueueCrossFade(name, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, playMode);
    return true;
}

void Animation::PlayState(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueuedDeprecated)
        QueueCrossFadeState(state, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFadeState(state, 0.0f, playMode, true);
}

// Returns false both when no default clip is set, which is silent, and when the clip has no state
// here, which is logged. The second case also covers a default clip that was skipped for not being
// legacy.
bool Animation::PlayDefaultAnimation(int playMode)
{
    AnimationClip* clip = m_Animation.Dereference();
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        LogMessage("Default clip could not be found in attached animations list.", 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        return false;
    }
    PlayState(*state, playMode);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    CrossFadeState(*state, fadeLength, playMode, true);
}

// Raises the target to weight 1 and takes the others to 0. Unless playMode is kStopAll, states on
// other layers are untouched, so a walk on layer 0 goes on while a wave starts on layer 1. A fade
// of 0.001 or less is applied at once rather than through a weight target.
void Animation::CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool stopQueued)
{
    bool found = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (playMode != kStopAll && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightImmediate(1.0f, false);
            state->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > 0.001f)
        {
            state->SetWeightTarget(0.0f, fadeLength, true);
        }
        else
        {
            state->Stop();
            state->SetWeightImmediate(0.0f, false);
        }
    }
    // Also cancels waiting animations within the same scope. UpdateQueuedAnimations passes false
    // here because it is walking m_Queue itself and erases the started entry on its own.
    if (stopQueued)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (playMode == kStopAll || queued->GetLayer() == target.GetLayer())
            {
                queued->Stop();
                // The clone is only marked, not deleted, since callers may hold pointers to it;
                // the next UpdateAnimation removes it from the state list.
                queued->SetFlag(AnimationState::kAutoCleanup | AnimationState::kCleanupPending, true);
                m_Queue.erase(m_Queue.begin() + i);
            }
            else
            {
                ++i;
            }
        }
    }
    if (!found)
        LogNotAttached(target);
}

// Unlike CrossFade, this leaves every other state and the queue alone, so weights on a layer may
// add up to more or less than 1.
void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    state->SetEnabled(true);
    state->SetWeightTarget(targetWeight, fadeLength, false);
    state->SetFadeOutLength(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return nullptr;
    }
    return QueueCrossFadeState(*state, fadeLength, queueMode, playMode);
}

// Makes an independent state, with its own time and weight, for the same clip, so a clip can be
// queued while it is already playing. The curve array is shared with the source, which is why
// DeleteState has to detach clones when the source goes. Appending may reallocate
// m_AnimationStates, so it must not be called while iterating over that list.
AnimationState* Animation::CreateQueuedClone(AnimationState& source)
{
    AnimationState* clone = new AnimationState();
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), CurrentTime(), source.GetWrapMode(), true);
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    clone->ShareCurves(source);
    // Drops whatever flags the set-up raised, so that adding a clone asks for a re-sort but not
    // for a rebind.
    clone->ClearDirtyMask();
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kResortDirty;
    return clone;
}

// Returns the clone, not the state passed in; callers adjust the queued playback through it. Any
// queue mode other than kCompleteOthers starts the fade immediately. The clone is flagged for
// automatic clean-up, so the returned pointer is only good until it has been removed.
AnimationState* Animation::QueueCrossFadeState(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    if (!HasState(state))
    {
        LogNotAttached(state);
        return nullptr;
    }
    AnimationState* clone = CreateQueuedClone(state);
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    if (queueMode != kCompleteOthers)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedAnimation{playMode, 0, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    m_Queue.clear();
}

// Clones are matched by the name of their source, so stopping "Walk" also stops its queued copies
// and drops those still waiting.
void Animation::StopByName(const std::string& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->IsClone() ? state->GetParentName() == name : state->GetName() == name)
            state->Stop();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&name](const QueuedAnimation& entry) { return entry.state->GetParentName() == name; }),
                  m_Queue.end());
}

// Resets the time only; enabled flags, weights and the queue stay as they are.
void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0);
}

void Animation::RewindByName(const std::string& name)
{
    // Avoids building the whole state list just to set a time that new states have not advanced
    // yet.
    if (m_AnimationStates.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0);
}

// Looks at the enabled flag alone, so a state with weight 0 still counts as playing.
bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingByName(const std::string& name)
{
    AnimationState* named = GetState(name);
    if (named != nullptr && named->GetEnabled())
        return true;
    for (const AnimationState* state : m_AnimationStates)
        if (state->IsClone() && state->GetEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

// Keeps the list sorted and free of duplicates, so UpdateAnimation synchronises a layer once. With
// {1, 4}, adding 2 gives {1, 2, 4} and adding 4 changes nothing.
void Animation::SyncLayer(int layer)
{
    auto it = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (it == m_SyncedLayers.end() || *it != layer)
        m_SyncedLayers.insert(it, layer);
}

// Overwrites the mode of every existing state, even one taken from its clip. States built later go
// through WrapModeFor again and prefer the clip's mode.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

// Applies the current times and weights without advancing them. Flags are merged for every state,
// including disabled ones, so that changes made since the last update are known before sampling.
void Animation::Sample()
{
    bool needed = false;
    for (AnimationState* state : m_AnimationStates)
    {
        MergeDirtyFlags(*state);
        needed = needed || IsEnabledAndWeighted(*state);
    }
    if (needed)
        SampleInternal();
}

// ----- Clip list ----------------------------------------------------------------------------------

void Animation::SetClips(const std::vector<PPtr<AnimationClip>>& clips)
{
    m_Animations = clips;
    DeleteAllStates();
    m_DirtyMask |= kRebindDirty;
}

void Animation::AddClip(AnimationClip& clip)
{
    AddClip(clip, clip.GetName(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), false);
}

void Animation::AddClip(AnimationClip& clip, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (clip.GetAnimationType() != AnimationClip::kLegacy)
    {
        LogNotLegacy(clip);
        return;
    }
    // The one-argument overload passes the full integer range and no loop frame, so the clip
    // itself is used if its name matches. Any other combination works on a new clip, which leaves
    // the caller's clip unchanged.
    const bool whole = firstFrame == std::numeric_limits<int>::min() && lastFrame == std::numeric_limits<int>::max() && !addLoopFrame;
    AnimationClip* used = &clip;
    if (!whole || newName != clip.GetName())
    {
        // A part or a renamed copy: a clip of its own, made at run time.
        used = static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        used->GetRotationCurves() = clip.GetRotationCurves();
        used->GetPositionCurves() = clip.GetPositionCurves();
        used->GetScaleCurves() = clip.GetScaleCurves();
        used->GetFloatCurves() = clip.GetFloatCurves();
        used->GetPPtrCurves() = clip.GetPPtrCurves();
        used->GetEvents() = clip.GetEvents();
        used->SetSampleRate(clip.GetSampleRate());
        used->SetWrapMode(clip.GetWrapMode());
        used->SetBounds(clip.GetBounds());
        used->SetName(newName.c_str());
        // Comes last, when curves, events and settings are all in place, so the change is
        // announced for a complete clip.
        used->NotifyChanged(true);
    }
    // A clip of the same name is replaced in place, keeping its position in the list; otherwise
    // the clip is appended.
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry.Dereference();
        if (existing != nullptr && newName == existing->GetName())
        {
            entry = PPtr<AnimationClip>(used);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(used));
    // Without states there is nothing to patch: BuildAnimationStates will pick the clip up from
    // the list.
    if (m_AnimationStates.empty())
        return;
    m_DirtyMask |= kRebindDirty;
    for (size_t i = 0; i < m_AnimationStates.size(); ++i)
        if (m_AnimationStates[i]->GetName() == newName)
        {
            DeleteState(i);
            break;
        }
    AnimationState* state = new AnimationState();
    state->Init(newName, used, CurrentTime(), WrapModeFor(*used), false);
    m_AnimationStates.push_back(state);
}

// Matches list entries by instance ID without resolving them. States are matched by clip, so
// queued clones of it go too.
void Animation::RemoveClip(AnimationClip& clip)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [&clip](const PPtr<AnimationClip>& entry) { return entry.GetInstanceID() == clip.GetInstanceID(); }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    // Runs from the end, because each deletion shifts only states that were already visited.
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
        if (m_AnimationStates[i]->GetClip() == &clip)
            DeleteState(i);
    m_DirtyMask |= kRebindDirty;
}

void Animation::RemoveClipByName(const std::string& name)
{
    const size_t before = m_Animations.size();
    m_Animations.erase(std::remove_if(m_Animations.begin(), m_Animations.end(),
                                      [&name](const PPtr<AnimationClip>& entry) {
                                          AnimationClip* clip = entry.Dereference();
                                          return clip != nullptr && name == clip->GetName();
                                      }),
                       m_Animations.end());
    if (m_Animations.size() == before)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
        if (m_AnimationStates[i]->GetName() == name)
            DeleteState(i);
    m_DirtyMask |= kRebindDirty;
}

// ----- Per-frame update ---------------------------------------------------------------------------

void Animation::SynchronizeLayer(int layer)
{
    float weightSum = 0, speedSum = 0, timeSum = 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        const float w = state->GetWeight() > 0 ? state->GetWeight() : 0.0f;
        const float length = state->GetLength();
        weightSum += w;
        speedSum += w * state->GetSpeed() / length;
        timeSum += w * static_cast<float>(state->GetTime()) / length;
    }
    // Guards the division below; a layer without effective weight keeps its times and speeds.
    if (!(weightSum > 0.0001f))
        return;
    const float speed = speedSum / weightSum;
    const float time = timeSum / weightSum;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        state->SetSyncedSpeed(state->GetLength() * speed);
        state->SetTime(state->GetLength() * time);
    }
}

// Starts waiting fades once the playing states have no more time left than the fade takes. The
// longest remaining time counts, over all layers for kStopAll and over the entry's own layer
// otherwise. States that neither use the default mode nor play once count as infinite and hold the
// queue back; with no enabled state the remaining time is 0 and the entry starts at once.
void Animation::UpdateQueuedAnimations(bool& needsSampling)
{
    // Results are cached across entries, with -1 meaning not computed; real results are never
    // below 0.
    float layerRemaining = -1, allRemaining = -1;
    int lastLayer = std::numeric_limits<int>::min();
    for (size_t i = 0; i < m_Queue.size();)
    {
        QueuedAnimation entry = m_Queue[i];
        const int layer = entry.state->GetLayer();
        float remaining;
        auto compute = [this](bool all, int forLayer) {
            float result = 0;
            for (AnimationState* state : m_AnimationStates)
            {
                if (!state->GetEnabled() || (!all && state->GetLayer() != forLayer))
                    continue;
                const float left = (state->GetWrapMode() == kWrapDefault || state->GetWrapMode() == kWrapOnce)
                                       ? state->GetLength() - static_cast<float>(state->GetTime())
                                       : std::numeric_limits<float>::infinity();
                result = std::max(result, left);
            }
            return result;
        };
        if (entry.mode == kStopAll)
        {
            if (allRemaining < 0)
                allRemaining = compute(true, 0);
            remaining = allRemaining;
        }
        else
        {
            if (layer != lastLayer || layerRemaining < 0)
                layerRemaining = compute(false, layer);
            lastLayer = layer;
            remaining = layerRemaining;
        }
        // With a clip of length 2 at time 1.5, a fade of 0.3 waits, since 0.5 is left; at time 1.8
        // only 0.2 is left and it starts.
        if (entry.fadeTime >= remaining)
        {
            CrossFadeState(*entry.state, entry.fadeTime, entry.mode, false);
            m_Queue.erase(m_Queue.begin() + i);
            needsSampling = true;
            // The fade just started changed which states are enabled, so both cached times are
            // stale for the entries that follow.
            layerRemaining = allRemaining = -1;
        }
        else
        {
            ++i;
        }
    }
}

// Layers are synchronised first, so that states advance from the common phase. Queued fades come
// after the advance and see this update's times, and sampling comes last, so a fade started here
// is already included.
void Animation::UpdateAnimation(double time)
{
    for (int layer : m_SyncedLayers)
        SynchronizeLayer(layer);
    bool needsSampling = false;
    // Usually empty: allocates only in an update in which a state stops.
    std::vector<AnimationState*> stopped;
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        AnimationState& state = *m_AnimationStates[i];
        if (state.GetEnabled())
        {
            if (state.UpdateAnimation(time, *this) == 1 && !state.HasFlag(AnimationState::kCleanupPending))
                stopped.push_back(&state);
        }
        if (IsEnabledAndWeighted(state))
            needsSampling = true;
        MergeDirtyFlags(state);
        if (state.HasFlag(AnimationState::kCleanupPending))
        {
            // The pointer must leave the stopped list before the state is deleted, because that
            // list is used again after the loop.
            stopped.erase(std::remove(stopped.begin(), stopped.end(), &state), stopped.end());
            DeleteState(i);
            m_DirtyMask |= kResortDirty;
            continue;
        }
        ++i;
    }
    UpdateQueuedAnimations(needsSampling);
    // States that ended in this update take part in one more sample, between SetupUnstoppedState
    // and CleanupUnstoppedState. This happens even if no other state needs sampling.
    if (!stopped.empty())
    {
        for (AnimationState* state : stopped)
            state->SetupUnstoppedState();
        SampleInternal();
        for (AnimationState* state : stopped)
            state->CleanupUnstoppedState();
    }
    else if (needsSampling)
    {
        SampleInternal();
    }
}

// ----- Update lists and culling -------------------------------------------------------------------

void Animation::AddToManager()
{
    m_AnimationManagerNode.Unlink();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (IsApplicationPlaying())
    {
        if (GetEnabled() && (m_Visible || m_CullingType == kCulling_AlwaysAnimate) && active && !m_AnimationStates.empty())
            manager->Link(m_AnimationManagerNode, m_AnimatePhysics ? AnimationManager::kFixedList : AnimationManager::kFrameList);
    }
    else if (active)
    {
        manager->Link(m_AnimationManagerNode, AnimationManager::kFrameList);
    }
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.Unlink();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    // Only a linked component is moved between the lists; otherwise the new setting is used at the
    // next AddToManager.
    if (m_AnimationManagerNode.IsInList() && manager != nullptr)
    {
        m_AnimationManagerNode.Unlink();
        manager->Link(m_AnimationManagerNode, animatePhysics ? AnimationManager::kFixedList : AnimationManager::kFrameList);
    }
}

void Animation::SetCullingType(int type)
{
    if (type == 2 || type == 3)
        type = kCulling_BasedOnRenderers;
    if (m_CullingType == kCulling_AlwaysAnimate)
        RemoveFromManager();
    if (m_CullingType == kCulling_BasedOnRenderers)
        UnregisterCullingRenderers();
    // Has to be stored before the calls below, since registering renderers leads through
    // SetVisible to AddToManager, which reads it.
    m_CullingType = type;
    if (type == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RegisterCullingRenderers();
    else if (type == kCulling_AlwaysAnimate && !m_AnimationManagerNode.IsInList())
        AddToManager();
}

// Walks the hierarchy with an explicit stack and subscribes to one renderer per game object. The
// earlier registrations are dropped first, so calling it again causes no double subscriptions.
// Children added to the hierarchy later are not noticed until it runs again.
void Animation::RegisterCullingRenderers()
{
    UnregisterCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? static_cast<Transform*>(FindComponentOfClass(*gameObject, kTransformClassID)) : nullptr;
    std::vector<Transform*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (Component* renderer = FindComponentOfClass(*owner, kRendererClassID))
            {
                m_CullingRenderers.push_back(static_cast<Renderer*>(renderer));
                renderer->AddEvent(&Animation::OnRendererEvent, this);
            }
        for (int i = transform->GetChildrenCount(); i-- > 0;)
            if (Transform* child = transform->GetChild(i))
                pending.push_back(child);
    }
    RecomputeVisibility();
}

void Animation::UnregisterCullingRenderers()
{
    for (Renderer* renderer : m_CullingRenderers)
        renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// One visible renderer is enough; an empty list counts as invisible.
void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (Renderer* renderer : m_CullingRenderers)
        visible = visible || renderer->IsVisibleInScene();
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsApplicationPlaying())
        return;
    // A component that was culled has not been updated meanwhile, so when this call links it again
    // it is brought up to date at once instead of at the next regular update.
    const bool wasLinked = m_AnimationManagerNode.IsInList();
    AddToManager();
    if (!wasLinked && m_AnimationManagerNode.IsInList())
        UpdateAnimation(CurrentTime());
}

// Becoming visible settles the matter by itself, while becoming invisible requires asking the
// remaining renderers.
void Animation::OnRendererEvent(void* userData, Object* sender, int kind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    if (kind == kObjectEventBecameVisible)
    {
        animation.SetVisible(true);
    }
    else if (kind == kObjectEventBecameInvisible)
    {
        animation.RecomputeVisibility();
    }
    else if (kind == kObjectEventWillDestroy)
    {
        std::vector<Renderer*>& list = animation.m_CullingRenderers;
        for (size_t i = 0; i < list.size(); ++i)
            if (static_cast<Object*>(list[i]) == sender)
            {
                // Overwrites the slot with the last entry, as the order of the list has no
                // meaning. The dying renderer must be gone before RecomputeVisibility queries the
                // list.
                list[i] = list.back();
                list.pop_back();
                break;
            }
        animation.RecomputeVisibility();
    }
}
