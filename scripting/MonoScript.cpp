/*
 * Turns a managed class, named by assembly, namespace and class name, into a table of the methods
 * the engine may call on it. The build runs in fixed stages: classify the class, index its
 * instance methods by name, then check each candidate's signature and store the accepted ones by
 * slot. A rejected method is logged with its source position from the debug symbols, and its slot
 * stays null. A script asset reaches the build through Rebuild, on the loading thread or in
 * OnAfterLoad, so its three names must be set by then. The asset owns one reference to the result
 * and replaces the whole cache rather than editing it.
 */
#include "scripting/MonoScript.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/Log.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"

QUARN_IMPLEMENT_ENGINE_CLASS(MonoScript, nullptr, nullptr, nullptr);

// Each text that goes through the formatter holds exactly one "%s", because the single snprintf
// call below passes one argument. A new text must keep to that.
EngineString GetScriptKindErrorText(int kind, const char* scriptName)
{
    const char* format = nullptr;
    switch (kind)
    {
    // Returned at once, since this text has no place for a name.
    case kScriptKindMissing:
        return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric:
        format = "The class in script file named '%s' is generic. Generic MonoBehaviours are not supported!";
        break;
    case kScriptKindInterface:
        format = "The class in script file named '%s' is an interface. The script can't be an interface!";
        break;
    case kScriptKindAbstract:
        format = "The class in script file named '%s' is abstract. The script class can't be abstract!";
        break;
    case kScriptKindClassNotFound:
        format = "The class defined in script file named '%s' does not match the file name!";
        break;
    case kScriptKindWrongBase:
        format = "The class defined in the script file named '%s' is not derived from MonoBehaviour or ScriptableObject!";
        break;
    case kScriptKindNotInitialized:
        format = "The class in script file named '%s' is not yet initialized!";
        break;
    // Both usable kinds (0 and 1) end here, as does any number outside the enum, so an empty
    // result does not prove that the kind is usable.
    default:
        return EngineString();
    }
    // snprintf cuts a long name so that text and terminator fit in 1024 bytes. A null name is
    // printed as an empty one.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), format, scriptName != nullptr ? scriptName : "");
    return buffer;
}

// ---- The cache ----------------------------------------------------------------------------------

