#pragma once

#include <map>
#include <string>
#include <utility>

#include "scripting/ScriptingTypes.h"

// Where class lookups by name end up: the runtime's loaded images (MonoManager implements it).
class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // The class of that namespace ("" for the global one) and name, or null.
    virtual ScriptingClassPtr GetClassByName(const char* nameSpace, const char* name) = 0;
    // The class the engine should use for a class the runtime handed out.
    virtual ScriptingClassPtr ResolveClass(ScriptingClassPtr klass) = 0;
    virtual void ReleaseClass(ScriptingClassPtr klass) = 0;
};

// The class cache behind every lookup of a class by name and of the class of a System.Type
// object. Answers, null ones included, are kept until Clear (script domain reload). Main thread
// only.
class ScriptingTypeRegistry
{
public:
    // The provider is not owned and outlives the registry.
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider) {}

    ScriptingClassPtr GetClass(const char* nameSpace, const char* name);
    ScriptingClassPtr ResolveClass(ScriptingClassPtr klass);
    void Clear();

private:
    IScriptingTypeProvider* m_Provider;
    std::map<std::pair<std::string, std::string>, ScriptingClassPtr> m_ByName;
    std::map<ScriptingClassPtr, ScriptingClassPtr> m_Resolved;
};

// The class of a System.Type object's underlying type, resolved through the scripting manager's
// type registry (unresolved while no scripting manager exists); null for a null type object.
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType);
