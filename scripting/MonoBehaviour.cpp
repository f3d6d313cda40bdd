/*
 * Runs script classes as engine behaviours. A script reference leads to a shared class cache with
 * method slots, an instance of that class is bound to the native object, and engine events become
 * calls through those slots. Loading and enabling bring Awake, OnEnable and a queued Start;
 * updates, rendering, GUI and messages follow once the behaviour is registered. A script call may
 * destroy the behaviour it runs on, so survival is checked before members are touched again. The
 * serialization passes share one template, which settles the script before the managed fields are
 * walked.
 */
#include "scripting/MonoBehaviour.h"

#include "render/camera/Camera.h"
#include "render/camera/CameraManager.h"
#include "textures/RenderTexture.h"
#include "render/imagefilters/ImageFilters.h"

#include <string>
#include <vector>

#include "core/LiveObject.h"
#include "core/ClassIDs.h"
#include "core/BehaviourManager.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/EngineClasses.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "core/PPtr.h"
#include "core/serialize/ConversionRegistry.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "imgui/IMGUIState.h"
#include "player/ComponentRequirements.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ManagedFieldTransfer.h"
#include "scripting/MessageArgumentMakers.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptMessages.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/MonoBehaviourPropertyBinding.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"

namespace
{

// Delayed-call modes: the frame-start, after-fixed-step and after-update passes.
constexpr int kStartCallMode = 7;

// Null while no scripting manager exists, so callers test the result before they use a class or
// method from it.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

void LogBehaviourError(const std::string& text, int32_t context)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, context, 0);
}

// ---- The script side of the component rules ----------------------------------------------------

class MonoScriptComponentRules : public IScriptComponentRules
{
public:
    int GetScriptKind(Object* script) override { return AsScript(script)->GetScriptKind(); }
    bool IsEditorScript(Object* script) override { return AsScript(script)->IsEditorScript(); }
    ScriptClassHandle GetScriptClass(Object* script) override { return AsScript(script)->GetScriptClass(); }

    // Appends to the caller's list without clearing it. Null elements and types that resolve to no
    // class are passed over, so the list may grow by less than the array's length.
    void GetRequiredTypes(ScriptClassHandle klass, std::vector<ScriptClassHandle>& out) override
    {
        ScriptingArrayPtr types = MonoBehaviour::GetRequiredComponentTypes(AsClass(klass));
        if (types == nullptr)
            return;
        const size_t count = GetScriptingArraySize(types);
        for (size_t i = 0; i < count; ++i)
            if (ScriptingObjectPtr type = GetScriptingArrayElement(types, i))
                if (ScriptingClassPtr required = GetScriptingClassFromSystemType(type))
                    out.push_back(required);
    }

    // A script behaviour answers with its script class, an engine component with the managed class
    // registered for its class ID. A behaviour without a usable script has no class and matches
    // nothing.
    bool IsComponentOfClass(Component& component, ScriptClassHandle klass) override
    {
        ScriptingClassPtr own = nullptr;
        if (component.GetClassID() == MonoBehaviour::kClassID)
            own = static_cast<MonoBehaviour&>(component).GetScriptClass();
        else
            own = GetScriptingClassForClassID(component.GetClassID());
        // The false argument leaves interfaces out of the test; a class counts as a subclass of
        // itself, so an exact match is accepted too.
        return own != nullptr && mono_class_is_subclass_of(own, AsClass(klass), false) != 0;
    }

    // Gives -1 unless the class lies in the engine namespace (compared without regard to case) and
    // its simple name belongs to a class derived from Component. An engine class that is no
    // component therefore also gives -1.
    int GetEngineComponentClassID(ScriptClassHandle klass) override
    {
        const char* nameSpace = GetScriptingClassNamespace(AsClass(klass));
        if (nameSpace == nullptr || CompareStringsNoCase(nameSpace, "QuarnEngine") != 0)
            return -1;
        const int classID = ClassNameToID(GetScriptingClassName(AsClass(klass)));
        return classID >= 0 && IsDerivedFrom(classID, Component::kClassID) ? classID : -1;
    }

    Object* GetScriptForClass(ScriptClassHandle klass) override
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        return manager != nullptr ? manager->GetScriptForClass(AsClass(klass)) : nullptr;
    }

    Object* GetScriptForClassName(const char* className) override
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        return manager != nullptr ? manager->GetScriptForClassName(className) : nullptr;
    }

    // A null script becomes ID 0, which clears the reference. A changed ID rebuilds the managed
    // instance, so script code may run inside this call.
    void SetScriptReference(Component& behaviour, Object* script) override
    {
        static_cast<MonoBehaviour&>(behaviour).SetScriptReference(script != nullptr ? script->GetInstanceID() : 0);
    }

    ScriptClassHandle GetBehaviourScriptClass(Component& behaviour) override
    {
        return static_cast<MonoBehaviour&>(behaviour).GetScriptClass();
    }

    std::string GetBehaviourScriptClassName(Component& behaviour) override
    {
        return static_cast<MonoBehaviour&>(behaviour).GetScriptClassName().c_str();
    }

    std::string GetBehaviourScriptFullClassName(Component& behaviour) override
    {
        return static_cast<MonoBehaviour&>(behaviour).GetScriptFullClassName().c_str();
    }

    bool IsBehaviourBeingDestroyed(Component& behaviour) override
    {
        return static_cast<MonoBehaviour&>(behaviour).IsBeingDestroyed();
    }

