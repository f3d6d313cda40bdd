// Natives of QuarnEngine.Debug: script log messages into the engine log.
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingInvocation.h"

namespace
{
// The line-drawing call has no effect in the player.
void Debug_INTERNAL_CALL_DrawLine(void*, void*, void*, float, bool)
{
}

// Levels 0 and 1 are a message and a warning; any other level is an error.
void Debug_Internal_Log(int level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const EngineString text = ScriptingStringToUTF8(message);
    int mode = kLogModeScriptError;
    if (level == 0)
        mode = kLogModeScriptLog;
    else if (level == 1)
        mode = kLogModeScriptWarning;
    LogMessage(text.c_str(), 0, "QuarnEngineDebug", 53, mode, GetScriptingObjectInstanceID(context), 0);
}

// A script exception entry with the exception's message and trace.
void Debug_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    if (exception == nullptr)
        return;
    LogScriptingException(exception, GetScriptingObjectInstanceID(context), "");
}
}

void RegisterDebugBindings()
{
    RegisterInternalCall("QuarnEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_INTERNAL_CALL_DrawLine);
    RegisterInternalCall("QuarnEngine.Debug::Internal_Log", &Debug_Internal_Log);
    RegisterInternalCall("QuarnEngine.Debug::Internal_LogException", &Debug_Internal_LogException);
}
