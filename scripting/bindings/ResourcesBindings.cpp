// Natives of QuarnEngine.Resources: loading from the resource container by path and unloading.
#include "core/GameObject.h"
#include "core/PPtr.h"
#include "foundation/StringUtils.h"
#include "player/ResourceManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ComponentSearch.h"

namespace
{
// The first entry stored under the path (compared in lower case) whose object is of the type, or
// a game object's first component of the type; null when none.
ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
    {
        RaiseNullException("(null)");
        return nullptr;
    }
    ScriptingClassPtr wanted = GetScriptingClassFromSystemType(systemType);
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr || wanted == nullptr)
        return nullptr;
    const EngineString key = ToLower(ScriptingStringToUTF8(path));
    ResourceManager::Range range = resources->GetPathRange(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        Object* object = it->second.Dereference();
        if (object == nullptr)
            continue;
        resources->PreloadDependencies(object->GetInstanceID());
        ScriptingObjectPtr handle = GetOrCreateScriptingWrapper(object);
        if (handle == nullptr)
            continue;
        if (ScriptingClassIsSubclassOf(GetScriptingObjectClass(handle), wanted))
            return handle;
        if (Quarn::GameObject* gameObject = DynamicCastObject<Quarn::GameObject>(object))
            if (ScriptingObjectPtr component = GetComponentOfSystemType(*gameObject, systemType))
                return component;
    }
    return nullptr;
}

void Resources_UnloadAsset(ScriptingObjectPtr asset)
{
    if (Object* object = ScriptingObjectToObjectLenient<Object>(asset))
        UnloadAssetFromScript(object);
}
}

void RegisterResourcesBindings()
{
    RegisterInternalCall("QuarnEngine.Resources::Load", &Resources_Load);
    RegisterInternalCall("QuarnEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
}
