/*
 * Gives the serialization tests their byte-level helpers and their common fixture. WriteValue
 * turns one value into bytes through a write transfer, and ReadValue cuts such bytes into blocks
 * with BlockSource and reads them back, reporting how many were used. SerializeTest sets up a data
 * folder, a persistent manager and cleared recorders before a test and takes the first two down
 * afterwards. The two Put functions overwrite single words, so that a test can damage a file at a
 * known offset.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ClassRegistry.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "core/serialize/tests/SerializeTestClasses.h"
#include "foundation/File.h"
#include "foundation/StringUtils.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"

typedef std::vector<uint8_t> Bytes;

// The bytes a write walk produced.
inline Bytes CopyWrittenBytes(BlockMemoryCacheWriter& writer)
{
    Bytes bytes(writer.GetFileLength());
    // The writer keeps its data in separate blocks, so they are joined one at a time; the minimum
    // stops the last copy at the file length when that block is partly filled.
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// One value's binary form.
template <class T>
Bytes WriteValue(T& value, uint32_t options = 0)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, options);
    transfer.Transfer(value, "value");
    // Ends the walk before the copy, so the length and blocks taken from the writer are the final
    // ones.
    transfer.Complete();
    return CopyWrittenBytes(writer);
}

// Reads bytes in blocks of blockSize (a multiple of 4); returns the bytes consumed.
class BlockSource
{
public:
    BlockSource(const Bytes& bytes, size_t blockSize)
    {
        // Ten bytes with a blockSize of 4 give blocks holding 4, 4 and 2 bytes, the last one
        // padded with two zeros. Empty input still gets one zeroed block, so the reader has a
        // block to point at.
        for (size_t offset = 0; offset < bytes.size() || offset == 0; offset += blockSize)
        {
            m_Storage.emplace_back(blockSize, 0);
            std::memcpy(m_Storage.back().data(), bytes.data() + offset, std::min(blockSize, bytes.size() - offset));
            if (bytes.empty())
                break;
        }
        for (Bytes& block : m_Storage)
            m_Blocks.push_back(block.data());
        m_Reader = new MemoryCacherReadBlocks(m_Blocks.data(), bytes.size(), blockSize);
    }
    // The destructor's body runs before the members are destroyed, so the blocks still exist while
    // the reader is deleted.
    ~BlockSource() { delete m_Reader; }
    MemoryCacherReadBlocks& Reader() { return *m_Reader; }

private:
    std::vector<Bytes> m_Storage;
    std::vector<uint8_t*> m_Blocks;
    MemoryCacherReadBlocks* m_Reader;
};

struct ReadResult
{
    size_t consumed;
    bool error;
};

// A small blockSize puts block borders inside a value: with 4, an 8-byte double spans two blocks.
template <class T>
ReadResult ReadValue(T& value, const Bytes& bytes, uint32_t options = 0, size_t blockSize = 256)
{
    BlockSource source(bytes, blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(source.Reader(), 0, bytes.size());
    transfer.Transfer(value, "value");
    bool error = transfer.GetCursor().HasError();
    return ReadResult{transfer.GetCursor().Finish(), error};
}

// A fresh path-name persistent manager over a temporary data folder, the serialization test
// classes registered; objects left over are deleted before the manager goes.
class SerializeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializeTestClasses();
        SetBaseDirectory(EngineString(m_Data.Path().c_str()));
        m_Manager = new PathNamePersistentManager();
        // The recorders and switches are static, so without this a test would see what the one
        // before it left behind.
        FieldsObject::AfterLoads().clear();
        FieldsObject::Checks().clear();
        SmallObject::AfterLoads().clear();
        SmallObject::ThreadedLoads().clear();
        SmallObject::LoadSelfInThreadedStep() = false;
        SmallObject::LoadedInThreadedStep() = nullptr;
        SmallObject::ResolveOnLoad() = false;
    }
    void TearDown() override
    {
        // The pointers are gathered first and deleted afterwards, so deleting doesn't disturb the
        // search.
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjectPointers(0, &objects, false);
        for (Object* object : objects)
            DeleteObject(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
    }

    // The path of a file in the data folder.
    EngineString DataPath(const char* name) const { return EngineString((m_Data / name).c_str()); }
    // Writes the bytes as a file of the data folder and returns its name.
    const char* WriteDataFile(const char* name, const Bytes& bytes)
    {
        // An ASSERT macro can't be used in a function that returns a value, so a failed write is
        // recorded and the test goes on.
        EXPECT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath(name)));
        return name;
    }

    // A new object of the class, registered with a run-time ID.
    template <class T>
    T* NewObject()
    {
        // The cast holds because each test class is registered with a factory for its own type,
        // which SetUp has seen to.
        return static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // A file of SmallObjects with the given path IDs and values (m_Next empty), written to the
    // data folder.
    const char* WriteSmallFile(const char* name, const std::vector<std::pair<int32_t, int32_t>>& objects)
    {
        SerializedFileWriter writer;
        std::vector<SmallObject*> made;
        for (const auto& entry : objects)
        {
            SmallObject* object = NewObject<SmallObject>();
            object->m_Value = entry.second;
            writer.AddObject(*object, entry.first);
            made.push_back(object);
        }
        EXPECT_TRUE(writer.WriteToFile(DataPath(name)));
        // Deletes the source objects once the file is written, so a test that loads it doesn't
        // find them still in memory.
        for (SmallObject* object : made)
            DeleteObject(object);
        return name;
    }

    TempDirectory m_Data;
    PathNamePersistentManager* m_Manager = nullptr;
};

inline void PutLittleEndian32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Copies the host's byte order, which gives 3 as 03 00 00 00 on a little-endian host.
    std::memcpy(&bytes[offset], &value, 4);
}

inline void PutBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
{
    // Shifts make the result independent of the host: 85 becomes 00 00 00 55 in hexadecimal. The
    // four bytes must already exist, since the index isn't checked.
    bytes[offset] = (uint8_t)(value >> 24);
    bytes[offset + 1] = (uint8_t)(value >> 16);
    bytes[offset + 2] = (uint8_t)(value >> 8);
    bytes[offset + 3] = (uint8_t)value;
}
