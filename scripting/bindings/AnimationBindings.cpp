// Natives of QuarnEngine.Animation: the legacy animation component's clips, playback, queue,
// states and settings as scripts see them.
#include "animation/Animation.h"
#include "foundation/math/AABB.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/AnimationHandles.h"

namespace
{
// Common first step of the natives below: turns the managed handle into its engine component.
// Callers take null to mean that there is nothing to act on; setters then do nothing, and getters
// return null, false or 0.
Animation* Self(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<Animation>(self);
}

// Scripts get the clip's managed wrapper, which is made here if the clip doesn't have one yet.
ScriptingObjectPtr Animation_Get_Custom_PropClip(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? GetOrCreateScriptingWrapper(animation->GetClip()) : nullptr;
}

// Stores the clip as a reference by instance ID, without resolving the clip object as AddClip
// does. A null clip becomes ID 0, the empty reference.
void Animation_Set_Custom_PropClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    if (Animation* animation = Self(self))
        animation->SetClipReference(PPtr<AnimationClip>(clip != nullptr ? GetScriptingObjectInstanceID(clip) : 0));
}

// The null test comes first and short-circuits, so a missing component reads as false. The other
// bool getters here follow the same pattern.
bool Animation_Get_Custom_PropPlayAutomatically(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetPlayAutomatically();
}

void Animation_Set_Custom_PropPlayAutomatically(ScriptingObjectPtr self, bool value)
{
    if (Animation* animation = Self(self))
        animation->SetPlayAutomatically(value);
}

// The mode crosses to scripts as a plain int. A missing component gives 0, which the caller can't
// tell from a component whose mode is 0.
int Animation_Get_Custom_PropWrapMode(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetWrapMode() : 0;
}

// The int is handed on as it came, with no range check at this level.
void Animation_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value)
{
    if (Animation* animation = Self(self))
        animation->SetWrapMode(value);
}

// Stops without naming a clip; Internal_StopByName is the variant that takes a name.
void Animation_CUSTOM_INTERNAL_CALL_Stop(ScriptingObjectPtr self)
{
    if (Animation* animation = Self(self))
        animation->Stop();
}

void Animation_CUSTOM_Internal_StopByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The UTF-8 copy is a temporary that lives until the end of this statement, so the pointer
    // from c_str is valid only during the call. The same holds for the other natives that pass a
    // name this way.
    if (Animation* animation = Self(self))
        animation->StopByName(ScriptingStringToUTF8(name).c_str());
}

void Animation_CUSTOM_Internal_RewindByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    if (Animation* animation = Self(self))
        animation->RewindByName(ScriptingStringToUTF8(name).c_str());
}

// The variant without a name; Internal_RewindByName takes one.
void Animation_CUSTOM_INTERNAL_CALL_Rewind(ScriptingObjectPtr self)
{
    if (Animation* animation = Self(self))
        animation->Rewind();
}

void Animation_CUSTOM_INTERNAL_CALL_Sample(ScriptingObjectPtr self)
{
    if (Animation* animation = Self(self))
        animation->Sample();
}

// Backs the isPlaying property, which asks about the component as a whole. The IsPlaying method
// below is a separate internal call that asks about one name.
bool Animation_Get_Custom_PropIsPlaying(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->IsPlaying();
}

bool Animation_CUSTOM_IsPlaying(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->IsPlayingByName(ScriptingStringToUTF8(name).c_str());
}

// False covers two cases that scripts can't tell apart here: there was no component, or the
// component's own Play returned false.
bool Animation_CUSTOM_Play(ScriptingObjectPtr self, ScriptingStringPtr name, int mode)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->Play(ScriptingStringToUTF8(name).c_str(), mode);
}

void Animation_CUSTOM_CrossFade(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength, int mode)
{
    if (Animation* animation = Self(self))
        animation->CrossFade(ScriptingStringToUTF8(name).c_str(), fadeLength, mode);
}

// Takes a target weight ahead of the fade length. Both are floats, so swapping them would still
// compile.
void Animation_CUSTOM_Blend(ScriptingObjectPtr self, ScriptingStringPtr name, float targetWeight, float fadeLength)
{
    if (Animation* animation = Self(self))
        animation->Blend(ScriptingStringToUTF8(name).c_str(), targetWeight, fadeLength);
}

// Returns the queued state as a script object, so that the caller can adjust it. Without a
// component it returns null before the name is converted.
ScriptingObjectPtr Animation_CUSTOM_CrossFadeQueued(ScriptingObjectPtr self, ScriptingStringPtr name, float fadeLength,
                                                    int queue, int mode)
{
    Animation* animation = Self(self);
    if (animation == nullptr)
        return nullptr;
    // The component takes the fade length before the queue and play modes. The last two are both
    // plain ints, so the compiler won't notice if they change places.
    return AnimationStateToScripting(animation->QueueCrossFade(ScriptingStringToUTF8(name).c_str(), fadeLength, queue, mode));
}

