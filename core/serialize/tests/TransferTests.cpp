/*
 * Tests the serialization visitors against each other: a value is written to bytes, read back,
 * walked for references and described by a type tree, and the results must match. The typed suite
 * takes a sample value, a size and a listing from ValueCase for each value type and runs one
 * shared body over them. The later tests move to a whole object with many field kinds, to damaged
 * counts, to reference remapping and to arrays kept in a resource image. Expected bytes and
 * messages are spelled out in full, so a change to the stored layout or to the wording of an error
 * shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/ResourceImage.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
// Records every reference the remap walk hands over and answers with ID + 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Calls are kept in order and repeats are not merged, so a test can compare the whole walk
    // with a list. A null reference gets an answer too: 0 becomes 1000, which makes a rewritten
    // null visible.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// Walking the value is what fills the tree. The root is named "value", so each expected listing
// has to start with that word.
template <class T>
TypeTree TreeOf(T& value)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.Transfer(value, "value");
    return tree;
}

template <class T>
EngineString DumpOf(T& value, const Bytes& bytes)
{
    TypeTree tree = TreeOf(value);
    EngineString out;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns a string. The text produced so far is printed on failure
    // and still goes back to the caller.
    EXPECT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), out)) << out.c_str();
    return out;
}

// All sixteen elements differ and each equals its own storage index, so a swap of rows and columns
// cannot go unnoticed: e01 must list 4 and e10 must list 1.
Matrix4x4f SampleMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = (float)i;  // storage index c × 4 + r
    return m;
}

// One value of each type, its binary size and the listing its tree gives over its bytes.
template <class T>
struct ValueCase;

template <>
struct ValueCase<Vector2f>
{
    static Vector2f Value() { return Vector2f(1.5f, -2); }
    static constexpr size_t kSize = 8;
    static const char* Dump() { return "value (Vector2f)\n  x (float) = 1.5\n  y (float) = -2\n"; }
};
template <>
struct ValueCase<Vector3f>
{
    static Vector3f Value() { return Vector3f(1, 2, 3); }
    static constexpr size_t kSize = 12;
    static const char* Dump() { return "value (Vector3f)\n  x (float) = 1\n  y (float) = 2\n  z (float) = 3\n"; }
};
template <>
struct ValueCase<Vector4f>
{
    static Vector4f Value() { return Vector4f(1, 2, 3, 4); }
    static constexpr size_t kSize = 16;
    static const char* Dump()
    {
        return "value (Vector4f)\n  x (float) = 1\n  y (float) = 2\n  z (float) = 3\n  w (float) = 4\n";
    }
};
template <>
struct ValueCase<Quaternionf>
{
    // These components are exact in binary floating point, so equality after a round trip needs no
    // tolerance and the listing shows short decimals.
    static Quaternionf Value() { return Quaternionf(0.5f, -0.5f, 0.25f, 0.75f); }
    static constexpr size_t kSize = 16;
    static const char* Dump()
    {
        return "value (Quaternionf)\n  x (float) = 0.5\n  y (float) = -0.5\n  z (float) = 0.25\n  w (float) = 0.75\n";
    }
};
template <>
struct ValueCase<ColorRGBAf>
{
    static ColorRGBAf Value() { return ColorRGBAf(0.25f, 0.5f, 0.75f, 1); }
    static constexpr size_t kSize = 16;
    static const char* Dump()
    {
        // The tree calls this type ColorRGBA, the same name the packed colour uses below. Only the
        // children and the size tell the two apart: four floats here, one unsigned word there.
        return "value (ColorRGBA)\n  r (float) = 0.25\n  g (float) = 0.5\n  b (float) = 0.75\n  a (float) = 1\n";
    }
};
template <>
struct ValueCase<PackedColorRGBA>
{
    static PackedColorRGBA Value() { return PackedColorRGBA(1, 2, 3, 255); }
    static constexpr size_t kSize = 4;
    // The number is the four channels packed with red in the lowest byte: 1 + 2 × 256 + 3 × 65536
    // + 255 × 16777216 = 4278387201.
    static const char* Dump() { return "value (ColorRGBA)\n  rgba (unsigned int) = 4278387201\n"; }
};
template <>
struct ValueCase<Rectf>
{
    static Rectf Value() { return Rectf(1, 2, 30, 40); }
    static constexpr size_t kSize = 16;
    static const char* Dump()
    {
        return "value (Rectf)\n  x (float) = 1\n  y (float) = 2\n  width (float) = 30\n  height (float) = 40\n";
    }
};
template <>
struct ValueCase<AABB>
{
    static AABB Value() { return AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)); }
    // Two Vector3f of 12 bytes each. The nested fields in the listing are indented by two more
    // spaces per level.
    static constexpr size_t kSize = 24;
    static const char* Dump()
    {
        return "value (AABB)\n  m_Center (Vector3f)\n    x (float) = 1\n    y (float) = 2\n    z (float) = 3\n"
               "  m_Extent (Vector3f)\n    x (float) = 4\n    y (float) = 5\n    z (float) = 6\n";
    }
};
template <>
struct ValueCase<BitField>
{
    // The highest and the lowest bit are set, so a listing that treated the word as signed would
    // print a negative number instead of 2147483649.
    static BitField Value() { return BitField(0x80000001u); }
    static constexpr size_t kSize = 4;
    static const char* Dump() { return "value (BitField)\n  m_Bits (unsigned int) = 2147483649\n"; }
};
template <>
struct ValueCase<Matrix4x4f>
{
    static Matrix4x4f Value() { return SampleMatrix(); }
    static constexpr size_t kSize = 64;
    static const char* Dump()
    {
        // Row by row: eRC is storage index C × 4 + R.
        return "value (Matrix4x4f)\n"
               "  e00 (float) = 0\n  e01 (float) = 4\n  e02 (float) = 8\n  e03 (float) = 12\n"
               "  e10 (float) = 1\n  e11 (float) = 5\n  e12 (float) = 9\n  e13 (float) = 13\n"
               "  e20 (float) = 2\n  e21 (float) = 6\n  e22 (float) = 10\n  e23 (float) = 14\n"
               "  e30 (float) = 3\n  e31 (float) = 7\n  e32 (float) = 11\n  e33 (float) = 15\n";
    }
};

// Compares the stored bits, which is stricter than comparing floats: 0 and -0 would count as
// different. Being a plain function, it is preferred over the template below when the arguments
// are matrices.
bool SameValue(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
bool SameValue(const AABB& a, const AABB& b)
{
    return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent;
}
// Fallback for types with their own operator==. A type without one needs a plain overload like the
// two above.
template <class T>
bool SameValue(const T& a, const T& b)
{
    return a == b;
}
}

template <class T>
class ValueTypeTransfer : public ::testing::Test
{
};

// A type added here also needs a ValueCase specialization, since the primary template is only
// declared and the suite would not compile without one. It must work with SameValue as well.
typedef ::testing::Types<Vector2f, Vector3f, Vector4f, Quaternionf, ColorRGBAf, PackedColorRGBA, Rectf, AABB, BitField,
                         Matrix4x4f>
    ValueTypes;
TYPED_TEST_SUITE(ValueTypeTransfer, ValueTypes);

TYPED_TEST(ValueTypeTransfer, EveryVisitorAgreesOnTheValue)
{
    typedef ValueCase<TypeParam> Case;
    TypeParam value = Case::Value();
    const Bytes bytes = WriteValue(value);
    // Fatal, because the reads, the listing and the tree size below all build on these bytes.
    ASSERT_EQ(Case::kSize, bytes.size());

    // Read back, once from one block and once from 4-byte blocks (every value on the slow path).
    for (size_t blockSize : {(size_t)256, (size_t)4})
    {
        TypeParam read{};
        ReadResult result = ReadValue(read, bytes, 0, blockSize);
        EXPECT_EQ(bytes.size(), result.consumed);
        EXPECT_FALSE(result.error);
        EXPECT_TRUE(SameValue(value, read));
    }

    // The remap walk finds no reference and changes nothing.
    RecordingFunctor functor;
    // The last argument turns rewriting on, so a plain field mistaken for a reference would be
    // both recorded by the functor and altered in the copy.
    PPtrRemapTransfer remap(0, &functor, true);
    TypeParam remapped = value;
    remap.Transfer(remapped, "value");
    EXPECT_TRUE(functor.seen.empty());
    EXPECT_TRUE(SameValue(value, remapped));

    // The tree names the written fields in order, with the written values and sizes.
    EXPECT_EQ(Case::Dump(), DumpOf(value, bytes));
    EXPECT_EQ((int32_t)Case::kSize, TreeOf(value).m_ByteSize);
}

TEST(ValueTypeTransfer, VectorNodesAndVersionedWordsCarryTheirMarks)
{
    Vector3f position;
    TypeTree tree = TreeOf(position);
    // Flags are compared as whole words, here and below, so an extra mark fails the test just as a
    // missing one does.
    EXPECT_EQ((uint32_t)kMetaFlagVectorValue, tree.m_MetaFlag);
    EXPECT_EQ((uint32_t)kMetaFlagVectorValue, tree.FindByPath("x")->m_MetaFlag);

    BitField mask;
    TypeTree maskTree = TreeOf(mask);
    EXPECT_EQ(2, maskTree.m_Version);
    EXPECT_EQ(0x400001u, maskTree.FindByPath("m_Bits")->m_MetaFlag);

    PackedColorRGBA color;
    TypeTree colorTree = TreeOf(color);
    EXPECT_EQ(2, colorTree.m_Version);
    EXPECT_EQ((uint32_t)kMetaFlagHideInEditor, colorTree.FindByPath("rgba")->m_MetaFlag);
    EXPECT_EQ(4, colorTree.FindByPath("rgba")->m_ByteSize);
}

TEST(BinaryTransfer, EveryFieldKindRoundTripsThroughAnObject)
{
    EnsureSerializeTestClasses();
    FieldsObject* source = static_cast<FieldsObject*>(
        CreateObjectOfClass(FieldsObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FieldsObject* target = static_cast<FieldsObject*>(
        CreateObjectOfClass(FieldsObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    source->SetName("fields");
    source->m_Int = -7;
    source->m_BoolA = true;
    source->m_Float = 3.25f;
    // This value and the ones for m_UShort and m_UInt lie above the signed maximum of their width,
    // so a sign mix-up on the way would change them.
    source->m_Byte = 200;
    source->m_Char = 'q';
    source->m_Short = -300;
    source->m_UShort = 60000;
    source->m_UInt = 4000000000u;
    // All eight bytes differ, so swapped halves or a wrong byte order would show.
    source->m_Long = 0x0123456789abcdefull;
    // One third is not exact in either width, so passing it through a float would lose digits and
    // fail the exact comparison below.
    source->m_Double = 1.0 / 3.0;
    source->m_Text = "hello";
    source->m_Ints.push_back(1);
    source->m_Ints.push_back(-2);
    source->m_Floats = {0.5f, 1.5f, 2.5f};
    // Three flags do not fill a four-byte word, so the fields after them are read correctly only
    // if writer and reader agree on where this array ends.
    source->m_Flags.push_back(true);
    source->m_Flags.push_back(false);
    source->m_Flags.push_back(true);
    // Lengths 0, 1 and 4 cover an empty string, one that ends inside a four-byte word and one that
    // fills it.
    source->m_Strings = {"", "a", "abcd"};
    source->m_Map["one"] = 1;
    source->m_Map["two"] = 2;
    source->m_Set = {5, 3, 9};
    source->m_Nested = {NestedValue{4, true}, NestedValue{-1, false}};
    source->m_Ref = PPtr<Object>(-12);
    source->m_Typed = PPtr<FieldsObject>(source);
    source->m_Cached.SetObject(target);
    source->m_Refs = {PPtr<Object>(-14), PPtr<Object>(0)};
    source->m_Holder.strong = PPtr<Object>(-16);
    for (int i = 0; i < 5; ++i)
        source->m_Blob.push_back((uint8_t)(i * 3));

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    source->SerializeWrite(write);
    write.Complete();
    const Bytes bytes = CopyWrittenBytes(writer);

    // The object takes more than 64 bytes, so the cursor has to move from block to block while
    // reading it.
    BlockSource blocks(bytes, 64);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(blocks.Reader(), 0, bytes.size());
    target->SerializeRead(read);
    EXPECT_FALSE(read.GetCursor().HasError());
    // Finish() gives the number of bytes consumed. Equality with the written size shows that the
    // read walk neither skipped nor left over anything.
    EXPECT_EQ(bytes.size(), read.GetCursor().Finish());

    EXPECT_STREQ("fields", target->GetName());
    EXPECT_EQ(-7, target->m_Int);
    EXPECT_TRUE(target->m_BoolA);
    // The source never sets m_BoolB, so this relies on a newly created object having it false.
    EXPECT_FALSE(target->m_BoolB);
    EXPECT_EQ(3.25f, target->m_Float);
    EXPECT_EQ(200, target->m_Byte);
    EXPECT_EQ('q', target->m_Char);
    EXPECT_EQ(-300, target->m_Short);
    EXPECT_EQ(60000, target->m_UShort);
    EXPECT_EQ(4000000000u, target->m_UInt);
    EXPECT_EQ(0x0123456789abcdefull, target->m_Long);
    EXPECT_EQ(1.0 / 3.0, target->m_Double);
    EXPECT_EQ("hello", std::string(target->m_Text.c_str()));
    EXPECT_EQ((std::vector<int32_t>{1, -2}), std::vector<int32_t>(target->m_Ints.begin(), target->m_Ints.end()));
    EXPECT_EQ(source->m_Floats, target->m_Floats);
    EXPECT_EQ((std::vector<bool>{true, false, true}), std::vector<bool>(target->m_Flags.begin(), target->m_Flags.end()));
    EXPECT_EQ(source->m_Strings, target->m_Strings);
    EXPECT_EQ(source->m_Map, target->m_Map);
    EXPECT_EQ(source->m_Set, target->m_Set);
    EXPECT_EQ(source->m_Nested, target->m_Nested);
    // Without the serialized-file option references carry instance IDs.
    EXPECT_EQ(-12, target->m_Ref.GetInstanceID());
    EXPECT_EQ(source->GetInstanceID(), target->m_Typed.GetInstanceID());
    EXPECT_EQ(target->GetInstanceID(), target->m_Cached.GetInstanceID());
    // Only the ID travels, although the source held a resolved pointer. This check comes before
    // Get(), which does the lookup and needs the target to be still alive.
    EXPECT_FALSE(target->m_Cached.IsResolved());
    EXPECT_EQ(target, target->m_Cached.Get());
    EXPECT_EQ(source->m_Refs, target->m_Refs);
    EXPECT_EQ(-16, target->m_Holder.strong.GetInstanceID());
    EXPECT_EQ((std::vector<uint8_t>{0, 3, 6, 9, 12}), std::vector<uint8_t>(target->m_Blob.begin(), target->m_Blob.end()));

    // The class's tree describes exactly the bytes its walk wrote.
    TypeTree tree;
    BuildObjectTypeTree(*source, tree, 0);
    EngineString dump;
    EXPECT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), dump)) << dump.c_str();
    EXPECT_NE(std::string::npos, std::string(dump.c_str()).find("  m_Text (string) = \"hello\"\n"));
    // The blob bytes 0, 3, 6, 9 and 12 are listed as hexadecimal pairs without separators.
    EXPECT_NE(std::string::npos, std::string(dump.c_str()).find("  m_Blob (TypelessData) [5] = 000306090c\n"));
    // The checks above are all non-fatal, so a failed one still lets the test reach these
    // deletions.
    DeleteObject(source);
    DeleteObject(target);
}

TEST(BinaryReadTransfer, CountsThatCannotFitAreRefusedBeforeAllocating)
{
    // The object's range is the bytes given; 16 bytes of another object follow it in the stream.
    // A refused count is reported as the read it would have been, against the range end (and
    // against the stream's end when it passes that too).
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::vector<const char*> messages;
    };
    const char* const corrupted = "The file 'none' is corrupted! Remove it and launch quarn again!\n";
    // The reported position is 4 bytes of count plus count × 4. Three elements give 16. The bytes
    // ff ff ff ff are taken as 4294967295, not -1, and give 17179869184, so the sum must be made
    // in more than 32 bits. The first case ends inside the 28-byte stream and logs one message;
    // the other two pass both ends and log two.
    const Case cases[] = {
        {"count past the range", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, {"[Position out of bounds! 16 > 12]"}},
        {"negative count",
         {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0},
         {"[Position out of bounds! 17179869184 > 24]", "[Position out of bounds! 17179869184 > 8]"}},
        {"huge count",
         {0xff, 0xff, 0xff, 0x7f},
         {"[Position out of bounds! 8589934592 > 20]", "[Position out of bounds! 8589934592 > 4]"}},
    };
    for (const Case& c : cases)
    {
        Bytes stream = c.bytes;
        stream.resize(stream.size() + 16, 0);
        BlockSource source(stream, 256);
        ConsoleCapture log;
        BinaryReadTransfer read(0);
        read.GetCursor().Init(source.Reader(), 0, c.bytes.size());
        // Starts with an element, so the check for an empty vector proves that a refused count
        // clears the old content.
        std::vector<int32_t> numbers = {99};
        read.Transfer(numbers, "numbers");
        EXPECT_TRUE(read.GetCursor().HasError()) << c.what;
        EXPECT_TRUE(numbers.empty()) << c.what;
        EXPECT_EQ((int)c.messages.size(), log.MessageCount()) << c.what;
        for (const char* message : c.messages)
            EXPECT_EQ(1, log.CountMessage(std::string(corrupted) + message)) << c.what << ": " << message;
        read.GetCursor().Finish();
    }

    // A string length is a count of bytes.
    Bytes stream = {9, 0, 0, 0, 'a', 'b', 'c', 'd'};
    // The claimed length is 9, so the read would end at 4 + 9 = 13. That is past the object's 8
    // bytes but inside the 24-byte stream, hence a single message.
    stream.resize(24, 0);
    BlockSource source(stream, 256);
    ConsoleCapture log;
    BinaryReadTransfer read(0);
    read.GetCursor().Init(source.Reader(), 0, 8);
    EngineString text = "kept";
    read.Transfer(text, "text");
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(log.LoggedOnly(std::string(corrupted) + "[Position out of bounds! 13 > 8]"));
    read.GetCursor().Finish();
}

TEST(BinaryReadTransfer, AnyNonZeroByteReadsAsTrue)
{
    bool single = false;
    ReadValue(single, Bytes{2});
    EXPECT_TRUE(single);
    dynamic_array<bool> flags;
    ReadValue(flags, Bytes{3, 0, 0, 0, 0, 7, 1});
    ASSERT_EQ(3u, flags.size());
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_TRUE(flags[2]);
    uint8_t raw[3];
    // The stored byte is inspected as a number, because a test through bool could hide a leftover
    // 7. The read has to normalize it to 1.
    std::memcpy(raw, flags.data(), 3);
    EXPECT_EQ(1, raw[1]);
}

TEST(PPtrTransfer, MemoryCopiesCarryTheInstanceIDItself)
{
    EnsureSerializeTestClasses();
    PPtr<Object> reference(-12);
    // -12 is fffffff4 in hexadecimal, stored lowest byte first. The second four-byte word stays
    // zero.
    const Bytes bytes = WriteValue(reference);
    EXPECT_EQ((Bytes{0xf4, 0xff, 0xff, 0xff, 0, 0, 0, 0}), bytes);
    PPtr<Object> read;
    ReadValue(read, bytes);
    EXPECT_EQ(-12, read.GetInstanceID());

    // (0, 0) read into a cached reference is the word 1, which resolves to none once.
    CachedPPtr<Object> cached;
    ReadValue(cached, Bytes{0, 0, 0, 0, 0, 0, 0, 0});
    // Has to be checked before Get(), which replaces the word 1 with 0.
    EXPECT_EQ(1u, cached.GetWord());
    EXPECT_EQ(nullptr, cached.Get());
    EXPECT_EQ(0u, cached.GetWord());

    TypeTree tree = TreeOf(read);
    EXPECT_EQ("PPtr<Object>", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(8, tree.m_ByteSize);
}

TEST(PPtrRemapTransfer, FunctorSeesEveryReferenceWithTheFlagsInForce)
{
    EnsureSerializeTestClasses();
    FieldsObject* object = static_cast<FieldsObject*>(
        CreateObjectOfClass(FieldsObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->m_Ref = PPtr<Object>(-20);
    object->m_Typed = PPtr<FieldsObject>(0);
    // The object refers to itself, which gives a resolved reference with a known ID and no second
    // object to clean up.
    object->m_Cached.SetObject(object);
    object->m_Refs = {PPtr<Object>(-22), PPtr<Object>(-24)};
    object->m_Holder.strong = PPtr<Object>(-26);
    object->m_Holder.plain = PPtr<Object>(-28);
    const int32_t self = object->GetInstanceID();

    RecordingFunctor functor;
    PPtrRemapTransfer look(0, &functor, false);
    object->SerializeRemap(look);
    // The order is that of the walk, and the null m_Typed is reported like the rest. Flags add up
    // from the enclosing field: both references in m_Holder inherit the not-editable flag, and
    // only strong adds its own to it.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {-20, 0},
        {0, 0},
        {self, kMetaFlagStrongPPtr | kMetaFlagHideInEditor},
        {-22, 0},
        {-24, 0},
        {-26, kMetaFlagNotEditable | kMetaFlagStrongPPtr},
        {-28, kMetaFlagNotEditable},
    };
    EXPECT_EQ(expected, functor.seen);
    // Back at the starting depth, so each set of flags pushed during the walk was popped again.
    EXPECT_EQ(1u, look.GetMetaFlagDepth());
    EXPECT_EQ(-20, object->m_Ref.GetInstanceID());
    // With rewriting off, the walk must read the ID of a cached reference without giving up its
    // pointer.
    EXPECT_TRUE(object->m_Cached.IsResolved());

    // The same functor goes on appending to its list, so the recorded calls had to be compared
    // before this second walk.
    PPtrRemapTransfer rewrite(0, &functor, true);
    object->SerializeRemap(rewrite);
    EXPECT_EQ(980, object->m_Ref.GetInstanceID());
    EXPECT_EQ(1000, object->m_Typed.GetInstanceID());
    EXPECT_FALSE(object->m_Cached.IsResolved());
    EXPECT_EQ(self + 1000, object->m_Cached.GetInstanceID());
    // An unresolved reference holds its ID plus one. The cast through intptr_t extends the sign of
    // a negative ID to pointer width before the one is added.
    EXPECT_EQ((uintptr_t)(intptr_t)(self + 1000) + 1, object->m_Cached.GetWord());
    EXPECT_EQ(972, object->m_Holder.plain.GetInstanceID());
    DeleteObject(object);
}

TEST(BinaryReadTransfer, ResourceImageModeReadsOneArrayFromTheImage)
{
    TempDirectory temp;
    Bytes imageBytes(64);
    for (size_t i = 0; i < imageBytes.size(); ++i)
        imageBytes[i] = (uint8_t)i;
    EngineString imagePath((temp / "level0.resG").c_str());
    ASSERT_TRUE(WriteBytesToFile(imageBytes.data(), imageBytes.size(), imagePath));
    // Declared after the temporary directory and therefore destroyed before it.
    ResourceImage image(imagePath, false);

    // count 2 (floats), offset 8; then an ordinary vector of one int.
    const Bytes bytes = {2, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 42, 0, 0, 0};
    BlockSource source(bytes, 256);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(source.Reader(), 0, bytes.size());
    ResourceImageGroup images;
    images.images[0] = &image;
    read.GetCursor().SetResourceImages(images);

    std::vector<float> stored = {7.0f};
    read.SetResourceImageMode(0);
    read.Transfer(stored, "m_Data");
    EXPECT_FALSE(read.IsResourceImageMode());
    // Nothing is copied into the vector, which keeps its old element. The data are handed out as a
    // pointer into the image, here 2 floats of 4 bytes at offset 8.
    EXPECT_EQ((std::vector<float>{7.0f}), stored);
    EXPECT_EQ(image.GetData() + 8, read.GetResourceImageData());
    EXPECT_EQ(8u, read.GetResourceImageDataSize());

    std::vector<int32_t> ordinary;
    // The image mode lasted for one array only. This vector is read from the stream again, with
    // count 1 and value 42.
    read.Transfer(ordinary, "m_Next");
    EXPECT_EQ((std::vector<int32_t>{42}), ordinary);
    EXPECT_EQ(bytes.size(), read.GetCursor().Finish());

    // Without an image (or past its end) the data are reported missing.
    const Bytes past = {16, 0, 0, 0, 60, 0, 0, 0};
    // Sixteen characters at offset 60 would end at 76, past the 64 bytes of the image. That must
    // give the same null pointer and the same single message as having no image.
    for (ResourceImage* attached : {(ResourceImage*)nullptr, &image})
    {
        ConsoleCapture log;
        BlockSource other(past, 256);
        BinaryReadTransfer missing(0);
        missing.GetCursor().Init(other.Reader(), 0, past.size());
        ResourceImageGroup group;
        group.images[0] = attached;
        missing.GetCursor().SetResourceImages(group);
        EngineString text;
        missing.SetResourceImageMode(0);
        missing.Transfer(text, "m_Text");
        EXPECT_EQ(nullptr, missing.GetResourceImageData());
        EXPECT_TRUE(log.LoggedOnly("Resource image for 'none' couldn't be loaded!"));
        missing.GetCursor().Finish();
    }
}
