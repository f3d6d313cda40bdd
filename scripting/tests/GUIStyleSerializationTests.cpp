// The serialized form of the native GUIStyle and RectOffset records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scripting/GUIStyleSerialization.h"
#include "scripting/tests/ManagedTransferTestSupport.h"

using namespace transfer_test;

namespace
{
// The style is not const because the same Transfer method serves reading and writing. Complete
// ends the transfer before the bytes are taken from the writer.
Bytes WriteStyle(GUIStyle& style)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    style.Transfer(transfer);
    transfer.Complete();
    return Written(writer);
}

// Returns the number of bytes consumed, which callers compare with the size they passed in.
size_t ReadStyle(GUIStyle& style, const Bytes& bytes)
{
    // Blocks of 4 bytes: every value meets a block end.
    std::vector<Bytes> storage;
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < bytes.size(); offset += 4)
        storage.emplace_back(bytes.begin() + (long)offset, bytes.begin() + (long)std::min(offset + 4, bytes.size()));
    for (Bytes& block : storage)
    {
        // The last block can be short: 10 bytes would give blocks of 4, 4 and 2. It is padded to
        // the full block size, while the reader still gets the true length. The pointer is taken
        // after the resize, which may move the data.
        block.resize(4);
        blocks.push_back(block.data());
    }
    MemoryCacherReadBlocks reader(blocks.data(), bytes.size(), 4);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    style.Transfer(transfer);
    EXPECT_FALSE(transfer.GetCursor().HasError());
    return transfer.GetCursor().Finish();
}

// Neighbouring fields get different values, so that a swapped or skipped field changes the bytes.
GUIStyle DistinctStyle()
{
    GUIStyle style;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        // 100, 102 and so on up to 114 for the eighth state.
        style.m_States[i].background = 100 + 2 * i;
        style.m_States[i].textColor = ColorRGBAf(0.25f * (float)i, 0.5f, 0.75f, 1.0f);
    }
    style.m_Border = RectOffset{1, 2, 3, 4};
    style.m_Margin = RectOffset{5, 6, 7, 8};
    style.m_Padding = RectOffset{9, 10, 11, 12};
    style.m_Overflow = RectOffset{13, 14, 15, 16};
    style.m_Font = 300;
    style.m_FontSize = 11;
    style.m_FontStyle = 22;
    style.m_Alignment = 33;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 44;
    style.m_ImagePosition = 55;
    style.m_ContentOffset = Vector2f(1.5f, 2.5f);
    // Not part of the serialized form, but set here so that the tests can tell a copied offset
    // from a default one.
    style.m_ClipOffset = Vector2f(7.0f, 8.0f);
    style.m_FixedWidth = 3.5f;
    style.m_FixedHeight = 4.5f;
    style.m_StretchWidth = false;
    style.m_StretchHeight = true;
    return style;
}

// Copied with memcpy because an offset into a byte array need not be aligned for an int.
int32_t IntAt(const Bytes& bytes, size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Shifts each ID by 1000, so that a remapped reference is easy to tell from an untouched one, and
// counts how many it was asked for.
class AddFunctor : public GenerateIDFunctor
{
public:
    int calls = 0;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ++calls;
        return instanceID + 1000;
    }
};
}

// The 308 bytes are 8 states of 24 (192), 4 offsets of 16 (256), the font reference of 8 (264),
// three ints (276), two bools padded to 4 (280), two ints (288), the content offset (296), the
// fixed sizes (304) and two bools padded to 4 (308).
TEST(GUIStyleSerialization, StyleIsItsNameThen308BytesInFixedOrder)
{
    struct Case
    {
        const char* name;
        // A length of 4 bytes plus the characters, rounded up to a multiple of 4: "abc" takes 4 +
        // 3 = 7, so 8, and "abcde" takes 9, so 12.
        size_t nameBytes;
    };
    for (const Case& c : {Case{"", 4}, Case{"abc", 8}, Case{"abcd", 8}, Case{"abcde", 12}})
    {
        GUIStyle style = DistinctStyle();
        style.m_Name = c.name;
        const Bytes bytes = WriteStyle(style);
        ASSERT_EQ(bytes.size(), c.nameBytes + 308) << c.name;
        const size_t base = c.nameBytes;
        EXPECT_EQ(IntAt(bytes, base), 100);                  // m_Normal's background, file ID
        EXPECT_EQ(IntAt(bytes, base + 7 * 24), 114);         // m_OnFocused's background
        EXPECT_EQ(IntAt(bytes, base + 192), 1);              // m_Border.m_Left
        // The four offsets are 16 ints in a row; the last one starts at 15 * 4 = 60.
        EXPECT_EQ(IntAt(bytes, base + 192 + 60), 16);        // m_Overflow.m_Bottom
        EXPECT_EQ(IntAt(bytes, base + 256), 300);            // m_Font
        EXPECT_EQ(IntAt(bytes, base + 264), 11);             // m_FontSize before
        EXPECT_EQ(IntAt(bytes, base + 268), 22);             // m_FontStyle before
        EXPECT_EQ(IntAt(bytes, base + 272), 33);             // m_Alignment
        // Word wrap is 1 and rich text 0, followed by two padding bytes.
        EXPECT_EQ(Bytes(bytes.begin() + (long)base + 276, bytes.begin() + (long)base + 280), (Bytes{1, 0, 0, 0}));
        EXPECT_EQ(IntAt(bytes, base + 280), 44);             // m_TextClipping
        EXPECT_EQ(IntAt(bytes, base + 284), 55);             // m_ImagePosition
        // Stretch width is 0 and stretch height 1, again with two padding bytes.
        EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0, 1, 0, 0}));

        GUIStyle read;
        EXPECT_EQ(ReadStyle(read, bytes), bytes.size()) << c.name;
        // Writing the style again also covers the fields that have no offset check above.
        EXPECT_EQ(WriteStyle(read), bytes) << c.name;
        // The clip offset is not serialized.
        EXPECT_EQ(read.m_ClipOffset.x, 0.0f);
    }
}

