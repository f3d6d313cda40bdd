/*
 * Parses a serialized file's header and metadata into an object table and a list of external
 * references, then fills objects from their byte ranges on request. One of the two initializers
 * must run first: each creates the reader used from then on and ends in ReadHeader. That locates
 * the metadata by format version, copies it to a temporary block and passes it to ReadMetadata in
 * the variant for the file's byte order. Look-ups bisect the table by path ID, so loading and
 * DestroyObject both keep it sorted. ReadObject finds an entry, creates or reuses the object and
 * runs its field walk over the entry's bytes.
 */
#include "core/serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/ClassRegistry.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/FileCacherRead.h"
#include "core/serialize/ResourceImage.h"
#include "foundation/LoadRegionAllocator.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/StringUtils.h"

namespace
{
// Four 32-bit words, then the endianness byte at offset 16 and three bytes that are not looked at.
constexpr size_t kHeaderSize = 20;

// The header words are big-endian whatever the endianness byte says, so they are assembled by
// shifts: 00 00 10 00 gives 4096.
inline uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | (uint32_t)bytes[3];
}

// Walks the metadata block; every read is checked against its end and the first short read
// fails the parse for good.
template <bool kSwap>
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* data, size_t length) : m_Current(data), m_End(data + length), m_Failed(false) {}

    bool Failed() const { return m_Failed; }
    size_t Remaining() const { return (size_t)(m_End - m_Current); }

    uint32_t ReadUInt32()
    {
        uint32_t value = 0;
        // A failed read returns 0, so a caller can read several fields in a row and test Failed()
        // once before using them.
        if (Take(&value, 4) && kSwap)
            value = __builtin_bswap32(value);
        return value;
    }
    int32_t ReadSInt32() { return (int32_t)ReadUInt32(); }
    uint16_t ReadUInt16()
    {
        uint16_t value = 0;
        if (Take(&value, 2) && kSwap)
            value = __builtin_bswap16(value);
        return value;
    }
    // To the NUL byte or the end of the block, whichever comes first; the cursor then stands past
    // the terminator.
    void ReadString(EngineString& text)
    {
        // Never sets the failure flag: a missing terminator just takes the rest of the block, and
        // at the end of the block the text becomes empty.
        const uint8_t* nul = (const uint8_t*)std::memchr(m_Current, 0, Remaining());
        const uint8_t* stop = nul != nullptr ? nul : m_End;
        text.assign((const char*)m_Current, (size_t)(stop - m_Current));
        m_Current = nul != nullptr ? nul + 1 : m_End;
    }

private:
    bool Take(void* destination, size_t size)
    {
        // The flag has to stick. With 3 bytes left a 4-byte read fails without moving, and a
        // 2-byte read after it would otherwise succeed on the wrong bytes.
        if (m_Failed || Remaining() < size)
        {
            m_Failed = true;
            return false;
        }
        std::memcpy(destination, m_Current, size);
        m_Current += size;
        return true;
    }

    const uint8_t* m_Current;
    const uint8_t* m_End;
    bool m_Failed;
};

bool EngineVersionMatches(const EngineString& version)
{
    // With a line feed in the version, only the text after the first one counts and must be
    // exactly "1"; without one the whole string must equal the engine's version.
    size_t lineFeed = version.find('\n');
    if (lineFeed != EngineString::npos)
        return version.compare(lineFeed + 1, EngineString::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}

void LogCorrupted(const EngineString& pathName)
{
    ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", pathName.c_str()).c_str());
}

// Signed order by path ID. The sort and both bisections share it, since a search under another
// order would miss entries.
bool PathIDLess(const ObjectInfo& a, const ObjectInfo& b)
{
    return a.pathID < b.pathID;
}
}

SerializedFile::SerializedFile()
    : m_Base(0), m_Objects(kMemSerialization), m_Swap(0), m_MemoryResident(false), m_Options(0), m_Reader(nullptr)
{
}

