#pragma once

#include "scripting/ScriptingTypes.h"

// Raising managed exceptions from internal calls.
//
// A raise does not unwind through native code. It makes the exception pending on the calling
// thread and returns; the internal call must then return at once (any return value will do: the
// managed caller never sees it). The runtime throws the pending exception as soon as the internal
// call has returned into managed code. So every C++ destructor of the native frames runs as usual,
// and nothing after the raise happens as long as the caller returns.
//
//   Transform* transform = ScriptingObjectToObject<Transform>(self);   // raises on a dead handle
//   if (transform == nullptr)
//       return;
//
// Use these only inside an internal call that the runtime entered on the calling thread: a
// pending exception raised anywhere else surfaces at the thread's next transition into managed
// code. When an exception is already pending, the first one stays.
//
// Messages are printf-style, formatted into a buffer of 5120 bytes (longer text is cut).

// An exception of the class library's core image with that namespace and class name.
void RaiseScriptingException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Namespace "System".
void RaiseSystemException(const char* className, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "SecurityException" of namespace "System.Security".
void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "QuarnException" of namespace "QuarnEngine" from the engine assembly.
void RaiseQuarnException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "NullReferenceException" with an empty message.
void RaiseNullExceptionNoMessage();
// The same: the answer of every strict lookup that finds no engine object.
void RaiseNullExceptionObject(ScriptingObjectPtr object);

// The pointer when it is not null; otherwise raises "NullReferenceException" with the message
// "(null)" and returns null.
template <typename T>
T* RaiseIfNull(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}
template <typename T>
T* ScriptingNullCheck(T* pointer)
{
    return RaiseIfNull(pointer);
}

// The one place that makes an exception pending on the calling thread (see above). Null is
// ignored.
void SetPendingScriptingException(ScriptingExceptionPtr exception);
