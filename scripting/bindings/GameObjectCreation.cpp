#include "scripting/bindings/GameObjectCreation.h"

#include <cstdio>
#include <cstring>

#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "foundation/MemoryLabel.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ScriptBehaviourAccess.h"

namespace
{
constexpr int kTransformClassID = 4;
constexpr size_t kErrorTextSize = 1024;

void LogRefusal(const char* text, int line, int32_t contextInstanceID)
{
    LogMessage(text, 0, "", line, kLogModeLog, contextInstanceID, 0);
}

// The wrapper of a new component: a behaviour answers with its own managed instance.
ScriptingObjectPtr ManagedObjectOf(Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (ScriptingObjectPtr instance = component->GetCachedScriptingObject())
        return instance;
    return GetOrCreateScriptingWrapper(component);
}
}

GameObject* CreateGameObjectWithTransform(const char* name)
{
    GameObject* gameObject = Quarn::NewGameObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    if (gameObject == nullptr)
        return nullptr;
    gameObject->SetName(name != nullptr ? name : "New Game Object");
    gameObject->Activate();
    Quarn::AddComponentByClassID(*gameObject, kTransformClassID, nullptr, nullptr, 0);
    return gameObject;
}

ScriptingObjectPtr AddComponentByName(GameObject& gameObject, const char* className)
{
    const char kPrefix[] = "QuarnEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    char error[kErrorTextSize] = "";
    Component* added = nullptr;
    const int classID = ClassNameToID(className);
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
    {
        added = AddComponentToGameObject(gameObject, classID, nullptr, error, sizeof(error));
    }
    else
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        MonoScript* script = manager != nullptr ? manager->GetScriptForClassName(className) : nullptr;
        if (script != nullptr)
            added = AddScriptBehaviour(gameObject, script, error, sizeof(error));
        else if (classID == -1)
            std::snprintf(error, sizeof(error), "Can't add component because class '%s' doesn't exist!", className);
        else
            std::snprintf(error, sizeof(error), "Can't add component because '%s' is not derived from Component.",
                          className);
    }
    if (added == nullptr)
    {
        LogRefusal(error, 38, gameObject.GetInstanceID());
        return nullptr;
    }
    return ManagedObjectOf(added);
}

ScriptingObjectPtr AddComponentByType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;

    const int32_t instanceID = gameObject.GetInstanceID();
    char error[kErrorTextSize] = "";
    Component* added = nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr monoBehaviour = manager != nullptr ? manager->GetCommonClasses().monoBehaviour : nullptr;
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        MonoScript* script = manager->GetScriptForClass(klass);
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        added = AddScriptBehaviour(gameObject, script, error, sizeof(error));
    }
    else
    {
        const char* name = GetScriptingClassName(klass);
        const int classID = ClassNameToID(name);
        if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
            added = AddComponentToGameObject(gameObject, classID, nullptr, error, sizeof(error));
        else if (classID == -1)
            std::snprintf(error, sizeof(error), "Can't add component because class '%s' doesn't exist!", name);
        else
            std::snprintf(error, sizeof(error), "Can't add component because '%s' is not derived from Component.", name);
    }
    if (added == nullptr)
    {
        LogRefusal(error, 85, FindObjectInIDMap(instanceID) != nullptr ? instanceID : 0);
        return nullptr;
    }
    return ManagedObjectOf(added);
}