SerializedFile::~SerializedFile()
{
    // The images handed to InitializeRead belong to this object and end with it, even when opening
    // failed.
    delete m_Reader;
    for (ResourceImage*& image : m_ResourceImages.images)
    {
        delete image;
        image = nullptr;
    }
}

bool SerializedFile::InitializeRead(const EngineString& path, const ResourceImageGroup& images, size_t blockSize,
                                    size_t blockCount, uint32_t options, size_t base)
{
    m_ResourceImages = images;
    m_Reader = new FileCacherRead(path, blockSize, blockCount);
    m_Options = options | kSerializedFileForReading;
    // The serialized file may start inside a larger stream; base is that start, and it is added to
    // each position given to the reader.
    m_Base = base;
    return ReadHeader();
}

// Differs from InitializeRead in the reader, the resident flag and the resource images, which it
// leaves unset; the checks in ReadHeader are the same for both.
bool SerializedFile::InitializeMemoryBlocks(const EngineString& path, uint8_t* const* blocks, size_t size, size_t base,
                                            uint32_t options)
{
    m_Reader = new MemoryCacherReadBlocks(blocks, size, kSerializedFileMemoryBlockSize);
    m_Options = options | kSerializedFileForReading;
    m_Base = base;
    m_MemoryResident = true;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    const size_t streamSize = m_Reader->GetFileLength();
    // The first test guards the unsigned subtraction in the second: a base of 100 in a stream of
    // 90 bytes would wrap to a huge length.
    if (streamSize < m_Base || streamSize - m_Base < kHeaderSize)
        return false;

    uint8_t header[kHeaderSize];
    m_Reader->DirectRead(header, m_Base, kHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    // A plain return like this one logs nothing here; m_ReportedOpenFailure is set only together
    // with the corruption message.
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kSerializedFileFormatVersion)
        return false;
    if ((uint64_t)m_Base + fileSize > streamSize)
        return false;

    uint64_t metadataStart;
    uint64_t metadataLength;
    uint64_t dataEnd;
    uint8_t endianness;
    if (version >= 9)
    {
        if (dataOffset > fileSize)
            return false;
        endianness = header[16];
        // From version 9 the order is header, metadata, data. A metadata size of 100 therefore
        // needs a data offset of at least 120.
        metadataStart = kHeaderSize;
        metadataLength = metadataSize;
        dataEnd = fileSize;
        // The metadata must lie between the header and the data area.
        if (metadataStart + metadataLength > dataOffset)
        {
            LogCorrupted(m_Reader->GetPathName());
            m_ReportedOpenFailure = true;
            return false;
        }
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        // Older files keep the metadata at the end, led by the endianness byte. With a file size
        // of 1000 and a metadata size of 200, that byte is at 800, the metadata fills 801 to 999
        // and the object data must end by 800.
        m_Reader->DirectRead(&endianness, m_Base + fileSize - metadataSize, 1);
        metadataStart = (uint64_t)fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        // Object offsets in these versions count from the file's start, so nothing is added to
        // them.
        dataOffset = 0;
        dataEnd = (uint64_t)fileSize - metadataSize;
    }
    // 0 means little-endian and 1 big-endian; with 1 every metadata integer is byte-swapped.
    if (endianness > 1)
        return false;
    m_Swap = endianness;

    m_Header.metadataSize = metadataSize;
    m_Header.fileSize = fileSize;
    m_Header.version = version;
    m_Header.dataOffset = dataOffset;
    m_Header.endianness = endianness;

    uint8_t* metadata = nullptr;
    // An empty block is still parsed, with a null pointer, and fails at its first integer.
    if (metadataLength > 0)
    {
        metadata = (uint8_t*)AllocateWithLabel((size_t)metadataLength, 16, kMemSerialization, 0, "", __LINE__);
        if (metadata == nullptr)
            return false;
        m_Reader->DirectRead(metadata, m_Base + (size_t)metadataStart, (size_t)metadataLength);
    }
    bool parsed = m_Swap ? ReadMetadata<true>(version, dataOffset, metadata, (size_t)metadataLength, dataEnd)
                         : ReadMetadata<false>(version, dataOffset, metadata, (size_t)metadataLength, dataEnd);
    // Released before the result is looked at, so success and failure both free it; the parse
    // copies out what it keeps.
    FreeWithLabel(metadata, kMemSerialization);
    if (!parsed)
    {
        // Every failed parse ends here, also a wrong build target or engine version, which have
        // logged their own message already. The tables are emptied so that no look-up finds a
        // half-read entry.
        LogCorrupted(m_Reader->GetPathName());
        m_ReportedOpenFailure = true;
        m_Objects.clear_dealloc();
        m_Externals.clear();
        return false;
    }
    return true;
}

