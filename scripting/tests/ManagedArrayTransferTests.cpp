// Array and List<T> fields: their type-tree shapes, byte forms, what reads make of the managed
// arrays and lists, and the remap of their elements.
#include <gtest/gtest.h>

#include <string>

#include "core/serialize/BinaryReadTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/GUIStyleSerialization.h"
#include "scripting/tests/ManagedTransferTestSupport.h"

using namespace transfer_test;

namespace
{
// The list's backing array. Its length is the list's capacity, so slots at or past Count() can
// exist without being part of the list.
ScriptingArrayPtr Items(ScriptingObjectPtr list)
{
    return AsScriptingArray(GetObject(list, "_items"));
}

// The number of elements in use, kept by the list apart from the length of its item array. A list
// made with capacity 8 and count 2 gives 2 here, while its item array has length 8.
int32_t Count(ScriptingObjectPtr list)
{
    return GetValue<int32_t>(list, "_size");
}

// Appends the four raw bytes of each float in the machine's own order, so the result can be joined
// with Int() counts to form expected output or hand-made input.
Bytes Floats(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float value : values)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}
}

TEST(ManagedArrayTransfer, ListOfVector3IsAVectorOfVector3fWrittenCountThenElements)
{
    ScriptingClassPtr klass = ScriptClass("PointList");
    ScriptingObjectPtr instance = NewInstance(klass);
    // The capacity is larger than the count on purpose: a write that went by the item array's
    // length would put out eight elements instead of two.
    int capacity = 8, count = 2;
    Call(instance, "Make", {&capacity, &count});

    const TypeTree tree = FieldTree(instance, klass);
    // Each line is name, type, byte size and flags. A size of -1 stands for a node whose length
    // depends on the data, which also makes its parents -1; the Vector3f is fixed at three floats,
    // 12 bytes.
    EXPECT_EQ(Shape(tree),
              "Base (MonoBehaviour) -1 0x0\n"
              "  points (vector) -1 0x800\n"
              "    Array (Array) -1 0x800 []\n"
              "      size (int) 4 0x800\n"
              "      data (Vector3f) 12 0x200800\n"
              "        x (float) 4 0x200800\n"
              "        y (float) 4 0x200800\n"
              "        z (float) 4 0x200800\n");

    // The count, not the capacity, then the elements.
    const Bytes bytes = WriteFields(instance, klass);
    // A 4-byte count and two elements of 12 bytes: 28 bytes in all, with no trace of the six spare
    // slots.
    EXPECT_EQ(bytes, Concat({Int(2), Floats({0, 0, 0, 1, 10, 100})}));
    EXPECT_EQ(Dump(tree, bytes),
              "Base (MonoBehaviour)\n"
              "  points (vector) [2]\n"
              "    data (Vector3f)\n"
              "      x (float) = 0\n"
              "      y (float) = 0\n"
              "      z (float) = 0\n"
              "    data (Vector3f)\n"
              "      x (float) = 1\n"
              "      y (float) = 10\n"
              "      z (float) = 100\n");

    // Read back: an item array of exactly the count read.
    ScriptingObjectPtr copy = NewInstance(klass);
    // Consuming exactly the 28 bytes shows that the read took its length from the stored count and
    // went neither short nor past the end.
    EXPECT_EQ(ReadFields(copy, klass, bytes, 8).consumed, bytes.size());
    ScriptingObjectPtr list = GetObject(copy, "points");
    ASSERT_NE(list, nullptr);
    // The source's item array had eight slots. The capacity is not stored, so the copy gets two.
    EXPECT_EQ(GetScriptingArraySize(Items(list)), 2u);
    EXPECT_EQ(Count(list), 2);
    EXPECT_EQ(WriteFields(copy, klass), bytes);
}

