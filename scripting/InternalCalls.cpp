/*
 * Connects the names of managed internal calls to native functions through Mono and keeps a
 * process-wide registry of what was bound. The binding groups in the table below end up in
 * RegisterInternalCall, which updates the registry maps before handing the function to the
 * runtime. AuditInternalCalls later rebuilds the same names from an assembly's metadata and
 * compares them with those maps, so it reports usefully only after registration has run. The
 * remaining functions serve the bindings: they resolve a managed handle to its engine object, hash
 * strings and pass log messages to a managed callback.
 */
#include "scripting/InternalCalls.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/Crc32.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/detail/Mono.h"

// The registration functions of scripting/bindings/, one per managed class.
void RegisterAnimationBindings();
void RegisterAnimationClipBindings();
void RegisterAnimationCurveBindings();
void RegisterAnimationEventBindings();
void RegisterAnimationInfoBindings();
void RegisterAnimationStateBindings();
void RegisterAnimatorBindings();
void RegisterApplicationBindings();
void RegisterAsyncOperationBindings();
void RegisterBehaviourBindings();
void RegisterComponentBindings();
void RegisterCoroutineBindings();
void RegisterDebugBindings();
void RegisterEventBindings();
void RegisterGUIBindings();
void RegisterGUIStyleBindings();
void RegisterDisplayBindings();
void RegisterGameObjectBindings();
void RegisterInputBindings();
void RegisterMonoBehaviourBindings();
void RegisterObjectBindings();
void RegisterPlayerPrefsBindings();
void RegisterRegularFileBindings();
void RegisterQuarnLogWriterBindings();
void RegisterTouchScreenKeyboardBindings();
void RegisterUnhandledExceptionHandlerBindings();
void RegisterWWWBindings();
void RegisterMatrix4x4Bindings();
void RegisterCameraBindings();
void RegisterLightBindings();
void RegisterMaterialBindings();
void RegisterMeshBindings();
void RegisterMeshFilterBindings();
void RegisterFontBindings();
void RegisterGradientBindings();
void RegisterGUIElementBindings();
void RegisterPrimitiveObjects();
void RegisterRenderTextureBindings();
void RegisterRendererBindings();
void RegisterSkinnedMeshRendererBindings();
void RegisterResourcesBindings();
void RegisterScreenBindings();
void RegisterScriptableObjectBindings();
void RegisterShaderBindings();
void RegisterQuaternionBindings();
void RegisterRandomBindings();
void RegisterSystemInfoBindings();
void RegisterTextAssetBindings();
void RegisterTextureBindings();
void RegisterTexture2DBindings();
void RegisterTimeBindings();
void RegisterTransformBindings();