TEST(GUIStyleSerialization, TypeTreeDescribesTheBytes)
{
    GUIStyle style = DistinctStyle();
    // Three characters make the string end off a 4-byte boundary, so the dump below is right only
    // if the alignment after the name is followed.
    style.m_Name = "box";
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(style, "Base");
    EXPECT_EQ(ChildNames(tree),
              (std::vector<std::string>{"m_Name", "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal",
                                        "m_OnHover", "m_OnActive", "m_OnFocused", "m_Border", "m_Margin",
                                        "m_Padding", "m_Overflow", "m_Font", "m_FontSize", "m_FontStyle",
                                        "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping",
                                        "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
                                        "m_StretchWidth", "m_StretchHeight"}));
    // These are the fields with padding after them. m_WordWrap must not have the flag, since
    // m_RichText follows it directly in the next byte.
    for (const char* aligned : {"m_Name", "m_RichText", "m_StretchHeight"})
        EXPECT_NE(tree.FindByPath(aligned)->m_MetaFlag & kMetaFlagAlignBytes, 0u) << aligned;
    EXPECT_EQ(tree.FindByPath("m_WordWrap")->m_MetaFlag & kMetaFlagAlignBytes, 0u);
    EXPECT_EQ(tree.FindByPath("m_Hover.m_Background")->m_Type, "PPtr<Texture2D>");
    EXPECT_EQ(tree.FindByPath("m_Font")->m_Type, "PPtr<Font>");
    EXPECT_EQ(tree.FindByPath("m_ContentOffset")->m_MetaFlag & kMetaFlagVectorValue, kMetaFlagVectorValue);
    EXPECT_EQ(tree.FindByPath("m_Border")->m_ByteSize, 16);

    // Reads the written bytes with the tree as the only guide. A wrong size or alignment in a node
    // would shift the values after it.
    const std::string dump = Dump(tree, WriteStyle(style));
    EXPECT_NE(dump.find("  m_Name (string) = \"box\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  m_FontSize (int) = 11\n  m_FontStyle (int) = 22\n  m_Alignment (int) = 33\n"),
              std::string::npos)
        << dump;
}

// Nine are the eight state backgrounds and the font. Without write-back the functor is still asked
// for each, but the style keeps its IDs.
TEST(GUIStyleSerialization, RemapVisitsTheNineReferences)
{
    for (bool writeBack : {false, true})
    {
        GUIStyle style = DistinctStyle();
        AddFunctor functor;
        PPtrRemapTransfer transfer(0, &functor, writeBack);
        style.Transfer(transfer);
        EXPECT_EQ(functor.calls, 9);
        const int32_t shift = writeBack ? 1000 : 0;
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
            EXPECT_EQ(style.m_States[i].background, 100 + 2 * i + shift);
        EXPECT_EQ(style.m_Font, 300 + shift);
        // A plain int must stay as it is even when references are written back.
        EXPECT_EQ(style.m_FontSize, 11);
    }
}

TEST(GUIStyleSerialization, AssignCopiesEveryMember)
{
    const GUIStyle source = DistinctStyle();
    GUIStyle target;
    GUIStyle::Assign(target, source);
    // Comparing the bytes covers the serialized fields; the clip offset is missing from them and
    // is compared on its own. The const_cast is needed because Transfer also serves reading.
    EXPECT_EQ(WriteStyle(target), WriteStyle(const_cast<GUIStyle&>(source)));
    EXPECT_EQ(target.m_ClipOffset.x, 7.0f);
    EXPECT_EQ(target.m_ClipOffset.y, 8.0f);
}