TEST(ManagedArrayTransfer, ElementKindsHaveTheirDataNodes)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    ScriptingObjectPtr instance = NewInstance(klass);
    const TypeTree tree = FieldTree(instance, klass);
    struct Case
    {
        const char* field;
        const char* data;
        // The flags expected on the field's own node, before the bit that `aligned` adds.
        uint32_t vectorFlags;
        bool aligned;   // the "Array" pads after its last element
    };
    // Among these rows the arrays of one-byte elements (bools, bytes and byte-sized enums) pad at
    // the end, since their length need not be a multiple of four. Enums appear under the type of
    // their underlying integer, and both colour kinds share one node type.
    const Case cases[] = {
        {"ints", "int", 0x800, false},           {"floats", "float", 0x800, false},
        {"bools", "UInt8", 0x900, true},         {"strings", "string", 0x8800, false},
        {"bytes", "UInt8", 0x800, true},         {"points", "Vector3f", 0x800, false},
        {"v2s", "Vector2f", 0x800, false},       {"v4s", "Vector4f", 0x800, false},
        {"rotations", "Quaternionf", 0x800, false}, {"matrices", "Matrix4x4f", 0x800, false},
        {"colors", "ColorRGBA", 0x800, false},   {"colors32", "ColorRGBA", 0x800, false},
        {"rects", "Rectf", 0x800, false},        {"masks", "BitField", 0x800, false},
        {"byteEnums", "UInt8", 0x800, true},     {"intEnums", "int", 0x800, false},
        {"assets", "PPtr<$FixtureAsset>", 0x800, false}, {"assetList", "PPtr<$FixtureAsset>", 0x800, false},
        {"offsets", "RectOffset", 0x800, false}, {"styles", "GUIStyle", 0x8800, false},
    };
    for (const Case& c : cases)
    {
        const TypeTree* field = tree.FindByPath(c.field);
        // An assertion, not an expectation, because the lines below dereference the node.
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(field->m_Type, "vector") << c.field;
        // 0x8000 sits on a node that has a padding node beneath it. For bools that gives 0x900 |
        // 0x8000 = 0x8900. The strings and styles rows carry the bit in the table already: there
        // it comes from padding inside the elements, and the array itself adds none.
        EXPECT_EQ(field->m_MetaFlag, c.vectorFlags | (c.aligned ? 0x8000u : 0u)) << c.field;
        // A vector node's first child is its "Array" node, whose children are the size and then
        // the element, so the element is the last one.
        const TypeTree& array = field->m_Children.front();
        // 0x4000 marks the node that pads, here the array as a whole and not each element.
        EXPECT_EQ((array.m_MetaFlag & 0x4000) != 0, c.aligned) << c.field;
        EXPECT_EQ(array.m_Children.back().m_Name, "data") << c.field;
        EXPECT_EQ(array.m_Children.back().m_Type, c.data) << c.field;
    }

    // Nested objects: typed with the element class, "data" of type "Generic Mono" holding its fields.
    for (const char* nested : {"inners", "innerList"})
    {
        const TypeTree* field = tree.FindByPath(nested);
        ASSERT_NE(field, nullptr);
        // Unlike the vectors above, an array or list of nested objects carries the element class's
        // name as its own type.
        EXPECT_EQ(field->m_Type, "Inner");
        const TypeTree* data = tree.FindByPath((std::string(nested) + ".Array.data").c_str());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_Type, "Generic Mono");
        // The vectors are compared as a whole, so the order of the fields counts as well as their
        // names.
        EXPECT_EQ(ChildNames(*data), (std::vector<std::string>{"a", "s", "v", "asset", "values"}));
    }
}

TEST(ManagedArrayTransfer, BoolArrayIsCountBytesAndOnePaddingByte)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    ScriptingObjectPtr instance = NewInstance(klass);
    // Fill takes an asset to refer to; null will do, as only the bools and bytes fields are looked
    // at.
    ScriptingObjectPtr target = nullptr;
    Call(instance, "Fill", {target});
    const Bytes bytes = WriteFields(instance, klass);
    const std::string dump = Dump(FieldTree(instance, klass), bytes);
    // After the count come 01 00 01 and one pad byte, making eight bytes. If the pad were missing
    // or not skipped, the count of strings would be taken from the wrong offset and would not show
    // as 4. The bytes field below needs three pads after its five elements.
    EXPECT_NE(dump.find("  bools (vector) [3] = 010001\n  strings (vector) [4]\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  bytes (vector) [5] = 0102030405\n  points (vector) [2]\n"), std::string::npos) << dump;
}

