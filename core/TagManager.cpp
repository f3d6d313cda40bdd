/*
 * Keeps tag and layer names in process-wide tables, and sorting layers in the manager object.
 * Runtime callbacks create and destroy the tables; while they are absent, lookups find nothing and
 * registrations do nothing. Reading resets the tables to the built-in names and passes the stored
 * names through the same registration functions, where the first entry for a key wins. Writing
 * rebuilds the stored lists from the tables.
 */
#include "core/TagManager.h"

#include <cstdio>
#include <map>
#include <new>
#include <string>

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/RuntimeCallbacks.h"

namespace
{
template <class Key, class Value>
using TableMap = std::map<Key, Value, std::less<Key>, StlAllocator<std::pair<const Key, Value>, kMemManager>>;

// The process-wide name tables. Strings compare byte by byte.
struct TagTables
{
    TableMap<EngineString, int> tagsByName;
    // Ordered by number, which lets the writer pick out the project tags as one contiguous range.
    TableMap<uint32_t, EngineString> namesByTag;
    TableMap<EngineString, int> layersByName;
    // Indexed by layer number. An empty string counts as unnamed, so a later registration can
    // still fill it.
    EngineString layerNames[TagManager::kLayerCount];
};

TagTables* g_Tables;
// LayerToName returns a reference, so its empty answer needs an object that outlives the call.
const EngineString g_EmptyName;

void CreateTagTables()
{
    if (g_Tables == nullptr)
        g_Tables = new (QUARN_MALLOC(kMemManager, sizeof(TagTables))) TagTables();
}

void DestroyTagTables()
{
    if (g_Tables == nullptr)
        return;
    // The object was built by placement new in separately allocated memory, so it is destroyed by
    // hand before the memory is released.
    g_Tables->~TagTables();
    QUARN_FREE(kMemManager, g_Tables);
    g_Tables = nullptr;
}

// Initializing this constant registers the callbacks as a side effect; the value itself is not
// read.
const int s_TagTableCallbacks = RegisterRuntimeCallbacks(0, &CreateTagTables, &DestroyTagTables, 0);

// The field names of the 32 layers: "Builtin Layer %d" for 0-7, "User Layer %d" for 8-31.
const char* LayerFieldName(int layer)
{
    // Static storage keeps the returned pointers valid after the call. The longest name, "Builtin
    // Layer 7", takes 16 of the 20 bytes with its terminator.
    static char s_Names[TagManager::kLayerCount][20];
    static const bool s_Built = [] {
        for (int i = 0; i < TagManager::kLayerCount; ++i)
            std::snprintf(s_Names[i], sizeof s_Names[i], i < TagManager::kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
        return true;
    }();
    (void)s_Built;
    return s_Names[layer];
}

void LogAlreadyRegistered(const char* prefix, const EngineString& name)
{
    const std::string message = std::string(prefix) + name.c_str() + " already registered";
    // Names can be registered before the manager exists; the line is then logged with instance ID
    // 0.
    TagManager* manager = GetTagManagerPtr();
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeLog, manager != nullptr ? manager->GetInstanceID() : 0, 0);
}
}

QUARN_IMPLEMENT_ENGINE_CLASS(TagManager, nullptr, nullptr, nullptr);

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode), m_DefaultLayerIndex(0)
{
}

