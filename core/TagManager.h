#pragma once

#include <cstdint>
#include <vector>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/EngineString.h"
#include "foundation/StlAllocator.h"

// The names of game objects' tag numbers and layers (0-31), and the project's sorting layers
// (manager slot 2, class ID 78). Tag and layer lookups are answered from process-wide tables that
// exist from engine start to engine stop; reading the manager resets them to the built-in names
// (tags "Untagged" 0, "Respawn" 1, "Finish" 2, "EditorOnly" 3, "MainCamera" 5, "Player" 6,
// "GameController" 7; layers "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4) and
// then adds the stored project tags (numbered 20000, 20001, ... in stored order) and user layers
// (8-31). A name or number registered twice keeps its first registration and logs an
// "already registered" line. Main thread only; the tables take no lock.

struct SortingLayerEntry
{
    EngineString name;
    uint32_t userID = 0;
    uint32_t uniqueID = 0;
    bool locked = false;  // neither stored nor read

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr size_t kMinByteSize = 12;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

class TagManager : public GlobalGameManager
{
public:
    QUARN_CLASS_PREAMBLE(TagManager, GlobalGameManager)
    typedef std::vector<SortingLayerEntry, StlAllocator<SortingLayerEntry, kMemBaseObject>> SortingLayers;
    typedef std::vector<EngineString, StlAllocator<EngineString, kMemBaseObject>> TagList;

    static constexpr int kFirstUserTag = 20000;
    static constexpr int kLastUserTag = 30000;
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;

    TagManager(MemoryLabel label, ObjectCreationMode mode);

    bool HasNoObjectReferences() const override { return true; }
    // Reading resets the tables to the built-in names, then registers the stored tags, user layers
    // and sorting layers; writing stores the project tags (ending in one empty name), the 32 layer
    // names and the sorting layers.
    QUARN_DECLARE_SERIALIZE(TagManager)

    // The tag number of the name; -1 when the name was never registered.
    static int StringToTag(const EngineString& name);
    // The tag's name; empty when the number has none.
    static EngineString TagToString(uint32_t tag);
    // The layer's name; for a layer of 32 or more logs "Layer index out of bounds" and returns an
    // empty name. The text lives until the layer is renamed or the tables are reset.
    static const EngineString& LayerToName(uint32_t layer);
    // The layer of the name; -1 when no layer has it.
    static int NameToLayer(const EngineString& name);

    static void RegisterTag(uint32_t tag, const EngineString& name);
    // Layers of 32 or more are ignored.
    static void RegisterLayer(uint32_t layer, const EngineString& name);
    // Empties the tables (and, when the tag manager exists, its sorting layers down to "Default"),
    // then registers the built-in tags and layers.
    static void RegisterDefaultTagsAndLayers();

    // Puts ("Default", 0, 0) in front when no entry has userID 0.
    void EnsureDefaultSortingLayer();
    // The default sorting layer becomes the index of the first entry with userID 0 (0 when none).
    void FindDefaultSortingLayer();

    const SortingLayers& GetSortingLayers() const { return m_SortingLayers; }
    SortingLayers& GetSortingLayersInternal() { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultLayerIndex; }

private:
    template <class TransferFunction>
    void TransferLayerNames(TransferFunction& transfer, EngineString* names);

    SortingLayers m_SortingLayers;
    int32_t m_DefaultLayerIndex;
};

// The manager in slot 2, or null.
TagManager* GetTagManagerPtr();
TagManager& GetTagManager();