template <bool kSwap>
bool SerializedFile::ReadMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* data, size_t length,
                                  uint64_t dataEnd)
{
    static const uint8_t kEmpty = 0;
    // memchr needs a valid pointer even for a length of 0, so a null block is replaced by the
    // address of a static byte.
    MetadataCursor<kSwap> cursor(data != nullptr ? data : &kEmpty, length);

    // The reads follow the stored order, and each field is taken only from the version that
    // introduced it; one read too many or too few would shift all that follow.
    if (version >= 7)
        cursor.ReadString(m_Header.engineVersion);
    if (version >= 8)
    {
        m_Header.targetPlatform = cursor.ReadSInt32();
        if (cursor.Failed())
            return false;
        if (m_Header.targetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that "
                                     "is not compatible with this platform.\nPlease make sure to build asset bundles "
                                     "using the build target platform that it is used by.\nFile's Build target is: "
                                     "%d\n",
                                     m_Header.targetPlatform)
                            .c_str());
            return false;
        }
    }

    m_Header.typeTreesPresent = cursor.ReadSInt32();
    if (cursor.Failed())
        return false;
    if (m_Header.typeTreesPresent != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");

    m_Header.longPathIDs = false;
    if (version >= 7)
        m_Header.longPathIDs = cursor.ReadSInt32() != 0;

    const int32_t objectCount = cursor.ReadSInt32();
    // Path ID 4 or 8 bytes, start, size and type ID 4 each, class ID and destroyed mark 2 each.
    // Checking the count against the remaining bytes bounds the reserve below: 100 bytes left
    // admit at most five 20-byte entries.
    const size_t entrySize = m_Header.longPathIDs ? 24 : 20;
    if (cursor.Failed() || objectCount < 0 || (uint64_t)objectCount * entrySize > cursor.Remaining())
        return false;
    m_Objects.clear();
    m_Objects.reserve((size_t)objectCount);
    bool ascending = true;
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectInfo info;
        if (m_Header.longPathIDs)
        {
            // Only the low 32 bits count: the first word in a little-endian file, the second in a
            // big-endian one.
            uint32_t first = cursor.ReadUInt32();
            uint32_t second = cursor.ReadUInt32();
            info.pathID = (int32_t)(kSwap ? second : first);
        }
        else
        {
            info.pathID = cursor.ReadSInt32();
        }
        // Stored starts are relative to the data area: 64 with a data offset of 4096 becomes 4160.
        // The sum is made in 64 bits so that it cannot wrap before the range check.
        const uint64_t start = (uint64_t)cursor.ReadUInt32() + dataOffset;
        info.byteSize = cursor.ReadUInt32();
        info.typeID = cursor.ReadSInt32();
        info.classID = (int16_t)cursor.ReadUInt16();
        info.isDestroyed = cursor.ReadUInt16();
        if (cursor.Failed())
            return false;
        // Start and size must each stay below 2^31, and the range may touch dataEnd but not pass
        // it. ReadObject relies on this and does not check the range again.
        if ((start & 0xFFFFFFFF80000000ull) != 0 || (info.byteSize & 0x80000000u) != 0 ||
            start + info.byteSize > dataEnd)
            return false;
        info.byteStart = (uint32_t)start;
        // Type and class 1012 are folded into 1011 here, so later class look-ups by this table see
        // only 1011.
        if (info.typeID == 1012)
            info.typeID = 1011;
        if (info.classID == 1012)
            info.classID = 1011;
        // Equal neighbours also clear the flag, so a repeated ID always reaches the check below:
        // 3, 7, 7 is sorted and then refused. A strictly rising table needs neither step.
        if (!m_Objects.empty() && m_Objects.back().pathID >= info.pathID)
            ascending = false;
        m_Objects.push_back(info);
    }
    // Look-ups bisect the table: keep it sorted, and refuse a path ID stored twice.
    if (!ascending)
    {
        std::stable_sort(m_Objects.begin(), m_Objects.end(), PathIDLess);
        for (size_t i = 1; i < m_Objects.size(); ++i)
            if (m_Objects[i - 1].pathID == m_Objects[i].pathID)
                return false;
    }

    // The engine version matters only when there are objects to read without type trees; a file
    // holding nothing but external references passes with any version.
    if (!m_Objects.empty() && m_Header.typeTreesPresent == 0 && (m_Options & kBuiltinResourcesFile) == 0 &&
        !EngineVersionMatches(m_Header.engineVersion))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual "
                                 "version: %s.",
                                 m_Reader->GetPathName().c_str(), kSerializedFileEngineVersion,
                                 m_Header.engineVersion.c_str())
                        .c_str());
        return false;
    }

    const int32_t externalCount = cursor.ReadSInt32();
    // The fewest bytes an external reference takes: its strings' terminators, GUID and type.
    const size_t minExternalSize = (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0) + 1;
    // From version 6 the minimum is 22 bytes, so 100 remaining bytes admit at most 4 references.
    // The test comes before the resize so that a corrupt count cannot cause a huge allocation.
    if (cursor.Failed() || externalCount < 0 || (uint64_t)externalCount * minExternalSize > cursor.Remaining())
        return false;
    m_Externals.clear();
    m_Externals.resize((size_t)externalCount);
    EngineString discarded;
    for (FileIdentifier& identifier : m_Externals)
    {
        // Read only to move the cursor past it.
        if (version >= 6)
            cursor.ReadString(discarded);
        if (version >= 5)
        {
            for (uint32_t& word : identifier.guid.data)
                word = cursor.ReadUInt32();
            identifier.type = cursor.ReadSInt32();
        }
        cursor.ReadString(identifier.pathName);
        if (cursor.Failed())
            return false;
    }

    if (version >= 5)
        cursor.ReadString(discarded);
    return !cursor.Failed();
}

