/*
 * Keeps two stages apart: installing only stores a function pointer in a fixed slot, so it needs
 * no allocation, while the table itself is built on the heap at first use. The first step that
 * finds the table empty calls the slots, and each call may append entries. Both steps then walk
 * that same table, so a slot changed after the fill has no effect on it.
 */
#include "foundation/ModuleTable.h"

#include "foundation/DynamicArray.h"

namespace
{
// Both zero-initialised before any dynamic initialiser runs: modules install from theirs.
ModuleRegistrationCallback g_ModuleRegistrations[kEngineModuleCount];
dynamic_array<ModuleCallbacks>* g_ModuleTable;

dynamic_array<ModuleCallbacks>& ModuleTable()
{
    if (g_ModuleTable == nullptr)
    {
        void* memory = QUARN_MALLOC(kMemUtility, sizeof(dynamic_array<ModuleCallbacks>));
        g_ModuleTable = new (memory) dynamic_array<ModuleCallbacks>(kMemUtility);
    }
    return *g_ModuleTable;
}

void FillModuleTable()
{
    for (ModuleRegistrationCallback registerModule : g_ModuleRegistrations)
        if (registerModule != nullptr)
            registerModule();
}
}

void InstallModuleRegistration(EngineModule module, ModuleRegistrationCallback registerModule)
{
    if (module >= 0 && module < kEngineModuleCount)
        g_ModuleRegistrations[module] = registerModule;
}

void RegisterModuleCallbacks(const ModuleCallbacks& callbacks)
{
    ModuleTable().push_back(callbacks);
}

namespace
{
void RunModuleStep(ModuleRegistrationCallback ModuleCallbacks::*step)
{
    // Emptiness alone triggers the fill, so a later step reuses the entries instead of appending
    // them twice.
    if (ModuleTable().empty())
        FillModuleTable();

    dynamic_array<ModuleCallbacks>& table = ModuleTable();
    // Indexing afresh with size() reread lets a callback append entries, even if the storage
    // moves.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].*step != nullptr)
            (table[i].*step)();
}
}

void RunModuleClassCallbacks()
{
    RunModuleStep(&ModuleCallbacks::registerClasses);
}

void RunModuleBindingCallbacks()
{
    RunModuleStep(&ModuleCallbacks::registerBindings);
}

