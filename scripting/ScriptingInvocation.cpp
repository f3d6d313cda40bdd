/*
 * Runs managed methods from native code and turns the exceptions they raise into log entries. An
 * invocation object collects a method, a target and arguments; Check tests that they fit together,
 * and Invoke hands them to the bridge and keeps the raised exception in the object. The calls by
 * name resolve a class, then a method, and end in CallStaticMethodChecked. Both routes report
 * through LogScriptingException, which also tells the one process-wide hook about the context.
 */
#include "scripting/ScriptingInvocation.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"

namespace
{
// Exception entries of managed code: exception, plus the bits the script host adds.
constexpr int kLogModeScriptingException = 0x20104;

void LogInvocationError(const char* text, int32_t context)
{
    LogMessage(text, 0, "", 0, kLogModeError, context, 0);
}

ScriptingMethod* LookUpMethod(ScriptingClassPtr klass, const char* methodName)
{
    // A missing manager or class gives a null method instead of an error here; Check is what later
    // reports it.
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    return manager->GetMethodRegistry().GetMethod(klass, methodName, kMethodFilterNone);
}

// True when `klass` is `parent` or has it among its base classes; interfaces do not count.
bool DerivesFromClass(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    for (ScriptingClassPtr current = klass; current != nullptr; current = GetScriptingClassParent(current))
        if (current == parent)
            return true;
    return false;
}
}

// ---- ScriptingInvocationNoArgs ------------------------------------------------------------------

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* outException)
{
    // Both slots are cleared before the call, so an invocation that is used again does not show
    // the exception of its previous run.
    exception = nullptr;
    if (outException != nullptr)
        *outException = nullptr;
    // A parameterless call still passes an argument block (of zeros) to the runtime.
    void* noArguments[1] = {nullptr};
    ScriptingObjectPtr result = InvokeScriptingMethod(method, object, noArguments, &exception);
    if (exception == nullptr)
        return result;
    if (outException != nullptr)
        *outException = exception;
    // The context is worked out after the call, because the script may have destroyed the receiver
    // meanwhile; the entry then carries context 0 instead of a stale ID.
    if (logFlags & 1)
        LogScriptingException(exception, LiveLogContext(), "");
    return nullptr;
}

void ScriptingInvocationNoArgs::SetReceiver(const Object& receiver)
{
    // Replaces any earlier receiver. The ID is copied now, so logging never has to read the engine
    // object after the call. The managed target in `object` is not set here and must be given
    // separately.
    m_Receiver.emplace(receiver);
    logContext = receiver.GetInstanceID();
}

bool ScriptingInvocationNoArgs::Check()
{
    // This has to be the first test, since the ones below read the method's fields.
    if (method == nullptr)
    {
        LogInvocationError("Failed to call function because it was null", 0);
        return false;
    }
    char buffer[1024];
    if (method->isInstance && object == nullptr)
    {
        std::snprintf(buffer, sizeof(buffer), "Failed to call instance function %s because the no object was provided",
                      GetMethodName(method));
        LogInvocationError(buffer, logContext);
        return false;
    }
    if (!method->isInstance && object != nullptr)
    {
        std::snprintf(buffer, sizeof(buffer), "Failed to call static function %s because an object was provided",
                      GetMethodName(method));
        LogInvocationError(buffer, logContext);
        return false;
    }
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr local = nullptr;
    // The overload with the slot is virtual, so calling this on a ScriptingInvocation still passes
    // its arguments. The local slot is dropped, but the exception stays readable in the
    // `exception` member.
    return Invoke(&local);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    return Invoke();
}

bool ScriptingInvocationNoArgs::InvokeAndGetBool()
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingObjectPtr result = Invoke(&local);
    // A null result has nothing to unbox, so a call that returned no object counts as false, just
    // like one that raised. The method is expected to return a boolean: one byte of the box is
    // read.
    if (local != nullptr || result == nullptr)
        return false;
    // Calls always go through the runtime, so the boolean comes back boxed.
    return *static_cast<const uint8_t*>(mono_object_unbox(ToMono(result))) != 0;
}

// ---- ScriptingInvocation ------------------------------------------------------------------------

ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager != nullptr)
        method = manager->GetMethodRegistry().GetMethod(nameSpace, className, methodName, kMethodFilterNone);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    method = LookUpMethod(klass, methodName);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* outException)
{
    exception = nullptr;
    if (outException != nullptr)
        *outException = nullptr;
    // The method is used as it stands, without the tests of Check; callers that want them go
    // through InvokeChecked.
    ScriptingObjectPtr result = InvokeScriptingMethod(method, object, m_Arguments, &exception);
    if (exception == nullptr)
        return result;
    if (outException != nullptr)
        *outException = exception;
    if (logFlags & 1)
        LogScriptingException(exception, LiveLogContext(), "");
    return nullptr;
}

bool ScriptingInvocation::Check()
{
    // The base test runs first because the parameter count below needs a method that is not null.
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    // An unreadable signature counts as -1, which never equals the argument count, so it fails
    // here too.
    if (GetMethodParameterCount(method) != m_Count)
        return false;
    for (int i = 0; i < m_Count; ++i)
    {
        // Only object arguments have their class compared; a null one is accepted for whatever the
        // parameter is.
        if (m_Kinds[i] != kScriptingArgumentObject || m_Arguments[i] == nullptr)
            continue;
        ScriptingClassPtr argumentClass = GetScriptingObjectClass(static_cast<ScriptingObjectPtr>(m_Arguments[i]));
        ScriptingClassPtr parameterClass = GetMethodParameterClass(method, i);
        // An object whose class merely implements the parameter's interface is rejected, because
        // the walk over base classes never meets that interface.
        if (parameterClass == nullptr || !DerivesFromClass(argumentClass, parameterClass))
            return false;
    }
    return true;
}

