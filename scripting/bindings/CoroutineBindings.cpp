// Natives of QuarnEngine.Coroutine: handing the native record back (scripting/Coroutine.h).
#include "scripting/Coroutine.h"
#include "scripting/InternalCalls.h"

void RegisterCoroutineBindings()
{
    RegisterInternalCall("QuarnEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
}
