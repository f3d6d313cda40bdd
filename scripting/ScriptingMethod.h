#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scripting/ScriptingTypes.h"

class ScriptingTypeRegistry;

// A handle of a managed method as the engine calls it. Handles are made and destroyed only by a
// method factory; the method registry owns every handle it hands out until it is cleared.
struct ScriptingMethod
{
    ScriptingRuntimeMethodPtr method;
    // The method's compiled code for direct calls. Direct calls are switched off in this program,
    // so it stays null and every call goes through the runtime's invoke.
    void* directEntry;
    // True when the method takes a `this`.
    bool isInstance;
};

// Bits of a method filter; 0 accepts every method.
enum ScriptingMethodFilter
{
    kMethodFilterNone = 0,
    kMethodFilterInstanceOnly = 1,
    kMethodFilterStaticOnly = 2,
    kMethodFilterNoParameters = 4,
    kMethodFilterThisClassOnly = 8,  // no base classes
};

// True when the method passes the instance, static and parameter bits of the filter.
bool MethodPassesFilter(const ScriptingMethod& method, int filter);

class ScriptingMethodFactory
{
public:
    virtual ~ScriptingMethodFactory() {}
    // A new handle for the first of the class's own methods (runtime order) whose name equals
    // `name` and that passes the filter; null when there is none.
    virtual ScriptingMethod* FindByName(ScriptingClassPtr klass, const char* name, int filter) = 0;
    // A new handle for a runtime method (null gives null).
    virtual ScriptingMethod* CreateHandle(ScriptingRuntimeMethodPtr method) = 0;
    // Null is ignored.
    virtual void DestroyHandle(ScriptingMethod* handle) = 0;
};

class ScriptingMethodFactory_Mono : public ScriptingMethodFactory
{
public:
    ScriptingMethod* FindByName(ScriptingClassPtr klass, const char* name, int filter) override;
    ScriptingMethod* CreateHandle(ScriptingRuntimeMethodPtr method) override;
    void DestroyHandle(ScriptingMethod* handle) override;
};

// Caches method lookups by class and name. One handle exists per runtime method; handles live
// until Clear (script domain reload, manager destruction). Main thread only.
//
// Lookups are cached per (class, name, filter): a lookup with one filter never answers one with
// another, so a method that is missing for one filter is still found for a filter it passes.
class ScriptingMethodRegistry
{
public:
    // Neither is owned; both outlive the registry.
    ScriptingMethodRegistry(ScriptingMethodFactory* factory, ScriptingTypeRegistry* types);
    ~ScriptingMethodRegistry();
    ScriptingMethodRegistry(const ScriptingMethodRegistry&) = delete;
    ScriptingMethodRegistry& operator=(const ScriptingMethodRegistry&) = delete;

    // The class through the type registry's name lookup, then GetMethod of the class.
    ScriptingMethod* GetMethod(const char* nameSpace, const char* className, const char* methodName,
                               int filter = kMethodFilterNone);
    // The class's own method of that name passing the filter; otherwise, unless the filter has
    // kMethodFilterThisClassOnly, the same lookup in the base class, up to the root. Null when no
    // class of the chain has one.
    ScriptingMethod* GetMethod(ScriptingClassPtr klass, const char* methodName, int filter = kMethodFilterNone);
    // The handle of a runtime method, made on first request and kept.
    ScriptingMethod* GetMethodHandle(ScriptingRuntimeMethodPtr method);
    // Appends the handles of the class's methods passing the filter (runtime order), then those
    // of each base class unless the filter has kMethodFilterThisClassOnly.
    void CollectMethods(ScriptingClassPtr klass, int filter, std::vector<ScriptingMethod*>& out);
    // Destroys every handle once and forgets every lookup.
    void Clear();

private:
    typedef std::pair<std::string, int> NameAndFilter;

    ScriptingMethod* Adopt(ScriptingMethod* handle);

    ScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_Types;
    std::map<ScriptingClassPtr, std::map<NameAndFilter, ScriptingMethod*>> m_ByClass;
    std::map<ScriptingRuntimeMethodPtr, ScriptingMethod*> m_ByMethod;
};
