#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/FieldMerge.h"

namespace
{
Bytes WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    return CopyWrittenBytes(writer);
}

bool ReadObject(Object& object, const Bytes& bytes)
{
    BlockSource source(bytes, 256);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source.Reader(), 0, bytes.size());
    object.SerializeRead(transfer);
    bool error = transfer.GetCursor().HasError();
    return transfer.GetCursor().Finish() == bytes.size() && !error;
}

class FieldMergeTest : public SerializeTest
{
protected:
    // Merges the YAML text into the object's own data; the reference resolver knows "other".
    bool MergeInto(Object& object, const char* yaml, Bytes& merged, std::string* error = nullptr)
    {
        TypeTree tree;
        BuildObjectTypeTree(object, tree, 0);
        Bytes defaults = WriteObject(object);
        FieldMerge merge([this](const YAML::Node& node, const std::string&, int32_t& instanceID, std::string& message) {
            if (node.IsScalar() && m_Names.count(node.Scalar()))
            {
                instanceID = m_Names[node.Scalar()];
                return true;
            }
            message = "no object named \"" + (node.IsScalar() ? node.Scalar() : std::string("?")) + "\"";
            return false;
        });
        bool ok = merge.Merge(tree, defaults.data(), defaults.size(), YAML::Load(yaml), merged);
        if (error != nullptr)
            *error = merge.GetError();
        return ok;
    }

    std::map<std::string, int32_t> m_Names;
};
}