const ObjectInfo* SerializedFile::FindObject(int32_t pathID) const
{
    const size_t count = m_Objects.size();
    // Tries the last hit and the entry after it before bisecting, which makes reading in table
    // order cheap. A hint left stale by an insertion does no harm, because the ID is compared and
    // the index is bounded by the count.
    for (size_t index = m_LastFound; index < count && index <= m_LastFound + 1; ++index)
    {
        if (m_Objects[index].pathID == pathID)
        {
            m_LastFound = index;
            return &m_Objects[index];
        }
    }
    ObjectInfo key;
    key.pathID = pathID;
    const ObjectInfo* it = std::lower_bound(m_Objects.begin(), m_Objects.end(), key, PathIDLess);
    // lower_bound gives the first entry not below the key, which may be a different ID or the end.
    if (it == m_Objects.end() || it->pathID != pathID)
        return nullptr;
    m_LastFound = (size_t)(it - m_Objects.begin());
    return it;
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const ObjectInfo* info = FindObject(pathID);
    // Destroyed entries stay in the table, so being found is not enough.
    return info != nullptr && info->isDestroyed == 0;
}

int SerializedFile::GetClassIDOfPathID(int32_t pathID) const
{
    const ObjectInfo* info = FindObject(pathID);
    // Does not look at the destroyed mark: a destroyed entry still gives its class ID, and -1
    // means that the table has no such path ID.
    return info != nullptr ? info->classID : -1;
}

