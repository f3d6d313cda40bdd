/*
 * Collects objects, either live ones or raw bytes, and lays them out as one serialized file image
 * in memory or on disk. Adding calls just record entries under unique path IDs; the work happens
 * in WriteToMemory, which sorts the entries, serializes the live objects, assigns byte positions,
 * builds the metadata and then copies the parts together. While an object is serialized, the
 * transfer can call back into InstanceIDToFileAndPathID to turn instance IDs into file and path
 * IDs, and that may add external references. Objects and external objects should therefore be
 * registered before writing, or references to them come out as (0, 0).
 */
#include "core/serialize/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "core/serialize/CacheWriter.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/File.h"

namespace
{
constexpr size_t kWriterHeaderSize = 20;

// Next multiple of 4: 21 becomes 24, while 24 stays 24.
size_t RoundUp4(size_t value)
{
    return (value + 3) & ~(size_t)3;
}

// The header words are big-endian whatever the metadata's byte order, so this does not look at
// m_BigEndian. 20 is stored as 00 00 00 14.
void PutBigEndian32(uint8_t* out, uint32_t value)
{
    out[0] = (uint8_t)(value >> 24);
    out[1] = (uint8_t)(value >> 16);
    out[2] = (uint8_t)(value >> 8);
    out[3] = (uint8_t)value;
}

// Appends metadata fields back to back, with no padding between them, so a 32-bit word may start
// at an odd offset after a string. Values are swapped only for a big-endian file, which relies on
// a little-endian host.
class MetadataBuilder
{
public:
    MetadataBuilder(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    void Put32(uint32_t value)
    {
        if (m_BigEndian)
            value = __builtin_bswap32(value);
        Put(&value, 4);
    }
    void Put16(uint16_t value)
    {
        if (m_BigEndian)
            value = __builtin_bswap16(value);
        Put(&value, 2);
    }
    // The terminating zero is written too; there is no length prefix, so a text with an embedded
    // zero would end early for a reader that stops at the first one.
    void PutString(const EngineString& text) { Put(text.c_str(), text.size() + 1); }

private:
    void Put(const void* bytes, size_t size)
    {
        const uint8_t* begin = (const uint8_t*)bytes;
        m_Out.insert(m_Out.end(), begin, begin + size);
    }

    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};
}

SerializedFileWriter::SerializedFileWriter()
    : m_Version(kSerializedFileFormatVersion), m_EngineVersion(kSerializedFileEngineVersion),
      m_TargetPlatform(kSerializedFileTargetPlatform), m_TypeTreesPresent(0), m_LongPathIDs(false), m_BigEndian(false)
{
}

bool SerializedFileWriter::ClaimPathID(int32_t pathID)
{
    // Zero is refused before the insert and so is never recorded. insert().second is false for a
    // duplicate, which leaves the set unchanged.
    return pathID != 0 && m_PathIDs.insert(pathID).second;
}

bool SerializedFileWriter::AddObject(Object& object, int32_t pathID)
{
    if (!ClaimPathID(pathID))
        return false;
    // The data stay empty until WriteToMemory runs the object's field walk, so changes made to the
    // object before then are still written.
    m_Entries.push_back(Entry{pathID, object.GetClassID(), &object, {}, false});
    // An object added under two path IDs gets two entries, but references to it resolve to the
    // path ID given last.
    m_OwnObjects[object.GetInstanceID()] = pathID;
    return true;
}

// Raw entries have no instance ID and are not entered in m_OwnObjects, so adding one does not make
// references from live objects resolve to it.
bool SerializedFileWriter::AddObjectData(int32_t pathID, int classID, const void* data, size_t size, bool destroyed)
{
    if (!ClaimPathID(pathID))
        return false;
    const uint8_t* bytes = (const uint8_t*)data;
    m_Entries.push_back(Entry{pathID, classID, nullptr, std::vector<uint8_t>(bytes, bytes + size), destroyed});
    return true;
}

void SerializedFileWriter::AddExternalObject(int32_t instanceID, const EngineString& pathName, int32_t pathID)
{
    // Nothing is added to the external references yet; that happens when a written object first
    // refers to this instance. Declaring the same instance again replaces the earlier location.
    m_ExternalObjects[instanceID] = ExternalObject{pathName, pathID};
}

int32_t SerializedFileWriter::AddExternalReference(const FileIdentifier& identifier)
{
    // The path name alone decides a match, so the type and GUID of the first identifier added
    // under a name are the ones written. File IDs start at 1 because 0 means this file: the entry
    // at index 0 is returned as 1.
    for (size_t i = 0; i < m_Externals.size(); ++i)
        if (m_Externals[i].pathName == identifier.pathName)
            return (int32_t)i + 1;
    m_Externals.push_back(identifier);
    return (int32_t)m_Externals.size();
}

// Resolves a reference in a fixed order: objects of this file, then declared external objects,
// then what the persistent manager knows. An object added here thus wins over a stored location
// elsewhere. When nothing matches, both IDs keep the zeros set at the start, the form of a null
// reference.
void SerializedFileWriter::InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 0;
    pathID = 0;
    if (instanceID == 0)
        return;
    auto own = m_OwnObjects.find(instanceID);
    if (own != m_OwnObjects.end())
    {
        pathID = own->second;
        return;
    }
    FileIdentifier identifier;
    auto external = m_ExternalObjects.find(instanceID);
    if (external != m_ExternalObjects.end())
    {
        // Type and GUID keep their defaults, since a declaration carries just a path name.
        identifier.pathName = external->second.pathName;
        fileID = AddExternalReference(identifier);
        pathID = external->second.pathID;
        return;
    }
    PersistentManager* manager = GetPersistentManager();
    SerializedObjectIdentifier stored;
    if (manager != nullptr && manager->InstanceIDToSerializedObjectIdentifier(instanceID, stored))
    {
        fileID = AddExternalReference(manager->PathIDToFileIdentifierInternal(stored.serializedFileIndex));
        pathID = stored.localIdentifierInFile;
    }
}

