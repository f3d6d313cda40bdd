/*
 * Builds type trees by running a value's Transfer method through TypeTreeTransfer and checks the
 * resulting nodes, in several tests next to the bytes the write side yields for the same value.
 * Many tests use TreeOfRange, which opens a root named "Base" and returns the tree; those that
 * need their own flags, address range or Align call drive BeginNode, Transfer and EndNode by hand.
 * The TypeTree tests check the tree itself: lookup by path, equality, copying and deletion of
 * children.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
// int, bool, bool, alignment point, float.
struct PaddedRecord
{
    int32_t number = 7;
    bool first = true;
    bool second = false;
    float ratio = 0.5f;

    static const char* GetTypeString() { return "PaddedRecord"; }
    // One walk serves both writing and tree building, so the order of these calls fixes the order
    // of the bytes as well as that of the child nodes.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        // The fields so far take 4 + 1 + 1 = 6 bytes, so two bytes of padding go in here and the
        // float ends at 12. The mark lands on the field transferred last, "second", so moving this
        // call moves the mark.
        transfer.Align();
        transfer.Transfer(ratio, "ratio");
    }
};

// The range start and size matter only for recorded offsets; tests that look at names, types,
// sizes or flags leave it empty.
template <class T>
TypeTree TreeOfRange(T& value, const void* start = nullptr, size_t size = 0)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, start, size);
    transfer.Transfer(value, "Base");
    return tree;
}

// Lists direct children only, as "name:type" in tree order, so a single comparison covers count,
// order, names and types.
std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    return names;
}
}

TEST(TypeTreeTransfer, BoolsBeforeAnAlignmentPointPadTheRecordToTwelveBytes)
{
    PaddedRecord record;
    EXPECT_EQ(12u, WriteValue(record).size());

    TypeTree tree = TreeOfRange(record);
    EXPECT_EQ((std::vector<std::string>{"number:int", "first:bool", "second:bool", "ratio:float"}), ChildNames(tree));
    // 4 + 1 + 1 + 4 = 10, against the 12 bytes written.
    EXPECT_EQ(10, tree.m_ByteSize);  // the sum of the fields; padding is not counted
    const TypeTree* second = tree.FindByPath("second");
    ASSERT_NE(nullptr, second);
    // The align mark belongs to the child before the alignment point; the root only learns that
    // some child aligns.
    EXPECT_EQ((uint32_t)kMetaFlagAlignBytes, second->m_MetaFlag & kMetaFlagAlignBytes);
    EXPECT_EQ(0u, tree.FindByPath("first")->m_MetaFlag & kMetaFlagAlignBytes);
    EXPECT_EQ((uint32_t)kMetaFlagAnyChildAligns, tree.m_MetaFlag & kMetaFlagAnyChildAligns);
    std::vector<int> indices;
    for (const TypeTree& child : tree.m_Children)
        indices.push_back(child.m_Index);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), indices);
}

TEST(TypeTreeTransfer, StringsAreLengthBytesAndPadding)
{
    EngineString empty;
    // The count alone is four bytes and already aligned, so no padding follows.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), WriteValue(empty));
    EngineString abc("abc");
    // A four-byte count, lowest byte first, then three characters: 4 + 3 = 7, padded to 8.
    EXPECT_EQ((Bytes{3, 0, 0, 0, 'a', 'b', 'c', 0}), WriteValue(abc));

    TypeTree tree = TreeOfRange(abc);
    EXPECT_EQ("string", std::string(tree.m_Type.c_str()));
    // -1 stands for a size that depends on the value.
    EXPECT_EQ(-1, tree.m_ByteSize);
    EXPECT_EQ((uint32_t)kMetaFlagAnyChildAligns, tree.m_MetaFlag & kMetaFlagAnyChildAligns);
    ASSERT_EQ(1u, tree.m_Children.size());
    const TypeTree& array = tree.m_Children.front();
    EXPECT_EQ("Array:Array", std::string(array.m_Name.c_str()) + ":" + array.m_Type.c_str());
    EXPECT_EQ(1, array.m_IsArray);
    // Compared without a mask, so a further flag on the array node would fail here. The array node
    // carries the align mark itself; the string node above it has only the any-child flag.
    EXPECT_EQ((uint32_t)(kMetaFlagHideInEditor | kMetaFlagAlignBytes), array.m_MetaFlag);
    EXPECT_EQ((std::vector<std::string>{"size:int", "data:char"}), ChildNames(array));
    EXPECT_EQ(4, array.m_Children.front().m_ByteSize);
    // The data node describes one element, so its size is 1 however long the string is.
    EXPECT_EQ(1, array.m_Children.back().m_ByteSize);
}

TEST(TypeTreeTransfer, EmptyVectorWritesOnlyItsCountButDescribesItsElements)
{
    std::vector<int32_t> numbers;
    EXPECT_EQ((Bytes{0, 0, 0, 0}), WriteValue(numbers));
    TypeTree tree = TreeOfRange(numbers);
    EXPECT_EQ("vector", std::string(tree.m_Type.c_str()));
    ASSERT_NE(nullptr, tree.FindByPath("Array.size"));
    // No element exists to be walked, yet the node must be there with type and size, since the
    // layout has to follow from the element type alone.
    const TypeTree* data = tree.FindByPath("Array.data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("int", std::string(data->m_Type.c_str()));
    EXPECT_EQ(4, data->m_ByteSize);
    EXPECT_EQ(-1, tree.m_ByteSize);
}

TEST(TypeTreeTransfer, ByteSizesAddUpUnlessOneVaries)
{
    Vector2f twoFloats;
    EXPECT_EQ(8, TreeOfRange(twoFloats).m_ByteSize);

    NestedValue nested;
    EXPECT_EQ(5, TreeOfRange(nested).m_ByteSize);

    // One varying member makes the whole sum vary: the int's 4 must not be added to the string's
    // -1 to give 3.
    std::pair<int32_t, EngineString> pair;
    EXPECT_EQ(-1, TreeOfRange(pair).m_ByteSize);
}

TEST(TypeTreeTransfer, AlignWithoutChildChangesNothing)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginNode("Base", "Empty", nullptr, 0);
    // Align marks the latest child of the open node. With none there is nothing to mark, and the
    // mark must not fall on the parent instead.
    transfer.Align();
    EXPECT_EQ(0u, tree.m_MetaFlag);
    transfer.EndNode();
    EXPECT_EQ(nullptr, transfer.GetCurrentNode());
}

TEST(TypeTreeTransfer, OffsetsAreRecordedOnlyInsideTheWalkedObject)
{
    PaddedRecord record;
    // A separate local, so its address cannot lie within the record's range.
    float outside = 0;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &record, sizeof(record));
    transfer.BeginNode("Base", "PaddedRecord", &record, 0);
    transfer.Transfer(record.ratio, "ratio");
    transfer.Transfer(outside, "outside");
    transfer.EndNode();
    EXPECT_EQ(0, tree.m_ByteOffset);
    // An offset is the field's address minus the start of the range given to the constructor.
    EXPECT_EQ((int32_t)offsetof(PaddedRecord, ratio), tree.FindByPath("ratio")->m_ByteOffset);
    const TypeTree* node = tree.FindByPath("outside");
    // Outside the range the offset is -1, but the address is still recorded.
    EXPECT_EQ(-1, node->m_ByteOffset);
    EXPECT_EQ(&outside, node->m_DataAddress);
}

TEST(TypeTreeTransfer, ChildFlagsInheritTheParentsButNotTheAlignMark)
{
    ReferenceHolder holder;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginNode("Base", "Holder", nullptr, kMetaFlagNotEditable | kMetaFlagAnyChildAligns);
    transfer.Transfer(holder, "holder", kMetaFlagSimpleEditor);
    transfer.EndNode();
    const TypeTree* strong = tree.FindByPath("holder.strong.m_FileID");
    ASSERT_NE(nullptr, strong);
    // NotEditable comes down from Base and SimpleEditor from holder. The comparison has no mask,
    // so kMetaFlagAnyChildAligns, also set on Base, would fail it if it were inherited.
    EXPECT_EQ((uint32_t)(kMetaFlagNotEditable | kMetaFlagSimpleEditor | kMetaFlagStrongPPtr | kMetaFlagHideInEditor),
              strong->m_MetaFlag);
    EXPECT_EQ(4, strong->m_ByteSize);
}

TEST(TypeTree, FindByPathTakesOneChildPerComponent)
{
    // Has to come first: CreateObjectOfClass returns null for a class ID that is not registered.
    EnsureSerializeTestClasses();
    FieldsObject* object = static_cast<FieldsObject*>(
        CreateObjectOfClass(FieldsObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    BuildObjectTypeTree(*object, tree, 0);
    EXPECT_EQ("Base:FieldsObject", std::string(tree.m_Name.c_str()) + ":" + tree.m_Type.c_str());
    const TypeTree* name = tree.FindByPath("m_Name");
    ASSERT_NE(nullptr, name);
    // The result points into the tree itself and is no copy, so it must not be used once the tree
    // is gone or changed.
    EXPECT_EQ(&tree.m_Children.front(), name);
    EXPECT_GT(name->m_ByteOffset, 0);
    EXPECT_NE(nullptr, tree.FindByPath("m_Holder.strong.m_PathID"));
    EXPECT_EQ(nullptr, tree.FindByPath("m_Holder.nothing"));
    EXPECT_EQ(nullptr, tree.FindByPath(""));
    // The trailing dot asks for one more component, and the empty name after it matches no child.
    EXPECT_EQ(nullptr, tree.FindByPath("m_Name."));
    DeleteObject(object);
}

TEST(TypeTree, EqualityIgnoresIndexAndRecordedOnlyFlagsButNotTheAlignMark)
{
    PaddedRecord record;
    TypeTree a = TreeOfRange(record);
    TypeTree b = TreeOfRange(record);
    EXPECT_TRUE(TypeTree::Equals(a, b));

    // None of these three changes may count: the index, a flag other than the align mark, and the
    // array mark.
    b.m_Children.front().m_Index = 42;
    b.m_Children.front().m_MetaFlag |= kMetaFlagHideInEditor;
    b.m_IsArray = 1;
    EXPECT_TRUE(TypeTree::Equals(a, b));

    b.m_Children.front().m_MetaFlag |= kMetaFlagAlignBytes;
    EXPECT_FALSE(TypeTree::Equals(a, b));

    // Starts from a fresh tree because b already differs from a; here the name is the only
    // difference.
    TypeTree c = TreeOfRange(record);
    c.m_Children.back().m_Name = "other";
    EXPECT_FALSE(TypeTree::Equals(a, c));
}

TEST(TypeTree, CopiesAreDeepAndAssignmentKeepsTheTargetsPlace)
{
    PaddedRecord record;
    // With a real range the walk records offsets and addresses, which gives the copy something to
    // drop.
    TypeTree source = TreeOfRange(record, &record, sizeof(record));
    TypeTree copy(source);
    EXPECT_TRUE(TypeTree::Equals(source, copy));
    EXPECT_EQ(-1, copy.m_ByteOffset);
    EXPECT_EQ(nullptr, copy.m_DataAddress);
    // The father pointers must lead to the copy. Taken over unchanged, they would point at the
    // source and dangle once it is destroyed.
    for (const TypeTree& child : copy.m_Children)
        EXPECT_EQ(&copy, child.m_Father);

    TypeTree target;
    int placeholder = 0;
    // Offset and address say where the target sits, so assignment replaces its content and
    // children but leaves these two.
    target.m_ByteOffset = 12;
    target.m_DataAddress = &placeholder;
    target = source;
    EXPECT_TRUE(TypeTree::Equals(source, target));
    EXPECT_EQ(12, target.m_ByteOffset);
    EXPECT_EQ(&placeholder, target.m_DataAddress);
    EXPECT_EQ(&target, target.m_Children.front().m_Father);

    target.DeleteChildren();
    EXPECT_TRUE(target.m_Children.empty());
    // The children are separate nodes, so deleting the target's four leaves the source's four in
    // place.
    EXPECT_EQ(4u, source.m_Children.size());
}

TEST(TypeTreeTransfer, TypelessDataIsAnArrayOfBytesFollowedByAnAlignmentPoint)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    int32_t size = 3;
    uint8_t bytes[3] = {1, 2, 3};
    transfer.BeginNode("Base", "Blob", nullptr, 0);
    // The size call goes before the bytes call, here and for the writer below, because the count
    // precedes the data.
    transfer.TransferTypelessDataSize(size, "m_Data");
    transfer.TransferTypelessDataBytes(size, bytes);
    transfer.EndNode();
    const TypeTree* data = tree.FindByPath("m_Data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("TypelessData", std::string(data->m_Type.c_str()));
    EXPECT_EQ(1, data->m_IsArray);
    EXPECT_EQ(-1, data->m_ByteSize);
    EXPECT_EQ((uint32_t)kMetaFlagAlignBytes, data->m_MetaFlag & kMetaFlagAlignBytes);
    EXPECT_EQ((std::vector<std::string>{"size:int", "data:UInt8"}), ChildNames(*data));

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    write.TransferTypelessDataSize(size, "m_Data");
    write.TransferTypelessDataBytes(size, bytes);
    write.Complete();
    // 4 + 3 = 7 bytes, and the closing alignment point adds one zero byte to reach 8.
    EXPECT_EQ((Bytes{3, 0, 0, 0, 1, 2, 3, 0}), CopyWrittenBytes(writer));
}
