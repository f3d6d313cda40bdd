// Natives of QuarnEngine.Animator: the name hash of states, parameters and tags.
#include "scripting/InternalCalls.h"

namespace
{
int Animator_CUSTOM_StringToHash(ScriptingStringPtr name)
{
    return static_cast<int>(ManagedStringToHash(name));
}
}  // namespace

void RegisterAnimatorBindings()
{
    RegisterInternalCall("QuarnEngine.Animator::StringToHash", &Animator_CUSTOM_StringToHash);
}