// A queued play is a queued cross-fade with a fade length of 0, so a change to CrossFadeQueued,
// including how it treats a missing component, applies here too.
ScriptingObjectPtr Animation_CUSTOM_PlayQueued(ScriptingObjectPtr self, ScriptingStringPtr name, int queue, int mode)
{
    return Animation_CUSTOM_CrossFadeQueued(self, name, 0.0f, queue, mode);
}

// Needs both the component and the clip, resolved in that order; if either is missing, nothing is
// added. The name and frame range go to the component unchecked.
void Animation_CUSTOM_AddClip(ScriptingObjectPtr self, ScriptingObjectPtr clip, ScriptingStringPtr newName, int firstFrame,
                              int lastFrame, bool addLoopFrame)
{
    Animation* animation = Self(self);
    if (animation == nullptr)
        return;
    AnimationClip* added = ScriptingObjectToObject<AnimationClip>(clip);
    if (added == nullptr)
        return;
    // AddClip takes the clip by reference, which is why the null test above has to come first.
    animation->AddClip(*added, ScriptingStringToUTF8(newName).c_str(), firstFrame, lastFrame, addLoopFrame);
}

// Removes by clip object. As in AddClip, the clip is resolved only once the component has been
// found, and a missing clip leaves the component unchanged.
void Animation_CUSTOM_RemoveClip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Animation* animation = Self(self);
    if (animation == nullptr)
        return;
    if (AnimationClip* removed = ScriptingObjectToObject<AnimationClip>(clip))
        animation->RemoveClip(*removed);
}

int Animation_CUSTOM_GetClipCount(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetClipCount() : 0;
}

// Removes by name instead of by clip object. The registration strings carry no parameter types, so
// this second form goes under a name of its own, RemoveClip2.
void Animation_CUSTOM_RemoveClip2(ScriptingObjectPtr self, ScriptingStringPtr clipName)
{
    if (Animation* animation = Self(self))
        animation->RemoveClipByName(ScriptingStringToUTF8(clipName).c_str());
}

// Takes no clip name, only the play mode. As with Play, false may also mean that there was no
// component.
bool Animation_CUSTOM_PlayDefaultAnimation(ScriptingObjectPtr self, int mode)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->PlayDefaultAnimation(mode);
}

void Animation_CUSTOM_INTERNAL_CALL_SyncLayer(ScriptingObjectPtr self, int layer)
{
    if (Animation* animation = Self(self))
        animation->SyncLayer(layer);
}

// The state found by name goes straight to AnimationStateToScripting, with no test here for a name
// that has no state.
ScriptingObjectPtr Animation_CUSTOM_GetState(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Animation* animation = Self(self);
    return animation != nullptr ? AnimationStateToScripting(animation->GetState(ScriptingStringToUTF8(name).c_str())) : nullptr;
}

ScriptingObjectPtr Animation_CUSTOM_GetStateAtIndex(ScriptingObjectPtr self, int index)
{
    Animation* animation = Self(self);
    if (animation == nullptr)
        return nullptr;
    // Valid indexes run from 0 to the state count minus 1: with three states, 0 to 2 pass, while
    // -1 and 3 raise the exception. With no states, every index is refused.
    if (index < 0 || index >= animation->GetStateCount())
    {
        RaiseQuarnException("Animation State out of bounds!");
        // Leaves right after the raise, so that GetStateAtIndex is never reached with an index
        // outside the range.
        return nullptr;
    }
    return AnimationStateToScripting(animation->GetStateAtIndex(index));
}

// Gives the exclusive upper limit for GetStateAtIndex. A missing component counts as 0, so a
// script looping up to this number makes no index calls.
int Animation_CUSTOM_GetStateCount(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetStateCount() : 0;
}

bool Animation_Get_Custom_PropAnimatePhysics(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetAnimatePhysics();
}

void Animation_Set_Custom_PropAnimatePhysics(ScriptingObjectPtr self, bool value)
{
    if (Animation* animation = Self(self))
        animation->SetAnimatePhysics(value);
}

// A yes-or-no view of the culling type, with no field of its own. It is true for
// kCulling_BasedOnRenderers alone, so every other type reads as false.
bool Animation_Get_Custom_PropAnimateOnlyIfVisible(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr && animation->GetCullingType() == Animation::kCulling_BasedOnRenderers;
}

// Writes one of two culling types. Any other type set earlier through cullingType is lost, even
// when a script writes back the false it has just read.
void Animation_Set_Custom_PropAnimateOnlyIfVisible(ScriptingObjectPtr self, bool value)
{
    if (Animation* animation = Self(self))
        animation->SetCullingType(value ? Animation::kCulling_BasedOnRenderers : Animation::kCulling_AlwaysAnimate);
}

// The same setting that animateOnlyIfVisible reads, but as the full number.
int Animation_Get_Custom_PropCullingType(ScriptingObjectPtr self)
{
    Animation* animation = Self(self);
    return animation != nullptr ? animation->GetCullingType() : 0;
}

// Stores the number without a range check here, and so also changes what animateOnlyIfVisible
// returns.
void Animation_Set_Custom_PropCullingType(ScriptingObjectPtr self, int value)
{
    if (Animation* animation = Self(self))
        animation->SetCullingType(value);
}

