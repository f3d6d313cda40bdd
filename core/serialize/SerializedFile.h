#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/Object.h"
#include "core/serialize/BlockCursor.h"
#include "core/serialize/CacheReader.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"
#include "foundation/GUID.h"
#include "foundation/StlAllocator.h"

class ResourceImage;

// One open serialized file: a 20-byte header of big-endian words, a metadata block (engine
// version, target platform, the object table, the external references) and the object data, one
// contiguous byte range per object.
//
// Opening reads and validates the header and the metadata and keeps the object table and the
// external references in memory; objects are read one at a time on request. Everything read
// from the file is checked before use: the header's sizes must agree with each other and with
// the stream, every count must fit in the bytes that remain before anything is allocated, every
// object's range must lie in the data area, and path IDs must be unique (the table is kept sorted
// for bisection). A file that fails any of this does not open.
//
// The file owns its reader and its resource images. It has no lock: the persistent manager calls
// every operation under its main lock.

// The file layout's version this reader writes and reads in full; 0 and 2 to 8 are also read.
constexpr uint32_t kSerializedFileFormatVersion = 9;
// The engine version files for this player carry.
constexpr const char* kSerializedFileEngineVersion = "4.3.3f1";
// The target platform files for this player carry.
constexpr int32_t kSerializedFileTargetPlatform = 9;
// Block sizes of the readers over a file and over memory blocks.
constexpr size_t kSerializedFileCacheBlockSize = 7168;
constexpr size_t kSerializedFileMemoryBlockSize = 102400;

// One entry of the object table. byteStart counts from the file's base (the data offset is added).
struct ObjectInfo
{
    int32_t pathID;
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    uint16_t isDestroyed;
};

// One external reference: the file that objects of this file point into. Only the path name is
// used to find the file.
struct FileIdentifier
{
    EngineString pathName;
    int32_t type = 0;
    GUID guid = {{0, 0, 0, 0}};
};

// What the header and metadata said, kept for inspection (the dump tool).
struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
    EngineString engineVersion;
    int32_t targetPlatform = 0;
    int32_t typeTreesPresent = 0;
    bool longPathIDs = false;
};

class SerializedFile
{
public:
    SerializedFile();
    // Deletes the reader, the resource images, the external references and the object table.
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Reads the file at path (relative paths are taken from the base directory) through a block
    // cache; takes ownership of the resource images (absent ones null), also on failure. The options
    // get kSerializedFileForReading added. False when the file is unusable: the caller destroys it.
    bool InitializeRead(const EngineString& path, const ResourceImageGroup& images, size_t blockSize,
                        size_t blockCount, uint32_t options, size_t base = 0);
    // The same over memory blocks of kSerializedFileMemoryBlockSize bytes holding size bytes; the
    // blocks are not owned and must outlive the file. Marks the file memory-resident.
    bool InitializeMemoryBlocks(const EngineString& path, uint8_t* const* blocks, size_t size, size_t base,
                                uint32_t options);

    // An entry with this path ID exists and is not destroyed.
    bool IsAvailable(int32_t pathID) const;
    // The entry's class ID; -1 when the table has no such path ID.
    int GetClassIDOfPathID(int32_t pathID) const;
    // Appends, in table order, the path IDs of the live entries whose class can be created.
    void GetAllFileIDs(dynamic_array<int32_t>& pathIDs) const;
    // Marks the entry destroyed (true); a path ID the table lacks is inserted destroyed (false).
    bool DestroyObject(int32_t pathID);

    // Reads one object. With object null a new one of the entry's class is created with the
    // instance ID and creation mode; with an object given its state is read in place. Nothing
    // happens for a missing or destroyed entry. The object's persistent bit is set to `persistent`.
    // Reports "Could not produce class with ID %d" when the class cannot be created, and an
    // error when the bytes read differ from the entry's size (the object stays as read). The data
    // of a big-endian file's objects are not read: they are made (or kept) with their factory's
    // state, without a message. Returns false when the object's bytes are damaged: the walk ran
    // out of the object's range, a count was refused, or it ended elsewhere than the entry's end
    // (each reported by the walk or here); the object then holds whatever was read, and the
    // caller decides whether it may be used.
    bool ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool persistent, Object*& object);

    // Appends a copy; returns the new number of external references.
    int AddExternalRef(const FileIdentifier& identifier);
    size_t GetExternalRefCount() const { return m_Externals.size(); }
    // Entries never move while the file lives.
    const FileIdentifier& GetExternalRef(size_t index) const { return m_Externals[index]; }

    size_t GetObjectCount() const { return m_Objects.size(); }
    const ObjectInfo& GetObjectInfo(size_t index) const { return m_Objects[index]; }
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    uint32_t GetOptions() const { return m_Options; }
    size_t GetBase() const { return m_Base; }
    bool IsMemoryResident() const { return m_MemoryResident; }
    // The failed initialise call logged why (a metadata fault); a header fault fails silently and
    // leaves this false, so the opener can name the file itself.
    bool ReportedOpenFailure() const { return m_ReportedOpenFailure; }
    bool IsBigEndian() const { return m_Swap != 0; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    bool ReadHeader();
    template <bool kSwap>
    bool ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* data, size_t length, uint64_t dataEnd);
    const ObjectInfo* FindObject(int32_t pathID) const;

    size_t m_Base;
    dynamic_array<ObjectInfo> m_Objects;
    // The index FindObject looked at last: objects are mostly read in path-ID order, so the next
    // look-up is usually this entry or the one after it.
    mutable size_t m_LastFound = 0;
    uint8_t m_Swap;
    bool m_MemoryResident;
    bool m_ReportedOpenFailure = false;
    uint32_t m_Options;
    std::deque<FileIdentifier, StlAllocator<FileIdentifier, kMemSerialization, 16>> m_Externals;
    CacheReaderBase* m_Reader;
    ResourceImageGroup m_ResourceImages;
    SerializedFileHeader m_Header;
};
