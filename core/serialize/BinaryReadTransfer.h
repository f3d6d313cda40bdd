#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/serialize/BlockCursor.h"
#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"

// The visitor that reads a field walk back from the binary encoding into the fields, through a
// BlockReadCursor bounded to the object's byte range.
//
// It validates what the data can claim: an element count, string length or byte count that is
// negative, or larger than the bytes left in the object's range could hold, is refused before
// anything is allocated. The refusal is reported like every read past the range (the cursor's
// "The file '%s' is corrupted! ..." message), the container is left empty and the cursor stays
// in its error state, so the rest of the walk reads zeros and the reader's size check reports the
// object. A bool reads as true for any non-zero byte.
//
// Resource-image mode (SetResourceImageMode) is a one-shot flag for the next array, string or
// byte block: instead of its elements two UInt32 values are read (element count, offset into the
// file's resource image), the bytes are looked up in the resource image and the field itself is
// left unchanged. GetResourceImageData then gives the bytes found.
class BinaryReadTransfer
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsTypeTree = false;

    explicit BinaryReadTransfer(uint32_t options)
        : m_Options(options), m_ResourceImageMode(false), m_ResourceImageData(nullptr), m_ResourceImageDataSize(0)
    {
    }

    uint32_t GetOptions() const { return m_Options; }
    // Init it over the object's range before the walk; Finish it after.
    BlockReadCursor& GetCursor() { return m_Cursor; }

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
            data = m_Cursor.ReadByte() != 0;
        }
        else if constexpr (sizeof(T) == 1)
        {
            uint8_t value = m_Cursor.ReadByte();
            std::memcpy(&data, &value, 1);
        }
        else if constexpr (sizeof(T) == 2)
        {
            uint16_t value = m_Cursor.ReadUInt16();
            std::memcpy(&data, &value, 2);
        }
        else if constexpr (sizeof(T) == 4)
        {
            uint32_t value = m_Cursor.ReadUInt32();
            std::memcpy(&data, &value, 4);
        }
        else
        {
            m_Cursor.Read(&data, sizeof(T));
        }
    }

    template <class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        if (m_ResourceImageMode)
        {
            ReadResourceImageReference(sizeof(Element));
            return;
        }
        int32_t count = ReadCount(SerializeTraits<Element>::kMinByteSize);
        if constexpr (IsSetContainer<Container>::value)
        {
            data.clear();
            for (int32_t i = 0; i < count; ++i)
            {
                Element element{};
                Transfer(element, "data");
                data.insert(std::move(element));
            }
        }
        else
        {
            serialize_detail::ResizeSequence(data, (size_t)count);
            if constexpr (IsContiguousContainer<Container>::value && SerializeTraits<Element>::kIsBasicType)
            {
                if (count > 0)
                {
                    m_Cursor.Read(data.data(), (size_t)count * sizeof(Element));
                    if constexpr (std::is_same<Element, bool>::value)
                    {
                        uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
                        for (int32_t i = 0; i < count; ++i)
                            bytes[i] = bytes[i] != 0 ? 1 : 0;
                    }
                }
            }
            else
            {
                for (auto& element : data)
                    Transfer(element, "data");
            }
        }
    }

    template <class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef std::pair<typename Map::key_type, typename Map::mapped_type> Element;
        if (m_ResourceImageMode)
        {
            ReadResourceImageReference(sizeof(Element));
            return;
        }
        int32_t count = ReadCount(SerializeTraits<Element>::kMinByteSize);
        data.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element.first, "first");
            Transfer(element.second, "second");
            data.insert(std::move(element));
        }
    }

    template <class String>
    void TransferStringData(String& data)
    {
        if (m_ResourceImageMode)
        {
            ReadResourceImageReference(1);
            return;
        }
        int32_t length = ReadCount(1);
        if (length <= 0)
            data.clear();
        else if (const uint8_t* bytes = m_Cursor.TakeInBlock((size_t)length))
        {
            // Copied once from the block, without filling the string with zeros first. A string
            // too short for it (a new object's) is made at its length and moved in: assign's
            // general replace would grow it to twice its room first.
            if ((size_t)length <= data.capacity())
                data.assign((const char*)bytes, (size_t)length);
            else
                data = String((const char*)bytes, (size_t)length, data.get_allocator());
        }
        else
        {
            data.resize((size_t)length);
            m_Cursor.Read(&data[0], (size_t)length);
        }
        m_Cursor.Align4();
    }

    // With kReadWriteFromSerializedFile the pair names an object of the file being read (or of one
    // it refers to), else m_FileID is the instance ID itself.
    void TransferPPtr(int32_t& instanceID);

    // The byte count (refused like an element count when it cannot fit), then the owner may
    // allocate; the bytes call reads them (skips them without a destination) and aligns, and does
    // nothing at all for a count of 0.
    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = kNoTransferFlags);
    void TransferTypelessDataBytes(int32_t size, void* data, uint32_t metaFlags = kNoTransferFlags);

    void ReadBytes(void* destination, size_t size) { m_Cursor.Read(destination, size); }
    void Align() { m_Cursor.Align4(); }
    void AddMetaFlag(uint32_t flags) {}
    void SetVersion(int version) {}

    // Arms resource-image mode for the next array, string or byte block, reading from image kind
    // 0 ("resG"), 1 ("res") or 2 ("resS").
    void SetResourceImageMode(int imageKind = 0);
    bool IsResourceImageMode() const { return m_ResourceImageMode; }
    // The bytes the last resource-image read found (null when the image or the range was missing);
    // valid while the file's resource images live.
    const uint8_t* GetResourceImageData() const { return m_ResourceImageData; }
    size_t GetResourceImageDataSize() const { return m_ResourceImageDataSize; }

private:
    // An SInt32 count; 0 (with the bounds message and the cursor's error state) when it is negative
    // or count × minElementBytes exceeds what is left of the range.
    int32_t ReadCount(size_t minElementBytes);
    void ReadResourceImageReference(size_t elementSize);

    uint32_t m_Options;
    bool m_ResourceImageMode;
    const uint8_t* m_ResourceImageData;
    size_t m_ResourceImageDataSize;
    BlockReadCursor m_Cursor;
};