// Writes the metadata proper, without the endianness byte that older layouts put before it. The
// version tests decide which fields exist, and tableInMetadata in WriteToMemory repeats those for
// the fields ahead of the object count, so both must change together. byteStarts runs parallel to
// m_Entries, which must already be in its final order.
void SerializedFileWriter::BuildMetadata(std::vector<uint8_t>& metadata, const std::vector<uint32_t>& byteStarts) const
{
    MetadataBuilder out(metadata, m_BigEndian);
    if (m_Version >= 7)
        out.PutString(m_EngineVersion);
    if (m_Version >= 8)
        out.Put32((uint32_t)m_TargetPlatform);
    out.Put32((uint32_t)m_TypeTreesPresent);
    const bool longPathIDs = m_Version >= 7 && m_LongPathIDs;
    if (m_Version >= 7)
        out.Put32(longPathIDs ? 1 : 0);
    out.Put32((uint32_t)m_Entries.size());
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (longPathIDs)
        {
            // 64-bit path ID: the low word first in a little-endian file, last in a big-endian one.
            uint32_t low = (uint32_t)entry.pathID;
            // Sign extension, so that the 64-bit value equals the 32-bit one: -2 gives low word
            // FFFFFFFE and high word FFFFFFFF.
            uint32_t high = entry.pathID < 0 ? 0xFFFFFFFFu : 0;
            out.Put32(m_BigEndian ? high : low);
            out.Put32(m_BigEndian ? low : high);
        }
        else
        {
            out.Put32((uint32_t)entry.pathID);
        }
        out.Put32(byteStarts[i]);
        out.Put32((uint32_t)entry.data.size());
        // The class ID is written twice: as the 32-bit type ID and again as the 16-bit class ID.
        out.Put32((uint32_t)entry.classID);
        out.Put16((uint16_t)entry.classID);
        out.Put16(entry.destroyed ? 1 : 0);
    }
    out.Put32((uint32_t)m_Externals.size());
    for (const FileIdentifier& identifier : m_Externals)
    {
        if (m_Version >= 6)
            out.PutString("");
        if (m_Version >= 5)
        {
            for (uint32_t word : identifier.guid.data)
                out.Put32(word);
            out.Put32((uint32_t)identifier.type);
        }
        out.PutString(identifier.pathName);
    }
    if (m_Version >= 5)
        out.PutString("");
}

