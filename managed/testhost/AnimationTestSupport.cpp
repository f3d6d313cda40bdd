// The test natives around the legacy animation API: a component advanced to a time ahead of the
// frame clock, as its update list would advance it, without moving the clock.
#include "animation/Animation.h"
#include "player/TimeManager.h"
#include "scripting/InternalCalls.h"
#include "managed/testhost/TestSupport.h"

namespace
{
void AnimationNative_AdvanceTo(ScriptingObjectPtr handle, float seconds)
{
    if (Animation* animation = ScriptingObjectToObject<Animation>(handle))
        animation->UpdateAnimation(GetTimeManager().GetCurTime() + seconds);
}
}  // namespace

void RegisterAnimationTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.AnimationNative::AdvanceTo", &AnimationNative_AdvanceTo);
}
