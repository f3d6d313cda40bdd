/*
 * Pins down the class identity, the exact stored bytes and the type tree of PreloadData.
 * WriteObject produces the bytes, which are compared with a sequence assembled by hand and then
 * read into a second object. The hand-built form matters because a mistake shared by the writer
 * and the reader would survive a plain round trip.
 */
#include <gtest/gtest.h>

#include "core/PreloadData.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
Bytes WriteObject(Object& object, uint32_t options = 0)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, options);
    object.SerializeWrite(transfer);
    // The transfer is completed before the copy is taken, so that the copy holds the finished
    // output.
    transfer.Complete();
    return CopyWrittenBytes(writer);
}

// Shifts out the least significant byte first, so the result does not depend on the host's byte
// order. The unsigned cast keeps the bit pattern of negative values: -12 is 0xFFFFFFF4 and becomes
// F4 FF FF FF.
Bytes Le32(std::initializer_list<int32_t> values)
{
    Bytes bytes;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    return bytes;
}

class PreloadDataTest : public SerializeTest
{
};
}

TEST_F(PreloadDataTest, IsARegisteredAssetWhoseReferencesAreNotFollowed)
{
    PreloadData* preload = NewObject<PreloadData>();
    ASSERT_NE(preload, nullptr);
    EXPECT_EQ(preload->GetClassID(), 150);
    EXPECT_STREQ(ClassIDToName(150), "PreloadData");
    EXPECT_TRUE(preload->HasNoObjectReferences());
}

TEST_F(PreloadDataTest, WritesTheNameThenTheCountedReferencesAndReadsThemBack)
{
    PreloadData* preload = NewObject<PreloadData>();
    preload->SetName("ab");
    preload->m_Assets.push_back(PPtr<Object>(-12));
    preload->m_Assets.push_back(PPtr<Object>(40));
    // Without identifier conversion the instance ID travels as m_FileID and m_PathID is 0.
    Bytes expected{2, 0, 0, 0, 'a', 'b', 0, 0};
    // The count 2, then one pair per reference: 20 bytes after the 8 of the padded name.
    const Bytes refs = Le32({2, -12, 0, 40, 0});
    expected.insert(expected.end(), refs.begin(), refs.end());
    const Bytes written = WriteObject(*preload);
    EXPECT_EQ(written, expected);

    PreloadData* copy = NewObject<PreloadData>();
    // Reference 99 is there to be lost: the size must be 2 after the read, not 3, so reading
    // replaces the list.
    copy->m_Assets.push_back(PPtr<Object>(99));
    BlockSource source(written, 8);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(source.Reader(), 0, written.size());
    copy->SerializeRead(read);
    EXPECT_FALSE(read.GetCursor().HasError());
    EXPECT_EQ(read.GetCursor().Finish(), written.size());
    EXPECT_STREQ(copy->GetName(), "ab");
    ASSERT_EQ(copy->m_Assets.size(), 2u);
    EXPECT_EQ(copy->m_Assets[0].GetInstanceID(), -12);
    EXPECT_EQ(copy->m_Assets[1].GetInstanceID(), 40);

    // An empty list is a count of 0 and reads back empty.
    copy->m_Assets.clear();
    // With the name empty as well, the whole object is two zero counts, 8 bytes.
    copy->SetName("");
    const Bytes empty = WriteObject(*copy);
    EXPECT_EQ(empty, Le32({0, 0}));
    preload->m_Assets.push_back(PPtr<Object>(7));
    BlockSource emptySource(empty, 8);
    BinaryReadTransfer readEmpty(0);
    readEmpty.GetCursor().Init(emptySource.Reader(), 0, empty.size());
    preload->SerializeRead(readEmpty);
    EXPECT_TRUE(preload->m_Assets.empty());
}

TEST_F(PreloadDataTest, TypeTreeIsTheNameThenAVectorOfObjectReferences)
{
    PreloadData* preload = NewObject<PreloadData>();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    preload->SerializeTypeTree(transfer);
    EXPECT_EQ(std::string(tree.m_Name.c_str()) + ":" + tree.m_Type.c_str(), "Base:PreloadData");
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_STREQ(tree.m_Children.front().m_Name.c_str(), "m_Name");
    const TypeTree* data = tree.FindByPath("m_Assets.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(tree.FindByPath("m_Assets")->m_Type.c_str(), "vector");
    EXPECT_STREQ(data->m_Type.c_str(), "PPtr<Object>");
    ASSERT_EQ(data->m_Children.size(), 2u);
    for (const char* field : {"m_FileID", "m_PathID"})
    {
        const TypeTree* node = data->FindByPath(field);
        ASSERT_NE(node, nullptr) << field;
        EXPECT_STREQ(node->m_Type.c_str(), "int");
        EXPECT_EQ(node->m_ByteSize, 4);
        // Masking first lets the node carry other flags without failing the check.
        EXPECT_EQ(node->m_MetaFlag & kMetaFlagHideInEditor, (uint32_t)kMetaFlagHideInEditor);
    }
}
