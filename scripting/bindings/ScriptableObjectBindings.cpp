// Natives of QuarnEngine.ScriptableObject: a script object (a behaviour without a game object)
// made for a managed instance built with `new`, or with a managed instance of its own.
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// The script of a scriptable-object class; logs and gives null when the class is null, has no
// script, is of another kind than scriptable object, or failed to load.
MonoScript* FindScriptableObjectScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    ScriptingManager& manager = GetScriptingManager();
    const char* name = GetScriptingClassName(klass);
    MonoScript* script = manager.GetScriptForClass(klass);
    // Classes of the loaded assemblies that have no script asset get one, as components do.
    if (script == nullptr && ScriptingClassIsSubclassOf(klass, manager.GetCommonClasses().scriptableObject))
        script = CreateMonoScriptForClass(klass);
    if (script == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.", name)
                        .c_str());
        return nullptr;
    }
    const int kind = script->GetScriptKind();
    if (kind == kScriptKindClassNotFound || kind == kScriptKindNotInitialized)
    {
        ErrorString(
            FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name)
                .c_str());
        return nullptr;
    }
    if (kind != kScriptKindScriptableObject)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from "
                                 "ScriptableObject.",
                                 name)
                        .c_str());
        return nullptr;
    }
    return script;
}

// A new script object of the script bound to `instance`, or to a new managed instance when null.
MonoBehaviour* CreateScriptObject(MonoScript& script, ScriptingObjectPtr instance)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptReference(script.GetInstanceID(), instance);
    behaviour->OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return behaviour;
}

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    if (self == nullptr || GetScriptingObjectInstanceID(self) != 0)
        return;
    ScriptingClassPtr klass = GetScriptingObjectClass(self);
    const char* nameSpace = GetScriptingClassNamespace(klass);
    const char* name = GetScriptingClassName(klass);
    const bool hasNamespace = nameSpace != nullptr && nameSpace[0] != '\0';
    WarningString(FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of "
                               "new %s.",
                               hasNamespace ? nameSpace : "", hasNamespace ? "." : "", name, name)
                      .c_str());
    if (MonoScript* script = FindScriptableObjectScript(klass))
        CreateScriptObject(*script, self);
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    MonoScript* script = FindScriptableObjectScript(type ? GetScriptingClassFromSystemType(type) : nullptr);
    if (script == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = CreateScriptObject(*script, nullptr);
    return behaviour ? behaviour->GetInstance() : nullptr;
}
}

void RegisterScriptableObjectBindings()
{
    RegisterInternalCall("QuarnEngine.ScriptableObject::Internal_CreateScriptableObject",
                         &ScriptableObject_Internal_CreateScriptableObject);
    RegisterInternalCall("QuarnEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CreateInstanceFromType);
}
