#pragma once

#include "scripting/ScriptingTypes.h"

struct AnimationEvent;

// The native-record fields of the animation handles: an AnimationCurve's native curve and an
// AnimationEvent's native event ("m_Ptr"), and an event handle's ownership flag ("m_Owned").

// The address of the named field of the handle's class (searched up the bases); null for a null
// handle or a class without the field.
void* AnimationHandleField(ScriptingObjectPtr handle, const char* name);
// The record the handle's "m_Ptr" holds; null for a null handle or pointer 0.
void* AnimationHandleRecord(ScriptingObjectPtr handle);
void SetAnimationHandleRecord(ScriptingObjectPtr handle, void* record);

// A new managed AnimationEvent bound to the native event (not owned by the handle); null when the
// class is missing.
ScriptingObjectPtr CreateBoundAnimationEvent(AnimationEvent* event);

class AnimationState;

// The managed AnimationState of a native state: made once and kept through the state's script
// handle (made again when its target is gone); null for a null state or a missing class.
ScriptingObjectPtr AnimationStateToScripting(AnimationState* state);
// The native state of a managed AnimationState; raises NullReferenceException (empty message) and
// gives null for a null handle or a handle whose state is gone.
AnimationState* ScriptingToAnimationState(ScriptingObjectPtr handle);