private:
    // The cast is unchecked: callers must hand in a MonoScript.
    static MonoScript* AsScript(Object* script) { return static_cast<MonoScript*>(script); }
    // Handles are opaque const pointers outside the scripting code, while the Mono API takes
    // mutable class pointers, hence the two casts.
    static ScriptingClassPtr AsClass(ScriptClassHandle klass)
    {
        return const_cast<ScriptingClassPtr>(static_cast<const _MonoClass*>(klass));
    }
};

MonoScriptComponentRules g_ScriptComponentRules;

void InitializeMonoBehaviourClass()
{
    RegisterAllMessagesHandler(MonoBehaviour::kClassID, &MonoBehaviour::HandleNotifyMessage,
                               &MonoBehaviour::CanHandleNotifyMessage);
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    InstallScriptComponentRules();
    RegisterMonoBehaviourPropertyBinding();
}

void CleanupMonoBehaviourClass()
{
    UnregisterMonoBehaviourPropertyBinding();
    UninstallScriptComponentRules();
    DrainManagedCoroutineReleases();
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(MonoBehaviour, &InitializeMonoBehaviourClass, nullptr, &CleanupMonoBehaviourClass);

void InstallScriptComponentRules()
{
    SetScriptComponentRules(&g_ScriptComponentRules);
}

// Clears the rules only while they are still the ones installed here, so rules set by someone else
// in the meantime stay in place.
void UninstallScriptComponentRules()
{
    if (GetScriptComponentRules() == &g_ScriptComponentRules)
        SetScriptComponentRules(nullptr);
}

// Starts without a script: ID 0 and no class cache. The list nodes carry a pointer back to the
// behaviour but are linked only in AddToManager.
MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Script(0), m_ScriptCache(nullptr), m_UpdateNode(this), m_FixedUpdateNode(this),
      m_LateUpdateNode(this), m_RenderObjectLink(this), m_GUIControlIDs(nullptr), m_DidAwake(false), m_DidStart(false), m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    {
        // The inner block limits the lock to the release of the managed side; coroutines and list
        // nodes are handled after it has been given up.
        ObjectMapLock lock;
        ReleaseManagedSide();
    }
    StopAllCoroutines();
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUILink.Unlink();
    // The control IDs belong to the behaviour. With a GUI state alive they go back through it,
    // otherwise they are deleted directly.
    if (IMGUIState* state = GetIMGUIStatePtr())
        state->ReleaseControlIDs(m_GUIControlIDs);
    else
        delete m_GUIControlIDs;
    // Records still listed (waiting without a continuation) lose their owner.
    while (m_Coroutines.IsInList())
    {
        // The head's next record is taken until the list is empty. A record is unlinked and loses
        // its back pointer but is not deleted here, so whoever still holds it finds a null
        // behaviour instead of a dangling one.
        Coroutine* coroutine = m_Coroutines.next;
        coroutine->RemoveFromList();
        coroutine->behaviour = nullptr;
    }
}

// ---- Names and script ------------------------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    // On a game object the name is the game object's; m_Name counts only for a behaviour without
    // one, such as a scriptable object. SetName follows the same rule, so renaming an attached
    // behaviour renames its game object.
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

MonoScript* MonoBehaviour::GetScript() const
{
    // Resolved from the ID on each call, so the result may be null even while m_ScriptCache still
    // keeps the class usable.
    return DereferenceMonoScript(m_Script);
}

ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptKind() const
{
    // RebuildInstance keeps a cache only for the two kinds that can be instantiated. A script of
    // another kind therefore reports kScriptKindMissing here, although its reference may be set.
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : kScriptKindMissing;
}

EngineString MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptClassName() : EngineString();
}

EngineString MonoBehaviour::GetScriptFullClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptFullClassName() : EngineString();
}

// ReleaseManagedSide clears the wrapper's native pointer, so a wrapper that outlived its native
// object counts as dead. Callers use this after script calls that may have destroyed the instance.
bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && GetScriptingObjectCachedPointer(instance) != nullptr;
}

// The fixed script methods come first in the table, and engine messages follow from
// kScriptMessageSlotCount: message index 5 sits at kScriptMessageSlotCount + 5. A negative slot,
// one past the end or a missing cache gives null, the same as a method the script does not define.
ScriptingMethod* MonoBehaviour::GetMethod(int slot) const
{
    if (m_ScriptCache == nullptr || slot < 0 || (size_t)slot >= m_ScriptCache->methods.size())
        return nullptr;
    return m_ScriptCache->methods[slot];
}

// Unlike GetMethod, this also needs an instance, not just the class.
ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return nullptr;
    return m_ScriptCache->FindMethod(name);
}

