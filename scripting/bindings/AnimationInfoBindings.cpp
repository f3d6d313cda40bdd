// Natives of QuarnEngine.AnimationInfo: the clip behind a record's instance ID.
#include "animation/AnimationClip.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
ScriptingObjectPtr AnimationInfo_CUSTOM_ClipInstanceToScriptingObject(int instanceID)
{
    return GetOrCreateScriptingWrapper(PPtr<AnimationClip>(instanceID).Dereference());
}
}  // namespace

void RegisterAnimationInfoBindings()
{
    RegisterInternalCall("QuarnEngine.AnimationInfo::ClipInstanceToScriptingObject",
                         &AnimationInfo_CUSTOM_ClipInstanceToScriptingObject);
}
