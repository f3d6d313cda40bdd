/*
 * Holds two text-keyed tables, one for type names and one for field names, behind a single
 * pointer. The runtime callbacks create and delete the registry, and a registration creates it on
 * demand, while lookups and clearing take a null pointer as an empty registry. The keys and values
 * are the callers' own pointers, compared by their characters.
 */
#include "core/serialize/ConversionRegistry.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "foundation/RuntimeCallbacks.h"

namespace
{
// Orders by characters, not addresses, since equal literals in two source files may lie at
// different addresses.
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct FieldKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        int byClass = std::strcmp(a.first, b.first);
        if (byClass != 0)
            return byClass < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};

struct ConversionRegistry
{
    // A pair registered twice is held and counted twice here; the sets of old field names below
    // drop duplicates.
    std::multimap<const char*, const char*, TextLess> typeNames;
    std::map<std::pair<const char*, const char*>, std::set<const char*, TextLess>, FieldKeyLess> fieldNames;
};

ConversionRegistry* g_Conversions;

void CreateConversionRegistry()
{
    // The test lets the start callback run after an early registration without losing its entries.
    if (g_Conversions == nullptr)
        g_Conversions = new ConversionRegistry();
}

void DestroyConversionRegistry()
{
    delete g_Conversions;
    // Null again, so later lookups find nothing instead of reading freed memory.
    g_Conversions = nullptr;
}

const int s_ConversionRegistryCallbacks =
    RegisterRuntimeCallbacks(0, CreateConversionRegistry, DestroyConversionRegistry, 0);

ConversionRegistry& Conversions()
{
    // Normally made by the runtime start callback; made here too for a registration before it.
    CreateConversionRegistry();
    return *g_Conversions;
}
}

void RegisterAllowedTypeNameConversion(const char* storedTypeName, const char* currentTypeName)
{
    Conversions().typeNames.emplace(storedTypeName, currentTypeName);
}

void RegisterFieldNameConversion(const char* className, const char* oldFieldName, const char* currentFieldName)
{
    // The key is the class with the current name: registering ("A", "old", "new") stores "old"
    // under ("A", "new").
    Conversions().fieldNames[std::make_pair(className, currentFieldName)].insert(oldFieldName);
}

void ClearConversionRegistries()
{
    if (g_Conversions == nullptr)
        return;
    g_Conversions->typeNames.clear();
    g_Conversions->fieldNames.clear();
}

bool IsAllowedTypeNameConversion(const char* storedTypeName, const char* currentTypeName)
{
    if (g_Conversions == nullptr)
        return false;
    auto range = g_Conversions->typeNames.equal_range(storedTypeName);
    for (auto it = range.first; it != range.second; ++it)
        if (std::strcmp(it->second, currentTypeName) == 0)
            return true;
    return false;
}

size_t GetAllowedTypeNameConversionCount()
{
    return g_Conversions != nullptr ? g_Conversions->typeNames.size() : 0;
}

size_t GetFieldNameConversions(const char* className, const char* currentFieldName, const char** names,
                               size_t capacity)
{
    if (g_Conversions == nullptr)
        return 0;
    auto found = g_Conversions->fieldNames.find(std::make_pair(className, currentFieldName));
    if (found == g_Conversions->fieldNames.end())
        return 0;
    size_t i = 0;
    for (const char* name : found->second)
    {
        // Names past the capacity are counted but not written: three names with capacity 2 fill
        // two slots and return 3.
        if (i < capacity)
            names[i] = name;
        ++i;
    }
    return found->second.size();
}
