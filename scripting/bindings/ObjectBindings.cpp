// Natives of QuarnEngine.Object: equality, name, hide flags, text form and finding by type.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ClassRegistry.h"
#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Object.h"
#include "core/ObjectReferences.h"
#include "foundation/DynamicArray.h"
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ScriptBehaviourAccess.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;
constexpr int kCubemapClassID = 89;
constexpr int kHideFlagDontSave = 4;

bool Object_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return nullptr;
    return ScriptingStringFromUTF8(object->GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return;
    object->SetName(ScriptingStringToUTF8(name).c_str());
}

void Object_set_hideFlags(ScriptingObjectPtr self, int flags)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return;
    object->SetHideFlags(flags);
}

// "name (type name)": a behaviour's type name is its script's full class name (empty without a
// script); any other object's is "QuarnEngine." and its engine class name.
ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObjectLenient<Object>(self);
    if (object == nullptr)
        return CreateScriptingString("null");
    std::string typeName;
    if (object->GetClassID() == kMonoBehaviourClassID)
    {
        if (ScriptingClassPtr scriptClass = GetBehaviourScriptClass(static_cast<Component*>(object)))
        {
            const char* nameSpace = GetScriptingClassNamespace(scriptClass);
            if (nameSpace[0] != '\0')
                typeName = std::string(nameSpace) + ".";
            typeName += GetScriptingClassName(scriptClass);
        }
    }
    else
    {
        typeName = std::string("QuarnEngine.") + object->GetClassName();
    }
    const std::string text = std::string(object->GetName()) + " (" + typeName + ")";
    return ScriptingStringFromUTF8(text.c_str());
}

// Every loaded scene object of the type, in instance-ID order: stored assets, objects hidden with
// the don't-save flag and objects of game objects that are not active in the hierarchy are left
// out. Null after logging for a type that is not an engine-object type.
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(type);
    if (klass == nullptr)
    {
        LogMessage("FindAllObjectsOfType: Invalid Type", 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }
    const int classID = GetEngineClassIDOfScriptingClass(klass);
    if (classID == -1)
    {
        const std::string text = std::string("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is ") +
                                 GetScriptingClassName(klass) + ".";
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
        return nullptr;
    }

    dynamic_array<int32_t> instanceIDs;
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    dynamic_array<ScriptingObjectPtr> kept;
    kept.reserve(instanceIDs.size());
    for (int32_t instanceID : instanceIDs)
    {
        Object* object = InstanceIDToObjectOrLoad(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kHideFlagDontSave) != 0 || object->IsPersistent())
            continue;
        if (GameObject* gameObject = DynamicCastObject<GameObject>(object))
        {
            if (!gameObject->IsActiveInHierarchy())
                continue;
        }
        else if (Component* component = DynamicCastObject<Component>(object))
        {
            if (!component->IsActive())
                continue;
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object);
        if (wrapper == nullptr)
            continue;
        const int objectClassID = object->GetClassID();
        if ((IsDerivedFrom(objectClassID, kMonoBehaviourClassID) || IsDerivedFrom(objectClassID, kCubemapClassID)) &&
            !ScriptingClassIsSubclassOf(GetScriptingObjectClass(wrapper), klass))
            continue;
        kept.push_back(wrapper);
    }

    ScriptingArrayPtr array = CreateScriptingArray(klass, kept.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < kept.size(); ++i)
        SetScriptingArrayElement(array, i, kept[i]);
    return array;
}
}

void RegisterObjectBindings()
{
    RegisterInternalCall("QuarnEngine.Object::CompareBaseObjectsInternal", &Object_CompareBaseObjectsInternal);
    RegisterInternalCall("QuarnEngine.Object::get_name", &Object_get_name);
    RegisterInternalCall("QuarnEngine.Object::set_name", &Object_set_name);
    RegisterInternalCall("QuarnEngine.Object::set_hideFlags", &Object_set_hideFlags);
    RegisterInternalCall("QuarnEngine.Object::ToString", &Object_ToString);
    RegisterInternalCall("QuarnEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
}
