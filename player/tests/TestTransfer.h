#pragma once

// Test visitors over the settings managers' field walks, until the engine's transfer visitors
// drive them: a little-endian binary writer and reader with the stored form's rules (32-bit
// counts and string lengths, every string followed by alignment to 4, alignment to 4 on request), a type-tree recorder that lists every
// node as "depth name type flags [vN]", and a byte builder for fixtures written by hand.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/EngineString.h"

namespace testtransfer
{
template <class T>
struct IsMap : std::false_type
{
};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type
{
};

template <class T>
struct IsVector : std::false_type
{
};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{
};

class Writer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    void SetVersion(int) {}
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            Raw(&data, sizeof(T));
        else if constexpr (std::is_same_v<T, EngineString>)
        {
            int32_t n = (int32_t)data.size();
            Raw(&n, 4);
            Raw(data.data(), data.size());
            Align();
        }
        else if constexpr (IsMap<T>::value)
        {
            int32_t n = (int32_t)data.size();
            Raw(&n, 4);
            for (auto& entry : data)
            {
                auto key = entry.first;
                Transfer(key, "first");
                Transfer(entry.second, "second");
            }
        }
        else if constexpr (IsVector<T>::value)
        {
            int32_t n = (int32_t)data.size();
            Raw(&n, 4);
            for (auto& element : data)
                Transfer(element, "data");
        }
        else
            data.Transfer(*this);
    }

    std::vector<uint8_t> bytes;

private:
    void Raw(const void* p, size_t n) { bytes.insert(bytes.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
};

class Reader
{
public:
    explicit Reader(const std::vector<uint8_t>& data) : m_Data(data) {}

    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    void SetVersion(int) {}
    void Align() { m_Pos = (m_Pos + 3) & ~(size_t)3; }
    bool failed = false;
    size_t Position() const { return m_Pos; }

    template <class T>
    void Transfer(T& data, const char*, uint32_t = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
            Raw(&data, sizeof(T));
        else if constexpr (std::is_same_v<T, EngineString>)
        {
            int32_t n = 0;
            Raw(&n, 4);
            if (n < 0 || (size_t)n > Remaining())
            {
                failed = true;
                return;
            }
            data.assign((const char*)&m_Data[m_Pos], (size_t)n);
            m_Pos += (size_t)n;
            Align();
        }
        else if constexpr (IsMap<T>::value)
        {
            int32_t n = 0;
            Raw(&n, 4);
            if (n < 0 || (size_t)n > Remaining())
            {
                failed = true;
                return;
            }
            data.clear();
            for (int32_t i = 0; i < n; ++i)
            {
                typename T::key_type key{};
                typename T::mapped_type value{};
                Transfer(key, "first");
                Transfer(value, "second");
                data[key] = value;
            }
        }
        else if constexpr (IsVector<T>::value)
        {
            int32_t n = 0;
            Raw(&n, 4);
            if (n < 0 || (size_t)n > Remaining())
            {
                failed = true;
                return;
            }
            data.resize((size_t)n);
            for (auto& element : data)
                Transfer(element, "data");
        }
        else
            data.Transfer(*this);
    }

private:
    size_t Remaining() const { return m_Pos < m_Data.size() ? m_Data.size() - m_Pos : 0; }
    void Raw(void* p, size_t n)
    {
        if (n > Remaining())
        {
            failed = true;
            std::memset(p, 0, n);
            return;
        }
        std::memcpy(p, &m_Data[m_Pos], n);
        m_Pos += n;
    }
    const std::vector<uint8_t>& m_Data;
    size_t m_Pos = 0;
};

// Lists the nodes of a walk, one line each: indentation by depth, name, type, meta flags in hex,
// and the version when one was set; an aligned node ends in " align".
class TypeTreeRecorder
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    void SetVersion(int v) { m_Version = v; }
    void Align()
    {
        if (!m_Lines.empty())
            m_Lines.back().aligned = true;
    }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t flags = 0)
    {
        if constexpr (std::is_same_v<T, bool>)
            Leaf(name, "bool", flags);
        else if constexpr (std::is_same_v<T, float>)
            Leaf(name, "float", flags);
        else if constexpr (std::is_same_v<T, uint32_t>)
            Leaf(name, "unsigned int", flags);
        else if constexpr (std::is_same_v<T, int32_t>)
            Leaf(name, "int", flags);
        else if constexpr (std::is_same_v<T, EngineString>)
            Leaf(name, "string", flags);
        else if constexpr (IsMap<T>::value)
        {
            Leaf(name, "map", flags);
            ++m_Depth;
            Leaf("Array", "Array", 0);
            ++m_Depth;
            Leaf("size", "int", 0);
            Leaf("data", "pair", 0);
            ++m_Depth;
            typename T::key_type key{};
            typename T::mapped_type value{};
            Transfer(key, "first");
            Transfer(value, "second");
            m_Depth -= 3;
        }
        else if constexpr (IsVector<T>::value)
        {
            Leaf(name, "vector", flags);
            ++m_Depth;
            Leaf("Array", "Array", 0);
            ++m_Depth;
            Leaf("size", "int", 0);
            typename T::value_type element;
            Transfer(element, "data");
            m_Depth -= 2;
        }
        else
        {
            const size_t index = m_Lines.size();
            Leaf(name, T::GetTypeString(), flags);
            const int outerVersion = m_Version;
            ++m_Depth;
            m_Version = 0;
            data.Transfer(*this);
            m_Lines[index].version = m_Version;
            m_Version = outerVersion;
            --m_Depth;
        }
    }

    // The root node and its fields.
    template <class T>
    static std::string Describe(T& object, const char* typeName)
    {
        TypeTreeRecorder r;
        r.Leaf("Base", typeName, 0);
        r.m_Depth = 1;
        object.Transfer(r);
        r.m_Lines[0].version = r.m_Version;
        std::string text;
        for (const Line& l : r.m_Lines)
        {
            char flags[32];
            std::snprintf(flags, sizeof(flags), " 0x%x", l.flags);
            text += std::string((size_t)l.depth * 2, ' ') + l.name + " " + l.type + flags;
            if (l.version != 0)
                text += " v" + std::to_string(l.version);
            if (l.aligned)
                text += " align";
            text += "\n";
        }
        return text;
    }

private:
    struct Line
    {
        int depth;
        std::string name, type;
        uint32_t flags;
        int version = 0;
        bool aligned = false;
    };
    void Leaf(const char* name, const char* type, uint32_t flags) { m_Lines.push_back(Line{m_Depth, name, type, flags}); }

    std::vector<Line> m_Lines;
    int m_Depth = 0;
    int m_Version = 0;
};

// Builds the stored bytes of a fixture by hand.
class Bytes
{
public:
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& Bool(bool v)
    {
        data.push_back(v ? 1 : 0);
        return *this;
    }
    // Length, bytes, then alignment to 4.
    Bytes& Str(const std::string& s)
    {
        I32((int32_t)s.size());
        Raw(s.data(), s.size());
        return Align();
    }
    Bytes& Align()
    {
        while (data.size() % 4 != 0)
            data.push_back(0);
        return *this;
    }
    std::vector<uint8_t> data;

private:
    Bytes& Raw(const void* p, size_t n)
    {
        data.insert(data.end(), (const uint8_t*)p, (const uint8_t*)p + n);
        return *this;
    }
};
}