void MonoScriptCache::Retain()
{
    // The caller must already hold a reference, or be sure that another holder keeps one
    // meanwhile: a count that has reached zero cannot be revived.
    m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

// Gives up one reference; the caller must not touch the cache afterwards unless it holds another.
void MonoScriptCache::Release()
{
    // fetch_sub returns the count before the subtraction. With two holders the first call sees 2
    // and keeps the cache, the second sees 1 and deletes it. The acquire-release order makes what
    // other threads did with the cache before their release visible before the delete.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

ScriptingMethod* MonoScriptCache::FindMethod(const char* name) const
{
    // The map's key is a std::string, which must not be built from a null pointer.
    if (name == nullptr)
        return nullptr;
    auto found = methodsByName.find(name);
    return found != methodsByName.end() ? found->second : nullptr;
}

namespace
{
// Where a method's source begins, as the compiler recorded it in the assembly's symbol file: its
// first sequence point. Empty without a symbol file; a method without sequence points (an empty
// body) has no line, and then no file either.
struct MethodSource
{
    // An empty file marks the whole location as unknown; the line means nothing then.
    EngineString file;
    int line = 0;

    // " in <file>:<line>", or nothing when the location is unknown.
    EngineString Text() const
    {
        if (file.empty())
            return EngineString();
        // The longest result is a colon, the 11 characters of the lowest 32-bit int and the
        // terminator, 13 bytes in all.
        char number[16];
        std::snprintf(number, sizeof(number), ":%i", line);
        return EngineString(" in ") + file + number;
    }
};

MethodSource FindMethodSource(const ScriptingMethod* method)
{
    // Every early return hands back this empty value, so callers can use the result in a message
    // without testing it.
    MethodSource source;
    if (method == nullptr || method->method == nullptr || !mono_debug_enabled())
        return source;
    MonoDebugMethodInfo* info = mono_debug_lookup_method(method->method);
    if (info == nullptr)
        return source;
    // Offset 0 asks for the start of the method's code.
    MonoDebugSourceLocation* location = mono_debug_method_lookup_location(info, 0);
    if (location == nullptr)
        return source;
    if (location->source_file != nullptr && location->source_file[0] != '\0' && location->row > 0)
    {
        source.file = location->source_file;
        source.line = (int)location->row;
    }
    // The runtime allocates the location for the caller, so each path that received one must pass
    // here. The returns above happen before there is anything to free.
    mono_debug_free_source_location(location);
    return source;
}

// Messages about script classes: errors with the script as context and the scripting manager as
// identifier; `source` is the file and line of the method the message is about, where known.
void LogScriptError(const EngineString& text, MonoScript* script, const MethodSource& source = MethodSource())
{
    // The log takes instance IDs rather than pointers; 0 stands in for a script or a manager that
    // does not exist.
    MonoManager* manager = GetMonoManagerIfExists();
    LogMessage(text.c_str(), 0, source.file.c_str(), source.line, kLogModeScriptClassLog,
               script != nullptr ? script->GetInstanceID() : 0, manager != nullptr ? manager->GetInstanceID() : 0);
}

// Covers both forms of a generic class: a constructed one such as Foo<int>, seen by its type code,
// and the open definition Foo<T>, seen by its rows in the metadata.
bool IsGenericClass(ScriptingClassPtr klass)
{
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return true;
    // A definition's type code does not give it away, so the image's generic-parameter table is
    // searched for a row owned by the class's token. Rows count from 1, and 0 means that none was
    // found.
    uint32_t owner = 0;
    return mono_metadata_get_generic_param_row(mono_class_get_image(klass), mono_class_get_type_token(klass), &owner) != 0;
}

// The runtime type of parameter `index`; null when there is none.
MonoType* ParameterType(const ScriptingMethod* method, int index)
{
    MonoMethodSignature* signature = mono_method_signature(method->method);
    if (signature == nullptr || index >= (int)mono_signature_get_param_count(signature))
        return nullptr;
    // The signature offers its parameters only through an iterator, which starts at null and moves
    // on by one with each call. Index 1 therefore takes two calls, and the second one's result is
    // kept.
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}

// An exact comparison: true only for a parameter declared as System.Object itself, not for classes
// derived from it.
bool IsSystemObject(ScriptingClassPtr klass)
{
    return klass != nullptr && klass == mono_get_object_class();
}

// Whether a one-parameter method may receive the engine message.
bool AcceptsMessageParameter(const EngineMessageEntry& message, ScriptingMethod* method,
                             const CommonScriptingClasses& common, MonoManager& manager)
{
    // The tests run from the message's own script class to the plain value types, and the first
    // match accepts. The class serves the comparisons by identity, the type code those of the
    // value types.
    ScriptingClassPtr parameter = GetMethodParameterClass(method, 0);
    MonoType* type = ParameterType(method, 0);
    const int typeCode = type != nullptr ? mono_type_get_type(type) : 0;
    const int declared = message.parameterKind;

    // The lookup is optional, so a class the engine assembly lacks is not logged. The null test on
    // the parameter matters because such a lookup gives null, which would otherwise equal an
    // unknown parameter class.
    if (message.scriptParameterName != nullptr && message.scriptParameterName[0] != '\0' && parameter != nullptr &&
        manager.GetMonoClass(message.scriptParameterName, true) == parameter)
        return true;
    if (declared != kMessageParameterScriptType && IsSystemObject(parameter))
        return true;
    // The two collision kinds are decided here by exact class and never reach the class-ID test
    // below.
    if (declared == kMessageParameterCollision2D)
        return parameter != nullptr && parameter == common.collision2D;
    if (declared == kMessageParameterCollision)
        return parameter != nullptr && parameter == common.collision;

    // The message's class must derive from the parameter's class, not the reverse: a method may
    // declare a base of what is sent. A message that sends a Collider fits a Component parameter,
    // while one that sends a Component does not fit a Collider parameter.
    const int parameterClassID = parameter != nullptr ? manager.GetClassIDForClass(parameter) : -1;
    if (parameterClassID >= 0 && IsDerivedFrom(declared, parameterClassID))
        return true;
    if (declared == kMessageParameterAnyValue)
        return true;
    // The value types must match exactly, without conversion: an int message does not fit a float
    // parameter, and an enum parameter has a type code of its own and fails too.
    if (typeCode == MONO_TYPE_BOOLEAN && declared == kMessageParameterBool)
        return true;
    if (typeCode == MONO_TYPE_R4 && declared == kMessageParameterFloat)
        return true;
    if (typeCode == MONO_TYPE_I4 && declared == kMessageParameterInt)
        return true;
    return false;
}

// Names the expected type for the error text. Its order matters: the special kinds come first,
// then a script type name, then the value kinds, and what remains is taken as an engine class ID.
const char* MessageParameterTypeName(const EngineMessageEntry& message)
{
    if (message.parameterKind == kMessageParameterCollision2D)
        return "Collision2D";
    if (message.parameterKind == kMessageParameterCollision)
        return "Collision";
    if (message.parameterKind == kMessageParameterScriptType)
        return message.scriptParameterName != nullptr ? message.scriptParameterName : "";
    // The value kinds by their C# names (a message with a script parameter type says that one).
    if (message.scriptParameterName != nullptr)
        return message.scriptParameterName;
    if (message.parameterKind == kMessageParameterInt)
        return "int";
    if (message.parameterKind == kMessageParameterBool)
        return "bool";
    if (message.parameterKind == kMessageParameterFloat)
        return "float";
    return ClassIDToName(message.parameterKind);
}

// The method for engine message `message`, or null (logged) when it cannot receive it.
// The error names the script's class: the message alone does not say which script has the method.
ScriptingMethod* CheckEngineMessageMethod(const EngineMessageEntry& message, ScriptingMethod* method,
                                          const CommonScriptingClasses& common, MonoManager& manager,
                                          MonoScript* script, const char* className)
{
    const int parameters = GetMethodParameterCount(method);
    // A method without parameters may receive any message, also one that carries a value; the
    // value is then just not passed on.
    if (parameters == 0)
        return method;
    if (parameters == 1 && message.parameterKind != kMessageParameterNone &&
        AcceptsMessageParameter(message, method, common, manager))
        return method;

    const MethodSource source = FindMethodSource(method);
    const EngineString head = EngineString("Script error (") + className + "): " + message.name + source.Text() + "\n";
    const char* tail = "The message will be ignored.";
    // The count is tested first, so a method with two parameters gets this text even when the
    // message allows none.
    if (parameters >= 2)
        LogScriptError(head + "The message must have 0 or 1 parameters.\n" + tail, script, source);
    else if (message.parameterKind == kMessageParameterNone)
        LogScriptError(head + "The message may not have any parameters.\n" + tail, script, source);
    else
        LogScriptError(head + "This message parameter has to be of type: " + MessageParameterTypeName(message) + "\n" +
                           tail,
                       script, source);
    return nullptr;
}
}

bool CheckScriptMethodParameters(ScriptingMethod* method, ScriptingClassPtr klass,
                                 const ScriptingClassPtr* expectedClasses, int count, MonoScript* script)
{
    // `expectedClasses` must hold at least `count` entries. `script` may be null, as it only gives
    // the log its context.
    const char* className = GetScriptingClassName(klass);
    const char* methodName = GetMethodName(method);
    char head[1024];
    // This must come before the loop, which reads parameters 0 to count - 1 and relies on their
    // existence.
    if (GetMethodParameterCount(method) != count)
    {
        const MethodSource source = FindMethodSource(method);
        std::snprintf(head, sizeof(head), "Script error (%s): %s%s.\nThe function must have exactly %i parameters.\n",
                      className, methodName, source.Text().c_str(), count);
        LogScriptError(EngineString(head) + "The function will be ignored.", script, source);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = GetMethodParameterClass(method, i);
        // The expected class comes first: the parameter may be that class or a base of it, since a
        // value of the expected class can be passed to either.
        if (IsSystemObject(parameter) || ScriptingClassIsSubclassOf(expectedClasses[i], parameter))
            continue;
        const MethodSource source = FindMethodSource(method);
        std::snprintf(head, sizeof(head), "Script error(%s): %s%s.\n", className, methodName, source.Text().c_str());
        EngineString text = head;
        text += "The function parameters have to be of type: ";
        // The text lists the whole expected signature, not just the parameter that failed, for
        // example "BitStream and NetworkMessageInfo". The return below then limits the log to one
        // error per method.
        for (int j = 0; j < count; ++j)
        {
            if (j != 0)
                text += " and ";
            text += GetScriptingClassName(expectedClasses[j]);
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(text, script, source);
        return false;
    }
    return true;
}

// The result is never null. For a missing class, a missing manager or a wrong base the build stops
// early and `methods` keeps size 0, so a reader must check the kind or the size before it indexes
// a slot.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, bool isEditorScript, MonoScript* script)
{
    MonoScriptCache* cache = new MonoScriptCache();
    cache->klass = klass;
    if (klass == nullptr)
    {
        cache->scriptKind = kScriptKindClassNotFound;
        return cache;
    }
    cache->className = GetScriptingClassName(klass);

    // Without the manager there are no common classes to compare with. The kind stays
    // kScriptKindNotInitialized, though class and name are already set.
    MonoManager* manager = GetMonoManagerIfExists();
    if (manager == nullptr)
        return cache;
    const CommonScriptingClasses& common = manager->GetCommonClasses();

    // The first match decides. Metadata marks interfaces as abstract, so they end here, and a
    // class both abstract and generic counts as abstract. Abstract and generic classes do not
    // return: their methods are still collected and checked.
    if (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT)
        cache->scriptKind = kScriptKindAbstract;
    else if (IsGenericClass(klass))
        cache->scriptKind = kScriptKindGeneric;
    else if (ScriptingClassIsSubclassOf(klass, common.monoBehaviour))
        cache->scriptKind = kScriptKindMonoBehaviour;
    else if (ScriptingClassIsSubclassOf(klass, common.scriptableObject))
        cache->scriptKind = kScriptKindScriptableObject;
    else
    {
        cache->scriptKind = kScriptKindWrongBase;
        return cache;
    }

    std::vector<ScriptingMethod*> methods;
    manager->GetMethodRegistry().CollectMethods(klass, kMethodFilterInstanceOnly, methods);
    // emplace leaves an existing entry alone, so the order of the collected list decides. When a
    // class and its base both have Update, the one listed first stays, and overloads of one name
    // likewise shrink to a single entry.
    for (ScriptingMethod* method : methods)
        cache->methodsByName.emplace(GetMethodName(method), method);

    // Without a message table the cache has the fixed slots only.
    const MessageHandlerTable* messageTable = GetMessageHandlerTable();
    const int messageCount = messageTable != nullptr ? messageTable->messageCount : 0;
    // Every slot starts as null, so the loops below need to write only what they accept. With 20
    // fixed slots and 50 engine messages there are 70 entries, and engine message 4 sits at index
    // 24.
    cache->methods.resize_initialized((size_t)(kScriptMessageSlotCount + messageCount), nullptr);

    const char* className = cache->className.c_str();
    for (int slot = 0; slot < kScriptMessageSlotCount; ++slot)
    {
        const char* messageName = GetScriptMessageName(slot);
        ScriptingMethod* method = cache->FindMethod(messageName);
        if (method == nullptr)
            continue;

        // Each case must set this to true to fill the slot; a case that logs an error simply
        // leaves it false.
        bool accepted = false;
        switch (slot)
        {
        case kScriptOnRenderImage:
        {
            const ScriptingClassPtr expected[] = {common.renderTexture, common.renderTexture};
            accepted = CheckScriptMethodParameters(method, klass, expected, 2, script);
            break;
        }
        case kScriptOnSerializeNetworkView:
        {
            const ScriptingClassPtr expected[] = {common.bitStream, common.networkMessageInfo};
            // The second parameter is optional. One parameter is checked against the bit stream
            // alone; any other count is checked as 2, so a method with none or three is told that
            // it needs exactly 2.
            accepted = CheckScriptMethodParameters(method, klass, expected, GetMethodParameterCount(method) == 1 ? 1 : 2,
                                                   script);
            break;
        }
        case kScriptOnNetworkInstantiate:
        {
            const ScriptingClassPtr expected[] = {common.networkMessageInfo};
            accepted = CheckScriptMethodParameters(method, klass, expected, 1, script);
            break;
        }
        case kScriptOnAudioFilterRead:
        {
            // The sample buffer must be a one-dimensional float array and the second parameter an
            // int, or either may be declared as System.Object.
            const ScriptingClassPtr expected[] = {common.floatSingleArray, common.int32};
            accepted = CheckScriptMethodParameters(method, klass, expected, 2, script);
            break;
        }
        default:
        {
            // All remaining fixed messages are called without arguments, so here one parameter is
            // already too many.
            if (GetMethodParameterCount(method) != 0)
            {
                const MethodSource source = FindMethodSource(method);
                LogScriptError(EngineString("Script error (") + className + "): " + messageName + "()" + source.Text() +
                                   " can not take parameters.",
                               script, source);
                break;
            }
            ScriptingClassPtr returned = GetMethodReturnClass(method);
            // Only the exact IEnumerator class counts; a method returning IEnumerator<T> is
            // treated as an ordinary one. The null test keeps an unknown return class from
            // matching a common class that was not found.
            const bool isCoroutine = returned != nullptr && returned == common.iEnumerator;
            // The two coroutine slots take the method whatever it returns. The plain Start and
            // Main slots refuse a coroutine without a message, because a coroutine is allowed for
            // those two; in every other slot it is an error.
            if (!isCoroutine || slot == kScriptCoroutineStart || slot == kScriptCoroutineMain)
                accepted = true;
            else if (slot != kScriptStart && slot != kScriptMain)
            {
                const MethodSource source = FindMethodSource(method);
                LogScriptError(EngineString("Script error (") + className + "): " + messageName + "()" + source.Text() +
                                   " can not be a coroutine.",
                               script, source);
            }
            break;
        }
        }
        if (accepted)
            cache->methods[(size_t)slot] = method;
    }

    for (int i = 0; i < messageCount; ++i)
    {
        const EngineMessageEntry& message = messageTable->messageEntries[(size_t)i];
        // Entries that are not sent to scripts, or have no name, keep a null slot. The slot
        // numbers still follow the table's index, so skipping one does not shift the others.
        if ((message.options & kMessageSendToScripts) == 0 || message.name == nullptr)
            continue;
        // The lookup goes by name alone; the check then returns the method or null, and either is
        // stored as it is.
        ScriptingMethod* method = cache->FindMethod(message.name);
        if (method != nullptr)
            cache->methods[(size_t)(kScriptMessageSlotCount + i)] =
                CheckEngineMessageMethod(message, method, common, *manager, script, className);
    }
    (void)isEditorScript;
    return cache;
}

// ---- The script asset ---------------------------------------------------------------------------

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the layout of the stored data. Moving, adding or removing a
    // field changes what existing data is read as, so it has to go together with the version
    // below.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaFlagNotEditable);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaFlagNotEditable);
    transfer.Transfer(m_ClassName, "m_ClassName", kMetaFlagNotEditable);
    transfer.Transfer(m_Namespace, "m_Namespace", kMetaFlagNotEditable);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaFlagNotEditable);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaFlagHideInEditor);
}