namespace
{
std::map<std::string, int>& RegistrationCounts()
{
    // Created on first use, so it works whatever order static initializers run in. It is
    // deliberately left allocated, so no destructor at exit can remove it while other code still
    // reads it.
    static std::map<std::string, int>* const counts = new std::map<std::string, int>();
    return *counts;
}

// The parameter counts of the natives registered as typed functions, by name.
std::map<std::string, std::set<int>>& ParameterCounts()
{
    // A set per name, because overloads share one name and a name may be registered again with
    // another signature.
    static std::map<std::string, std::set<int>>* const counts = new std::map<std::string, std::set<int>>();
    return *counts;
}

// Filled while RegisterNativeBindings runs.
std::set<std::string>& EngineBindingNames()
{
    static std::set<std::string>* const names = new std::set<std::string>();
    return *names;
}
// True only while RegisterNativeBindings loops over the groups; RegisterInternalCall reads it to
// tell engine names from those a host registers itself.
bool g_RegisteringEngineBindings = false;

// The engine's binding groups, each registering the internal calls of one managed class group,
// in the order RegisterNativeBindings runs them. Groups are added here as the managed API grows.
typedef void (*BindingRegistration)();
// A group declared above runs only if it is also listed here.
const BindingRegistration kBindingRegistrations[] = {
    &RegisterAnimationBindings,
    &RegisterAnimationClipBindings,
    &RegisterAnimationCurveBindings,
    &RegisterAnimationEventBindings,
    &RegisterAnimationInfoBindings,
    &RegisterAnimationStateBindings,
    &RegisterAnimatorBindings,
    &RegisterApplicationBindings,
    &RegisterAsyncOperationBindings,
    &RegisterBehaviourBindings,
    &RegisterComponentBindings,
    &RegisterCoroutineBindings,
    &RegisterDebugBindings,
    &RegisterEventBindings,
    &RegisterGUIBindings,
    &RegisterGUIStyleBindings,
    &RegisterDisplayBindings,
    &RegisterGameObjectBindings,
    &RegisterInputBindings,
    &RegisterMatrix4x4Bindings,
    &RegisterMonoBehaviourBindings,
    &RegisterObjectBindings,
    &RegisterPlayerPrefsBindings,
    &RegisterRegularFileBindings,
    &RegisterQuarnLogWriterBindings,
    &RegisterTouchScreenKeyboardBindings,
    &RegisterQuaternionBindings,
    &RegisterCameraBindings,
    &RegisterLightBindings,
    &RegisterMaterialBindings,
    &RegisterMeshBindings,
    &RegisterMeshFilterBindings,
    &RegisterFontBindings,
    &RegisterGradientBindings,
    &RegisterGUIElementBindings,
    &RegisterPrimitiveObjects,
    &RegisterRenderTextureBindings,
    &RegisterRendererBindings,
    &RegisterSkinnedMeshRendererBindings,
    &RegisterResourcesBindings,
    &RegisterScreenBindings,
    &RegisterScriptableObjectBindings,
    &RegisterShaderBindings,
    &RegisterRandomBindings,
    &RegisterSystemInfoBindings,
    &RegisterTextAssetBindings,
    &RegisterTextureBindings,
    &RegisterTexture2DBindings,
    &RegisterTimeBindings,
    &RegisterTransformBindings,
    &RegisterUnhandledExceptionHandlerBindings,
    &RegisterWWWBindings,
};

// The name the runtime binds a method of the class under: "Namespace.Class", with nested classes
// as "Namespace.Outer/Inner".
std::string InternalCallClassName(MonoClass* klass)
{
    std::string name = mono_class_get_name(klass);
    MonoClass* outermost = klass;
    // Walks outward, prefixing each enclosing class. For C nested in B nested in A, in namespace
    // N, the name grows from "C" to "B/C" to "A/B/C", and the namespace step makes it "N.A/B/C".
    for (MonoClass* outer = mono_class_get_nesting_type(klass); outer != nullptr;
         outer = mono_class_get_nesting_type(outer))
    {
        name = std::string(mono_class_get_name(outer)) + "/" + name;
        outermost = outer;
    }
    // Metadata gives nested types no namespace of their own, so it is read from the outermost
    // class.
    const char* nameSpace = mono_class_get_namespace(outermost);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        name = std::string(nameSpace) + "." + name;
    return name;
}
}

void RegisterInternalCall(const char* name, const void* function, int parameterCount)
{
    if (name == nullptr)
        return;
    // A new key starts at 0, so the first registration gives 1 and anything above 1 marks a
    // duplicate for the audit.
    ++RegistrationCounts()[name];
    // The default of -1 leaves no entry here, and the audit then skips the comparison for that
    // name.
    if (parameterCount >= 0)
        ParameterCounts()[name].insert(parameterCount);
    if (g_RegisteringEngineBindings)
        EngineBindingNames().insert(name);
    mono_add_internal_call(name, function);
}

int GetInternalCallRegistrationCount(const char* name)
{
    // Uses find rather than operator[], which would insert the queried name and make it look
    // registered to the audit and to GetRegisteredInternalCalls.
    auto found = RegistrationCounts().find(name != nullptr ? name : "");
    return found != RegistrationCounts().end() ? found->second : 0;
}

std::vector<std::string> GetRegisteredInternalCalls()
{
    std::vector<std::string> names;
    for (const auto& entry : RegistrationCounts())
        names.push_back(entry.first);
    return names;
}

void RegisterNativeBindings()
{
    // Calls made outside this bracket are still counted and bound, but do not appear in
    // GetEngineBindingNames. Running the whole function a second time would raise every count and
    // make the audit list these names as duplicated.
    g_RegisteringEngineBindings = true;
    for (BindingRegistration registration : kBindingRegistrations)
        if (registration != nullptr)
            registration();
    g_RegisteringEngineBindings = false;
}