// The component keeps no bounds: the zero box, and writes are ignored.
void Animation_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB* result)
{
    // The box is returned through the pointer. If the component can't be found, the caller's box
    // keeps whatever it held.
    if (Self(self) != nullptr)
        *result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void Animation_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, AABB*)
{
    // Only the handle lookup runs; its result is dropped and the box passed in is never read.
    Self(self);
}
}  // namespace

// Ties each managed method name to its native. The runtime finds internal calls by these strings
// and doesn't compare parameter lists, so a change to a native's parameters or return type must be
// matched in the managed declaration. Property accessors go under their get_ and set_ names.
void RegisterAnimationBindings()
{
    RegisterInternalCall("QuarnEngine.Animation::get_clip", &Animation_Get_Custom_PropClip);
    RegisterInternalCall("QuarnEngine.Animation::set_clip", &Animation_Set_Custom_PropClip);
    RegisterInternalCall("QuarnEngine.Animation::get_playAutomatically", &Animation_Get_Custom_PropPlayAutomatically);
    RegisterInternalCall("QuarnEngine.Animation::set_playAutomatically", &Animation_Set_Custom_PropPlayAutomatically);
    RegisterInternalCall("QuarnEngine.Animation::get_wrapMode", &Animation_Get_Custom_PropWrapMode);
    RegisterInternalCall("QuarnEngine.Animation::set_wrapMode", &Animation_Set_Custom_PropWrapMode);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_CALL_Stop", &Animation_CUSTOM_INTERNAL_CALL_Stop);
    RegisterInternalCall("QuarnEngine.Animation::Internal_StopByName", &Animation_CUSTOM_Internal_StopByName);
    RegisterInternalCall("QuarnEngine.Animation::Internal_RewindByName", &Animation_CUSTOM_Internal_RewindByName);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_CALL_Rewind", &Animation_CUSTOM_INTERNAL_CALL_Rewind);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_CALL_Sample", &Animation_CUSTOM_INTERNAL_CALL_Sample);
    RegisterInternalCall("QuarnEngine.Animation::get_isPlaying", &Animation_Get_Custom_PropIsPlaying);
    RegisterInternalCall("QuarnEngine.Animation::IsPlaying", &Animation_CUSTOM_IsPlaying);
    RegisterInternalCall("QuarnEngine.Animation::Play", &Animation_CUSTOM_Play);
    RegisterInternalCall("QuarnEngine.Animation::CrossFade", &Animation_CUSTOM_CrossFade);
    RegisterInternalCall("QuarnEngine.Animation::Blend", &Animation_CUSTOM_Blend);
    RegisterInternalCall("QuarnEngine.Animation::CrossFadeQueued", &Animation_CUSTOM_CrossFadeQueued);
    RegisterInternalCall("QuarnEngine.Animation::PlayQueued", &Animation_CUSTOM_PlayQueued);
    RegisterInternalCall("QuarnEngine.Animation::AddClip", &Animation_CUSTOM_AddClip);
    RegisterInternalCall("QuarnEngine.Animation::RemoveClip", &Animation_CUSTOM_RemoveClip);
    RegisterInternalCall("QuarnEngine.Animation::GetClipCount", &Animation_CUSTOM_GetClipCount);
    RegisterInternalCall("QuarnEngine.Animation::RemoveClip2", &Animation_CUSTOM_RemoveClip2);
    RegisterInternalCall("QuarnEngine.Animation::PlayDefaultAnimation", &Animation_CUSTOM_PlayDefaultAnimation);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_CALL_SyncLayer", &Animation_CUSTOM_INTERNAL_CALL_SyncLayer);
    RegisterInternalCall("QuarnEngine.Animation::GetState", &Animation_CUSTOM_GetState);
    RegisterInternalCall("QuarnEngine.Animation::GetStateAtIndex", &Animation_CUSTOM_GetStateAtIndex);
    RegisterInternalCall("QuarnEngine.Animation::GetStateCount", &Animation_CUSTOM_GetStateCount);
    RegisterInternalCall("QuarnEngine.Animation::get_animatePhysics", &Animation_Get_Custom_PropAnimatePhysics);
    RegisterInternalCall("QuarnEngine.Animation::set_animatePhysics", &Animation_Set_Custom_PropAnimatePhysics);
    RegisterInternalCall("QuarnEngine.Animation::get_animateOnlyIfVisible", &Animation_Get_Custom_PropAnimateOnlyIfVisible);
    RegisterInternalCall("QuarnEngine.Animation::set_animateOnlyIfVisible", &Animation_Set_Custom_PropAnimateOnlyIfVisible);
    RegisterInternalCall("QuarnEngine.Animation::get_cullingType", &Animation_Get_Custom_PropCullingType);
    RegisterInternalCall("QuarnEngine.Animation::set_cullingType", &Animation_Set_Custom_PropCullingType);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_get_localBounds", &Animation_CUSTOM_INTERNAL_get_localBounds);
    RegisterInternalCall("QuarnEngine.Animation::INTERNAL_set_localBounds", &Animation_CUSTOM_INTERNAL_set_localBounds);
}