QUARN_IMPLEMENT_SERIALIZE(MonoScript)

MonoScript::~MonoScript()
{
    // Drops only the asset's own reference. Behaviours that retained the cache keep it alive
    // beyond the asset.
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
}

// Resets the stored fields only. A cache already built stays in place, still describing the old
// class, until the next Rebuild.
void MonoScript::ResetDefaults()
{
    m_ExecutionOrder = 0;
    m_PropertiesHash = 0;
    m_ClassName.clear();
    m_Namespace.clear();
    m_AssemblyName.clear();
    m_IsEditorScript = false;
}

// With bit 2 set and a cache present nothing is rebuilt; a mode without that bit, or a missing
// cache, leads to Rebuild.
void MonoScript::OnAfterLoad(AwakeFromLoadMode mode)
{
    TextAsset::OnAfterLoad(mode);
    // A loading thread that could not run managed code left the cache to the main thread.
    if ((mode & 2) == 0 || m_ScriptCache == nullptr)
        Rebuild();
}

void MonoScript::OnAfterLoadThreaded()
{
    // The build calls into the managed runtime, which only an attached thread may do. On a first
    // load by another thread the cache stays null, and OnAfterLoad builds it later.
    if (IsCurrentThreadAttachedToScripting())
        Rebuild();
}

