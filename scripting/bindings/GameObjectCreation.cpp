/*
 * Creates game objects that start out with a transform, and adds components to existing ones by
 * class name or by managed type. Both ways of adding first decide between an engine class and a
 * script, then go through AddUnderRules, and finish either with the component's managed object or
 * with null. The reason for a refusal travels in a local string, and an empty string means there
 * is nothing to log.
 */
#include "scripting/bindings/GameObjectCreation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "foundation/MemoryLabel.h"
#include "player/ComponentRequirements.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"

namespace
{

// Adds the component under the engine's rules (required components, conflicts, one per object);
// null on refusal, with the reason in `error`.
Component* AddUnderRules(GameObject& gameObject, int classID, MonoScript* script, std::string& error)
{
    // The script is null for engine classes; for kMonoBehaviourClassID it says which script the
    // new behaviour belongs to.
    return ::AddComponentToGameObject(gameObject, classID, static_cast<Object*>(script), &error);
}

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
    // The object is named and active before its transform arrives, so the transform is added to an
    // already active object.
    gameObject->Activate();
    Quarn::AddComponentByClassID(*gameObject, kTransformClassID, nullptr, nullptr, 0);
    return gameObject;
}

ScriptingObjectPtr AddComponentByName(GameObject& gameObject, const char* className)
{
    const char kPrefix[] = "QuarnEngine.";
    // The array's size counts the closing zero, hence the -1: 13 bytes, 12 characters compared and
    // skipped. "QuarnEngine.Camera" becomes "Camera", and a name without the prefix stays whole.
    // The messages below show the shortened name.
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    std::string error;
    Component* added = nullptr;
    const int classID = ClassNameToID(className);
    // An engine component wins over a script of the same name. An engine class that is not a
    // component still gets the script lookup, and classID later tells which of the two messages
    // fits.
    if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
    {
        added = AddUnderRules(gameObject, classID, nullptr, error);
    }
    else
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        MonoScript* script = manager != nullptr ? manager->GetScriptForClassName(className) : nullptr;
        if (script != nullptr)
            added = AddUnderRules(gameObject, kMonoBehaviourClassID, script, error);
        else if (classID == -1)
            error = std::string("Can't add component because class '") + className + "' doesn't exist!";
        else
            error = std::string("Can't add component because '") + className + "' is not derived from Component.";
    }
    // A component its own Awake destroyed (with the game object, perhaps) leaves no refusal to log.
    if (added == nullptr)
    {
        if (!error.empty())
            LogRefusal(error.c_str(), 38, gameObject.GetInstanceID());
        return nullptr;
    }
    return ManagedObjectOf(added);
}

ScriptingObjectPtr AddComponentByType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;

    // Taken before anything is added, because the new component's Awake may destroy the game
    // object, and the reference could not be read after that.
    const int32_t instanceID = gameObject.GetInstanceID();
    std::string error;
    Component* added = nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr monoBehaviour = manager != nullptr ? manager->GetCommonClasses().monoBehaviour : nullptr;
    // Here ancestry decides, not the name, so a script class that shares its name with an engine
    // class is still added as a script. Without a manager there is no base class to compare with,
    // and the engine branch is taken.
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        MonoScript* script = manager->GetScriptForClass(klass);
        // A class with no registered script gets one made on the spot, whereas AddComponentByName
        // refuses a name it has no script for.
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        added = AddUnderRules(gameObject, kMonoBehaviourClassID, script, error);
    }
    else
    {
        const char* name = GetScriptingClassName(klass);
        const int classID = ClassNameToID(name);
        if (classID != -1 && IsDerivedFrom(classID, Component::kClassID))
            added = AddUnderRules(gameObject, classID, nullptr, error);
        else if (classID == -1)
            error = std::string("Can't add component because class '") + name + "' doesn't exist!";
        else
            error = std::string("Can't add component because '") + name + "' is not derived from Component.";
    }
    if (added == nullptr)
    {
        // The ID is looked up afresh, and 0 is logged as the context if the game object no longer
        // exists.
        if (!error.empty())
            LogRefusal(error.c_str(), 85, FindObjectInIDMap(instanceID) != nullptr ? instanceID : 0);
        return nullptr;
    }
    return ManagedObjectOf(added);
}