void MonoBehaviour::SetScriptReference(int32_t scriptInstanceID, ScriptingObjectPtr instance)
{
    // The same ID leaves the instance and its field values alone, and a passed instance is then
    // ignored. Only a change of script rebuilds the managed side.
    if (scriptInstanceID == m_Script)
    {
        if (IsApplicationPlaying() && scriptInstanceID == 0)
            LogMessage("The referenced script on this Behaviour is missing!", 0, "", __LINE__, kLogModeWarning,
                       GetInstanceID(), 0);
        return;
    }
    m_Script = scriptInstanceID;
    // Remembered now because RemoveFromManager ends the registration, and the behaviour should be
    // registered again afterwards only if it was before.
    const bool registered = IsAddedToManager();
    // OnDisable and the new instance's constructor are script calls that may destroy this behaviour.
    const LiveObject self(*this);
    if (registered)
    {
        // Must run before the rebuild: it looks up the image filter, OnDisable and the Start call
        // through the old class's slots, which RebuildInstance replaces.
        RemoveFromManager();
        if (!self.IsAlive())
            return;
    }
    RebuildInstance(instance);
    if (registered && self.IsAlive())
        AddToManager();
}

// Cuts the link in both directions. A second call does nothing, since the wrapper and the cache
// are already null.
void MonoBehaviour::ReleaseManagedSide()
{
    if (ScriptingObjectPtr current = GetCachedScriptingObject())
    {
        // Script code may still hold the wrapper, so its ID and native pointer are cleared before
        // the behaviour forgets it; the wrapper then reads as destroyed.
        SetScriptingObjectInstanceID(current, 0);
        SetScriptingObjectCachedPointer(current, nullptr);
        SetCachedScriptingObject(nullptr);
    }
    if (m_ScriptCache != nullptr)
    {
        // Gives back the reference that RebuildInstance took with Retain.
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// Ends in one of three states: no instance and no cache, when the script is unusable or creation
// fails; the given instance bound as it is; or a new instance bound and constructed.
void MonoBehaviour::RebuildInstance(ScriptingObjectPtr instance)
{
    ReleaseManagedSide();

    MonoScript* script = static_cast<MonoScript*>(nullptr);
    // The ID may name an object of another class, so the class ID is checked before the cast. An
    // ID that resolves to something else is treated as a missing script.
    if (Object* object = ResolveInstanceIDThreadSafe(m_Script))
        if (object->GetClassID() == MonoScript::kClassID)
            script = static_cast<MonoScript*>(object);
    int kind = kScriptKindMissing;
    if (script != nullptr)
    {
        m_ScriptCache = script->GetScriptCache();
        if (m_ScriptCache != nullptr)
        {
            // The behaviour holds its own reference to the shared cache, so the class and its
            // slots stay valid independently of the script asset.
            m_ScriptCache->Retain();
            kind = m_ScriptCache->scriptKind;
        }
        else
            kind = kScriptKindNotInitialized;
    }

    // Only these two kinds can have an instance. The others end here, with a warning during play.
    if (kind != kScriptKindMonoBehaviour && kind != kScriptKindScriptableObject)
    {
        if (IsApplicationPlaying())
        {
            const char* name = "";
            if (script != nullptr)
                name = script->GetName()[0] != '\0' ? script->GetName() : script->GetScriptClassName().c_str();
            const EngineString text = kind == kScriptKindMissing ? EngineString("The referenced script on this "
                                                                                "Behaviour is missing!")
                                                                 : GetScriptKindErrorText(kind, name);
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
        }
        // Dropping the cache of an unusable kind keeps the rule that, after a rebuild, a non-null
        // m_ScriptCache goes with a bound instance.
        if (m_ScriptCache != nullptr)
        {
            m_ScriptCache->Release();
            m_ScriptCache = nullptr;
        }
        return;
    }

    // A supplied instance is only bound; its constructor is left to whoever created it.
    if (instance != nullptr)
    {
        BindScriptingWrapper(instance, this);
        return;
    }
    // This creates the object without running its constructor; that follows further down, once the
    // object is bound.
    ScriptingObjectPtr created = CreateScriptingObject(m_ScriptCache->klass);
    if (created == nullptr)
    {
        if (IsApplicationPlaying())
            LogMessage(FormatString("The script behaviour '%s' could not be instantiated!",
                                    m_ScriptCache->className.c_str())
                           .c_str(),
                       0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0);
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
        return;
    }
    // Bound before the constructor runs, so that constructor code can already reach the native
    // behaviour.
    BindScriptingWrapper(created, this);
    // The constructor may destroy this behaviour: its exception is logged with no context then.
    const LiveObject self(*this);
    // An exception from the constructor is logged, but the instance stays bound and in use.
    ScriptingExceptionPtr exception = nullptr;
    InvokeDefaultConstructor(created, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, self.GetLiveInstanceID(), nullptr);
}

// ---- Calls ------------------------------------------------------------------------------------------

namespace
{
// The runtime's type code of a class.
int TypeCodeOf(ScriptingClassPtr klass)
{
    // The code 0 for null lies outside the primitive range and equals none of the codes that
    // CallMethod compares with.
    return klass != nullptr ? mono_type_get_type(mono_class_get_type(klass)) : 0;
}
}

// Calls the method with at most one argument, converting numbers where needed. A null result has
// several meanings: a void method, an exception (then in *exception), or a call that could not be
// made. A method without parameters is called even when an argument was given, which is dropped.
ScriptingObjectPtr MonoBehaviour::CallMethod(ScriptingMethod* method, ScriptingObjectPtr argument,
                                             ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int parameters = GetMethodParameterCount(method);
    if (parameters == 0)
    {
        void* none[1] = {nullptr};
        return InvokeScriptingMethod(method, instance, none, exception);
    }
    // A null argument means that none was given, so a one-parameter method called with null goes
    // on to the error report below.
    if (parameters == 1 && argument != nullptr)
    {
        ScriptingClassPtr parameterClass = GetMethodParameterClass(method, 0);
        ScriptingClassPtr argumentClass = GetScriptingObjectClass(argument);
        const int p = TypeCodeOf(parameterClass);
        const int a = TypeCodeOf(argumentClass);
        void* arguments[1] = {nullptr};
        // Converted numbers live here for the call.
        union
        {
            double d;
            float f;
            int32_t i;
        } converted;
        bool matched = false;
        // Only a boxed primitive has a value to pass or convert (unboxing anything else is not
        // allowed); other arguments of a primitive parameter go to the call by name.
        if (p >= MONO_TYPE_BOOLEAN && p <= MONO_TYPE_R8 && a >= MONO_TYPE_BOOLEAN && a <= MONO_TYPE_R8)
        {
            void* value = mono_object_unbox(ToMono(argument));
            if (a == p)
            {
                // With equal types the runtime can read the value straight from the box, so
                // nothing is copied.
                arguments[0] = value;
                matched = true;
            }
            else if (p == MONO_TYPE_R8 && (a == MONO_TYPE_R4 || a == MONO_TYPE_I4))
            {
                // An int 3 for a double parameter is stored as 3.0 in the union, and its address
                // is passed in place of the box.
                converted.d = a == MONO_TYPE_R4 ? (double)*(float*)value : (double)*(int32_t*)value;
                matched = true;
            }
            else if (p == MONO_TYPE_R4 && (a == MONO_TYPE_R8 || a == MONO_TYPE_I4))
            {
                converted.f = a == MONO_TYPE_R8 ? (float)*(double*)value : (float)*(int32_t*)value;
                matched = true;
            }
            else if (p == MONO_TYPE_I4 && (a == MONO_TYPE_R8 || a == MONO_TYPE_R4))
            {
                // The cast drops the fraction: 2.9 arrives as 2 and -2.9 as -2.
                converted.i = a == MONO_TYPE_R8 ? (int32_t)*(double*)value : (int32_t)*(float*)value;
                matched = true;
            }
            // A match with no pointer yet means that a conversion took place. The union's members
            // share one address, so &converted fits whichever was written.
            if (matched && arguments[0] == nullptr)
                arguments[0] = &converted;
        }
        else if (p == MONO_TYPE_STRING)
            matched = a == MONO_TYPE_STRING;
        else if (p == MONO_TYPE_OBJECT)
            matched = true;
        else if (p == MONO_TYPE_VALUETYPE)
        {
            // Structs must be of exactly the parameter's class, since the call receives a pointer
            // to the raw value inside the box.
            matched = argumentClass == parameterClass;
            if (matched)
                arguments[0] = mono_object_unbox(ToMono(argument));
        }
        else if (p == MONO_TYPE_CLASS)
            matched = mono_class_is_subclass_of(argumentClass, parameterClass, false) != 0;
        if (matched)
        {
            // Still null here means a string, object or class parameter. Those take the object
            // pointer itself, while value types take a pointer to their data.
            if (arguments[0] == nullptr)
                arguments[0] = argument;
            return InvokeScriptingMethod(method, instance, arguments, exception);
        }
        const CommonScriptingClasses* common = CommonClasses();
        if (common == nullptr || common->setupCoroutine_InvokeMember == nullptr)
            return nullptr;
        // The managed helper is static, so the target instance travels as its first argument,
        // followed by the method name and the value. A bool given to an int parameter takes this
        // way, as that pair has no conversion above.
        void* fallback[3] = {instance, CreateScriptingString(GetMethodName(method)), argument};
        return InvokeScriptingMethod(common->setupCoroutine_InvokeMember, nullptr, fallback, exception);
    }
    // Reached when the method needs two or more parameters, or needs one and none was given. An
    // argument passed to a two-parameter method logs "with 1 parameter but the function requires
    // 2".
    std::string text = FormatString("Failed to call function %s of class %s\n", GetMethodName(method),
                                    GetScriptClassName().c_str())
                           .c_str();
    if (argument == nullptr)
        text += FormatString("Calling function %s with no parameters but the function requires %d.",
                             GetMethodName(method), parameters)
                    .c_str();
    else
        text += FormatString("Calling function %s with 1 parameter but the function requires %d.",
                             GetMethodName(method), parameters)
                    .c_str();
    LogBehaviourError(text, GetInstanceID());
    return nullptr;
}

// Calls the method without looking at the enabled or active state, which is the caller's concern.
MonoBehaviour::CallOutcome MonoBehaviour::CallMethodInactive(ScriptingMethod* method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = GetInstance();
    invocation.SetReceiver(*this);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // Survival is tested before the exception, so a method that destroyed its behaviour and then
    // raised reports kCallDestroyedBehaviour. Callers must not touch the behaviour after that
    // outcome.
    if (!invocation.ReceiverSurvived())
        return kCallDestroyedBehaviour;
    return exception == nullptr ? kCallReturned : kCallRaised;
}

// Returns false only when the behaviour was destroyed; a missing Awake, or one that raised and
// merely disabled the behaviour, gives true.
bool MonoBehaviour::RunAwake()
{
    // Set before the call, so that an enable or load triggered from within Awake does not run it a
    // second time.
    m_DidAwake = true;
    ScriptingMethod* awake = GetMethod(kScriptAwake);
    if (awake == nullptr)
        return true;
    const CallOutcome outcome = CallMethodInactive(awake);
    if (outcome == kCallDestroyedBehaviour)
        return false;
    if (outcome != kCallRaised)
        return true;
    // The disable runs OnDisable, which may destroy the behaviour.
    const LiveObject self(*this);
    // An Awake that raised leaves the behaviour disabled, which keeps its updates from running on
    // half-prepared state.
    SetEnabled(false);
    return self.IsAlive();
}

// Runs Main and then Start, once in the behaviour's life. False means that the behaviour is gone
// and the caller must return at once.
bool MonoBehaviour::EnsureStart()
{
    if (m_DidStart)
        return true;
    // Set first, so a Start that raises, or that leads back here, is not run again.
    m_DidStart = true;
    // Start (or Main) may destroy this behaviour or its game object: then nothing of it is read.
    const LiveObject self(*this);
    if (ScriptingMethod* main = GetMethod(kScriptCoroutineMain))
    {
        InvokeMethodOrCoroutine(main, nullptr);
        if (!self.IsAlive())
            return false;
    }
    if (ScriptingMethod* start = GetMethod(kScriptCoroutineStart))
        if (IsInstanceAlive())
        {
            InvokeMethodOrCoroutine(start, nullptr);
            if (!self.IsAlive())
                return false;
        }
    return true;
}

// The queued call and the first update or render callback both reach EnsureStart. Whichever comes
// first runs Start; the other finds m_DidStart set.
void MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->EnsureStart();
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (GetInstance() == nullptr)
        return;
    if (!EnsureStart() || !IsInstanceAlive())
        return;
    // Looked up only now, because Start may have disabled the behaviour or changed its script.
    ScriptingMethod* method = GetMethod(slot);
    if (method == nullptr || !IsActive())
        return;
    CallMethodInactive(method);
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kScriptUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kScriptFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kScriptLateUpdate);
}

