#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "foundation/MemoryLabel.h"
#include "foundation/StlAllocator.h"

// A type description of one serialized class: a tree of nodes, one per field the class's field
// walk visits, each with its field name, type name, byte size of its binary form, alignment
// marks, layout version and meta flags. Built by TypeTreeTransfer; nodes and their texts live
// under label "TypeTree".

typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTypeTree, 16>> TypeTreeString;

// Meta flags a field walk passes with each field. A child node starts with its parent's flags
// (kMetaFlagAnyChildAligns excepted) ORed with its own.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kMetaFlagHideInEditor = 0x1,        // the "Array" of strings, m_Name, component references
    kMetaFlagNotEditable = 0x10,
    kMetaFlagStrongPPtr = 0x40,         // references within one hierarchy; followed by the ID collector
    kMetaFlagCheckBox = 0x100,          // m_Enabled of behaviours
    kMetaFlagSimpleEditor = 0x800,
    kMetaFlagAlignBytes = 0x4000,       // the binary form pads to a multiple of 4 after this field
    kMetaFlagAnyChildAligns = 0x8000,   // some descendant carries kMetaFlagAlignBytes
    kMetaFlagHierarchyLink = 0x10000,   // component, game object and parent references
    kMetaFlagVectorValue = 0x200000,    // the node of a vector, quaternion or colour value
    kMetaFlagBitField = 0x400000,       // bit-field words
    kMetaFlagDontAnimate = 0x800000,    // lightmap fields
};

// The options word every visitor carries; field walks may test it.
enum TransferOptions : uint32_t
{
    kTransferNoOptions = 0,
    kReadWriteFromSerializedFile = 0x1,   // references travel as (m_FileID, m_PathID) of the file
    kSerializedFileForReading = 0x100,    // set on every file opened for reading
    kTransferObjectCopy = 0x4000,         // a copy between two live objects
    kThreadedLoadTransfer = 0x800000,     // the object was created for the loading thread
    kBuiltinResourcesFile = 0x1000000,    // the file is a built-in resource file
};

class TypeTree
{
public:
    typedef std::list<TypeTree, StlAllocator<TypeTree, kMemTypeTree, 16>> TypeTreeList;

    // A new node: no children, empty names, byte size -1, index -1, not an array, version 1,
    // no flags, byte offset -1, no data address.
    TypeTree();
    // Takes the children (deep), names, byte size, index, array mark, version and meta flags;
    // offset and address start as in a new node. The copied children point at the copy.
    TypeTree(const TypeTree& other);
    // The same fields as the copy; the target's byte offset and data address stay as they were.
    TypeTree& operator=(const TypeTree& other);
    ~TypeTree() = default;

    // Frees all descendants with their texts.
    void DeleteChildren() { m_Children.clear(); }

    // Follows a dot-separated path of field names child by child ("m_LocalPosition.x"), taking at
    // each level the first child of that name; an empty component matches only an empty name.
    // Null when a component is missing. Valid while the tree is not changed.
    const TypeTree* FindByPath(const char* path) const;
    TypeTree* FindByPath(const char* path) { return const_cast<TypeTree*>(((const TypeTree*)this)->FindByPath(path)); }

    // True when byte size, field name, type name, version and the kMetaFlagAlignBytes bit agree and
    // the children agree pairwise in order. Index, array mark, other flags, offsets and addresses
    // are not compared.
    static bool Equals(const TypeTree& a, const TypeTree& b);

    TypeTreeList m_Children;
    TypeTree* m_Father;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    int32_t m_IsArray;
    int32_t m_Version;
    uint32_t m_MetaFlag;
    int32_t m_ByteOffset;
    void* m_DataAddress;

private:
    void CopyFieldsFrom(const TypeTree& other);
};