TEST_F(FieldMergeTest, GivenFieldsReplaceDefaultsAndTheRestKeepTheirValues)
{
    FieldsObject* other = NewObject<FieldsObject>();
    m_Names["other"] = other->GetInstanceID();
    FieldsObject* object = NewObject<FieldsObject>();
    object->m_Float = 2.5f;             // kept: the source does not name it
    object->m_Strings = {"kept"};
    object->m_Blob.push_back(7);
    object->m_Ref = PPtr<Object>(other->GetInstanceID());

    Bytes merged;
    ASSERT_TRUE(MergeInto(*object,
                          "m_Name: Board\n"
                          "m_Int: -7\n"
                          "m_BoolB: yes\n"
                          "m_Byte: 255\n"
                          "m_Char: -128\n"
                          "m_UShort: 0x10\n"
                          "m_UInt: 4294967295\n"
                          "m_Long: 18446744073709551615\n"
                          "m_Double: 0.1\n"
                          "m_Text: \"two words\"\n"
                          "m_Ints: [1, 2, 3]\n"
                          "m_Flags: [true, false, true]\n"
                          "m_Map: {b: 2, a: 1}\n"
                          "m_Set: [5, 3]\n"
                          "m_Nested: [{number: 4}, {flag: true}]\n"
                          "m_Typed: other\n"
                          "m_Ref: ~\n"
                          "m_Refs: [other, ~]\n"
                          "m_Holder: {strong: other}\n",
                          merged));

    FieldsObject* read = NewObject<FieldsObject>();
    ASSERT_TRUE(ReadObject(*read, merged));
    EXPECT_EQ(read->GetName(), EngineString("Board"));
    EXPECT_EQ(read->m_Int, -7);
    EXPECT_FALSE(read->m_BoolA);
    EXPECT_TRUE(read->m_BoolB);
    EXPECT_EQ(read->m_Float, 2.5f);
    EXPECT_EQ(read->m_Byte, 255);
    EXPECT_EQ(read->m_Char, -128);
    EXPECT_EQ(read->m_UShort, 16);
    EXPECT_EQ(read->m_UInt, 4294967295u);
    EXPECT_EQ(read->m_Long, 18446744073709551615ull);
    EXPECT_EQ(read->m_Double, 0.1);
    EXPECT_EQ(read->m_Text, EngineString("two words"));
    EXPECT_EQ(std::vector<int32_t>(read->m_Ints.begin(), read->m_Ints.end()), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(read->m_Flags.size(), 3u);
    EXPECT_TRUE(read->m_Flags[0] && !read->m_Flags[1] && read->m_Flags[2]);
    EXPECT_EQ(read->m_Strings, std::vector<EngineString>{"kept"});
    EXPECT_EQ(read->m_Map, (std::map<EngineString, int32_t>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(read->m_Set, (std::set<int32_t>{3, 5}));
    ASSERT_EQ(read->m_Nested.size(), 2u);
    EXPECT_EQ(read->m_Nested[0], (NestedValue{4, false}));
    EXPECT_EQ(read->m_Nested[1], (NestedValue{0, true}));
    EXPECT_EQ(read->m_Typed.GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(read->m_Ref.GetInstanceID(), 0);
    ASSERT_EQ(read->m_Refs.size(), 2u);
    EXPECT_EQ(read->m_Refs[0].GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(read->m_Refs[1].GetInstanceID(), 0);
    EXPECT_EQ(read->m_Holder.strong.GetInstanceID(), other->GetInstanceID());
    ASSERT_EQ(read->m_Blob.size(), 1u);
    EXPECT_EQ(read->m_Blob[0], 7);
}

TEST_F(FieldMergeTest, AnEmptySourceReproducesTheDefaultDataByteForByte)
{
    ValuesObject* values = NewObject<ValuesObject>();
    values->m_Vector3 = Vector3f(1, 2, 3);
    values->m_Color = ColorRGBAf(0.5f, 0.25f, 1, 1);
    FieldsObject* fields = NewObject<FieldsObject>();
    fields->m_Text = "abc";
    fields->m_Strings = {"x", "yz"};
    fields->m_Map = {{"k", 1}};
    for (Object* object : {(Object*)values, (Object*)fields})
    {
        Bytes merged;
        ASSERT_TRUE(MergeInto(*object, "{}", merged));
        EXPECT_EQ(merged, WriteObject(*object));
    }

    // References the source leaves out keep their targets, inside arrays and structures too; a
    // reference the source gives as ~ is cleared.
    FieldsObject* other = NewObject<FieldsObject>();
    FieldsObject* linked = NewObject<FieldsObject>();
    linked->m_Refs = {PPtr<Object>(other->GetInstanceID())};
    linked->m_Holder.strong = PPtr<Object>(other->GetInstanceID());
    linked->m_Ref = PPtr<Object>(other->GetInstanceID());
    for (const char* yaml : {"{}", "m_Int: 3\n", "m_Holder: {plain: ~}\n"})
    {
        Bytes merged;
        ASSERT_TRUE(MergeInto(*linked, yaml, merged)) << yaml;
        FieldsObject* read = NewObject<FieldsObject>();
        ASSERT_TRUE(ReadObject(*read, merged)) << yaml;
        ASSERT_EQ(read->m_Refs.size(), 1u) << yaml;
        EXPECT_EQ(read->m_Refs[0].GetInstanceID(), other->GetInstanceID()) << yaml;
        EXPECT_EQ(read->m_Holder.strong.GetInstanceID(), other->GetInstanceID()) << yaml;
        EXPECT_EQ(read->m_Ref.GetInstanceID(), other->GetInstanceID()) << yaml;
    }
    Bytes merged;
    ASSERT_TRUE(MergeInto(*linked, "m_Ref: ~\nm_Holder: {strong: ~}\n", merged));
    FieldsObject* read = NewObject<FieldsObject>();
    ASSERT_TRUE(ReadObject(*read, merged));
    EXPECT_EQ(read->m_Ref.GetInstanceID(), 0);
    EXPECT_EQ(read->m_Holder.strong.GetInstanceID(), 0);
    EXPECT_EQ(read->m_Refs[0].GetInstanceID(), other->GetInstanceID());
}

TEST_F(FieldMergeTest, ValueStructuresTakeMappingsOrOneValuePerField)
{
    ValuesObject* object = NewObject<ValuesObject>();
    Bytes merged;
    ASSERT_TRUE(MergeInto(*object,
                          "m_Vector3: [1, -2, 3.5]\n"
                          "m_Vector2: {y: 4}\n"
                          "m_Color: [1, 0.5, 0, 1]\n"
                          "m_Rect: [0, 0, 320, 480]\n",
                          merged));
    ValuesObject* read = NewObject<ValuesObject>();
    ASSERT_TRUE(ReadObject(*read, merged));
    EXPECT_EQ(read->m_Vector3, Vector3f(1, -2, 3.5f));
    EXPECT_EQ(read->m_Vector2, Vector2f(0, 4));
    EXPECT_EQ(read->m_Color.g, 0.5f);
    EXPECT_EQ(read->m_Rect.width, 320.0f);
}

TEST_F(FieldMergeTest, BadSourcesNameTheLineTheFieldAndTheProblem)
{
    struct Case
    {
        const char* yaml;
        const char* error;
    };
    const Case cases[] = {
        {"m_Int: 1\nm_Colour: 3\n", "line 2: m_Colour: unknown field of FieldsObject"},
        {"m_Int: 1.5\n", "line 1: m_Int: expected an integer, found \"1.5\""},
        {"m_Int: [1]\n", "line 1: m_Int: expected a int value"},
        {"m_Byte: 256\n", "line 1: m_Byte: integer out of range for UInt8: 256"},
        {"m_UInt: -1\n", "line 1: m_UInt: integer out of range for unsigned int: -1"},
        {"m_BoolA: maybe\n", "line 1: m_BoolA: expected true or false, found \"maybe\""},
        {"m_Float: 1e39\n", "line 1: m_Float: number out of range for float: 1e39"},
        {"m_Text: [a]\n", "line 1: m_Text: expected a string"},
        {"m_Ints: 3\n", "line 1: m_Ints: expected a sequence"},
        {"\n\nm_Nested:\n  - number: 1\n    size: 2\n", "line 5: m_Nested[0].size: unknown field of NestedValue"},
        {"m_Refs: [nobody]\n", "line 1: m_Refs[0]: no object named \"nobody\""},
        {"m_Holder: 5\n", "line 1: m_Holder: expected a mapping of field names, found a single value"},
        {"- 1\n", "line 1: FieldsObject: expected a mapping of field names"},
    };
    FieldsObject* object = NewObject<FieldsObject>();
    for (const Case& c : cases)
    {
        Bytes merged;
        std::string error;
        EXPECT_FALSE(MergeInto(*object, c.yaml, merged, &error)) << c.yaml;
        EXPECT_EQ(error, c.error) << c.yaml;
    }
    ValuesObject* values = NewObject<ValuesObject>();
    Bytes merged;
    std::string error;
    EXPECT_FALSE(MergeInto(*values, "m_Vector3: [1, 2]\n", merged, &error));
    EXPECT_EQ(error, "line 1: m_Vector3: expected 3 values, found 2");
}
