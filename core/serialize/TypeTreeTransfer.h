#pragma once

#include <cstddef>
#include <cstdint>

#include "core/serialize/SerializeTraits.h"
#include "core/serialize/TypeTree.h"

class Object;

// The visitor that records a field walk as a type tree: one node per field with its names, the
// byte size of its binary form (-1 when it varies), alignment marks, versions and meta flags, and
// the field's address and offset inside the walked object. Reads and changes nothing of the
// walked object. The tree belongs to the caller and must outlive the visitor.
class TypeTreeTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsTypeTree = true;

    // objectStart and objectSize bound the walked object (null and 0 when unknown): fields inside
    // it get their byte offset.
    TypeTreeTransfer(TypeTree& root, uint32_t options, const void* objectStart, size_t objectSize);

    uint32_t GetOptions() const { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferFlags)
    {
        BeginNode(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = kNoTransferFlags)
    {
        BeginNode(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }

    template <class T>
    void TransferBasicData(T&)
    {
        m_Current->m_ByteSize = (int32_t)sizeof(T);
    }

    template <class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        BeginArrayNode("Array", "Array", &data, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayNode();
    }

    template <class Map>
    void TransferSTLStyleMap(Map& data, uint32_t metaFlags = kNoTransferFlags)
    {
        std::pair<typename Map::key_type, typename Map::mapped_type> element{};
        BeginArrayNode("Array", "Array", &data, metaFlags);
        Transfer(element, "data");
        EndArrayNode();
    }

    // A string's "Array" carries kMetaFlagHideInEditor; the alignment is recorded in the string node.
    template <class String>
    void TransferStringData(String& data)
    {
        BeginArrayNode("Array", "Array", &data, kMetaFlagHideInEditor);
        char element = 0;
        Transfer(element, "data");
        EndArrayNode();
        Align();
    }

    // An object reference: "m_FileID" and "m_PathID", 4 bytes each, meta flag 1.
    void TransferPPtr(int32_t& instanceID);

    // A raw byte block: "TypelessData" (array) with "size" and "data", then an alignment point in
    // the parent. The bytes call adds nothing.
    void TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags = kNoTransferFlags);
    void TransferTypelessDataBytes(int32_t size, void* data, uint32_t metaFlags = kNoTransferFlags) {}

    // Flags the current node's last child with kMetaFlagAlignBytes and the node with
    // kMetaFlagAnyChildAligns; nothing when the node has no child.
    void Align();
    // Adds flags to the node being filled (and so to the children it gets afterwards).
    void AddMetaFlag(uint32_t flags) { m_Current->m_MetaFlag |= flags; }
    void SetVersion(int version) { m_Current->m_Version = version; }

    void BeginNode(const char* name, const char* typeName, const void* dataAddress, uint32_t metaFlags);
    void EndNode();
    void BeginArrayNode(const char* name, const char* typeName, const void* dataAddress, uint32_t metaFlags);
    void EndArrayNode();

    // The node being filled; null before the root is opened and after it is closed.
    TypeTree* GetCurrentNode() const { return m_Current; }

private:
    uint32_t m_Options;
    TypeTree* m_Root;
    TypeTree* m_Current;
    const uint8_t* m_ObjectStart;
    size_t m_ObjectSize;
    int32_t m_NodeCount;
};

// Resets the tree to a new node and fills it with the object's type tree: root "Base" typed with
// the class name, the object's address and its class's instance size bounding the offsets.
void BuildObjectTypeTree(Object& object, TypeTree& tree, uint32_t options);
