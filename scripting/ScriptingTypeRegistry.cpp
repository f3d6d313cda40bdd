/*
 * Answers class lookups from two maps and asks the provider only on a miss. GetClass stores
 * classes that have already been through the provider's ResolveClass, while
 * GetScriptingClassFromSystemType uses the registry's own ResolveClass cache.
 */
#include "scripting/ScriptingTypeRegistry.h"

#include "scripting/ScriptingManager.h"
#include "scripting/detail/Mono.h"

ScriptingClassPtr ScriptingTypeRegistry::GetClass(const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // A null namespace and "" build the same key, so both spellings of the global namespace share
    // one entry.
    std::pair<std::string, std::string> key(nameSpace != nullptr ? nameSpace : "", name);
    auto found = m_ByName.find(key);
    if (found != m_ByName.end())
        return found->second;
    ScriptingClassPtr klass = nullptr;
    if (m_Provider != nullptr)
    {
        klass = m_Provider->GetClassByName(key.first.c_str(), name);
        if (klass != nullptr)
            klass = m_Provider->ResolveClass(klass);
    }
    // The key is moved only now, since the provider call above still reads its namespace string.
    m_ByName.emplace(std::move(key), klass);
    return klass;
}

ScriptingClassPtr ScriptingTypeRegistry::ResolveClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    auto found = m_Resolved.find(klass);
    if (found != m_Resolved.end())
        return found->second;
    // Without a provider a class resolves to itself, whereas GetClass then answers null.
    ScriptingClassPtr resolved = m_Provider != nullptr ? m_Provider->ResolveClass(klass) : klass;
    m_Resolved.emplace(klass, resolved);
    return resolved;
}

void ScriptingTypeRegistry::Clear()
{
    m_ByName.clear();
    m_Resolved.clear();
}

ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    if (systemType == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    ScriptingClassPtr klass = type != nullptr ? mono_class_from_mono_type(type) : nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return klass;
    return manager->GetTypeRegistry().ResolveClass(klass);
}
