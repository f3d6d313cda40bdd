#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/serialize/BlockCursor.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"

// Turns an instance ID into the (m_FileID, m_PathID) pair of the file being written. Installed by
// writers that lay out a file of their own; without one a write visitor with
// kReadWriteFromSerializedFile asks the persistent manager (InstanceIDToFileAndPathID).
class WriteIDMapper
{
public:
    virtual ~WriteIDMapper() {}
    virtual void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
};

// The visitor that writes a field walk in the binary encoding: basic values as their bytes in
// the machine's order, containers as an SInt32 count and the elements, strings and byte blocks as
// an SInt32 length, the bytes and zero padding to a multiple of 4, references as two SInt32.
// No tags, names or headers. Writing never fails (the writer grows on demand). The writer must
// outlive the visitor; Complete ends the write and tells the writer the final size.
class BinaryWriteTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsTypeTree = false;

    BinaryWriteTransfer(CacheWriterBase& writer, uint32_t options);

    uint32_t GetOptions() const { return m_Options; }
    BlockWriteCursor& GetCursor() { return m_Cursor; }
    // The number of bytes written so far.
    size_t GetPosition() const { return m_Cursor.GetPosition(); }
    void Complete() { m_Cursor.Complete(); }

    // Not owned; null goes back to the persistent manager.
    void SetIDMapper(WriteIDMapper* mapper) { m_IDMapper = mapper; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            m_Cursor.WriteByte(data ? 1 : 0);
        }
        else if constexpr (sizeof(T) == 1)
        {
            uint8_t value;
            std::memcpy(&value, &data, 1);
            m_Cursor.WriteByte(value);
        }
        else if constexpr (sizeof(T) == 2)
        {
            uint16_t value;
            std::memcpy(&value, &data, 2);
            m_Cursor.WriteUInt16(value);
        }
        else if constexpr (sizeof(T) == 4)
        {
            uint32_t value;
            std::memcpy(&value, &data, 4);
            m_Cursor.WriteUInt32(value);
        }
        else
        {
            m_Cursor.Write(&data, sizeof(T));
        }
    }

    template <class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        m_Cursor.WriteSInt32((int32_t)data.size());
        if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::kIsBasicType &&
                      !std::is_same<Element, bool>::value)
        {
            if (!data.empty())
                m_Cursor.Write(data.data(), data.size() * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                Transfer(const_cast<Element&>(element), "data");
        }
    }

    template <class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kNoTransferFlags)
    {
        m_Cursor.WriteSInt32((int32_t)data.size());
        for (auto& element : data)
        {
            Transfer(const_cast<typename Map::key_type&>(element.first), "first");
            Transfer(element.second, "second");
        }
    }

    template <class String>
    void TransferStringData(String& data)
    {
        m_Cursor.WriteSInt32((int32_t)data.size());
        if (!data.empty())
            m_Cursor.Write(data.data(), data.size());
        m_Cursor.Align4();
    }

    // With kReadWriteFromSerializedFile the pair of the file being written, else (instance ID, 0).
    void TransferPPtr(int32_t& instanceID);

    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        m_Cursor.WriteSInt32(size);
    }
    // The bytes, then zero padding to a multiple of 4.
    void TransferTypelessDataBytes(int32_t size, const void* data, uint32_t metaFlags = kNoTransferFlags)
    {
        if (size > 0)
            m_Cursor.Write(data, (size_t)size);
        m_Cursor.Align4();
    }

    void Align() { m_Cursor.Align4(); }
    void AddMetaFlag(uint32_t flags) {}
    void SetVersion(int version) {}

    // The platform number of the file being written (0 when the stream is not a file): some
    // classes write fewer fields for some platforms.
    void SetTargetPlatform(int platform) { m_TargetPlatform = platform; }
    int GetTargetPlatform() const { return m_TargetPlatform; }

private:
    uint32_t m_Options;
    BlockWriteCursor m_Cursor;
    WriteIDMapper* m_IDMapper;
    int m_TargetPlatform = 0;
};