void MonoBehaviour::CallOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    if (!EnsureStart())
        return;
    ScriptingMethod* method = GetMethod(kScriptOnRenderObject);
    if (method != nullptr && IsInstanceAlive() && IsActive())
        CallMethodInactive(method);
}

// Covers scriptable objects only; other behaviours get OnDisable from RemoveFromManager. True
// means that the behaviour may still be used, including when there was nothing to call. False
// means that it was destroyed or its instance is no longer alive.
bool MonoBehaviour::CallDisableBeforeUnload()
{
    if (GetInstance() == nullptr || GetScript() == nullptr || GetScriptKind() != kScriptKindScriptableObject)
        return true;
    if (ScriptingMethod* disable = GetMethod(kScriptOnDisable))
        if (CallMethodInactive(disable) == kCallDestroyedBehaviour)
            return false;
    if (!IsInstanceAlive())
        return false;
    if (ScriptingMethod* disable = GetMethod(kScriptOnDisableInternal))
        if (CallMethodInactive(disable) == kCallDestroyedBehaviour)
            return false;
    return IsInstanceAlive();
}

ScriptingArrayPtr MonoBehaviour::GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (klass == nullptr || common == nullptr || common->getRequiredComponents == nullptr)
        return nullptr;
    // The managed helper is static and takes the System.Type object of the class, not the class
    // pointer.
    void* arguments[1] = {GetScriptingTypeObject(klass)};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeScriptingMethod(common->getRequiredComponents, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, nullptr);
        return nullptr;
    }
    return AsScriptingArray(result);
}

