/*
 * Checks how TagManager maps tags and layers between names and numbers, how it stores them with
 * the sorting layers, and what it logs on conflicts. The fixture installs a fresh manager for each
 * test, and the static lookups then answer from it. Stored data is built by StoredTagManager,
 * independently of the transfer code, and goes in through Read; Write gives the bytes to compare.
 * ConsoleCapture objects are created just before the calls under test, so the counts cover only
 * their messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TagManager.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "foundation/tests/ConsoleCapture.h"

namespace
{
struct SortingLayer
{
    std::string name;
    uint32_t userID;
    uint32_t uniqueID;
};

// The stored form, built by hand: SInt32 counts and lengths, strings padded to 4.
struct StoredTagManager
{
    Bytes bytes;
    // Appends four bytes, least significant first: 20000 is 0x4E20 and becomes 20 4E 00 00.
    void Int(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(value >> (8 * i)));
    }
    // Pads by the size of the whole buffer, which works because everything written before is
    // already a multiple of 4. "Default" takes 4 + 7 bytes and one zero, 12 in all; an empty
    // string is its zero length alone.
    void String(const std::string& text)
    {
        Int((uint32_t)text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // Tags, the 32 layer names, then sorting layers as (name, userID, uniqueID).
    StoredTagManager(const std::vector<std::string>& tags, const std::vector<std::string>& layers,
                     const std::vector<SortingLayer>& sortingLayers)
    {
        Int((uint32_t)tags.size());
        for (const std::string& tag : tags)
            String(tag);
        // The layer names have no count in front, so exactly 32 must be written or the sorting
        // layers would be read from the wrong place. A shorter list is filled up with empty names,
        // and names past the 32nd are ignored.
        for (int layer = 0; layer < 32; ++layer)
            String(layer < (int)layers.size() ? layers[layer] : "");
        Int((uint32_t)sortingLayers.size());
        for (const SortingLayer& entry : sortingLayers)
        {
            String(entry.name);
            Int(entry.userID);
            Int(entry.uniqueID);
        }
    }
};

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Makes this object the one that the static TagManager functions use, so it has to happen
        // before a test calls them.
        SetManagerAt(kTagManager, m_Manager);
    }
    void TearDown() override { DeleteObject(m_Manager); }

    // Besides the absence of an error, this demands that the read ends exactly at the last byte,
    // so a field skipped or read twice fails here even if the values look right.
    void Read(const Bytes& bytes)
    {
        BlockSource source(bytes, 64);
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Init(source.Reader(), 0, bytes.size());
        m_Manager->SerializeRead(transfer);
        EXPECT_FALSE(transfer.GetCursor().HasError());
        EXPECT_EQ(transfer.GetCursor().Finish(), bytes.size());
    }
    Bytes Write()
    {
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, 0);
        m_Manager->SerializeWrite(transfer);
        transfer.Complete();
        return CopyWrittenBytes(writer);
    }

    TagManager* m_Manager = nullptr;
};

// The position is the layer number: 2 is "Ignore Raycast", 3 has no name and 4 is "Water".
const std::vector<std::string> kBuiltinLayers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water"};
}

TEST_F(TagManagerTest, ResetManagerAnswersTheBuiltInNames)
{
    TagManager::RegisterDefaultTagsAndLayers();
    struct
    {
        // Lookup by name is case-sensitive, so "player" gives -1 like a name that was never
        // registered.
        const char* name;
        int tag;
    } tags[] = {{"Untagged", 0}, {"MainCamera", 5}, {"Player", 6}, {"GameController", 7}, {"NeverRegistered", -1}, {"player", -1}};
    for (const auto& t : tags)
        EXPECT_EQ(TagManager::StringToTag(EngineString(t.name)), t.tag) << t.name;
    EXPECT_EQ(TagManager::TagToString(6), "Player");
    EXPECT_EQ(TagManager::TagToString(4), "");
    EXPECT_EQ(TagManager::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(TagManager::LayerToName(3), "");
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");

    ConsoleCapture console;
    // 32 is the first number past the end, and 0xffffffff is what -1 becomes when passed as
    // unsigned. Both return an empty name and log one error each.
    EXPECT_EQ(TagManager::LayerToName(32), "");
    EXPECT_EQ(TagManager::LayerToName(0xffffffffu), "");
    ASSERT_EQ(console.size(), 2u);
    for (const ConsoleCapture::Entry& entry : console.entries())
    {
        // A search with rfind from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the text free.
        EXPECT_EQ(entry.text.rfind("Layer index out of bounds\n", 0), 0u);
        EXPECT_EQ(entry.type, kConsoleError);
    }
}

TEST_F(TagManagerTest, StoredTagsLayersAndSortingLayersAreReadAndWrittenBack)
{
    std::vector<std::string> layers = kBuiltinLayers;
    layers.resize(32);
    layers[3] = "Stored over a built-in slot";  // read and dropped
    layers[8] = "Board";
    layers[9] = "Water";                        // the name of built-in layer 4
    StoredTagManager stored({"Tile", ""}, layers, {{"Back", 5, 105}});

    ConsoleCapture console;
    Read(stored.bytes);
    // The single message belongs to layer 9. Dropping the name stored for layer 3 is silent.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.entries()[0].text.rfind("Default GameObject BitMask: Water already registered\n", 0), 0u);

    // Project tags are numbered from 20000 by their position in the stored list, and an empty name
    // takes a number too.
    EXPECT_EQ(TagManager::StringToTag(EngineString("Tile")), 20000);
    EXPECT_EQ(TagManager::StringToTag(EngineString("")), 20001);
    EXPECT_EQ(TagManager::StringToTag(EngineString("Player")), 6);
    EXPECT_EQ(TagManager::LayerToName(3), "");
    EXPECT_EQ(TagManager::LayerToName(8), "Board");
    // The two directions can disagree: number 9 answers "Water", but the name "Water" still leads
    // to layer 4, which had it first.
    EXPECT_EQ(TagManager::LayerToName(9), "Water");
    EXPECT_EQ(TagManager::NameToLayer(EngineString("Water")), 4);
    // "Default" went in front of the stored entry.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].userID, 0u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[1].uniqueID, 105u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);

    // Written back: the same tags (no second empty name), the current layer names, both entries.
    layers[3] = "";
    StoredTagManager expected({"Tile", ""}, layers, {{"Default", 0, 0}, {"Back", 5, 105}});
    EXPECT_EQ(Write(), expected.bytes);
}

TEST_F(TagManagerTest, ReadingReplacesProjectNamesAndFindsTheDefaultSortingLayer)
{
    Read(StoredTagManager({"Old"}, kBuiltinLayers, {}).bytes);
    EXPECT_EQ(TagManager::StringToTag(EngineString("Old")), 20000);

    // The default index lands on the entry whose userID is 0, here "Main" at position 1, whatever
    // its name. As such an entry exists, no "Default" is added and the size stays 2.
    Read(StoredTagManager({}, kBuiltinLayers, {{"Front", 3, 7}, {"Main", 0, 8}}).bytes);
    EXPECT_EQ(TagManager::StringToTag(EngineString("Old")), -1);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Front");
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);

    // No project tags: the stored list is exactly one empty name.
    const Bytes written = Write();
    // The first four bytes are the count 1, the next four the length 0 of that name.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

// Name to number and number to name each keep their first entry, independently of each other. A
// registration that conflicts in one direction can therefore still add the other: "Spawn" finds
// tag 1, while tag 1 goes on answering "Respawn".
TEST_F(TagManagerTest, SecondRegistrationsKeepTheFirstAndLogOnce)
{
    TagManager::RegisterDefaultTagsAndLayers();
    struct Case
    {
        bool layer;
        uint32_t number;
        const char* name;
        // The wording tells which half was taken: without "for name" the name was already in use,
        // with it the number was. An empty layer name is exempt and logs nothing.
        const char* message;  // null: nothing logged
    } cases[] = {
        {false, 20000, "Player", "Default GameObject Tag: Player already registered"},
        {false, 1, "Spawn", "Default GameObject Tag for name: Spawn already registered"},
        {true, 10, "Water", "Default GameObject BitMask: Water already registered"},
        {true, 0, "Ground", "Default GameObject BitMask for name: Ground already registered"},
        {true, 11, "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created anew on each pass, so the count of 1 belongs to this registration alone.
        ConsoleCapture console;
        if (c.layer)
            TagManager::RegisterLayer(c.number, EngineString(c.name));
        else
            TagManager::RegisterTag(c.number, EngineString(c.name));
        if (c.message == nullptr)
        {
            EXPECT_EQ(console.size(), 0u);
            continue;
        }
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console.entries()[0].text.rfind(std::string(c.message) + "\n", 0), 0u);
        // A conflict is a plain log entry, unlike the out-of-bounds lookup, which is an error.
        EXPECT_EQ(console.entries()[0].type, kConsoleLog);
    }
    EXPECT_EQ(TagManager::StringToTag(EngineString("Player")), 6);
    EXPECT_EQ(TagManager::TagToString(1), "Respawn");
    EXPECT_EQ(TagManager::StringToTag(EngineString("Spawn")), 1);  // the name was new
    EXPECT_EQ(TagManager::LayerToName(0), "Default");
    EXPECT_EQ(TagManager::LayerToName(10), "Water");
}

TEST_F(TagManagerTest, TypeTreeNamesTheStoredFields)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    m_Manager->SerializeTypeTree(transfer);
    EXPECT_EQ(tree.m_Type, "TagManager");
    struct
    {
        const char* path;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"tags", "vector", 0x800},        {"Builtin Layer 0", "string", 0x10}, {"Builtin Layer 7", "string", 0x10},
        {"User Layer 8", "string", 0},    {"User Layer 31", "string", 0},      {"m_SortingLayers", "vector", 0},
    };
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.path);
        const TypeTree* node = tree.FindByPath(field.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Type, field.type);
        // Only the two bits in 0x810 are compared, so an expected 0 means that neither is set, not
        // that the node has no flags.
        EXPECT_EQ(node->m_MetaFlag & 0x810u, field.flags);
    }
    const TypeTree* entry = tree.FindByPath("m_SortingLayers.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "SortingLayerEntry");
    ASSERT_EQ(entry->m_Children.size(), 3u);
    // The last child has to be uniqueID, matching the order in which StoredTagManager writes an
    // entry.
    EXPECT_EQ(entry->m_Children.back().m_Name, "uniqueID");
    EXPECT_EQ(entry->m_Children.back().m_Type, "unsigned int");
}
