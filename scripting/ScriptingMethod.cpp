/*
 * Finds managed methods by name or runtime pointer and hands out one shared handle for each. The
 * factory walks the runtime's method lists and allocates handles; the registry caches them in two
 * maps, one by class, name and filter, the other by runtime method. A named lookup tries the class
 * itself, then recurses into its base, and remembers failures as well as hits. Clear empties both
 * maps and invalidates the handles given out, so callers must look them up again.
 */
#include "scripting/ScriptingMethod.h"

#include <cstring>
#include <set>

#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/detail/Mono.h"

namespace
{
int ParameterCount(ScriptingRuntimeMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    // A method without a signature gives -1 rather than 0, so it fails the no-parameters filter
    // instead of passing as parameterless.
    return signature != nullptr ? (int)mono_signature_get_param_count(signature) : -1;
}

bool IsInstanceMethod(ScriptingRuntimeMethodPtr method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr && mono_signature_is_instance(signature);
}

bool RuntimeMethodPassesFilter(ScriptingRuntimeMethodPtr method, int filter)
{
    // The signature is fetched only when one of these bits is set. Setting both bits rejects every
    // method, as each one fails one of the two tests.
    if ((filter & (kMethodFilterInstanceOnly | kMethodFilterStaticOnly)) != 0)
    {
        const bool isInstance = IsInstanceMethod(method);
        if ((filter & kMethodFilterInstanceOnly) && !isInstance)
            return false;
        if ((filter & kMethodFilterStaticOnly) && isInstance)
            return false;
    }
    if ((filter & kMethodFilterNoParameters) && ParameterCount(method) != 0)
        return false;
    return true;
}
}

bool MethodPassesFilter(const ScriptingMethod& method, int filter)
{
    if ((filter & kMethodFilterInstanceOnly) && !method.isInstance)
        return false;
    if ((filter & kMethodFilterStaticOnly) && method.isInstance)
        return false;
    if ((filter & kMethodFilterNoParameters) && ParameterCount(method.method) != 0)
        return false;
    // kMethodFilterThisClassOnly is not tested here: it limits how far a lookup climbs and says
    // nothing about a single method.
    return true;
}

ScriptingMethod* ScriptingMethodFactory_Mono::FindByName(ScriptingClassPtr klass, const char* name, int filter)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // Among overloads the first in runtime order wins. Parameters count only through the
        // filter, so kMethodFilterNoParameters is the way to pick the parameterless overload.
        if (std::strcmp(mono_method_get_name(method), name) == 0 && RuntimeMethodPassesFilter(method, filter))
            return CreateHandle(method);
    }
    return nullptr;
}

ScriptingMethod* ScriptingMethodFactory_Mono::CreateHandle(ScriptingRuntimeMethodPtr method)
{
    if (method == nullptr)
        return nullptr;
    return new ScriptingMethod{method, nullptr, IsInstanceMethod(method)};
}

void ScriptingMethodFactory_Mono::DestroyHandle(ScriptingMethod* handle)
{
    delete handle;
}

ScriptingMethodRegistry::ScriptingMethodRegistry(ScriptingMethodFactory* factory, ScriptingTypeRegistry* types)
    : m_Factory(factory), m_Types(types)
{
}

ScriptingMethodRegistry::~ScriptingMethodRegistry()
{
    Clear();
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(const char* nameSpace, const char* className,
                                                    const char* methodName, int filter)
{
    ScriptingClassPtr klass = m_Types != nullptr ? m_Types->GetClass(nameSpace, className) : nullptr;
    return klass != nullptr ? GetMethod(klass, methodName, filter) : nullptr;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(ScriptingClassPtr klass, const char* methodName, int filter)
{
    if (klass == nullptr || methodName == nullptr)
        return nullptr;

    // operator[] creates an empty inner map on the first lookup for a class.
    std::map<NameAndFilter, ScriptingMethod*>& methods = m_ByClass[klass];
    NameAndFilter key(methodName, filter);
    auto cached = methods.find(key);
    // The cached value may be null, meaning an earlier lookup failed. A method that appears later
    // under this key is not noticed until Clear.
    if (cached != methods.end())
        return cached->second;

    // FindByName allocates a new handle each time. Looking up one method with filter 0 and then
    // with filter 1 misses the cache twice, and Adopt swaps the second handle for the first.
    ScriptingMethod* found = Adopt(m_Factory->FindByName(klass, methodName, filter));
    if (found == nullptr && (filter & kMethodFilterThisClassOnly) == 0)
    {
        // When a base class supplies the method, the recursion caches it under the base and the
        // caller below caches the same pointer under the derived class. Later lookups on either
        // class then skip the walk.
        if (ScriptingClassPtr parent = mono_class_get_parent(klass))
            found = GetMethod(parent, methodName, filter);
    }
    // The base-class lookup may have added entries; look the map up again rather than keeping
    // an iterator across it.
    m_ByClass[klass].emplace(std::move(key), found);
    return found;
}

ScriptingMethod* ScriptingMethodRegistry::Adopt(ScriptingMethod* handle)
{
    if (handle == nullptr)
        return nullptr;
    // emplace leaves an existing entry alone, and inserted.first then points to the handle already
    // kept for this method.
    auto inserted = m_ByMethod.emplace(handle->method, handle);
    if (!inserted.second)
    {
        // Another lookup made the handle of this runtime method first: keep one per method.
        m_Factory->DestroyHandle(handle);
        return inserted.first->second;
    }
    return handle;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodHandle(ScriptingRuntimeMethodPtr method)
{
    if (method == nullptr)
        return nullptr;
    auto found = m_ByMethod.find(method);
    if (found != m_ByMethod.end())
        return found->second;
    ScriptingMethod* handle = m_Factory->CreateHandle(method);
    if (handle != nullptr)
        m_ByMethod.emplace(method, handle);
    return handle;
}

void ScriptingMethodRegistry::CollectMethods(ScriptingClassPtr klass, int filter, std::vector<ScriptingMethod*>& out)
{
    // A null class appends nothing, and out is not emptied first. An override and the base method
    // it replaces are separate runtime methods, so both are appended, the derived one first.
    for (ScriptingClassPtr current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        // The iterator must start at null for each class, since it holds the position within one
        // class's method list.
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            if (!RuntimeMethodPassesFilter(method, filter))
                continue;
            if (ScriptingMethod* handle = GetMethodHandle(method))
                out.push_back(handle);
        }
        if (filter & kMethodFilterThisClassOnly)
            break;
    }
}

void ScriptingMethodRegistry::Clear()
{
    // Every handle sits in the by-method map (lookups adopt theirs there); destroy each once.
    std::set<ScriptingMethod*> handles;
    // One handle can be stored under several classes and filters, so the pointers go through a set
    // before being destroyed; deleting straight from the maps would free some of them twice.
    for (auto& entry : m_ByMethod)
        handles.insert(entry.second);
    for (auto& klass : m_ByClass)
        for (auto& entry : klass.second)
            if (entry.second != nullptr)
                handles.insert(entry.second);
    for (ScriptingMethod* handle : handles)
        m_Factory->DestroyHandle(handle);
    // Emptying the maps makes a second Clear harmless, which matters because the destructor calls
    // it too.
    m_ByClass.clear();
    m_ByMethod.clear();
}
