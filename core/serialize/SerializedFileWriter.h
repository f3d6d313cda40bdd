#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/SerializedFile.h"

// Lays out a serialized file the reader accepts: by default the version-9 layout (big-endian
// 20-byte header, little-endian metadata with engine version "4.3.3f1" and target platform 9, the
// object table in ascending path-ID order, the external references, then the object data, each
// object at a multiple of 4, written by the engine's own write visitor). The data builder writes
// the game's files with it; tests make their fixtures with it, including the older layouts and
// deliberately odd metadata the reader must handle.
//
// References are written relative to the file: to an object added here as (0, its path ID); to an
// object declared with AddExternalObject, or known to the persistent manager as stored in another
// file, as (n, its path ID) with n the number of that file's external reference (added on first
// use); to anything else as (0, 0). Objects must stay alive until the file is written.
class SerializedFileWriter : private WriteIDMapper
{
public:
    // Where the parts of the last written file lie, for tools and tests that inspect or alter it.
    struct Layout
    {
        size_t metadataOffset = 0;   // the metadata proper (after the endianness byte in old layouts)
        size_t metadataSize = 0;     // the header's metadata-size word
        size_t objectTableOffset = 0;  // the object count, followed by the entries
        size_t objectEntrySize = 0;
        size_t dataOffset = 0;       // the header's data offset (0 in old layouts)
        size_t fileSize = 0;
        std::vector<size_t> objectOffsets;  // each object's data, from the file's start, in table order
    };

    SerializedFileWriter();

    // Layout choices; the defaults give the player's files.
    void SetFormatVersion(uint32_t version) { m_Version = version; }   // 9, or 0 and 2 to 8
    void SetEngineVersion(const EngineString& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    void SetTypeTreesPresent(int32_t value) { m_TypeTreesPresent = value; }
    void SetLongPathIDs(bool longPathIDs) { m_LongPathIDs = longPathIDs; }
    // Big-endian metadata and endianness byte 1; the object data stay as the visitor writes them.
    void SetBigEndian(bool bigEndian) { m_BigEndian = bigEndian; }

    // The object is written under the path ID with its class ID, its data from its field walk.
    // False for path ID 0 or a path ID already added.
    bool AddObject(Object& object, int32_t pathID);
    // Raw object data (copied), for tools and for files the engine's classes could not write.
    bool AddObjectData(int32_t pathID, int classID, const void* data, size_t size, bool destroyed = false);
    // Where an object outside this file lives, so references to it point into that file.
    void AddExternalObject(int32_t instanceID, const EngineString& pathName, int32_t pathID);
    // The file ID (1-based) of the external reference with the identifier's path name, added when new.
    int32_t AddExternalReference(const FileIdentifier& identifier);
    size_t GetExternalReferenceCount() const { return m_Externals.size(); }

    // Serializes every object and lays out the file.
    void WriteToMemory(std::vector<uint8_t>& bytes);
    // The same into a file (relative paths from the base directory); false when it cannot be written.
    bool WriteToFile(const EngineString& path);

    const Layout& GetLayout() const { return m_Layout; }

private:
    struct Entry
    {
        int32_t pathID;
        int32_t classID;
        Object* object;              // null for raw data
        std::vector<uint8_t> data;   // raw data, or the object's serialized bytes
        bool destroyed;
    };
    struct ExternalObject
    {
        EngineString pathName;
        int32_t pathID;
    };

    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    // False for path ID 0 or one already added; otherwise records it.
    bool ClaimPathID(int32_t pathID);
    void BuildMetadata(std::vector<uint8_t>& metadata, const std::vector<uint32_t>& byteStarts) const;

    uint32_t m_Version;
    EngineString m_EngineVersion;
    int32_t m_TargetPlatform;
    int32_t m_TypeTreesPresent;
    bool m_LongPathIDs;
    bool m_BigEndian;
    std::vector<Entry> m_Entries;
    std::set<int32_t> m_PathIDs;
    std::map<int32_t, int32_t> m_OwnObjects;   // instance ID → path ID
    std::map<int32_t, ExternalObject> m_ExternalObjects;
    std::vector<FileIdentifier> m_Externals;
    Layout m_Layout;
};
