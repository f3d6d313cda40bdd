/*
 * Turns printf-style text into managed exception objects and leaves them pending on the calling
 * thread. The variadic raisers differ only in the image, namespace and class they choose;
 * RaiseFormatted writes the text, NewException builds the object and SetPendingScriptingException
 * hands it to the runtime. Control then comes back to the raiser and its caller as after an
 * ordinary call, so nothing here stops the native code that follows.
 */
#include "scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>

#include "scripting/MonoManager.h"
#include "scripting/detail/Mono.h"

namespace
{
constexpr size_t kMessageBufferSize = 5120;

// A new exception of the class with the message. A class the image lacks falls back to the
// class library's System.Exception, so that a raise never fails (the runtime aborts on a
// missing exception class).
MonoException* NewException(MonoImage* image, const char* nameSpace, const char* className, const char* message)
{
    // The null test comes first so that no class is looked up in an image that does not exist.
    // Either miss swaps image, namespace and class together: QuarnEngine.QuarnException without an
    // engine image becomes System.Exception, with the message unchanged.
    if (image == nullptr || mono_class_from_name(image, nameSpace, className) == nullptr)
    {
        image = mono_get_corlib();
        nameSpace = "System";
        className = "Exception";
    }
    return mono_exception_from_name_msg(image, nameSpace, className, message);
}

void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className, const char* format,
                    va_list args)
{
    char message[kMessageBufferSize];
    // The size includes the terminating zero, so a text of 6000 bytes keeps its first 5119.
    std::vsnprintf(message, sizeof(message), format, args);
    SetPendingScriptingException(NewException(image, nameSpace, className, message));
}
}

void SetPendingScriptingException(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return;
    // The first raise of a native call wins: it is the one the code after it never ran past.
    mono_runtime_set_pending_exception(exception, false);
}

void RaiseScriptingException(const char* nameSpace, const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), nameSpace, className, format, args);
    // The list must be closed in the function that opened it; this line is reached because the
    // raise returns instead of unwinding.
    va_end(args);
}

void RaiseSystemException(const char* className, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", className, format, args);
    va_end(args);
}

void RaiseNullException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", "NullReferenceException", format, args);
    va_end(args);
}

void RaiseOutOfRangeException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", "IndexOutOfRangeException", format, args);
    va_end(args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System", "ArgumentException", format, args);
    va_end(args);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseFormatted(mono_get_corlib(), "System.Security", "SecurityException", format, args);
    va_end(args);
}

void RaiseQuarnException(const char* format, ...)
{
    // Without a manager the image passed on is null, which NewException answers with its fallback
    // class.
    MonoManager* manager = GetMonoManagerIfExists();
    va_list args;
    va_start(args, format);
    RaiseFormatted(manager != nullptr ? manager->GetEngineImage() : nullptr, "QuarnEngine", "QuarnException", format,
                   args);
    va_end(args);
}

void RaiseNullExceptionNoMessage()
{
    SetPendingScriptingException(NewException(mono_get_corlib(), "System", "NullReferenceException", ""));
}

void RaiseNullExceptionObject(ScriptingObjectPtr)
{
    // The reference is not looked at, so the exception is the same whatever was passed.
    RaiseNullExceptionNoMessage();
}
