/*
 * Checks how an object's name is serialized, described in a type tree and stored. The tests call
 * NamedObject::Transfer() directly on a FieldsObject, so the bytes hold the name and none of the
 * derived class's fields.
 */
#include <gtest/gtest.h>

#include "core/NamedObject.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
class NamedObjectTest : public SerializeTest
{
protected:
    Bytes Write(FieldsObject& object)
    {
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, 0);
        object.NamedObject::Transfer(transfer);
        transfer.Complete();
        return CopyWrittenBytes(writer);
    }
};
}

TEST_F(NamedObjectTest, TheNameIsAnAlignedString)
{
    FieldsObject* object = NewObject<FieldsObject>();
    EXPECT_STREQ("", object->GetName());
    // An empty name is just its four-byte length.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), Write(*object));
    object->SetName("x");
    // Length 1, the character, then three zero bytes that pad the data to a multiple of four.
    EXPECT_EQ((Bytes{1, 0, 0, 0, 'x', 0, 0, 0}), Write(*object));

    TypeTree tree;
    BuildObjectTypeTree(*object, tree, 0);
    // The name is transferred first, so it is the root's first child.
    const TypeTree& name = tree.m_Children.front();
    EXPECT_EQ("m_Name:string", std::string(name.m_Name.c_str()) + ":" + name.m_Type.c_str());
    EXPECT_EQ((uint32_t)kMetaFlagHideInEditor, name.m_MetaFlag & kMetaFlagHideInEditor);
    EXPECT_EQ((uint32_t)(kMetaFlagHideInEditor | kMetaFlagAlignBytes), name.FindByPath("Array")->m_MetaFlag);
    EXPECT_EQ("char", std::string(name.FindByPath("Array.data")->m_Type.c_str()));
}

TEST_F(NamedObjectTest, SettingTheSameNameKeepsTheStoredText)
{
    FieldsObject* object = NewObject<FieldsObject>();
    object->SetName("Tile");
    const char* stored = object->GetName();
    object->SetName("Tile");
    // Compares pointers, not text: setting an equal name must not move the stored characters.
    EXPECT_EQ(stored, object->GetName());
    object->SetName("Board");
    EXPECT_STREQ("Board", object->GetName());
}

TEST_F(NamedObjectTest, AReadNameEqualToACommonStringSharesTheTableEntry)
{
    FieldsObject* object = NewObject<FieldsObject>();
    object->SetName("before");
    // Length 8 and eight characters make 12 bytes, already aligned, so no padding follows.
    const Bytes bytes = {8, 0, 0, 0, 'T', 'e', 'x', 't', 'M', 'e', 's', 'h'};
    BlockSource source(bytes, 256);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(source.Reader(), 0, bytes.size());
    object->NamedObject::Transfer(read);
    EXPECT_EQ(bytes.size(), read.GetCursor().Finish());
    EXPECT_STREQ("TextMesh", object->GetName());
    SharedString common("TextMesh", kMemBaseObject);
    EXPECT_FALSE(common.IsHeapCopy());
    // Equal addresses show that the name read uses the shared table's characters and not a copy.
    EXPECT_EQ(common.c_str(), object->GetName());
}
