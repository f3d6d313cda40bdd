#pragma once

#include <cstdint>
#include <utility>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"
#include "foundation/DynamicArray.h"

// Maps the instance IDs of object references during a remap walk.
class GenerateIDFunctor
{
public:
    // Given a reference's instance ID (0 for an empty reference) and the meta flags in force,
    // returns the ID the reference should hold.
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

// The visitor that hands every object reference of a field walk to a GenerateIDFunctor and, with
// write-back on, stores the answer in the reference (unresolved). Values that cannot hold a
// reference are not visited at all; counts, sizes and other fields are untouched. A field visited
// with meta flags pushes them (ORed with the flags in force) for the length of its walk, so the
// functor sees the flags of the field and of every enclosing field. The functor is not owned.
class PPtrRemapTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = true;
    static constexpr bool kIsTypeTree = false;

    PPtrRemapTransfer(uint32_t options, GenerateIDFunctor* functor, bool writeBack);

    uint32_t GetOptions() const { return m_Options; }
    bool IsWritingPPtr() const { return m_WriteBack; }
    uint32_t GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T>
    void TransferBasicData(T&)
    {
    }

    template <class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        if constexpr (SerializeTraits<Element>::kMightContainPPtr)
        {
            if constexpr (IsSetContainer<Container>::value)
            {
                // Set elements are const: rebuild the set from remapped copies.
                Container remapped;
                for (const Element& element : data)
                {
                    Element copy = element;
                    Transfer(copy, "data");
                    remapped.insert(std::move(copy));
                }
                if (m_WriteBack)
                    data.swap(remapped);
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
        typedef typename Map::key_type Key;
        typedef typename Map::mapped_type Value;
        if constexpr (SerializeTraits<Key>::kMightContainPPtr)
        {
            Map remapped;
            for (const auto& element : data)
            {
                std::pair<Key, Value> copy(element.first, element.second);
                Transfer(copy.first, "first");
                Transfer(copy.second, "second");
                remapped.insert(std::move(copy));
            }
            if (m_WriteBack)
                data.swap(remapped);
        }
        else if constexpr (SerializeTraits<Value>::kMightContainPPtr)
        {
            for (auto& element : data)
                Transfer(element.second, "second");
        }
    }

    template <class String>
    void TransferStringData(String&)
    {
    }

    // Hands the ID to the functor with the flags in force; stores the answer when writing back.
    void TransferPPtr(int32_t& instanceID)
    {
        int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
        if (m_WriteBack)
            instanceID = remapped;
    }

    void TransferTypelessDataSize(int32_t&, const char*, uint32_t = kNoTransferFlags) {}
    void TransferTypelessDataBytes(int32_t, void*, uint32_t = kNoTransferFlags) {}
    void Align() {}
    void AddMetaFlag(uint32_t) {}
    void SetVersion(int) {}

    // Pushes (flags | flags in force) and makes it the flags in force.
    void PushMetaFlag(uint32_t flags)
    {
        m_CurrentMetaFlags |= flags;
        m_MetaFlagStack.push_back(m_CurrentMetaFlags);
    }
    // Drops the top; the new top is in force.
    void PopMetaFlag()
    {
        m_MetaFlagStack.pop_back();
        m_CurrentMetaFlags = m_MetaFlagStack.back();
    }
    // The depth of the flag stack (1 when no flagged field is being visited).
    size_t GetMetaFlagDepth() const { return m_MetaFlagStack.size(); }

private:
    uint32_t m_Options;
    GenerateIDFunctor* m_Functor;
    dynamic_array<uint32_t> m_MetaFlagStack;
    uint32_t m_CurrentMetaFlags;
    bool m_WriteBack;
};
