// Natives of QuarnEngine.UnhandledExceptionHandler: the engine's reaction to managed exceptions
// that no managed code catches.
#include <cstdio>
#include <cstdlib>

#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/detail/Mono.h"

namespace
{
// The exception of an UnhandledExceptionEventArgs; null when there is none.
MonoObject* ExceptionObjectOf(ScriptingObjectPtr args)
{
    if (args == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(ToMono(args));
    MonoMethod* getter = mono_class_get_method_from_name(klass, "get_ExceptionObject", 0);
    if (getter == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(getter, ToMono(args), nullptr, &exception);
    return exception == nullptr ? result : nullptr;
}

// Main thread: the exception is logged with its trace, then the process ends with status 1 (a
// silent end would leave no word of what happened). Any other thread: returns; the runtime hook
// below then ends that thread only.
void UnhandledExceptionHandler_HandleUnhandledException(ScriptingObjectPtr sender, ScriptingObjectPtr args)
{
    (void)sender;
    if (!Thread::CurrentThreadIsMainThread())
        return;
    if (MonoObject* exception = ExceptionObjectOf(args))
        LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), 0, "Unhandled exception: ");
    else
        LogMessage("Unhandled exception", 0, "", 0, kLogModeError, 0, 0);
    std::fflush(nullptr);
    std::_Exit(1);
}

// The runtime calls this after the managed handlers have run and would abort the whole process.
// An exception escaping a worker thread ends that thread only; on the main thread the handler
// above has already ended the process, so this is only reached without it (no engine assembly).
void OnUnhandledException(MonoObject* exception, void*)
{
    if (!Thread::CurrentThreadIsMainThread())
        mono_thread_exit();
    LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), 0, "Unhandled exception: ");
    std::fflush(nullptr);
    std::_Exit(1);
}
}

void RegisterUnhandledExceptionHandlerBindings()
{
    RegisterInternalCall("QuarnEngine.UnhandledExceptionHandler::HandleUnhandledException",
                         &UnhandledExceptionHandler_HandleUnhandledException);
    mono_install_unhandled_exception_hook(&OnUnhandledException, nullptr);
}