std::vector<std::string> GetEngineBindingNames()
{
    return std::vector<std::string>(EngineBindingNames().begin(), EngineBindingNames().end());
}

InternalCallAudit AuditInternalCalls(ScriptingImagePtr image)
{
    InternalCallAudit audit;
    if (image == nullptr)
        return audit;

    // Sets merge overloads that share a name and keep the resulting lists sorted.
    std::set<std::string> declared;
    std::set<std::string> unresolved;
    std::set<std::string> mismatched;
    const int typeCount = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    // Metadata rows count from 1, and a token is the table's tag combined with the row: row 5 of
    // the type table is 0x02000005.
    for (int row = 1; row <= typeCount; ++row)
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | (uint32_t)row);
        if (klass == nullptr)
            continue;
        const std::string className = InternalCallClassName(klass);
        // Must start null for each class; Mono keeps its position in it between calls.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            // The internal-call bit is in the implementation flags, which come back through the
            // out parameter; the return value holds the ordinary method flags.
            uint32_t implementationFlags = 0;
            mono_method_get_flags(method, &implementationFlags);
            if ((implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                continue;
            const std::string name = className + "::" + mono_method_get_name(method);
            declared.insert(name);
            auto counts = ParameterCounts().find(name);
            if (counts != ParameterCounts().end())
                if (MonoMethodSignature* signature = mono_method_signature(method))
                {
                    // The signature's count leaves out `this`, which the native receives as its
                    // first argument. An instance method declared with two parameters therefore
                    // expects 3, a static one 2. A static method with two parameters bound to a
                    // native taking three is reported as "(declared 2, native 3)".
                    const int expected = (int)mono_signature_get_param_count(signature) + (mono_signature_is_instance(signature) ? 1 : 0);
                    for (int native : counts->second)
                        if (native != expected)
                            mismatched.insert(name + " (declared " + std::to_string(expected) + ", native " + std::to_string(native) + ")");
                }
            // Ask the runtime only for registered names: a miss makes it print a warning.
            if (GetInternalCallRegistrationCount(name.c_str()) > 0 && mono_lookup_internal_call(method) == nullptr)
                unresolved.insert(name);
        }
    }

    audit.declared.assign(declared.begin(), declared.end());
    audit.unresolved.assign(unresolved.begin(), unresolved.end());
    audit.mismatchedParameterCounts.assign(mismatched.begin(), mismatched.end());
    for (const std::string& name : declared)
        if (GetInternalCallRegistrationCount(name.c_str()) == 0)
            audit.unregistered.push_back(name);
    // Walks the whole registry, so a name registered twice and absent from this image lands in
    // both lists.
    for (const auto& entry : RegistrationCounts())
    {
        if (entry.second > 1)
            audit.duplicated.push_back(entry.first);
        if (declared.count(entry.first) == 0)
            audit.undeclared.push_back(entry.first);
    }
    return audit;
}

Object* ResolveScriptingObjectInstanceID(ScriptingObjectPtr handle)
{
    // An instance ID of 0 means the handle names no engine object, so no lookup or load is
    // attempted.
    const int32_t instanceID = GetScriptingObjectInstanceID(handle);
    return instanceID != 0 ? ResolveInstanceIDThreadSafe(instanceID) : nullptr;
}

uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return ComputeCrc32(bytes, length);
}

uint32_t ManagedStringToHash(ScriptingStringPtr string)
{
    if (string == nullptr)
        return 0;
    // For ASCII text the UTF-8 form is the units' low bytes, so one conversion serves both cases.
    EngineString text = ScriptingStringToEngineString(string);
    // Hashes bytes, not characters: "é" (U+00E9) is above 127 and contributes its two UTF-8 bytes,
    // C3 A9.
    return ComputeCRC32(text.data(), text.size());
}

void CallLogCallbackFromNative(const char* message, const char* stackTrace, int logType)
{
    // Logging can happen while no scripting manager exists or the callback method was not found;
    // the message is then not forwarded to managed code.
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || manager->GetCommonClasses().callLogCallback == nullptr)
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().callLogCallback);
    // Arguments are added in the order of the managed method's parameters: message, stack trace,
    // log type.
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddInt(logType);
    invocation.Invoke();
}