void MonoBehaviour::ResetAndAwake()
{
    ResetDefaults();
    Reset();
    // Comes last, so that Awake sees the values after the reset.
    OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// ---- Life cycle -------------------------------------------------------------------------------------

void MonoBehaviour::OnAfterLoad(AwakeFromLoadMode mode)
{
    // The mask is derived from the script's methods, so the game object recomputes it after a load
    // may have changed the script.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->UpdateSupportedMessageMask();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // Handles behaviours that will not be registered now. A disabled one on an active game object
    // gets Awake only. A scriptable object, which has no game object and so is not active here,
    // gets Awake and then OnEnable. One on an inactive game object gets neither yet, and an
    // enabled, active one gets both from AddToManager.
    if (GetInstance() != nullptr && !(GetEnabled() && active) && !m_DidAwake)
    {
        const bool asset = GetScriptKind() == kScriptKindScriptableObject;
        if (active || asset)
            if (!RunAwake() || !IsInstanceAlive())
                return;
        if (asset)
        {
            if (ScriptingMethod* enable = GetMethod(kScriptOnEnable))
                if (CallMethodInactive(enable) == kCallDestroyedBehaviour)
                    return;
            if (!IsInstanceAlive())
                return;
        }
    }
    Super::OnAfterLoad(mode);
}

namespace
{
// The image filter of a behaviour with "OnRenderImage": its OnRenderImage callback and the two
// attribute flags of the method.
void RunOnRenderImage(Component* component, RenderTexture* source, RenderTexture* destination);

// Built afresh both for adding and for removing a filter, so its content must depend on nothing
// but the behaviour and the method. If an attribute class is unavailable, its flag is false.
ImageFilter MakeImageFilter(MonoBehaviour& behaviour, ScriptingMethod* method)
{
    ImageFilter filter;
    filter.component = &behaviour;
    filter.callback = &RunOnRenderImage;
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    filter.transformsToLDR = common.imageEffectTransformsToLDR != nullptr &&
                             MethodHasAttribute(method, common.imageEffectTransformsToLDR);
    filter.afterOpaque = common.imageEffectOpaque != nullptr && MethodHasAttribute(method, common.imageEffectOpaque);
    return filter;
}

// Null without a game object or without a component of exactly the Camera class on it; no filter
// is added or removed then.
Camera* CameraOf(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    Component* camera = gameObject ? FindComponentWithExactClassID(*gameObject, Camera::kClassID) : nullptr;
    return static_cast<Camera*>(camera);
}

void RunOnRenderImage(Component* component, RenderTexture* source, RenderTexture* destination)
{
    static_cast<MonoBehaviour*>(component)->CallOnRenderImage(source, destination);
}
}  // namespace

void MonoBehaviour::CallOnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (GetInstance() == nullptr)
        return;
    if (!EnsureStart())
        return;
    ScriptingMethod* method = GetMethod(kScriptOnRenderImage);
    if (method == nullptr || !IsInstanceAlive())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.SetReceiver(*this);
    // Arguments are matched by position: the source goes in before the destination.
    invocation.AddObject(GetOrCreateScriptingWrapper(source));
    invocation.AddObject(GetOrCreateScriptingWrapper(destination));
    invocation.Invoke();
}

