/*
 * Builds small serialized files with SerializedFileWriter, damages or varies them, and checks what
 * SerializedFile makes of them. The usual path is SmallFile for the bytes, a patch at an offset
 * taken from the writer's layout, and Open, which writes the bytes to the data folder and reads
 * them back. Console output is part of the expected result: header faults fail silently, while
 * metadata faults log the corrupted message. The last test hands its blocks over in memory instead
 * of through a file.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/serialize/SerializedFile.h"
#include "core/serialize/tests/SerializeTestSupport.h"

namespace
{
const char* const kCorruptedFormat = "Failed to read file '%s' because it is corrupted.";

class SerializedFileTest : public SerializeTest
{
protected:
    // A file of the data folder opened on its own (not through the manager).
    std::unique_ptr<SerializedFile> Open(const Bytes& bytes, uint32_t options = 0, bool* opened = nullptr)
    {
        // The same name is used for each call, so the expected messages can be built from one
        // path, as Corrupted does.
        WriteDataFile("test.assets", bytes);
        std::unique_ptr<SerializedFile> file(new SerializedFile());
        bool ok = file->InitializeRead(DataPath("test.assets"), ResourceImageGroup(), kSerializedFileCacheBlockSize, 2,
                                       options);
        // Gives the plain result of InitializeRead to tests that have no use for the file itself;
        // the returned pointer is null in exactly the cases where this is false.
        if (opened != nullptr)
            *opened = ok;
        return ok ? std::move(file) : nullptr;
    }

    std::string Corrupted() const
    {
        return FormatString(kCorruptedFormat, DataPath("test.assets").c_str()).c_str();
    }

    // One SmallObject (path ID 1, value 5), written with the writer's layout choices.
    Bytes SmallFile(SerializedFileWriter& writer, int32_t pathID = 1)
    {
        // The caller configures the writer beforehand and keeps it, so it can ask GetLayout for
        // offsets after the bytes are written. The object is needed just for the write and is
        // deleted before the file is opened.
        SmallObject* object = NewObject<SmallObject>();
        object->m_Value = 5;
        writer.AddObject(*object, pathID);
        Bytes bytes;
        writer.WriteToMemory(bytes);
        DeleteObject(object);
        return bytes;
    }
    Bytes SmallFile()
    {
        SerializedFileWriter writer;
        return SmallFile(writer);
    }
};
}

TEST_F(SerializedFileTest, SmallestVersion9FileHasTheDocumentedLayout)
{
    SerializedFileWriter writer;
    Bytes bytes = SmallFile(writer);
    // The metadata follows the 20-byte header and ends at 20 + 49 = 69, and the object data starts
    // at 72. One 12-byte SmallObject then brings the file to 84 bytes.
    EXPECT_EQ(49u, writer.GetLayout().metadataSize);
    EXPECT_EQ(72u, writer.GetLayout().dataOffset);
    EXPECT_EQ(72u + 12u, bytes.size());
    // Four big-endian words come first: metadata size 49, file size 84, version 9 and data offset
    // 72. Byte 16 is the endianness, 0 for this little-endian file, and three zero bytes fill the
    // header up to 20.
    EXPECT_EQ((Bytes{0, 0, 0, 49, 0, 0, 0, 84, 0, 0, 0, 9, 0, 0, 0, 72, 0, 0, 0, 0}), Bytes(bytes.begin(), bytes.begin() + 20));

    ConsoleCapture log;
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(0, log.MessageCount());
    EXPECT_EQ("4.3.3f1", std::string(file->GetHeader().engineVersion.c_str()));
    EXPECT_EQ(9, file->GetHeader().targetPlatform);
    ASSERT_EQ(1u, file->GetObjectCount());
    const ObjectInfo& info = file->GetObjectInfo(0);
    EXPECT_EQ(1, info.pathID);
    // Counted from the start of the file, so the first object's position equals the data offset.
    EXPECT_EQ(72u, info.byteStart);
    EXPECT_EQ(12u, info.byteSize);
    EXPECT_EQ(SmallObject::kClassID, info.classID);
    EXPECT_EQ(SmallObject::kClassID, info.typeID);
    EXPECT_EQ(0u, file->GetExternalRefCount());

    // ReadObject answers through this reference. Starting from null makes the check below prove
    // that an object was really made.
    Object* object = nullptr;
    file->ReadObject(1, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(5, static_cast<SmallObject*>(object)->m_Value);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(SerializedFileTest, HeaderFaultsFailWithoutMessage)
{
    const Bytes good = SmallFile();
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;  // big-endian word at offset, or the byte at 16
    };
    // The intact file has 84 bytes, so 85 is the smallest value that goes too far, both for the
    // file size against the stream and for the data offset against the file size. Version 10 is
    // one above the 9 that the writer produces by default.
    const Case cases[] = {
        {"metadata size of all ones", 0, 0xFFFFFFFFu},
        {"version 1", 8, 1},
        {"version 10", 8, 10},
        {"file size past the stream", 4, 85},
        {"data offset past the file size", 12, 85},
    };
    for (const Case& c : cases)
    {
        // Starts from the intact bytes again, so a case contains its own fault and none of the
        // earlier ones.
        Bytes bytes = good;
        PutBigEndian32(bytes, c.offset, c.value);
        ConsoleCapture log;
        // Starts as true, so the false expected below has to come from Open.
        bool opened = true;
        Open(bytes, 0, &opened);
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(0, log.MessageCount()) << c.what;
    }
    Bytes endianness = good;
    // The endianness is a single byte, so it is set directly instead of through the word helper
    // used for the cases above.
    endianness[16] = 2;
    ConsoleCapture log;
    bool opened = true;
    Open(endianness, 0, &opened);
    EXPECT_FALSE(opened);
    // One byte short of the 20-byte header, so the header can't be read whole.
    Open(Bytes(good.begin(), good.begin() + 19), 0, &opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(SerializedFileTest, DataOffsetMayEqualTheFileSize)
{
    // With no objects added there is no object data, so the data offset falls exactly on the end
    // of the file. That is the last accepted value, and one more byte makes it a silent header
    // fault.
    SerializedFileWriter writer;
    Bytes bytes;
    writer.WriteToMemory(bytes);
    EXPECT_EQ(writer.GetLayout().dataOffset, bytes.size());
    ConsoleCapture log;
    EXPECT_NE(nullptr, Open(bytes));
    PutBigEndian32(bytes, 12, (uint32_t)bytes.size() + 1);
    EXPECT_EQ(nullptr, Open(bytes));
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(SerializedFileTest, MetadataFaultsAreReportedAsCorrupted)
{
    SerializedFileWriter writer;
    const Bytes good = SmallFile(writer);
    // Valid once SmallFile has written the file with this writer; the offsets below also hold for
    // the copies, since patching doesn't move anything.
    const SerializedFileWriter::Layout layout = writer.GetLayout();
    const size_t entry = layout.objectTableOffset + 4;  // after the object count
    const size_t count = layout.objectTableOffset;
    // An object entry takes 20 bytes and the file has one, so the external count comes right after
    // it.
    const size_t externals = entry + 20;
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        bool bigEndianWord;  // a header word (else a little-endian metadata word)
    };
    // The object count is at byte 40, its entry runs from 44 to 64 and the metadata ends at 69.
    // Three entries would need 60 bytes where 25 are left, and two externals would have to fit
    // into the single byte after their count. The huge count times 20 is 0x140000000, which 32
    // bits can't hold. Metadata of 30 bytes ends at 50, inside the entry, and metadata of 53 bytes
    // ends at 73, one past the data offset.
    const Case cases[] = {
        {"object one byte past the data end", entry + 8, 13, false},
        {"byte start with bit 31", entry + 4, 0x80000000u, false},
        {"byte size with bit 31", entry + 8, 0x80000000u, false},
        {"negative object count", count, 0xFFFFFFFFu, false},
        {"object count beyond the metadata", count, 3, false},
        {"huge object count", count, 0x10000000u, false},
        {"negative external count", externals, 0xFFFFFFFFu, false},
        {"external count beyond the metadata", externals, 2, false},
        {"metadata cut short", 0, 30, true},
        {"metadata running into the data", 0, 53, true},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        if (c.bigEndianWord)
            PutBigEndian32(bytes, c.offset, c.value);
        else
            PutLittleEndian32(bytes, c.offset, c.value);
        // A new capture for each case, because LoggedOnly would fail if an earlier case's message
        // were still there.
        ConsoleCapture log;
        bool opened = true;
        Open(bytes, 0, &opened);
        EXPECT_FALSE(opened) << c.what;
        EXPECT_TRUE(log.LoggedOnly(Corrupted())) << c.what;
    }
}

TEST_F(SerializedFileTest, PathIDsAreKeptSortedAndMayNotRepeat)
{
    SerializedFileWriter writer;
    SmallObject* first = NewObject<SmallObject>();
    SmallObject* second = NewObject<SmallObject>();
    first->m_Value = 10;
    second->m_Value = 20;
    writer.AddObject(*first, 3);
    writer.AddObject(*second, 8);
    Bytes bytes;
    writer.WriteToMemory(bytes);
    const size_t table = writer.GetLayout().objectTableOffset + 4;

    // The file stores the entries in the wrong order: lookups still find both.
    Bytes swapped = bytes;
    // Exchanges the two 20-byte entries and leaves the object data where it is. An entry carries
    // its own byte start, so path ID 8 must still lead to the value 20.
    std::swap_ranges(swapped.begin() + table, swapped.begin() + table + 20, swapped.begin() + table + 20);
    ConsoleCapture log;
    std::unique_ptr<SerializedFile> file = Open(swapped);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(3, file->GetObjectInfo(0).pathID);
    EXPECT_EQ(8, file->GetObjectInfo(1).pathID);
    Object* object = nullptr;
    file->ReadObject(8, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(20, static_cast<SmallObject*>(object)->m_Value);
    EXPECT_EQ(0, log.MessageCount());

    Bytes repeated = bytes;
    // The second entry begins 20 bytes into the table with its path ID. Changing 8 to 3 gives two
    // entries with the same ID, which fails the whole file.
    PutLittleEndian32(repeated, table + 20, 3);
    EXPECT_EQ(nullptr, Open(repeated));
    EXPECT_TRUE(log.LoggedOnly(Corrupted()));
}

TEST_F(SerializedFileTest, BuildTargetAndEngineVersionAreChecked)
{
    const char* const versionFormat =
        "Invalid serialized file version. File: \"%s\". Expected version: 4.3.3f1. Actual version: %s.";
    struct Case
    {
        const char* version;
        bool accepted;
    };
    // A number after a line break decides the outcome here, whatever stands before it: with 1 an
    // arbitrary text passes, and with 2 even the expected version is refused. Without that number
    // the text has to match exactly, so an empty version fails too.
    const Case cases[] = {
        {"4.3.3f1", true}, {"anything at all\n1", true}, {"4.3.3f1\n2", false}, {"4.3.2f1", false}, {"", false},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        writer.SetEngineVersion(c.version);
        Bytes bytes = SmallFile(writer);
        ConsoleCapture log;
        bool opened = false;
        Open(bytes, 0, &opened);
        EXPECT_EQ(c.accepted, opened) << c.version;
        if (c.accepted)
        {
            EXPECT_EQ(0, log.MessageCount()) << c.version;
            continue;
        }
        // A refusal logs twice, first the specific reason and then the general corrupted message,
        // so the two are counted separately instead of using LoggedOnly.
        EXPECT_EQ(2, log.MessageCount()) << c.version;
        EXPECT_EQ(1, log.CountMessage(FormatString(versionFormat, DataPath("test.assets").c_str(), c.version).c_str()))
            << c.version;
        EXPECT_EQ(1, log.CountMessage(Corrupted())) << c.version;

        // Built-in resource files skip the test.
        EXPECT_NE(nullptr, Open(bytes, kBuiltinResourcesFile)) << c.version;
    }

    // A file without objects passes whatever its version.
    SerializedFileWriter empty;
    // This version would be refused in a file with objects, as 4.3.2f1 is above.
    empty.SetEngineVersion("1.0");
    Bytes emptyBytes;
    empty.WriteToMemory(emptyBytes);
    EXPECT_NE(nullptr, Open(emptyBytes));

    SerializedFileWriter other;
    // The writer's default platform is 9, as the smallest file shows, so 5 is a foreign one. The
    // engine version stays at its accepted default, which leaves the platform as the sole reason
    // for the failure.
    other.SetTargetPlatform(5);
    ConsoleCapture log;
    EXPECT_EQ(nullptr, Open(SmallFile(other)));
    EXPECT_EQ(2, log.MessageCount());
    EXPECT_EQ(1, log.CountMessage("The file can not be loaded because it was created for another build target that is "
                                  "not compatible with this platform.\nPlease make sure to build asset bundles using "
                                  "the build target platform that it is used by.\nFile's Build target is: 5\n"));
    EXPECT_EQ(1, log.CountMessage(Corrupted()));
}

TEST_F(SerializedFileTest, TypeTreesPresentIsReportedAndSkipsTheVersionTest)
{
    SerializedFileWriter writer;
    writer.SetTypeTreesPresent(1);
    // Would be refused in a file without type trees. That the file opens with nothing but the type
    // tree message shows that the version wasn't tested.
    writer.SetEngineVersion("old");
    ConsoleCapture log;
    std::unique_ptr<SerializedFile> file = Open(SmallFile(writer));
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(log.LoggedOnly("Serialized file contains typetrees but the target can't use them. Will ignore typetrees."));
    EXPECT_EQ(1u, file->GetObjectCount());
}

TEST_F(SerializedFileTest, LongPathIDsKeepTheirLowWord)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriter writer;
        writer.SetLongPathIDs(true);
        writer.SetBigEndian(bigEndian);
        Bytes bytes = SmallFile(writer, 5);
        // The high word (second in a little-endian file, first in a big-endian one) is ignored.
        const size_t entry = writer.GetLayout().objectTableOffset + 4;
        // With the high word set to 1 the stored 64-bit ID is 0x100000005, and the reader has to
        // come back with 5. The words are written in the file's own byte order, so the position of
        // the high word depends on it.
        if (bigEndian)
            PutBigEndian32(bytes, entry, 1);
        else
            PutLittleEndian32(bytes, entry + 4, 1);
        ConsoleCapture log;
        std::unique_ptr<SerializedFile> file = Open(bytes);
        ASSERT_NE(nullptr, file) << bigEndian;
        EXPECT_EQ(5, file->GetObjectInfo(0).pathID);
        // The size comes after the wider ID in the entry, so a correct 12 shows that the reader
        // stepped over all eight bytes.
        EXPECT_EQ(12u, file->GetObjectInfo(0).byteSize);
        EXPECT_EQ(0, log.MessageCount());
    }
}

TEST_F(SerializedFileTest, ClassID1012IsReadAs1011)
{
    SerializedFileWriter writer;
    // Raw data needs no object and no registered class, so the file can carry an ID that the tests
    // have no type for. The entry is just listed here, never read as an object.
    writer.AddObjectData(1, 1012, "\0\0\0\0", 4);
    Bytes bytes;
    writer.WriteToMemory(bytes);
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(1011, file->GetObjectInfo(0).classID);
    EXPECT_EQ(1011, file->GetObjectInfo(0).typeID);
}

TEST_F(SerializedFileTest, BigEndianFileListsItsContentsButReportsEveryObjectRead)
{
    SerializedFileWriter writer;
    writer.SetBigEndian(true);
    FileIdentifier other;
    other.pathName = "sharedassets0.assets";
    other.type = 3;
    // Four different numbers, so parts read in the wrong order would show up in the comparison.
    other.guid = GUID{{1, 2, 3, 4}};
    writer.AddExternalReference(other);
    Bytes bytes = SmallFile(writer, 7);
    ConsoleCapture log;
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(file->IsBigEndian());
    EXPECT_EQ(7, file->GetObjectInfo(0).pathID);
    EXPECT_EQ(12u, file->GetObjectInfo(0).byteSize);
    ASSERT_EQ(1u, file->GetExternalRefCount());
    EXPECT_EQ("sharedassets0.assets", std::string(file->GetExternalRef(0).pathName.c_str()));
    EXPECT_EQ(3, file->GetExternalRef(0).type);
    EXPECT_EQ((GUID{{1, 2, 3, 4}}), file->GetExternalRef(0).guid);
    EXPECT_EQ(0, log.MessageCount());

    // The metadata above was converted and listed without a message, but object data isn't
    // converted: the read is refused, names the path ID and the file, and leaves the pointer null.
    Object* object = nullptr;
    file->ReadObject(7, 0, kCreateObjectDefault, true, object);
    EXPECT_EQ(nullptr, object);
    EXPECT_TRUE(log.LoggedOnly(FormatString("Could not read object with path ID 7 from file '%s' because its data is "
                                            "big-endian.",
                                            DataPath("test.assets").c_str())
                                   .c_str()));
}

TEST_F(SerializedFileTest, OlderLayoutsAreRead)
{
    struct Case
    {
        uint32_t version;
        uint32_t options;  // versions before 7 carry no engine version
    };
    // Without an engine version the version test can't pass, so the files below 7 are opened as
    // built-in resources, which skip it. Version 0 is accepted here, although 1 is refused among
    // the header faults.
    const Case cases[] = {{8, 0}, {7, 0}, {6, kBuiltinResourcesFile}, {5, kBuiltinResourcesFile},
                          {2, kBuiltinResourcesFile}, {0, kBuiltinResourcesFile}};
    for (const Case& c : cases)
    {
        SerializedFileWriter writer;
        writer.SetFormatVersion(c.version);
        FileIdentifier other;
        other.pathName = "level1";
        writer.AddExternalReference(other);
        Bytes bytes = SmallFile(writer, 4);
        ConsoleCapture log;
        std::unique_ptr<SerializedFile> file = Open(bytes, c.options);
        ASSERT_NE(nullptr, file) << c.version;
        EXPECT_EQ(0, log.MessageCount()) << c.version;
        // The layouts before 9 leave this field at 0, yet the object read below must still find
        // its data.
        EXPECT_EQ(0u, file->GetHeader().dataOffset);
        ASSERT_EQ(1u, file->GetExternalRefCount());
        EXPECT_EQ("level1", std::string(file->GetExternalRef(0).pathName.c_str()));
        Object* object = nullptr;
        file->ReadObject(4, 0, kCreateObjectDefault, true, object);
        ASSERT_NE(nullptr, object) << c.version;
        EXPECT_EQ(5, static_cast<SmallObject*>(object)->m_Value);
        EXPECT_EQ(c.options != 0 ? 0xF : 0, object->GetHideFlags());  // all four bits from a built-in file
        EXPECT_EQ(0, log.MessageCount()) << c.version;
    }

    // An old layout whose metadata is empty (only the endianness byte) fails its parse.
    SerializedFileWriter writer;
    writer.SetFormatVersion(8);
    Bytes bytes = SmallFile(writer);
    // Claims one byte of metadata, then cuts the file and its size word at metadataOffset, so that
    // byte is the last one in the file. The header is consistent this way, and the failure comes
    // from the parse, which is why a message is expected.
    PutBigEndian32(bytes, 0, 1);
    PutBigEndian32(bytes, 4, (uint32_t)writer.GetLayout().metadataOffset);
    bytes.resize(writer.GetLayout().metadataOffset);
    ConsoleCapture log;
    EXPECT_EQ(nullptr, Open(bytes));
    EXPECT_TRUE(log.LoggedOnly(Corrupted()));
}

TEST_F(SerializedFileTest, ObjectReadsReportWrongSizesAndUnknownClasses)
{
    SerializedFileWriter writer;
    // Holds 7 in the first four bytes, an empty reference in the next eight and four bytes too
    // many. The size is passed separately because the data contains zero bytes. The surplus is
    // reported, but the object is still made with its value.
    writer.AddObjectData(1, SmallObject::kClassID, "\x07\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    writer.AddObjectData(2, 999, "\0\0\0\0", 4);
    writer.AddObjectData(3, SmallObject::kClassID, "\0\0\0\0\0\0\0\0\0\0\0\0", 12, true);
    Bytes bytes;
    writer.WriteToMemory(bytes);
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);

    ConsoleCapture log;
    Object* object = nullptr;
    file->ReadObject(1, 0, kCreateObjectDefault, true, object);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(7, static_cast<SmallObject*>(object)->m_Value);
    EXPECT_TRUE(log.LoggedOnly(
        "Mismatched serialization in the builtin class 'SmallObject'. (Read 12 bytes but expected 16 bytes)"));

    // Drops the mismatch message, so that LoggedOnly judges the next read alone.
    log.clear();
    Object* unknown = nullptr;
    file->ReadObject(2, 0, kCreateObjectDefault, true, unknown);
    EXPECT_EQ(nullptr, unknown);
    EXPECT_TRUE(log.LoggedOnly("Could not produce class with ID 999"));

    // Destroyed and missing entries leave the pointer as given and say nothing.
    log.clear();
    // A pointer that isn't null is passed in on purpose: if these reads reset it, the comparison
    // below would fail.
    Object* given = object;
    file->ReadObject(3, 0, kCreateObjectDefault, true, given);
    file->ReadObject(4, 0, kCreateObjectDefault, true, given);
    EXPECT_EQ(object, given);
    EXPECT_EQ(0, log.MessageCount());
}

TEST_F(SerializedFileTest, DestroyedEntriesAreNotAvailable)
{
    SerializedFileWriter writer;
    writer.AddObjectData(2, SmallObject::kClassID, "\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    // No class is registered as 999, so this entry is missing from the IDs listed below although
    // it is in the file.
    writer.AddObjectData(4, 999, "\0\0\0\0", 4);
    writer.AddObjectData(6, SmallObject::kClassID, "\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    Bytes bytes;
    writer.WriteToMemory(bytes);
    std::unique_ptr<SerializedFile> file = Open(bytes);
    ASSERT_NE(nullptr, file);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    file->GetAllFileIDs(ids);
    EXPECT_EQ((std::vector<int32_t>{2, 6}), std::vector<int32_t>(ids.begin(), ids.end()));

    EXPECT_TRUE(file->DestroyObject(6));
    EXPECT_FALSE(file->IsAvailable(6));
    // The file has no path ID 5, so there is nothing to destroy and the call returns false.
    EXPECT_FALSE(file->DestroyObject(5));
    EXPECT_FALSE(file->IsAvailable(5));
    EXPECT_EQ(4u, file->GetObjectCount());
    // Emptied first, so the comparison sees the second answer alone: 6 is gone after being
    // destroyed, and 4 is still left out for its class.
    ids.clear();
    file->GetAllFileIDs(ids);
    EXPECT_EQ((std::vector<int32_t>{2}), std::vector<int32_t>(ids.begin(), ids.end()));
    // The class ID of an entry can be asked for even when its class is unknown and GetAllFileIDs
    // leaves it out.
    EXPECT_EQ(999, file->GetClassIDOfPathID(4));
}

TEST_F(SerializedFileTest, MemoryResidentFilesNameThemselvesNone)
{
    Bytes bytes = SmallFile();
    // The sum walks through the file: 20 bytes of header, 8 for the version text with its
    // terminator and three words, which puts the object count at byte 40.
    PutLittleEndian32(bytes, 20 + 8 + 4 + 4 + 4, 0xFFFFFFFFu);  // negative object count
    // Fills the buffer up to one full memory block, while the call below still passes the real
    // length of 84 bytes.
    bytes.resize(kSerializedFileMemoryBlockSize, 0);
    // Taken after the resize, which may move the buffer and leave an earlier pointer dangling.
    uint8_t* blocks[1] = {bytes.data()};
    ConsoleCapture log;
    SerializedFile file;
    EXPECT_FALSE(file.InitializeMemoryBlocks("memory.assets", blocks, 84, 0, 0));
    // The name given to the call doesn't appear in the message; a file read from memory blocks is
    // reported as none.
    EXPECT_TRUE(log.LoggedOnly("Failed to read file 'none' because it is corrupted."));
}
