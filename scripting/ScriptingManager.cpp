/*
 * Ties script assets and managed classes to the engine through one object kept in a manager slot.
 * RebuildClassIDTables fills a forward table and a sorted reverse table; the class lookups read
 * these and find nothing until it has run. Script searches walk the registered set and prune it on
 * the way. The free functions at the end reach the object through the slot and, apart from
 * GetScriptingManager, accept that it may be absent.
 */
#include "scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include "core/ClassRegistry.h"
#include "foundation/Log.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingTypeRegistry.h"

// Members are initialized in declaration order, which puts m_TypeRegistry before m_MethodRegistry.
// The method registry takes that pointer, so swapping the two declarations would hand it an unset
// one.
ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode, IScriptingTypeProvider* provider,
                                   ScriptingMethodFactory* factory)
    : GlobalGameManager(label, mode), m_CommonClasses{}, m_TypeRegistry(new ScriptingTypeRegistry(provider)),
      m_MethodRegistry(new ScriptingMethodRegistry(factory, m_TypeRegistry)), m_MethodFactory(factory)
{
    SetManagerAt(kManagerScripting, this);
}

ScriptingManager::~ScriptingManager()
{
    // Leave the slot first: nothing finds a manager that is being taken apart.
    if (GetManagerAt(kManagerScripting) == this)
        SetManagerAt(kManagerScripting, nullptr);
    delete m_TypeRegistry;
    // Handles are destroyed through the factory, and the registry's destructor clears once more,
    // so the factory has to be deleted last.
    m_MethodRegistry->Clear();
    delete m_MethodRegistry;
    delete m_MethodFactory;
}

void ScriptingManager::ClearClassIDTables()
{
    m_ClassIDToClass.clear();
    m_ClassToClassID.clear();
}

void ScriptingManager::RebuildClassIDTables()
{
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    FindAllDerivedClasses(Object::kClassID, classIDs, false);
    // With a highest ID of 114 the count becomes 115, which makes 114 a valid index. Starting at 1
    // keeps the table non-empty even when no IDs are found.
    int count = 1;
    for (int32_t classID : classIDs)
        count = std::max(count, (int)classID + 1);

    ClearClassIDTables();
    m_ClassIDToClass.assign((size_t)count, nullptr);

    // If this gives null, nothing counts as a mirror and each listed ID ends up with a null class.
    ScriptingClassPtr engineObject = m_TypeRegistry->GetClass("QuarnEngine", "Object");
    for (int32_t classID : classIDs)
    {
        // Walk up the engine bases to the first that has a managed mirror; Object always ends
        // the walk with QuarnEngine.Object.
        for (int current = classID;; current = GetBaseClassID(current))
        {
            ScriptingClassPtr klass = m_TypeRegistry->GetClass("QuarnEngine", ClassIDToName(current));
            const bool mirrors = klass != nullptr && engineObject != nullptr &&
                                 ScriptingClassIsSubclassOf(klass, engineObject);
            if (mirrors || current == Object::kClassID)
            {
                // Suppose ID 20 has no mirror but its base, ID 8, has one: slot 20 gets the class
                // of 8, while the reverse table maps that class to 8 alone. Without the
                // exact-match test below, 20 could overwrite that entry.
                m_ClassIDToClass[(size_t)classID] = mirrors ? klass : engineObject;
                if (mirrors && current == classID)
                {
                    // Inserting at the lower bound keeps the vector sorted by handle, which the
                    // binary search in GetClassIDForClass relies on.
                    auto position = std::lower_bound(
                        m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                        [](const std::pair<ScriptingClassPtr, int>& entry, ScriptingClassPtr key) { return entry.first < key; });
                    if (position != m_ClassToClassID.end() && position->first == klass)
                        position->second = classID;
                    else
                        m_ClassToClassID.insert(position, {klass, classID});
                }
                break;
            }
        }
    }
}

ScriptingClassPtr ScriptingManager::GetClassForClassID(int classID) const
{
    // An ID inside the table that no class uses passes this check and reads the null the table was
    // filled with.
    if (classID < 0 || (size_t)classID >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[(size_t)classID];
}

int ScriptingManager::GetClassIDForClass(ScriptingClassPtr klass) const
{
    auto position = std::lower_bound(
        m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
        [](const std::pair<ScriptingClassPtr, int>& entry, ScriptingClassPtr key) { return entry.first < key; });
    if (position == m_ClassToClassID.end() || position->first != klass)
        return -1;
    return position->second;
}

void ScriptingManager::RegisterScript(MonoScript* script)
{
    if (script != nullptr)
        m_Scripts.insert(PPtr<MonoScript>(script->GetInstanceID()));
}

namespace
{
template <typename Match>
MonoScript* FindScript(ScriptingManager::ScriptSet& scripts, Match match)
{
    // Pruning stops at the match: in a set of dead, dead, match, dead, the first two entries are
    // erased and the last stays until a later search reaches it.
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = DereferenceMonoScript(it->GetInstanceID());
        if (script == nullptr)
        {
            it = scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}
}

MonoScript* ScriptingManager::GetScriptForClass(ScriptingClassPtr klass)
{
    return FindScript(m_Scripts, [klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* ScriptingManager::GetScriptForClassName(const char* className)
{
    if (className == nullptr)
        return nullptr;
    const size_t length = std::strlen(className);
    return FindScript(m_Scripts, [className, length](MonoScript& script) {
        const EngineString& name = script.GetScriptClassName();
        // Comparing sizes first keeps memcmp within both buffers and stops a prefix from matching,
        // such as a 3-character name against a 6-character one.
        return name.size() == length && std::memcmp(name.data(), className, length) == 0;
    });
}

void ScriptingManager::ClearLookupCaches()
{
    // This destroys the method handles, so pointers obtained earlier from the method registry must
    // not be used afterwards. The script set and the class-ID tables are left as they are.
    m_MethodRegistry->Clear();
    m_TypeRegistry->Clear();
}

ScriptingManager* GetScriptingManagerIfExists()
{
    return static_cast<ScriptingManager*>(GetManagerAt(kManagerScripting));
}

ScriptingManager& GetScriptingManager()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    QUARN_ASSERT(manager != nullptr);
    return *manager;
}

bool IsScriptingRuntimeReady()
{
    // Tests only that a manager sits in the slot, not that the class-ID tables have been built.
    return GetScriptingManagerIfExists() != nullptr;
}

ScriptingClassPtr GetScriptingClassForClassID(int classID)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? manager->GetClassForClassID(classID) : nullptr;
}