void MonoScript::Rebuild()
{
    // Without a manager the class is null too, and the cache then reports
    // kScriptKindClassNotFound.
    MonoManager* manager = GetMonoManagerIfExists();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(),
                                                                               m_ClassName.c_str())
                                                 : nullptr;
    // The new cache is complete before the old one is released, so the member never points at a
    // freed or half-built one. Behaviours that retained the old cache go on using it, but a
    // pointer taken from GetScriptCache without Retain may dangle after this call.
    MonoScriptCache* cache = BuildMonoScriptCache(klass, m_IsEditorScript, this);
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Takes over the reference the builder created, so there is no Retain here.
    m_ScriptCache = cache;
}

// Null has two causes, no cache yet or a class that was not found. GetScriptKind tells them apart:
// -1 for the first, -3 for the second.
ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : kScriptKindNotInitialized;
}

EngineString MonoScript::GetScriptFullClassName() const
{
    // Without this test a class outside any namespace would get a leading dot: ".Player" instead
    // of "Player".
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    Object* object = CreateObjectOfClass(MonoScript::kClassID, 0, kMemScriptManager, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(object);
    // Has to come before the setters, since it clears the three names.
    script->ResetDefaults();
    script->SetClassName(GetScriptingClassName(klass));
    script->SetNamespace(GetScriptingClassNamespace(klass));
    // The class does not name its assembly directly, so the name is reached through its image. Any
    // missing step gives an empty name instead of a null string.
    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    MonoAssemblyName* name = assembly != nullptr ? mono_assembly_get_name(assembly) : nullptr;
    const char* assemblyName = name != nullptr ? mono_assembly_name_get_name(name) : nullptr;
    script->SetAssemblyName(assemblyName != nullptr ? assemblyName : "");
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        manager->RegisterScript(script);
    // Comes after the names, because the rebuild finds the class again by them and not through
    // `klass`. The new asset has no cache yet, so the rebuild happens whatever the mode's bits
    // are.
    script->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

MonoScript* DereferenceMonoScript(int32_t instanceID)
{
    // ID 0 is the null reference and is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    Object* object = ResolveInstanceIDThreadSafe(instanceID);
    // An ID may belong to an object of another class, so the class is checked before the cast;
    // classes derived from MonoScript pass.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), MonoScript::kClassID))
        return nullptr;
    return static_cast<MonoScript*>(object);
}
