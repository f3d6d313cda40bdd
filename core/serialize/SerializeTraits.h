#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/DynamicArray.h"

// How each serializable type takes part in a field walk. Every class or structure writes its
// walk once, as a member template
//
//     template <class TransferFunction> void Transfer(TransferFunction& transfer)
//     {
//         transfer.Transfer(m_Speed, "m_Speed");
//         transfer.Transfer(m_Target, "m_Target", kMetaFlagStrongPPtr);
//     }
//
// and the four visitors (TypeTreeTransfer, BinaryWriteTransfer, BinaryReadTransfer,
// PPtrRemapTransfer) instantiate it. A structure also names its type with a static
// GetTypeString(). SerializeTraits<T> is the one place that says, for a type, its type name, how
// its value is walked, the fewest bytes its binary form can take (used to refuse element counts
// that cannot fit in the remaining data) and whether it can hold an object reference (the remap
// visitor skips values that cannot).

template <class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = [] {
        if constexpr (requires { T::kMinByteSize; })
            return (size_t)T::kMinByteSize;
        else
            return (size_t)1;
    }();
    static constexpr bool kMightContainPPtr = [] {
        if constexpr (requires { T::kMightContainPPtr; })
            return (bool)T::kMightContainPPtr;
        else
            return true;
    }();
};

// The basic values: written as their bytes in the machine's order.
#define QUARN_BASIC_SERIALIZE_TRAITS(Type, Name)                            \
    template <>                                                             \
    struct SerializeTraits<Type>                                            \
    {                                                                       \
        static const char* GetTypeString() { return Name; }                 \
        template <class TransferFunction>                                   \
        static void Transfer(Type& data, TransferFunction& transfer)        \
        {                                                                   \
            transfer.TransferBasicData(data);                               \
        }                                                                   \
        static constexpr bool kIsBasicType = true;                          \
        static constexpr size_t kMinByteSize = sizeof(Type);                \
        static constexpr bool kMightContainPPtr = false;                    \
    };

QUARN_BASIC_SERIALIZE_TRAITS(bool, "bool")
QUARN_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
QUARN_BASIC_SERIALIZE_TRAITS(char, "char")
QUARN_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
QUARN_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
QUARN_BASIC_SERIALIZE_TRAITS(int32_t, "int")
QUARN_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
QUARN_BASIC_SERIALIZE_TRAITS(float, "float")
QUARN_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
QUARN_BASIC_SERIALIZE_TRAITS(double, "double")

#undef QUARN_BASIC_SERIALIZE_TRAITS

// Containers: "Array" with "size" and "data" in the type tree; SInt32 count, then the elements.
template <class Container, class Element, const char* (*Name)()>
struct ContainerSerializeTraits
{
    static const char* GetTypeString() { return Name(); }
    template <class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr = SerializeTraits<Element>::kMightContainPPtr;
};

inline const char* VectorTypeString() { return "vector"; }
inline const char* SetTypeString() { return "set"; }
inline const char* MapTypeString() { return "map"; }
inline const char* StringTypeString() { return "string"; }

template <class T, class A>
struct SerializeTraits<std::vector<T, A>> : ContainerSerializeTraits<std::vector<T, A>, T, VectorTypeString>
{
    static_assert(!std::is_same<T, bool>::value, "std::vector<bool> has no element storage to read into");
};

template <class T>
struct SerializeTraits<dynamic_array<T>> : ContainerSerializeTraits<dynamic_array<T>, T, VectorTypeString>
{
};

template <class T, class A>
struct SerializeTraits<std::list<T, A>> : ContainerSerializeTraits<std::list<T, A>, T, VectorTypeString>
{
};

template <class T, class C, class A>
struct SerializeTraits<std::set<T, C, A>> : ContainerSerializeTraits<std::set<T, C, A>, T, SetTypeString>
{
};

template <class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction>
    static void Transfer(std::map<K, V, C, A>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<K>::kMightContainPPtr || SerializeTraits<V>::kMightContainPPtr;
};

// A map's element: "pair" with "first" and "second".
template <class K, class V>
struct SerializeTraits<std::pair<K, V>>
{
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    static void Transfer(std::pair<K, V>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = SerializeTraits<K>::kMinByteSize + SerializeTraits<V>::kMinByteSize;
    static constexpr bool kMightContainPPtr =
        SerializeTraits<K>::kMightContainPPtr || SerializeTraits<V>::kMightContainPPtr;
};

// Strings of any allocator: SInt32 length, the bytes, then alignment to 4.
template <class Traits, class A>
struct SerializeTraits<std::basic_string<char, Traits, A>>
{
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction>
    static void Transfer(std::basic_string<char, Traits, A>& data, TransferFunction& transfer)
    {
        transfer.TransferStringData(data);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr size_t kMinByteSize = 4;
    static constexpr bool kMightContainPPtr = false;
};

// Containers whose elements lie in one block, so runs of basic values move as one copy.
template <class Container>
struct IsContiguousContainer : std::false_type
{
};
template <class T, class A>
struct IsContiguousContainer<std::vector<T, A>> : std::true_type
{
};
template <class T>
struct IsContiguousContainer<dynamic_array<T>> : std::true_type
{
};

// Sets (and maps) keep their elements const: readers insert, the remap visitor rebuilds.
template <class Container>
struct IsSetContainer : std::false_type
{
};
template <class T, class C, class A>
struct IsSetContainer<std::set<T, C, A>> : std::true_type
{
};

namespace serialize_detail
{
// Resizes a sequence container to n default elements.
template <class T>
void ResizeSequence(dynamic_array<T>& data, size_t n)
{
    if constexpr (std::is_trivially_default_constructible<T>::value)
        data.resize_uninitialized(n);
    else
        data.resize_initialized(n);
}
template <class T, class A>
void ResizeSequence(std::vector<T, A>& data, size_t n)
{
    data.resize(n);
}
template <class T, class A>
void ResizeSequence(std::list<T, A>& data, size_t n)
{
    data.resize(n);
}
}