void SerializedFileWriter::WriteToMemory(std::vector<uint8_t>& bytes)
{
    // The reader bisects the table, so it must ascend by signed path ID, negative ones first.
    // Sorting comes before the positions are computed because byteStarts and objectOffsets follow
    // this order.
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return a.pathID < b.pathID; });

    // Serialize first: writing references may add external references to the metadata.
    for (Entry& entry : m_Entries)
    {
        if (entry.object == nullptr)
            continue;
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        BinaryWriteTransfer transfer(writer, kReadWriteFromSerializedFile);
        transfer.SetTargetPlatform(m_TargetPlatform);
        transfer.SetIDMapper(this);
        entry.object->SerializeWrite(transfer);
        transfer.Complete();
        const size_t size = writer.GetFileLength();
        // Replaces the bytes of an earlier write, so writing again reflects the object's current
        // state.
        entry.data.resize(size);
        uint8_t* const* blocks = writer.GetCacheBlocks();
        // The writer's output lies in separate blocks; they are joined here, the last one copied
        // just up to the remaining length.
        for (size_t offset = 0; offset < size; offset += BlockMemoryCacheWriter::kBlockSize)
        {
            size_t part = std::min(BlockMemoryCacheWriter::kBlockSize, size - offset);
            std::memcpy(entry.data.data() + offset, blocks[offset / BlockMemoryCacheWriter::kBlockSize], part);
        }
    }

    m_Layout = Layout();
    const bool oldLayout = m_Version < 9;
    // Object starts relative to the data area (version 9) or to the file (older layouts, whose
    // data follow the header).
    std::vector<uint32_t> byteStarts;
    size_t position = oldLayout ? kWriterHeaderSize : 0;
    for (const Entry& entry : m_Entries)
    {
        // Aligns each start but adds no padding after the last object. Objects of 5 and 8 bytes
        // start at 0 and 8 in version 9, with dataBytes 16; in older layouts they start at 20 and
        // 28, with dataBytes 36.
        position = RoundUp4(position);
        byteStarts.push_back((uint32_t)position);
        position += entry.data.size();
    }
    const size_t dataBytes = position;

    std::vector<uint8_t> metadata;
    BuildMetadata(metadata, byteStarts);
    m_Layout.objectEntrySize = m_LongPathIDs && m_Version >= 7 ? 24 : 20;
    // The object count follows the engine version, target platform, type-trees and long-path-ID words.
    size_t tableInMetadata = (m_Version >= 7 ? m_EngineVersion.size() + 1 + 4 : 0) + (m_Version >= 8 ? 4 : 0) + 4;

    bytes.clear();
    if (!oldLayout)
    {
        // Metadata of 41 bytes end at 61, so the data area starts at 64. With that offset a
        // multiple of 4, starts aligned within the area are aligned in the file as well.
        const size_t dataOffset = RoundUp4(kWriterHeaderSize + metadata.size());
        const size_t fileSize = dataOffset + dataBytes;
        // Zero-filling the image also sets the alignment gaps and the header bytes not written
        // below.
        bytes.assign(fileSize, 0);
        PutBigEndian32(&bytes[0], (uint32_t)metadata.size());
        PutBigEndian32(&bytes[4], (uint32_t)fileSize);
        PutBigEndian32(&bytes[8], m_Version);
        PutBigEndian32(&bytes[12], (uint32_t)dataOffset);
        bytes[16] = m_BigEndian ? 1 : 0;
        if (!metadata.empty())
            std::memcpy(&bytes[kWriterHeaderSize], metadata.data(), metadata.size());
        m_Layout.metadataOffset = kWriterHeaderSize;
        m_Layout.metadataSize = metadata.size();
        m_Layout.dataOffset = dataOffset;
        m_Layout.fileSize = fileSize;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            m_Layout.objectOffsets.push_back(dataOffset + byteStarts[i]);
    }
    else
    {
        // The metadata block ends the file: the endianness byte, then the metadata proper.
        const size_t metadataStart = dataBytes;
        // The size word counts the endianness byte, whereas m_Layout.metadataOffset points past
        // it.
        const size_t metadataSize = metadata.size() + 1;
        const size_t fileSize = metadataStart + metadataSize;
        bytes.assign(fileSize, 0);
        PutBigEndian32(&bytes[0], (uint32_t)metadataSize);
        PutBigEndian32(&bytes[4], (uint32_t)fileSize);
        PutBigEndian32(&bytes[8], m_Version);
        bytes[metadataStart] = m_BigEndian ? 1 : 0;
        if (!metadata.empty())
            std::memcpy(&bytes[metadataStart + 1], metadata.data(), metadata.size());
        m_Layout.metadataOffset = metadataStart + 1;
        m_Layout.metadataSize = metadataSize;
        m_Layout.dataOffset = 0;
        m_Layout.fileSize = fileSize;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            m_Layout.objectOffsets.push_back(byteStarts[i]);
    }
    // With version 9 and the engine version "4.3.3f1", 8 + 4 + 4 + 4 = 20 bytes precede the count,
    // which puts it at file offset 40.
    m_Layout.objectTableOffset = m_Layout.metadataOffset + tableInMetadata;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (!m_Entries[i].data.empty())
            std::memcpy(&bytes[m_Layout.objectOffsets[i]], m_Entries[i].data.data(), m_Entries[i].data.size());
}

bool SerializedFileWriter::WriteToFile(const EngineString& path)
{
    // The complete image is built in memory before anything is written to the path.
    std::vector<uint8_t> bytes;
    WriteToMemory(bytes);
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