TEST(ManagedArrayTransfer, NestedObjectReadsReuseArraysAndElementsThatFit)
{
    ScriptingClassPtr klass = ScriptClass("InnerLists");
    struct Case
    {
        // The first two numbers shape the "list" field and the third the "array" field, so each
        // row tests two separate reuse rules.
        int capacity, count, arrayLength;   // of the instance read into
        bool listArrayKept, arrayKept;
    };
    // Three stored elements in each field.
    const Case cases[] = {
        {8, 5, 3, false, true},   // the list holds more than was stored: a new item array
        {4, 2, 2, true, false},   // room for three: the item array stays; the array's length differs
        {2, 2, 3, false, true},   // too small an item array
    };
    ScriptingObjectPtr source = NewInstance(klass);
    // The stored side is the same for every case; only the instance read into varies.
    int capacity = 3, count = 3, length = 3;
    Call(source, "Make", {&capacity, &count, &length});
    const Bytes bytes = WriteFields(source, klass);

    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.capacity) + "/" + std::to_string(c.count);
        ScriptingObjectPtr target = NewInstance(klass);
        // Call takes the addresses of the arguments, so the const case values are copied into
        // plain ints first.
        int cap = c.capacity, cnt = c.count, len = c.arrayLength;
        Call(target, "Make", {&cap, &cnt, &len});
        ScriptingObjectPtr list = GetObject(target, "list");
        // The old item array, array and first elements are remembered before the read, so that
        // identity, and not just equal content, can be compared afterwards.
        ScriptingArrayPtr items = Items(list);
        ScriptingObjectPtr firstItem = GetScriptingArrayElement(items, 0);
        ScriptingArrayPtr array = AsScriptingArray(GetObject(target, "array"));
        ScriptingObjectPtr firstElement = GetScriptingArrayElement(array, 0);

        EXPECT_EQ(ReadFields(target, klass, bytes).consumed, bytes.size()) << label;
        // The list object itself survives in all three cases; only the item array inside it may be
        // exchanged.
        EXPECT_EQ(GetObject(target, "list"), list) << label;
        EXPECT_EQ(Count(list), 3) << label;
        EXPECT_EQ(Items(list) == items, c.listArrayKept) << label;
        // Elements share the fate of their container: a kept item array has its objects filled in
        // place, a new one gets new objects.
        EXPECT_EQ(GetScriptingArrayElement(Items(list), 0) == firstItem, c.listArrayKept) << label;
        if (!c.listArrayKept)
        {
            // Checked only for a new item array, which is cut to the stored count. In the 4/2 case
            // the old one stays, with its four slots.
            EXPECT_EQ(GetScriptingArraySize(Items(list)), 3u) << label;
        }
        EXPECT_EQ(AsScriptingArray(GetObject(target, "array")) == array, c.arrayKept) << label;
        // A plain array cannot hold spare slots, so it is reused only when its length is exactly
        // the stored three. The case of length 2 gets a new array.
        EXPECT_EQ(GetScriptingArrayElement(AsScriptingArray(GetObject(target, "array")), 0) == firstElement,
                  c.arrayKept)
            << label;
        // Either way every element holds what was stored.
        for (size_t i = 0; i < 3; ++i)
        {
            // In the 4/2 case index 2 lay beyond the old count, so this also shows that the read
            // supplies an element for a slot not in use before.
            EXPECT_EQ(GetValue<int32_t>(GetScriptingArrayElement(Items(list), i), "a"), 100 + (int)i) << label;
            EXPECT_EQ(GetValue<int32_t>(GetScriptingArrayElement(AsScriptingArray(GetObject(target, "array")), i), "a"),
                      200 + (int)i)
                << label;
        }
    }
}

TEST(ManagedArrayTransfer, CountThatCannotFitIsRefusedAndLeavesAnEmptyArray)
{
    ScriptingClassPtr klass = ScriptClass("PointList");
    ScriptingObjectPtr instance = NewInstance(klass);
    // The list starts with one element and room for four, so that finding it empty afterwards is a
    // result of the read.
    int capacity = 4, count = 1;
    Call(instance, "Make", {&capacity, &count});
    ScriptingObjectPtr list = GetObject(instance, "points");

    ConsoleCapture capture;
    // The count claims 1000 elements of 12 bytes, but only one follows. The cursor stands at 4
    // after the count, so the elements would end at 4 + 12000 = 12004, past the 16 bytes given.
    const ReadResult read = ReadFields(instance, klass, Concat({Int(1000), Floats({1, 2, 3})}));
    EXPECT_TRUE(read.error);
    // The cursor's message, once for the data's end and once for the object's.
    EXPECT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture.CountContaining("The file 'none' is corrupted! Remove it and launch quarn again!\n"
                                      "[Position out of bounds! 12004 > 16]"),
              2u);
    // The refused read keeps the list object but leaves it consistent: an item array of length 0
    // and a count of 0, not a count of 1000 over missing data.
    EXPECT_EQ(GetObject(instance, "points"), list);
    EXPECT_EQ(GetScriptingArraySize(Items(list)), 0u);
    EXPECT_EQ(Count(list), 0);
}

TEST(ManagedArrayTransfer, RemapFillsRecordAndReferenceArraysOnly)
{
    ScriptingClassPtr klass = ScriptClass("AllFields");
    ScriptingObjectPtr instance = NewInstance(klass);
    // Two null styles below the count.
    SetObject(instance, "offsets", AsScriptingObject(CreateScriptingArray(EngineClass("RectOffset"), 2)));
    MapFunctor functor;
    // The last argument turns write-back off, so what is filled in below happens even in a pass
    // that only looks at the references.
    RemapFields(instance, klass, functor, false);

    ScriptingArrayPtr offsets = AsScriptingArray(GetObject(instance, "offsets"));
    EXPECT_NE(GetScriptingArrayElement(offsets, 0), nullptr);
    EXPECT_NE(GetScriptingArrayElement(offsets, 1), nullptr);
    ASSERT_NE(GetObject(instance, "assets"), nullptr);
    // An array of references ends up empty instead of null, and the style list likewise has an
    // item array of length 0.
    EXPECT_EQ(GetScriptingArraySize(AsScriptingArray(GetObject(instance, "assets"))), 0u);
    EXPECT_EQ(GetScriptingArraySize(Items(GetObject(instance, "styles"))), 0u);
    // Arrays of plain numbers and of nested objects stay null in this pass, whereas "floats" below
    // is filled as an object field.
    EXPECT_EQ(GetObject(instance, "ints"), nullptr);
    EXPECT_EQ(GetObject(instance, "inners"), nullptr);
    EXPECT_NE(GetObject(instance, "floats"), nullptr);
}
