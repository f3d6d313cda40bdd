/*
 * Translates between booleans and the texts of one process-wide store, which is used but never
 * freed here.
 */
#include "foundation/PrefBool.h"

namespace
{
// Null until a store is installed, so both accessors test it first.
PrefStringStore* g_Store;
}

void SetPrefStringStore(PrefStringStore* store)
{
    g_Store = store;
}

bool GetPrefBool(const char* key, bool defaultValue)
{
    if (g_Store == nullptr)
        return defaultValue;
    const EngineString text = g_Store->GetString(key, "");
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void SetPrefBool(const char* key, bool value)
{
    if (g_Store != nullptr)
        g_Store->SetString(key, value ? "yes" : "no");
}