void ScriptingInvocation::AddValue(uint32_t bits, int kind)
{
    m_Values[m_Count] = bits;
    // The runtime takes a value argument by address, so the bits need storage that lasts until the
    // call; the pointer is good only while this invocation exists. The arrays share one index:
    // AddString followed by AddInt(7) puts 7 in m_Values[1] and leaves m_Values[0] unused.
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingInvocation::AddReference(void* reference, int kind)
{
    m_Arguments[m_Count] = reference;
    m_Kinds[m_Count] = kind;
    ++m_Count;
}

void ScriptingInvocation::AddBoolean(bool value)
{
    AddValue(value ? 1u : 0u, kScriptingArgumentBoolean);
}

void ScriptingInvocation::AddInt(int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AddValue(bits, kScriptingArgumentInt);
}

void ScriptingInvocation::AddFloat(float value)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the number: 1.0f must be stored as
    // 0x3F800000, not as 1.
    std::memcpy(&bits, &value, sizeof(bits));
    AddValue(bits, kScriptingArgumentFloat);
}

void ScriptingInvocation::AddString(const char* utf8)
{
    AddReference(CreateScriptingString(utf8), kScriptingArgumentString);
}

void ScriptingInvocation::AddObject(ScriptingObjectPtr value)
{
    AddReference(value, kScriptingArgumentObject);
}

void ScriptingInvocation::AddStruct(void* record)
{
    // Only the address is kept, so the caller's record must stay alive and in place until the
    // invoke has finished.
    AddReference(record, kScriptingArgumentStruct);
}

void ScriptingInvocation::AddArray(ScriptingArrayPtr value)
{
    AddReference(value, kScriptingArgumentArray);
}

void ScriptingInvocation::AdjustArgumentCount()
{
    const int parameters = GetMethodParameterCount(method);
    // With three arguments added and a method of one parameter, the count becomes 1 and Check can
    // then find the counts equal, so call this before Check. A count of -1 leaves the arguments
    // alone, and missing arguments are never filled in.
    if (parameters >= 0 && parameters < m_Count)
        m_Count = parameters;
}

// ---- Exception reports and calls by name --------------------------------------------------------

namespace
{
std::atomic<ScriptingExceptionContextHook> g_ExceptionContextHook{nullptr};
}

void SetScriptingExceptionContextHook(ScriptingExceptionContextHook hook)
{
    // The release store pairs with the acquire load in LogScriptingException: whatever the
    // installer wrote before this is visible to a thread that sees the hook.
    g_ExceptionContextHook.store(hook, std::memory_order_release);
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    // The hook is loaded once into a local, so removing it from another thread cannot make it null
    // between the test and the call.
    if (ScriptingExceptionContextHook hook = g_ExceptionContextHook.load(std::memory_order_acquire))
        hook(contextInstanceID);
    ScriptingExceptionText text;
    // If the text cannot be extracted the record keeps its defaults, and the entry is still
    // logged, with an empty message after the prefix and line -1.
    ExtractExceptionText(exception, text);
    EngineString message;
    if (prefix != nullptr && prefix[0] != '\0')
        message = prefix;
    // No separator is inserted: the prefix "Load: " and the message "failed" give "Load: failed",
    // so the prefix must bring its own.
    message += text.message;
    LogMessageWithStackTrace(message.c_str(), text.processedStackTrace.c_str(), 0, text.file.c_str(), text.line,
                             kLogModeScriptingException, contextInstanceID, 0);
}

ScriptingObjectPtr CallStaticMethodChecked(ScriptingRuntimeMethodPtr method, void** arguments)
{
    ScriptingExceptionPtr exception = nullptr;
    // The invoke refuses (and logs) on a thread the runtime does not know.
    ScriptingObjectPtr result = InvokeRuntimeMethod(method, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        // Null is returned for a raise, for a refused thread and for a method that gives no
        // object, so callers cannot tell these apart by the result.
        LogScriptingException(exception, 0, "");
        return nullptr;
    }
    return result;
}

ScriptingObjectPtr InvokeScriptingMethodByName(ScriptingClassPtr klass, const char* methodName, void** arguments)
{
    // The -1 accepts any parameter count, and nothing here compares it with `arguments`; the
    // caller must supply pointers that fit the method found.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "Couldn't call method %s in class %s because it wasn't found.",
                      methodName, GetScriptingClassName(klass));
        LogMessage(buffer, 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }
    return CallStaticMethodChecked(method, arguments);
}

ScriptingObjectPtr InvokeStaticMethodByClassName(const char* className, const char* methodName, void** arguments)
{
    // A missing class is reported and ends here, so one failed call logs one message and the
    // method lookup always receives a class.
    ScriptingClassPtr klass = FindClassInEngineNamespaces(className);
    if (klass == nullptr)
    {
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "Couldn't call method %s because the class %s couldn't be found.",
                      methodName, className);
        LogMessage(buffer, 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }
    return InvokeScriptingMethodByName(klass, methodName, arguments);
}
