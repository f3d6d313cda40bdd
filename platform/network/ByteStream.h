#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian reads and writes of the networking layer's messages. A reader never reads past
// its end: a read that does not fit fails, leaves the value as it was and makes every later read
// fail too, so a decoder checks Ok() once at the end.
class ByteWriter
{
public:
    void U8(uint8_t value) { m_Bytes.push_back(value); }
    void U16(uint16_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }
    void F64(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Put(bits, 8);
    }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* p = (const uint8_t*)data;
        m_Bytes.insert(m_Bytes.end(), p, p + size);
    }
    // A text of at most 65535 bytes: its length (u16), then its bytes.
    void Text(const std::string& text)
    {
        const size_t size = text.size() < 65535 ? text.size() : 65535;
        U16((uint16_t)size);
        Bytes(text.data(), size);
    }
    const std::vector<uint8_t>& Data() const { return m_Bytes; }
    std::vector<uint8_t>& Data() { return m_Bytes; }

private:
    void Put(uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            m_Bytes.push_back((uint8_t)(value >> (8 * i)));
    }
    std::vector<uint8_t> m_Bytes;
};

class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(data != nullptr ? size : 0) {}

    bool U8(uint8_t& value) { return Get(value, 1); }
    bool U16(uint16_t& value) { return Get(value, 2); }
    bool U32(uint32_t& value) { return Get(value, 4); }
    bool F64(double& value)
    {
        uint64_t bits;
        if (!Get(bits, 8))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Bytes(std::vector<uint8_t>& out, size_t size)
    {
        if (!Fits(size))
            return false;
        out.assign(m_Data + m_Offset, m_Data + m_Offset + size);
        m_Offset += size;
        return true;
    }
    bool Text(std::string& out)
    {
        uint16_t size;
        if (!U16(size) || !Fits(size))
            return false;
        out.assign((const char*)m_Data + m_Offset, size);
        m_Offset += size;
        return true;
    }
    bool Ok() const { return m_Ok; }
    size_t Remaining() const { return m_Ok ? m_Size - m_Offset : 0; }
    bool AtEnd() const { return m_Ok && m_Offset == m_Size; }

private:
    bool Fits(size_t size)
    {
        if (!m_Ok || size > m_Size - m_Offset)
            m_Ok = false;
        return m_Ok;
    }
    template <class T>
    bool Get(T& value, int count)
    {
        if (!Fits((size_t)count))
            return false;
        uint64_t result = 0;
        for (int i = 0; i < count; ++i)
            result |= (uint64_t)m_Data[m_Offset + i] << (8 * i);
        m_Offset += (size_t)count;
        value = (T)result;
        return true;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Ok = true;
};