// Links the behaviour into the managers its script has methods for, then runs Awake (once) and
// OnEnable (on each registration). Linking comes first, so a behaviour that is disabled or
// destroyed during Awake is already in the lists its removal clears.
void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    // Start is queued rather than called here. The queue refers to the behaviour by instance ID,
    // and enabling it again may queue the call again, which m_DidStart makes harmless.
    if (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr)
        GetDelayedCallManager().ScheduleCall(&DelayedStartCall, PPtr<Object>(GetInstanceID()), -10.0f, nullptr, 0.0f, nullptr,
                                             kStartCallMode);
    MonoScript* script = GetScript();
    // Without a resolvable script the execution order is 0.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    // A script without the method is never linked for it, so it costs nothing in that pass.
    if (GetMethod(kScriptUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kScriptFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kScriptLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (GetMethod(kScriptOnRenderObject) != nullptr && GetCameraManagerPtr() != nullptr)
        GetCameraManager().AddRenderObjectScript(&m_RenderObjectLink);
    if (GetMethod(kScriptOnGUI) != nullptr)
    {
        m_GUILink.object = this;
        m_GUILink.owner = this;
        // Lambdas without captures convert to plain function pointers; the behaviour comes back to
        // them through the untyped pointer.
        m_GUILink.call = [](void* o, int layout, int skin) { return static_cast<MonoBehaviour*>(o)->RunOnGUI(layout, skin); };
        m_GUILink.controlIDs = [](void* o) { return static_cast<MonoBehaviour*>(o)->GetGUIControlIDs(); };
        GetIMGUIManager().LinkBehaviour(m_GUILink);
    }
    if (ScriptingMethod* renderImage = GetMethod(kScriptOnRenderImage))
        if (Camera* camera = CameraOf(*this))
            AddCameraImageFilter(*camera, MakeImageFilter(*this, renderImage));

    // OnEnable follows only if the behaviour survived Awake and is still enabled, so one that
    // switches itself off in Awake does not get it.
    if (!m_DidAwake)
    {
        // Awake may destroy this behaviour at once (its game object with it): then nothing of it
        // may be read any more.
        if (!RunAwake() || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    if (ScriptingMethod* enable = GetMethod(kScriptOnEnable))
        if (IsActive())
            CallMethodInactive(enable);
}

void MonoBehaviour::RemoveFromManager()
{
    // Unlinking comes before any script call, so the lists no longer hold the behaviour if
    // OnDisable destroys it and this method returns early. It also needs no instance.
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_RenderObjectLink.renderObjectNode.Unlink();
    m_GUILink.Unlink();
    if (GetInstance() == nullptr)
        return;
    if (ScriptingMethod* renderImage = GetMethod(kScriptOnRenderImage))
        if (Camera* camera = CameraOf(*this))
            RemoveCameraImageFilter(*camera, MakeImageFilter(*this, renderImage));
    // OnDisable is owed only after Awake has run; a behaviour that never awoke is taken out
    // silently.
    if (IsInstanceAlive() && m_DidAwake)
    {
        if (ScriptingMethod* disable = GetMethod(kScriptOnDisable))
            if (CallMethodInactive(disable) == kCallDestroyedBehaviour)
                return;
        // Tested again, since the OnDisable above may have released the instance without
        // destroying the behaviour.
        if (ScriptingMethod* disable = GetMethod(kScriptOnDisableInternal))
            if (IsInstanceAlive() && CallMethodInactive(disable) == kCallDestroyedBehaviour)
                return;
    }
    // Cancels a Start still waiting in the queue, so a behaviour disabled before its first frame
    // does not start; AddToManager queues it again.
    if (IsInstanceAlive() &&
        (GetMethod(kScriptCoroutineStart) != nullptr || GetMethod(kScriptCoroutineMain) != nullptr))
        GetDelayedCallManager().CancelCalls(PPtr<Object>(GetInstanceID()), &DelayedStartCall);
}

void MonoBehaviour::OnBeforeDestroy()
{
    // A script destroying its behaviour from OnDisable or OnDestroy leads back here. The flag
    // turns the nested call into an error message instead of a second round of callbacks.
    if (m_IsDestroying)
    {
        LogBehaviourError("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                 GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    // Without Awake there was no script life to end, so neither OnDisable nor OnDestroy is called.
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    // Scriptable objects get OnDisable here, ahead of OnDestroy; component behaviours receive
    // theirs from RemoveFromManager.
    if (GetScriptKind() == kScriptKindScriptableObject)
    {
        if (ScriptingMethod* disable = GetMethod(kScriptOnDisable))
            if (CallMethodInactive(disable) == kCallDestroyedBehaviour)
                return;
        if (ScriptingMethod* disable = GetMethod(kScriptOnDisableInternal))
            if (IsInstanceAlive() && CallMethodInactive(disable) == kCallDestroyedBehaviour)
                return;
    }
    if (ScriptingMethod* destroy = GetMethod(kScriptOnDestroy))
        if (IsInstanceAlive())
            CallMethodInactive(destroy);
}

void MonoBehaviour::Deactivate(int deactivateOperation)
{
    // Operation 1 leaves the coroutines running; other values stop them before the base class
    // acts.
    if (deactivateOperation != 1)
        StopAllCoroutines();
    Super::Deactivate(deactivateOperation);
}

// ---- Engine messages --------------------------------------------------------------------------------

uint32_t MonoBehaviour::GetSupportedMessageMask()
{
    if (GetInstance() == nullptr)
        return 0;
    // A negative index means that the message has no slot; without the test the sum would point
    // into the fixed script methods.
    auto handles = [this](const EngineMessage& message) {
        return message.index >= 0 && GetMethod(kScriptMessageSlotCount + message.index) != nullptr;
    };
    // Several messages may share one bit: enter and exit both give 2, and the three 2D contact
    // messages give 256. A script with stay-contact and animator-IK methods yields 1 | 128 = 129.
    uint32_t mask = 0;
    if (handles(kStayContact))
        mask |= 1;
    if (handles(kEnterContact) || handles(kExitContact))
        mask |= 2;
    if (handles(kWillRenderObject))
        mask |= 16;
    if (handles(kAnimatorMove))
        mask |= 64;
    if (handles(kAnimatorIK))
        mask |= 128;
    if (handles(kEnterContact2D) || handles(kExitContact2D) || handles(kStayContact2D))
        mask |= 256;
    return mask;
}

bool MonoBehaviour::CanHandleNotifyMessage(void* receiver, int messageIndex, MessageData&)
{
    // The untyped receiver holds an Object pointer, so it is first turned back into that type and
    // then cast down; a direct cast would be wrong if the base lay at another address.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    return behaviour->GetInstance() != nullptr &&
           behaviour->GetMethod(kScriptMessageSlotCount + messageIndex) != nullptr;
}

void MonoBehaviour::HandleNotifyMessage(void* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    ScriptingMethod* method = behaviour->GetMethod(kScriptMessageSlotCount + messageIndex);
    if (behaviour->GetInstance() == nullptr || method == nullptr)
        return;
    MessageHandlerTable* table = GetMessageHandlerTable();
    // Disabled behaviours still receive messages in general; only those carrying this option are
    // held back.
    if (!behaviour->GetEnabled() && table != nullptr &&
        (table->GetMessageEntry(messageIndex).options & kMessageSendToScriptsWhenEnabled) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.SetReceiver(*behaviour);
    switch (data.type)
    {
        case kNoMessageParameter:
            break;
        case kIntMessageParameter:
            invocation.AddInt(data.GetInt());
            break;
        case kBoolMessageParameter:
            // A bool travels as an int, and any value other than 0 is true.
            invocation.AddBoolean(data.GetInt() != 0);
            break;
        case kFloatMessageParameter:
            invocation.AddFloat(data.GetFloat());
            break;
        case kControllerColliderHitMessageParameter:
        {
            // Here the data is already a managed object. Its class is checked against the method's
            // first parameter, and a mismatch logs an error and drops the message. A null value,
            // or a method without parameters, skips the check.
            ScriptingObjectPtr value = reinterpret_cast<ScriptingObjectPtr>(data.data);
            ScriptingClassPtr expected = GetMethodFirstParameterClass(method);
            if (value != nullptr && expected != nullptr &&
                !mono_class_is_subclass_of(GetScriptingObjectClass(value), expected, false))
            {
                LogBehaviourError(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                      GetMethodName(method), GetScriptingClassName(expected),
                                      GetScriptingClassName(GetScriptingObjectClass(value)))
                             .c_str(),
                         behaviour->GetInstanceID());
                return;
            }
            invocation.AddObject(value);
            break;
        }
        case kCollisionMessageParameter:
        case kCollision2DMessageParameter:
        {
            // The 3D or 2D physics module makes the managed collision from its record.
            const ManagedArgumentMaker maker = GetManagedArgumentMaker(data.type);
            invocation.AddObject(maker != nullptr ? maker(reinterpret_cast<void*>(data.data)) : nullptr);
            break;
        }
        default:
            // The remaining types carry an engine object, which the script receives as its managed
            // wrapper.
            invocation.AddObject(GetOrCreateScriptingWrapper(data.GetObject()));
            break;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A method may return an iterator to be run as a coroutine. It is started only if nothing was
    // raised and the behaviour still exists to own it.
    if (exception == nullptr && result != nullptr && invocation.ReceiverSurvived())
        behaviour->TryStartCoroutineFromResult(method, result);
}

// ---- Serialization ---------------------------------------------------------------------------

template <class TransferFunction>
void MonoBehaviour::TransferWithScriptFields(TransferFunction& transfer)
{
    // The order of base data, script, name and managed fields is the stream's layout, shared by
    // the passes; moving a step would break data already written.
    Behaviour::Transfer(transfer);
    // A local copy takes the transfer. The read and remap passes hand its ID to
    // SetScriptReference, because writing m_Script directly would leave the old instance in place.
    PPtr<MonoScript> script(m_Script);
    transfer.Transfer(script, "m_Script");
    if constexpr (TransferFunction::kIsRemapping)
    {
        // Strings hold no references: the remap pass leaves the name alone.
        if (transfer.IsWritingPPtr())
            SetScriptReference(script.GetInstanceID());
    }
    else
    {
        transfer.Transfer(m_Name, "m_Name", kMetaFlagHideInEditor);
        // A script read from the stream is stored (and the instance rebuilt for its class) before
        // any managed field is read.
        if constexpr (TransferFunction::kIsReading)
            SetScriptReference(script.GetInstanceID());
    }
    // Fetched only now, since SetScriptReference may have replaced both. Without an instance or
    // class no managed fields take part in the pass.
    ScriptingObjectPtr instance = GetInstance();
    ScriptingClassPtr klass = GetScriptClass();
    if (instance != nullptr && klass != nullptr)
        TransferManagedObject(instance, klass, transfer);
}

void MonoBehaviour::SerializeWrite(BinaryWriteTransfer& transfer)
{
    TransferWithScriptFields(transfer);
}

namespace
{
// The behaviours this thread is reading, innermost last.
thread_local std::vector<MonoBehaviour*> t_BehavioursBeingRead;

// Pops in its destructor, so the stack stays balanced however the read ends. Copying is ruled out
// because a copy would pop a second time.
struct BeingReadScope
{
    explicit BeingReadScope(MonoBehaviour* behaviour) { t_BehavioursBeingRead.push_back(behaviour); }
    ~BeingReadScope() { t_BehavioursBeingRead.pop_back(); }
    BeingReadScope(const BeingReadScope&) = delete;
    BeingReadScope& operator=(const BeingReadScope&) = delete;
};
}

// Sees only the reads under way on the calling thread. ID 0 stands for no object and is never
// matched.
MonoBehaviour* FindBehaviourBeingRead(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    for (MonoBehaviour* behaviour : t_BehavioursBeingRead)
        if (behaviour->GetInstanceID() == instanceID)
            return behaviour;
    return nullptr;
}

void MonoBehaviour::SerializeRead(BinaryReadTransfer& transfer)
{
    // Entered before the transfer, so that lookups made while the script and its fields are read
    // find this behaviour; nested reads stack on top.
    BeingReadScope scope(this);
    TransferWithScriptFields(transfer);
}

void MonoBehaviour::SerializeRemap(PPtrRemapTransfer& transfer)
{
    TransferWithScriptFields(transfer);
}

void MonoBehaviour::SerializeTypeTree(TypeTreeTransfer& transfer)
{
    // The managed field nodes are added under the visitor's current node, so "Base" must stay open
    // until the whole transfer is done.
    transfer.BeginNode("Base", "MonoBehaviour", this, kNoTransferFlags);
    TransferWithScriptFields(transfer);
    transfer.EndNode();
}
