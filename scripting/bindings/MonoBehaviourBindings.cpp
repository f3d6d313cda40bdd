// Natives of QuarnEngine.MonoBehaviour: the constructor and the coroutine calls (their natives are
// the coroutine code's, scripting/Coroutine.h).
#include "scripting/Coroutine.h"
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
    RegisterInternalCall("QuarnEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_StartCoroutine_Auto);
    RegisterInternalCall("QuarnEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_StartCoroutine);
    RegisterInternalCall("QuarnEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
}