void SerializedFile::GetAllFileIDs(dynamic_array<int32_t>& pathIDs) const
{
    // Appends in ascending path ID order without clearing the caller's array, leaving out
    // destroyed objects and classes that have no factory to create them.
    for (const ObjectInfo& info : m_Objects)
    {
        if (info.isDestroyed != 0)
            continue;
        const ClassRecord* record = FindObjectClass(info.classID);
        if (record != nullptr && record->factory != nullptr)
            pathIDs.push_back(info.pathID);
    }
}

bool SerializedFile::DestroyObject(int32_t pathID)
{
    ObjectInfo key = {};
    key.pathID = pathID;
    ObjectInfo* it = std::lower_bound(m_Objects.begin(), m_Objects.end(), key, PathIDLess);
    if (it != m_Objects.end() && it->pathID == pathID)
    {
        it->isDestroyed = 1;
        return true;
    }
    // An unknown ID gets an otherwise zeroed entry already marked destroyed, placed where the
    // bisection ended: with 2, 5, 9 in the table, 6 goes before 9. The insertion can move the
    // table, so pointers from FindObject must not be kept across this call.
    key.isDestroyed = 1;
    m_Objects.insert(it, key);
    return false;
}

bool SerializedFile::ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool persistent,
                                Object*& object)
{
    // True does not mean that an object was read: a missing or destroyed entry, or a class that
    // cannot be created, also returns true. False is kept for damaged data.
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr || info->isDestroyed != 0)
        return true;

    // The small blocks this read makes (the object when the read creates it, the names and arrays
    // its data fills in) come from the load region: cut one after the other, no heap block each.
    LoadRegionScope region;
    // A caller may pass an existing object to have it filled again; only a null one is created,
    // and it is handed back through the reference.
    if (object == nullptr)
    {
        object = CreateObjectOfClass(info->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorString(FormatString("Could not produce class with ID %d", (int)info->classID).c_str());
            return true;
        }
    }
    object->SetIsPersistent(persistent);

    // The object data of a big-endian file would need every field swapped, which the binary walk
    // cannot do exactly: the object keeps the state its factory gave it, as a file of this byte
    // order always loads.
    if (m_Swap)
    {
        if (m_Options & kBuiltinResourcesFile)
            object->SetHideFlags(0xF);
        return true;
    }

    uint32_t flags = m_Options | kReadWriteFromSerializedFile;
    if (mode == kCreateObjectFromNonMainThread)
        flags |= kThreadedLoadTransfer;
    BinaryReadTransfer transfer(flags);
    BlockReadCursor& cursor = transfer.GetCursor();
    // byteStart already includes the data offset, so only the base is added.
    const size_t start = m_Base + info->byteStart;
    cursor.Init(*m_Reader, start, info->byteSize);
    cursor.SetResourceImages(m_ResourceImages);
    object->SerializeRead(transfer);
    // A refused count or a read past the range was reported by the walk; the cursor stays in
    // its error state to the end.
    const bool walkFailed = cursor.HasError();
    // Finish returns a position on the same scale as start, so the difference is the number of
    // bytes consumed. The error state is asked for again afterwards to include anything raised by
    // Finish itself.
    const size_t read = cursor.Finish() - start;
    bool damaged = walkFailed || cursor.HasError();
    // Reading too little counts as damage just like reading too much, since either way the field
    // walk and the stored layout disagree.
    if (read != info->byteSize)
    {
        damaged = true;
        if (info->classID == kMonoBehaviourClassID)
            ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read %d "
                                     "bytes but expected %d bytes)\nDid you #ifdef QUARN_EDITOR a section of your "
                                     "serialized properties in any of your scripts?",
                                     (int)read, (int)info->byteSize)
                            .c_str());
        else
            ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                                     "%d bytes)",
                                     ClassIDToName(info->classID), (int)read, (int)info->byteSize)
                            .c_str());
    }

    if (m_Options & kBuiltinResourcesFile)
        object->SetHideFlags(0xF);
    // A damaged object is not deleted; it stays in the caller's reference with whatever the walk
    // filled in.
    return !damaged;
}

int SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Externals.push_back(identifier);
    // The result is the new count, hence a 1-based number: the first reference added to an empty
    // list returns 1 and sits at index 0.
    return (int)m_Externals.size();
}
