/*
 * Checks the in-memory serialization path: writing an object to a byte buffer, reading it back,
 * copying one live object onto another, and collecting the objects reached through references.
 * Most tests fill a FieldsObject, run it through one of these operations and compare serialized
 * snapshots from StateOf(). LayoutObject adds a class whose serialized fields vary from object to
 * object, which the copy has to detect. The fixture registers that class before its objects are
 * created.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/serialize/MemoryCache.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
// A script-like object: its walk depends on a per-object layout, as a behaviour's depends on its
// script.
class LayoutObject : public EditorExtension
{
public:
    static constexpr int kClassID = 223;
    typedef EditorExtension Super;

    LayoutObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }
    bool IsScriptObject() const override { return true; }
    void OnAfterLoad(AwakeFromLoadMode mode) override { m_AfterLoads.push_back((int)mode); }

    QUARN_DECLARE_SERIALIZE(LayoutObject)

    bool m_HasSpeed = false;  // the "script": whether the layout holds m_Speed
    int32_t m_Health = 0;
    float m_Speed = 0;
    std::vector<int> m_AfterLoads;
};

template <class TransferFunction>
void LayoutObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Health, "m_Health");
    // With the flag off the walk ends after m_Health, so two objects of this same class can
    // produce different data.
    if (m_HasSpeed)
        transfer.Transfer(m_Speed, "m_Speed");
}
QUARN_IMPLEMENT_SERIALIZE(LayoutObject)

class MemoryCacheTest : public SerializeTest
{
protected:
    void SetUp() override
    {
        SerializeTest::SetUp();
        // The registration outlives a test, so it is made only when no earlier test in the process
        // has done so.
        if (FindObjectClass(LayoutObject::kClassID) == nullptr)
        {
            RegisterObjectClass(LayoutObject::kClassID, EditorExtension::kClassID, "LayoutObject",
                                sizeof(LayoutObject), &ProduceObject<LayoutObject>, false);
            RegisterAllClasses();
        }
    }

    // Serializes the object so that two states can be compared byte by byte. Fields that
    // Transfer() does not visit, such as m_AfterLoads, go unnoticed and need checks of their own.
    static std::vector<uint8_t> StateOf(Object& object)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        WriteObjectToVector(object, buffer, kTransferObjectCopy);
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
    }

    // Every field of FieldsObject set to something other than its default.
    void Fill(FieldsObject& object, Object& referenced)
    {
        object.SetName("filled");
        object.m_Int = -7;
        object.m_BoolA = true;
        object.m_Float = 2.5f;
        // 200 does not fit a signed byte, and likewise 60000 and 4000000000 below exceed the
        // signed range of their widths, so a wrong sign or width shows up as a changed value.
        object.m_Byte = 200;
        object.m_Char = 'q';
        object.m_Short = -300;
        object.m_UShort = 60000;
        object.m_UInt = 4000000000u;
        object.m_Long = 0x123456789abcdefull;
        // One third has no exact binary form, so a detour through float would change its bits.
        object.m_Double = 1.0 / 3.0;
        object.m_Text = "some text";
        object.m_Ints.push_back(1);
        object.m_Ints.push_back(2);
        object.m_Floats = {0.5f, -1.5f};
        object.m_Flags.push_back(true);
        object.m_Strings = {"a", "bc"};
        object.m_Map = {{"x", 1}, {"y", 2}};
        object.m_Set = {3, 1};
        object.m_Nested = {NestedValue{9, true}};
        object.m_Ref = PPtr<Object>(&referenced);
        // Points at the object itself, which lets the copy test see whether references to the
        // source are kept or redirected to the target.
        object.m_Typed = PPtr<FieldsObject>(&object);
        object.m_Cached.SetInstanceID(referenced.GetInstanceID());
        // The second, null reference checks that empty entries keep their place in the array.
        object.m_Refs = {PPtr<Object>(&referenced), PPtr<Object>()};
        object.m_Holder.strong = PPtr<Object>(&referenced);
        for (int i = 0; i < 5; ++i)
            object.m_Blob.push_back((uint8_t)(i * 31));
    }
};
}

TEST_F(MemoryCacheTest, TheWriterHandsOutWholeBlocksAndTrimsToTheBytesWritten)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    MemoryCacheWriter writer(buffer);
    BlockWriteCursor cursor;
    cursor.Init(writer);
    uint8_t bytes[300];
    for (int i = 0; i < 300; ++i)
        bytes[i] = (uint8_t)i;
    cursor.Write(bytes, sizeof(bytes));
    // 300 bytes need two blocks of 256, so the buffer stands at 512 until it is trimmed. One lock
    // is held, for the block being written.
    EXPECT_EQ(512u, buffer.size());
    EXPECT_EQ(1, writer.GetLockCount());
    // Complete() gives back the last block and cuts the buffer to 256 + 44 = 300 bytes; without it
    // the size would still include the unused tail.
    EXPECT_TRUE(cursor.Complete());
    EXPECT_EQ(0, writer.GetLockCount());
    EXPECT_EQ(300u, buffer.size());
    EXPECT_EQ(300u, buffer.capacity());
    EXPECT_EQ(0, std::memcmp(bytes, buffer.data(), 300));
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());

    // The reader sees the same bytes in blocks of 256, the last one short.
    MemoryCacheReader reader(buffer);
    struct Block
    {
        int index;
        ptrdiff_t start;  // -1: none
        ptrdiff_t length;
    };
    // Block 1 starts at 256 and holds the remaining 44 bytes. Block 2 lies wholly past the end and
    // must come back as a null range.
    const Block blocks[] = {{0, 0, 256}, {1, 256, 44}, {2, -1, 0}};
    for (const Block& block : blocks)
    {
        // Starts from a non-null value, so the null checks pass only if the reader really writes
        // both pointers.
        uint8_t* start = (uint8_t*)1;
        uint8_t* end = (uint8_t*)1;
        reader.LockCacheBlock(block.index, &start, &end);
        if (block.start < 0)
        {
            EXPECT_EQ(nullptr, start);
            EXPECT_EQ(nullptr, end);
        }
        else
        {
            EXPECT_EQ(buffer.data() + block.start, start);
            EXPECT_EQ(block.length, end - start);
        }
    }
    // The lock on the block past the end counts too, although it gave no memory.
    EXPECT_EQ(3, reader.GetLockCount());
    EXPECT_EQ(buffer.data(), reader.GetAddressOfMemory());
    EXPECT_EQ(300u, reader.GetFileLength());
    EXPECT_EQ("MemoryStream", reader.GetPathName());
    uint8_t copied[4];
    // Reads positions 297 to 299, which end exactly at the file length.
    reader.DirectRead(copied, 297, 3);
    EXPECT_EQ(0, std::memcmp(bytes + 297, copied, 3));
}

TEST_F(MemoryCacheTest, AnObjectWrittenToAVectorReadsBackIntoAnotherObject)
{
    FieldsObject* source = NewObject<FieldsObject>();
    SmallObject* referenced = NewObject<SmallObject>();
    Fill(*source, *referenced);
    // 200 more integers of four bytes make 800 bytes, so the data crosses several 256-byte
    // boundaries.
    for (int i = 0; i < 200; ++i)
        source->m_Ints.push_back(i);  // several blocks

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    ConsoleCapture log;
    WriteObjectToVector(*source, buffer, 0);
    // The same bytes as the block writer's.
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(blocks, 0);
    source->SerializeWrite(transfer);
    // Ends the block write, so that the bytes copied out next are complete.
    transfer.Complete();
    EXPECT_EQ(CopyWrittenBytes(blocks), std::vector<uint8_t>(buffer.begin(), buffer.end()));

    FieldsObject* target = NewObject<FieldsObject>();
    ReadObjectFromVector(*target, buffer, 0);
    EXPECT_EQ(StateOf(*source), StateOf(*target));
    EXPECT_EQ(referenced->GetInstanceID(), target->m_Ref.GetInstanceID());
    EXPECT_EQ(0, log.MessageCount());

    // Bytes beyond what the walk reads are not an error; bytes missing are.
    buffer.push_back(0);
    ReadObjectFromVector(*target, buffer, 0);
    EXPECT_EQ(0, log.MessageCount());
    // Half of the data is gone, so the walk runs out of bytes partway; that must give exactly one
    // message, however many fields are left unread.
    buffer.resize_uninitialized(buffer.size() / 2);
    ReadObjectFromVector(*target, buffer, 0);
    EXPECT_EQ(1, log.CountMessage("Error while reading serialized data."));
}

TEST_F(MemoryCacheTest, CopyingSerializedDataBetweenTwoLiveObjectsReproducesAllFields)
{
    FieldsObject* source = NewObject<FieldsObject>();
    SmallObject* referenced = NewObject<SmallObject>();
    Fill(*source, *referenced);
    FieldsObject* target = NewObject<FieldsObject>();
    // Drops earlier records, so the final check sees only the wakes caused by the copy.
    FieldsObject::AfterLoads().clear();

    ConsoleCapture log;
    CopySerializedObjectData(*source, *target);
    EXPECT_EQ(0, log.MessageCount());
    EXPECT_EQ(StateOf(*source), StateOf(*target));
    EXPECT_STREQ("filled", target->GetName());
    EXPECT_EQ(source->m_Map, target->m_Map);
    EXPECT_EQ(source->m_Nested, target->m_Nested);
    EXPECT_EQ(0x123456789abcdefull, target->m_Long);
    // References keep naming the same objects; the copy's reference to the source stays one.
    EXPECT_EQ(referenced, target->m_Holder.strong.Dereference());
    EXPECT_EQ(source, target->m_Typed.Dereference());
    // The target is woken exactly once, with the mode for objects made by code, and the source is
    // not woken at all.
    EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{target->GetInstanceID(), kInstantiateOrCreateFromCodeAwakeFromLoad}}),
              FieldsObject::AfterLoads());
}

TEST_F(MemoryCacheTest, CopyingBetweenMismatchedObjectsChangesNothing)
{
    FieldsObject* fields = NewObject<FieldsObject>();
    SmallObject* small = NewObject<SmallObject>();
    small->m_Value = 5;
    Fill(*fields, *small);
    LayoutObject* withSpeed = NewObject<LayoutObject>();
    withSpeed->m_HasSpeed = true;
    withSpeed->m_Health = 80;
    withSpeed->m_Speed = 3;
    // Keeps the default m_HasSpeed of false, so its data lacks the float that withSpeed has,
    // although both have the same class ID.
    LayoutObject* withoutSpeed = NewObject<LayoutObject>();
    withoutSpeed->m_Health = 10;
    LayoutObject* sameLayout = NewObject<LayoutObject>();
    sameLayout->m_HasSpeed = true;

    struct Case
    {
        const char* what;
        Object* source;
        Object* destination;
    };
    // The layout mismatch is tried both ways, since a source with too few fields must be refused
    // just like one with too many.
    const Case cases[] = {
        {"different classes", fields, small},
        {"scripts of different layouts", withSpeed, withoutSpeed},
        {"scripts of different layouts, the other way", withoutSpeed, withSpeed},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Taken before the copy, because a refused copy must leave the destination's bytes as they
        // were.
        const std::vector<uint8_t> before = StateOf(*test.destination);
        ConsoleCapture log;
        CopySerializedObjectData(*test.source, *test.destination);
        EXPECT_TRUE(log.LoggedOnly("Source and Destination Types do not match"));
        EXPECT_EQ(before, StateOf(*test.destination));
    }
    EXPECT_EQ(10, withoutSpeed->m_Health);
    // A refused copy must not wake either object; the snapshots cannot show this, as m_AfterLoads
    // is not serialized.
    EXPECT_TRUE(withSpeed->m_AfterLoads.empty());
    EXPECT_TRUE(withoutSpeed->m_AfterLoads.empty());

    // Scripts of one layout copy.
    CopySerializedObjectData(*withSpeed, *sameLayout);
    EXPECT_EQ(80, sameLayout->m_Health);
    EXPECT_EQ(3.0f, sameLayout->m_Speed);
    EXPECT_EQ(std::vector<int>{kInstantiateOrCreateFromCodeAwakeFromLoad}, sameLayout->m_AfterLoads);
}

TEST_F(MemoryCacheTest, CollectingReferencedObjectsFollowsOnlyStrongReferencesAndEndsOnCycles)
{
    FieldsObject* a = NewObject<FieldsObject>();
    FieldsObject* b = NewObject<FieldsObject>();
    SmallObject* plain = NewObject<SmallObject>();
    SmallObject* gone = NewObject<SmallObject>();
    // Read before the deletion, since the pointer may not be used afterwards.
    const int32_t goneID = gone->GetInstanceID();
    DeleteObject(gone);
    // a and b refer to each other strongly; a's plain references are not followed.
    a->m_Cached.SetInstanceID(b->GetInstanceID());
    a->m_Ref = PPtr<Object>(plain);
    a->m_Refs = {PPtr<Object>(plain)};
    b->m_Holder.strong = PPtr<Object>(a);
    b->m_Holder.plain = PPtr<Object>(plain);
    // A strong reference whose object no longer exists: its ID must not be collected.
    a->m_Holder.strong = PPtr<Object>(goneID);

    std::set<int32_t> ids;
    CollectReferencedObjectIDs(*a, ids);
    // The set holds the starting object as well as b. The object named plain is absent, though
    // three references lead to it.
    EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), ids);
    // The references themselves are left as they were.
    EXPECT_EQ(goneID, a->m_Holder.strong.GetInstanceID());
}