// Reading and writing share this loop, so field names, order and flags agree in both directions.
// names must point to 32 strings.
template <class TransferFunction>
void TagManager::TransferLayerNames(TransferFunction& transfer, EngineString* names)
{
    for (int layer = 0; layer < kLayerCount; ++layer)
        transfer.Transfer(names[layer], LayerFieldName(layer), layer < kFirstUserLayer ? kMetaFlagNotEditable : kNoTransferFlags);
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
    {
        // No references.
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        // The reset has to come first: registration keeps existing entries, so names from an
        // earlier read would otherwise block the new ones.
        RegisterDefaultTagsAndLayers();
        TagList tags;
        transfer.Transfer(tags, "tags", kMetaFlagSimpleEditor);
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag((uint32_t)(kFirstUserTag + i), tags[i]);
        // The stored names of the built-in layers are read and dropped: the built-in names stay.
        EngineString names[kLayerCount];
        TransferLayerNames(transfer, names);
        for (int layer = kFirstUserLayer; layer < kLayerCount; ++layer)
            RegisterLayer((uint32_t)layer, names[layer]);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        // This order matters: inserting at the front shifts every index. A stored list with only
        // userID 5 becomes Default, then 5, with index 0; a list of 5, then 0 is left alone and
        // gives index 1.
        EnsureDefaultSortingLayer();
        FindDefaultSortingLayer();
    }
    else
    {
        // The project tags in number order, always ending in one empty name.
        TagList tags;
        EngineString names[kLayerCount];
        if (g_Tables != nullptr)
        {
            // Starting at 20000 skips the built-in tags. Only names are stored, not numbers, so
            // tags 20000 and 20002 would be read back as 20000 and 20001.
            for (auto it = g_Tables->namesByTag.lower_bound(kFirstUserTag);
                 it != g_Tables->namesByTag.end() && it->first <= (uint32_t)kLastUserTag; ++it)
                tags.push_back(it->second);
            for (int layer = 0; layer < kLayerCount; ++layer)
                names[layer] = g_Tables->layerNames[layer];
        }
        // An empty last name that came from an earlier read is reused, so repeated reading and
        // writing does not grow the list. Without tables the list is this one empty name.
        if (tags.empty() || !tags.back().empty())
            tags.push_back(EngineString());
        transfer.Transfer(tags, "tags", kMetaFlagSimpleEditor);
        TransferLayerNames(transfer, names);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

QUARN_IMPLEMENT_SERIALIZE(TagManager)

int TagManager::StringToTag(const EngineString& name)
{
    if (g_Tables == nullptr)
        return -1;
    auto found = g_Tables->tagsByName.find(name);
    // The miss value is -1 because 0 is a real tag, "Untagged".
    return found != g_Tables->tagsByName.end() ? found->second : -1;
}

EngineString TagManager::TagToString(uint32_t tag)
{
    if (g_Tables == nullptr)
        return EngineString();
    auto found = g_Tables->namesByTag.find(tag);
    return found != g_Tables->namesByTag.end() ? found->second : EngineString();
}

const EngineString& TagManager::LayerToName(uint32_t layer)
{
    if (layer >= (uint32_t)kLayerCount)
    {
        LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, 0, 0);
        return g_EmptyName;
    }
    return g_Tables != nullptr ? g_Tables->layerNames[layer] : g_EmptyName;
}

int TagManager::NameToLayer(const EngineString& name)
{
    if (g_Tables == nullptr)
        return -1;
    auto found = g_Tables->layersByName.find(name);
    return found != g_Tables->layersByName.end() ? found->second : -1;
}

void TagManager::RegisterTag(uint32_t tag, const EngineString& name)
{
    if (g_Tables == nullptr)
        return;
    // The two directions are entered independently. If "Enemy" is registered as 20000 and then
    // 20001, both numbers give "Enemy", but the name still gives 20000. Repeated empty names are
    // expected and not logged here.
    if (!g_Tables->tagsByName.emplace(name, (int)tag).second && !name.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", name);
    if (!g_Tables->namesByTag.emplace(tag, name).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", name);
}

void TagManager::RegisterLayer(uint32_t layer, const EngineString& name)
{
    if (g_Tables == nullptr || layer >= (uint32_t)kLayerCount)
        return;
    if (!g_Tables->layersByName.emplace(name, (int)layer).second && !name.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", name);
    EngineString& current = g_Tables->layerNames[layer];
    if (current.empty())
        current = name;
    else
        LogAlreadyRegistered("Default GameObject BitMask for name: ", name);
}

void TagManager::RegisterDefaultTagsAndLayers()
{
    if (g_Tables == nullptr)
        return;
    g_Tables->tagsByName.clear();
    g_Tables->namesByTag.clear();
    g_Tables->layersByName.clear();
    for (EngineString& name : g_Tables->layerNames)
        name.clear();
    // Works on the manager in the slot, if there is one; the tables are reset either way.
    if (TagManager* manager = GetTagManagerPtr())
    {
        manager->m_SortingLayers.clear();
        SortingLayerEntry entry;
        entry.name = "Default";
        // The entry keeps its initial userID of 0, which is what marks the default layer.
        manager->m_SortingLayers.push_back(entry);
        manager->m_DefaultLayerIndex = 0;
    }

    // Row order has no effect, since the names and numbers are all distinct.
    static const struct
    {
        uint32_t number;
        const char* name;
    } kTags[] = {{0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"},
                 {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
    static const struct
    {
        uint32_t number;
        const char* name;
    } kLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}};
    for (const auto& tag : kTags)
        RegisterTag(tag.number, EngineString(tag.name));
    for (const auto& layer : kLayers)
        RegisterLayer(layer.number, EngineString(layer.name));
}

void TagManager::EnsureDefaultSortingLayer()
{
    // The default is recognized by userID alone, so an entry with ID 0 and another name also
    // counts.
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    SortingLayerEntry entry;
    entry.name = "Default";
    m_SortingLayers.insert(m_SortingLayers.begin(), entry);
}

void TagManager::FindDefaultSortingLayer()
{
    m_DefaultLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultLayerIndex = (int32_t)i;
            return;
        }
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerPtrAt(kTagManager));
}

TagManager& GetTagManager()
{
    // The slot must be filled before this is called; use GetTagManagerPtr where the manager may be
    // absent.
    return *GetTagManagerPtr();
}
