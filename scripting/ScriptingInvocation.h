#pragma once

#include <cstdint>
#include <optional>

#include "core/LiveObject.h"
#include "scripting/ScriptingTypes.h"

struct ScriptingMethod;

// Calls of managed methods from native code: checked, with typed arguments, and with a managed
// exception logged against a context object instead of escaping into the engine.
//
// Invocations live on the stack of the calling thread: the managed references they hold (target,
// string, object and array arguments, the last exception) are kept alive by the collector's scan
// of that stack, and must not outlive the call. Use them on the main thread, or on a thread
// attached to the runtime; on any other thread nothing runs (the invoke logs
// "Thread is not attached to scripting runtime").

// Argument kinds of ScriptingInvocation.
enum ScriptingArgumentKind
{
    kScriptingArgumentBoolean = 0,
    kScriptingArgumentInt = 1,
    kScriptingArgumentFloat = 2,
    kScriptingArgumentString = 3,
    kScriptingArgumentObject = 4,
    kScriptingArgumentStruct = 5,  // the address of a value-type record
    kScriptingArgumentArray = 6,
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethod* method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() {}

    // Runs the method with the object; a raised exception is stored in `exception` (and in the
    // out-slot), logged when the log flag is set, and the result is null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // The pre-call test: a method exists, and an object is given exactly when the method is an
    // instance method. Failures are logged.
    virtual bool Check();

    ScriptingObjectPtr Invoke();
    // Check, then Invoke; null when the check fails.
    ScriptingObjectPtr InvokeChecked();
    // False when an exception was raised; otherwise the returned boolean.
    bool InvokeAndGetBool();

    // The engine object the call is made for, taken before the call (main thread): it becomes the
    // log context, and the script may destroy it. After the call, `ReceiverSurvived` says whether
    // it still exists (nothing of it may be touched otherwise), and an exception raised by a call
    // that destroyed it is logged with no context.
    void SetReceiver(const Object& receiver);
    bool ReceiverSurvived() const { return !m_Receiver.has_value() || m_Receiver->IsAlive(); }

    ScriptingMethod* method = nullptr;
    ScriptingObjectPtr object = nullptr;
    // Instance ID of the engine object named in log messages; 0 for none. SetReceiver sets it.
    int32_t logContext = 0;
    // Bit 0: log a raised exception.
    int logFlags = 1;
    // The exception of the last call; null when it returned normally.
    ScriptingExceptionPtr exception = nullptr;

protected:
    // The context a raised exception is logged with: none once the receiver is gone.
    int32_t LiveLogContext() const { return ReceiverSurvived() ? logContext : 0; }

private:
    std::optional<LiveObject> m_Receiver;
};

// Up to ten arguments, added in parameter order.
class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    static constexpr int kMaxArguments = 10;

    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethod* method) : ScriptingInvocationNoArgs(method) {}
    // Looks the method up with filter 0 (the scripting manager's method registry).
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    // The base check, then: the method's parameter count equals the argument count, and each
    // non-null object argument's class is the parameter's class or derives from it (interfaces
    // are not considered). A failure of these argument tests logs nothing.
    bool Check() override;
    using ScriptingInvocationNoArgs::Invoke;

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new managed string of the UTF-8 text (the empty string when it cannot be converted).
    void AddString(const char* utf8);
    // A managed object reference (null allowed).
    void AddObject(ScriptingObjectPtr value);
    // The address of a value-type record, passed as a value-type argument.
    void AddStruct(void* record);
    void AddArray(ScriptingArrayPtr value);

    // Drops the arguments beyond the method's parameter count.
    void AdjustArgumentCount();

    int ArgumentCount() const { return m_Count; }
    int ArgumentKind(int index) const { return m_Kinds[index]; }

private:
    void AddValue(uint32_t bits, int kind);
    void AddReference(void* reference, int kind);

    uint32_t m_Values[kMaxArguments] = {};
    void* m_Arguments[kMaxArguments] = {};
    int32_t m_Kinds[kMaxArguments] = {};
    int32_t m_Count = 0;
};

// Logs a managed exception as an exception entry (mode 0x20104) with the context object: the
// exception's message (after `prefix` when one is given), its stack trace, and the file and line
// of its first script frame.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix);
// Sees the context of every exception entry as it is logged (null removes it); the managed test
// host keeps them beside the captured log.
typedef void (*ScriptingExceptionContextHook)(int32_t contextInstanceID);
void SetScriptingExceptionContextHook(ScriptingExceptionContextHook hook);

// The first static method of that name in the class, whatever its parameter count, called with
// the argument pointers (null for none). A missing method logs "Couldn't call method %s in class
// %s because it wasn't found." and gives null.
ScriptingObjectPtr InvokeScriptingMethodByName(ScriptingClassPtr klass, const char* methodName, void** arguments);
// The same for a class of the engine namespaces, looked up by name (FindStaticMethodInEngineNamespaces);
// a missing class logs "Couldn't call method %s because the class %s couldn't be found.".
ScriptingObjectPtr InvokeStaticMethodByClassName(const char* className, const char* methodName, void** arguments);
// Calls a static runtime method on an attached thread (otherwise logs "Thread is not attached to
// scripting runtime"); a raised exception is logged without context and the result is null.
ScriptingObjectPtr CallStaticMethodChecked(ScriptingRuntimeMethodPtr method, void** arguments);
