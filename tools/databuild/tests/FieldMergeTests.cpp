/*
 * Merges YAML text over an object's own serialized bytes and checks the outcome from both ends. A
 * test prepares a live object, the fixture serializes it as the defaults, describes that layout
 * with a type tree and runs FieldMerge over the two. Successful merges are read back into a second
 * object or compared with the defaults byte for byte; failed ones are judged by the exact error
 * text. References in the YAML are names looked up in the fixture's m_Names, so a test has to fill
 * that map before it merges.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/FieldMerge.h"

namespace
{
// The writer lives only as long as this call, so the result is a copy of its bytes. Complete() has
// to come before that copy, because it ends the transfer.
Bytes WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    return CopyWrittenBytes(writer);
}

// Succeeds only if the cursor reports no error and ends exactly at the last byte. Merged data that
// is too long for the object's layout therefore fails here, even if the fields read so far look
// right.
bool ReadObject(Object& object, const Bytes& bytes)
{
    BlockSource source(bytes, 256);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(source.Reader(), 0, bytes.size());
    object.SerializeRead(transfer);
    // Kept in a local because the return expression calls Finish() before it looks at the flag.
    bool error = transfer.GetCursor().HasError();
    return transfer.GetCursor().Finish() == bytes.size() && !error;
}

// Adds a one-call merge to the serialization fixture, so that a test states just the object, the
// YAML and what it expects.
class FieldMergeTest : public SerializeTest
{
protected:
    // Merges the YAML text into the object's own data; the reference resolver knows "other".
    bool MergeInto(Object& object, const char* yaml, Bytes& merged, std::string* error = nullptr)
    {
        // The tree and the default bytes come from the same object, and they must: the merge finds
        // its way through the bytes by the tree. The object itself is only read, so a test can
        // merge into it again and start from the same defaults.
        TypeTree tree;
        BuildObjectTypeTree(object, tree, 0);
        Bytes defaults = WriteObject(object);
        FieldMerge merge([this](const YAML::Node& node, const std::string&, int32_t& instanceID, std::string& message) {
            // count() comes before the operator[] below, which would otherwise add an unknown name
            // with ID 0 and make it look resolved. Nodes that are not scalars have no name to look
            // up and fall through to the message.
            if (node.IsScalar() && m_Names.count(node.Scalar()))
            {
                instanceID = m_Names[node.Scalar()];
                return true;
            }
            // Scalar() has no text to give for a sequence or mapping, so "?" stands in for the
            // name.
            message = "no object named \"" + (node.IsScalar() ? node.Scalar() : std::string("?")) + "\"";
            return false;
        });
        // Text that is not valid YAML makes YAML::Load throw, so it never comes back as false; the
        // false result is for sources that parse but do not fit the object.
        bool ok = merge.Merge(tree, defaults.data(), defaults.size(), YAML::Load(yaml), merged);
        // Copied after a success as well, so a caller can stream it into an assertion message
        // without testing for it.
        if (error != nullptr)
            *error = merge.GetError();
        return ok;
    }

    // Maps the names usable in YAML to instance IDs. GoogleTest builds a new fixture for each
    // test, so names do not carry over.
    std::map<std::string, int32_t> m_Names;
};
}

// One source covers scalars at the ends of their ranges, containers, nested structures and
// references. Doing it in a single merge also tests the layout: if one rewritten field came out
// with the wrong size, the fields after it would be read from the wrong place.
TEST_F(FieldMergeTest, GivenFieldsReplaceDefaultsAndTheRestKeepTheirValues)
{
    FieldsObject* other = NewObject<FieldsObject>();
    m_Names["other"] = other->GetInstanceID();
    FieldsObject* object = NewObject<FieldsObject>();
    object->m_Float = 2.5f;             // kept: the source does not name it
    object->m_Strings = {"kept"};
    object->m_Blob.push_back(7);
    // Starts out pointing at an object so that the "~" below has something to clear; from a null
    // reference the check for ID 0 would pass even if the merge skipped the field.
    object->m_Ref = PPtr<Object>(other->GetInstanceID());

    Bytes merged;
    // 255, -128, 4294967295 and 18446744073709551615 are the last values their types can hold, so
    // a parser working in a narrower or signed type would fail on them. 0x10 has to be read as
    // hexadecimal, giving 16, and "yes" as true.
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

    // A fresh object, so a value set on the first one can only show up here by way of the merged
    // bytes.
    FieldsObject* read = NewObject<FieldsObject>();
    ASSERT_TRUE(ReadObject(*read, merged));
    EXPECT_EQ(read->GetName(), EngineString("Board"));
    EXPECT_EQ(read->m_Int, -7);
    // Not named in the source, so it keeps its default while m_BoolB changes.
    EXPECT_FALSE(read->m_BoolA);
    EXPECT_TRUE(read->m_BoolB);
    EXPECT_EQ(read->m_Float, 2.5f);
    EXPECT_EQ(read->m_Byte, 255);
    EXPECT_EQ(read->m_Char, -128);
    EXPECT_EQ(read->m_UShort, 16);
    EXPECT_EQ(read->m_UInt, 4294967295u);
    EXPECT_EQ(read->m_Long, 18446744073709551615ull);
    // Exact equality holds only if the text is parsed as a double; 0.1 taken through a float would
    // come back as about 0.1000000015.
    EXPECT_EQ(read->m_Double, 0.1);
    EXPECT_EQ(read->m_Text, EngineString("two words"));
    EXPECT_EQ(std::vector<int32_t>(read->m_Ints.begin(), read->m_Ints.end()), (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(read->m_Flags.size(), 3u);
    EXPECT_TRUE(read->m_Flags[0] && !read->m_Flags[1] && read->m_Flags[2]);
    EXPECT_EQ(read->m_Strings, std::vector<EngineString>{"kept"});
    EXPECT_EQ(read->m_Map, (std::map<EngineString, int32_t>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(read->m_Set, (std::set<int32_t>{3, 5}));
    ASSERT_EQ(read->m_Nested.size(), 2u);
    // Elements made by the source have no defaults of their own to keep: fields they leave out are
    // zero or false, so {number: 4} becomes {4, false}.
    EXPECT_EQ(read->m_Nested[0], (NestedValue{4, false}));
    EXPECT_EQ(read->m_Nested[1], (NestedValue{0, true}));
    EXPECT_EQ(read->m_Typed.GetInstanceID(), other->GetInstanceID());
    // "~" is YAML's null, and a cleared reference reads back as instance ID 0.
    EXPECT_EQ(read->m_Ref.GetInstanceID(), 0);
    ASSERT_EQ(read->m_Refs.size(), 2u);
    EXPECT_EQ(read->m_Refs[0].GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(read->m_Refs[1].GetInstanceID(), 0);
    EXPECT_EQ(read->m_Holder.strong.GetInstanceID(), other->GetInstanceID());
    ASSERT_EQ(read->m_Blob.size(), 1u);
    EXPECT_EQ(read->m_Blob[0], 7);
}

// The identity case: with nothing given, the merge has to copy the whole layout, including the
// lengths and padding that reading back into an object would not reveal.
TEST_F(FieldMergeTest, AnEmptySourceReproducesTheDefaultDataByteForByte)
{
    ValuesObject* values = NewObject<ValuesObject>();
    values->m_Vector3 = Vector3f(1, 2, 3);
    values->m_Color = ColorRGBAf(0.5f, 0.25f, 1, 1);
    FieldsObject* fields = NewObject<FieldsObject>();
    fields->m_Text = "abc";
    fields->m_Strings = {"x", "yz"};
    fields->m_Map = {{"k", 1}};
    // The casts give both list elements one type; the loop cannot deduce an initializer list from
    // two different pointer types.
    for (Object* object : {(Object*)values, (Object*)fields})
    {
        Bytes merged;
        ASSERT_TRUE(MergeInto(*object, "{}", merged));
        // Serializes the object a second time, which works as a reference because merging leaves
        // the object as it was.
        EXPECT_EQ(merged, WriteObject(*object));
    }

    // References the source leaves out keep their targets, inside arrays and structures too; a
    // reference the source gives as ~ is cleared.
    FieldsObject* other = NewObject<FieldsObject>();
    FieldsObject* linked = NewObject<FieldsObject>();
    linked->m_Refs = {PPtr<Object>(other->GetInstanceID())};
    linked->m_Holder.strong = PPtr<Object>(other->GetInstanceID());
    linked->m_Ref = PPtr<Object>(other->GetInstanceID());
    // The three sources name nothing, name an unrelated field, and enter m_Holder without naming
    // "strong". In the last one the merge rewrites part of the structure and still has to keep the
    // reference beside it.
    for (const char* yaml : {"{}", "m_Int: 3\n", "m_Holder: {plain: ~}\n"})
    {
        Bytes merged;
        ASSERT_TRUE(MergeInto(*linked, yaml, merged)) << yaml;
        FieldsObject* read = NewObject<FieldsObject>();
        ASSERT_TRUE(ReadObject(*read, merged)) << yaml;
        // Has to stop the test on failure, since the next line indexes element 0.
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
    // The same merge that clears two references must leave the unnamed array alone.
    EXPECT_EQ(read->m_Refs[0].GetInstanceID(), other->GetInstanceID());
}

// A sequence supplies the values in field order and must be complete, while a mapping may name
// only some fields. So {y: 4} changes y and leaves x at the 0 it had in the object, giving (0, 4).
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
    // Two values for three fields is an error and not a partial update; only the mapping form may
    // leave fields out.
    EXPECT_FALSE(MergeInto(*values, "m_Vector3: [1, 2]\n", merged, &error));
    EXPECT_EQ(error, "line 1: m_Vector3: expected 3 values, found 2");
}

// Colours written as a person writes them: "#RRGGBB" (opaque) or "#RRGGBBAA", for the float
// colour (each channel the byte / 255) and the packed one (the bytes r g b a, red lowest in the
// word), beside the numbers both already took.
TEST_F(FieldMergeTest, ColoursTakeHexadecimalStringsInBothLayouts)
{
    struct Case
    {
        const char* yaml;
        uint8_t color[4];     // m_Color's channels times 255
        uint8_t color32[4];   // m_Color32's bytes
    };
    // Without alpha digits the colour is opaque, so "#ff8000" expects 255 last. For the plain
    // numbers, 4282441983 is 0xFF40E0FF, which read from the lowest byte up gives ff e0 40 ff;
    // 0x80402010 gives 10 20 40 80 in the same way. The 0.2 in the list form is 51 / 255.
    const Case cases[] = {
        {"m_Color: \"#ff8000\"\nm_Color32: \"#ff8000\"\n", {255, 128, 0, 255}, {255, 128, 0, 255}},
        {"m_Color: \"#FF800040\"\nm_Color32: \"#FF800040\"\n", {255, 128, 0, 64}, {255, 128, 0, 64}},
        {"m_Color: '#0a0B0c0D'\nm_Color32: '#0a0B0c0D'\n", {10, 11, 12, 13}, {10, 11, 12, 13}},
        {"m_Color: \"#00000000\"\nm_Color32: \"#00000000\"\n", {0, 0, 0, 0}, {0, 0, 0, 0}},
        // The packed word's own field takes the string too; the numbers still work, red in the
        // word's lowest byte.
        {"m_Color: [1, 0, 0.2, 1]\nm_Color32: {rgba: \"#204060\"}\n", {255, 0, 51, 255}, {0x20, 0x40, 0x60, 255}},
        {"m_Color: {r: 0, g: 1, b: 0, a: 0}\nm_Color32: {rgba: 4282441983}\n", {0, 255, 0, 0}, {0xff, 0xe0, 0x40, 0xff}},
        {"m_Color: \"#ffffff\"\nm_Color32: [0x80402010]\n", {255, 255, 255, 255}, {0x10, 0x20, 0x40, 0x80}},
    };
    for (const Case& c : cases)
    {
        ValuesObject* object = NewObject<ValuesObject>();
        object->m_Vector3 = Vector3f(1, 2, 3);   // kept: the colours' neighbours stay in place
        Bytes merged;
        std::string error;
        ASSERT_TRUE(MergeInto(*object, c.yaml, merged, &error)) << c.yaml << error;
        ValuesObject* read = NewObject<ValuesObject>();
        ASSERT_TRUE(ReadObject(*read, merged)) << c.yaml;
        // The expected floats follow the same byte / 255 rule, so 128 becomes about 0.502 and not
        // 0.5.
        EXPECT_EQ(read->m_Color, ColorRGBAf(c.color[0] / 255.0f, c.color[1] / 255.0f, c.color[2] / 255.0f,
                                            c.color[3] / 255.0f))
            << c.yaml;
        EXPECT_EQ(read->m_Color32, PackedColorRGBA(c.color32[0], c.color32[1], c.color32[2], c.color32[3])) << c.yaml;
        EXPECT_EQ(read->m_Vector3, Vector3f(1, 2, 3)) << c.yaml;
    }
}

// A colour string that is not one stops the merge naming the field, and so does a colour field
// left without a value, which is what YAML makes of an unquoted "#ff8000" (a comment).
TEST_F(FieldMergeTest, MalformedColourStringsNameTheField)
{
    struct Case
    {
        const char* yaml;
        // Only the end of the message, the part that quotes the value found; the loop below puts
        // the rest in front.
        const char* error;
    };
    const char* floats = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits), [r, g, b, a] or "
                         "{r: .., g: .., b: .., a: ..}, found ";
    const std::string packed = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits) or {rgba: N}, found ";
    const std::string word = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits) or a number, found ";
    const std::string none = "expected a colour, found nothing (write \"#RRGGBB\" in quotes: # starts a comment)";
    // Five, seven and nine digits miss both accepted lengths. "#12 456" and "#+12345" have the
    // right length but a character that is no hexadecimal digit, which a general number parser
    // might skip or take as a sign. A bare number is refused for m_Color, though the packed word
    // accepts the same one.
    const Case cases[] = {
        {"m_Color: \"#12345\"\n", "\"#12345\""},
        {"m_Color: \"#1234567\"\n", "\"#1234567\""},
        {"m_Color: \"#123456789\"\n", "\"#123456789\""},
        {"m_Color: \"#GGGGGG\"\n", "\"#GGGGGG\""},
        {"m_Color: \"#12 456\"\n", "\"#12 456\""},
        {"m_Color: \"#+12345\"\n", "\"#+12345\""},
        {"m_Color: red\n", "\"red\""},
        {"m_Color: \"\"\n", "\"\""},
        {"m_Color: 4282441983\n", "\"4282441983\""},
        {"m_Color32: \"#GGGGGG\"\n", "\"#GGGGGG\""},
        {"m_Color32: red\n", "\"red\""},
        {"m_Color32: {rgba: \"#12345\"}\n", "\"#12345\""},
        {"m_Color: #ff8000\n", ""},
        {"m_Color32: #ff8000\n", ""},
        {"m_Color: ~\n", ""},
    };
    for (const Case& c : cases)
    {
        ValuesObject* object = NewObject<ValuesObject>();
        Bytes merged;
        std::string error;
        EXPECT_FALSE(MergeInto(*object, c.yaml, merged, &error)) << c.yaml;
        const std::string yaml = c.yaml;
        // In this table "rgba" appears only where the YAML addresses the word inside the packed
        // colour, so finding it tells which path and wording to expect.
        const bool isWord = yaml.find("rgba") != std::string::npos;
        const std::string field = yaml.substr(0, yaml.find(':')) + (isWord ? ".rgba" : "");
        // The wording depends on which of three places failed. For {rgba: "#12345"} under
        // m_Color32 the field is m_Color32.rgba, and the text is the word's prefix followed by
        // "#12345" in quotes.
        const std::string expected = "line 1: " + field + ": " +
                                     (*c.error == 0 ? none
                                      : isWord      ? word + c.error
                                      : field == "m_Color32" ? packed + c.error
                                                             : floats + std::string(c.error));
        EXPECT_EQ(error, expected) << c.yaml;
    }
    // A misspelt field beside the colours keeps its own error, as a misspelt channel does.
    ValuesObject* object = NewObject<ValuesObject>();
    Bytes merged;
    std::string error;
    // The first line is a valid colour, so the error has to come from the second line and keep the
    // general wording for unknown fields.
    EXPECT_FALSE(MergeInto(*object, "m_Color: \"#ff8000\"\nm_Colour32: \"#ff8000\"\n", merged, &error));
    EXPECT_EQ(error, "line 2: m_Colour32: unknown field of ValuesObject");
    EXPECT_FALSE(MergeInto(*object, "m_Color: {r: 1, gg: 0}\n", merged, &error));
    EXPECT_EQ(error, "line 1: m_Color.gg: unknown field of ColorRGBA");
    EXPECT_FALSE(MergeInto(*object, "m_Color32: {rgb: \"#ff8000\"}\n", merged, &error));
    EXPECT_EQ(error, "line 1: m_Color32.rgb: unknown field of ColorRGBA");
}
