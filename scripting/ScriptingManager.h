#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/PPtr.h"
#include "foundation/StlAllocator.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingTypes.h"

class IScriptingTypeProvider;
class MonoScript;
class ScriptingMethodFactory;
class ScriptingMethodRegistry;
class ScriptingTypeRegistry;

// The engine-side owner of what native code needs to find in the managed world: the script
// assets, the common managed classes, the mapping between engine class IDs and their managed
// mirror classes, and the class and method caches. It lives in manager slot 5. Main thread only.
class ScriptingManager : public GlobalGameManager
{
public:
    typedef std::set<PPtr<MonoScript>, std::less<PPtr<MonoScript>>, StlAllocator<PPtr<MonoScript>, kMemScriptManager>>
        ScriptSet;

    // Stores itself in manager slot 5. The provider is not owned; the factory is.
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode, IScriptingTypeProvider* provider,
                     ScriptingMethodFactory* factory);
    ~ScriptingManager() override;

    // Sizes the class-ID table to the largest registered class ID + 1 and gives every class ID
    // the managed class of itself or of its nearest base that has one (QuarnEngine.Object's for
    // the rest); the reverse table holds only exact mirrors. Run after the script assemblies load.
    virtual void RebuildClassIDTables();

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    ScriptingMethodRegistry& GetMethodRegistry() { return *m_MethodRegistry; }
    ScriptingTypeRegistry& GetTypeRegistry() { return *m_TypeRegistry; }

    // Null for an ID outside the table or without a managed class.
    ScriptingClassPtr GetClassForClassID(int classID) const;
    // The class ID whose exact managed mirror the class is; -1 otherwise.
    int GetClassIDForClass(ScriptingClassPtr klass) const;
    int GetClassIDTableSize() const { return (int)m_ClassIDToClass.size(); }

    // The script set, in instance-ID order. Searches drop entries that no longer resolve.
    void RegisterScript(MonoScript* script);
    // The first script whose cache's class is the class; null when none.
    MonoScript* GetScriptForClass(ScriptingClassPtr klass);
    // The first script whose class name equals the text; null when none.
    MonoScript* GetScriptForClassName(const char* className);
    ScriptSet& GetScripts() { return m_Scripts; }

    // Empties the class and method caches (script domain reload).
    void ClearLookupCaches();

protected:
    void ClearClassIDTables();

    ScriptSet m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    // Sorted by class handle.
    std::vector<std::pair<ScriptingClassPtr, int>> m_ClassToClassID;
    ScriptingTypeRegistry* m_TypeRegistry;
    ScriptingMethodRegistry* m_MethodRegistry;
    ScriptingMethodFactory* m_MethodFactory;
};

// Manager slot 5; null while no scripting manager exists.
ScriptingManager* GetScriptingManagerIfExists();
// The manager; it must exist.
ScriptingManager& GetScriptingManager();
bool IsScriptingRuntimeReady();

// The managed class that stands for the engine class ID (the class-ID table); null without one.
ScriptingClassPtr GetScriptingClassForClassID(int classID);
