// Natives of QuarnEngine.MonoBehaviour.
#include "scripting/InternalCalls.h"

namespace
{
// The engine makes the native behaviour and binds the handle itself.
void MonoBehaviour_ctor(ScriptingObjectPtr)
{
}
}

void RegisterMonoBehaviourBindings()
{
    RegisterInternalCall("QuarnEngine.MonoBehaviour::.ctor", &MonoBehaviour_ctor);
}
