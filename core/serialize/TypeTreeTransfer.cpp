/*
 * Records a type tree while an object's fields are walked. BuildObjectTypeTree empties the tree
 * and starts the walk; each field then opens a node, gets its size or children, and is closed. The
 * cursor m_Current links the calls: BeginNode moves it down to the new node and EndNode back up to
 * the father, so the two must pair up.
 */
#include "core/serialize/TypeTreeTransfer.h"

#include "core/ClassRegistry.h"
#include "core/Object.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, uint32_t options, const void* objectStart, size_t objectSize)
    : m_Options(options), m_Root(&root), m_Current(nullptr), m_ObjectStart((const uint8_t*)objectStart),
      m_ObjectSize(objectSize), m_NodeCount(0)
{
}

void TypeTreeTransfer::BeginNode(const char* name, const char* typeName, const void* dataAddress, uint32_t metaFlags)
{
    TypeTree* node;
    if (m_Current == nullptr)
    {
        node = m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        m_Current->m_Children.emplace_back();
        node = &m_Current->m_Children.back();
        node->m_Father = m_Current;
        // A child inherits the flags its father has at this moment. The mask drops the mark that
        // an earlier aligned sibling left on the father, which says nothing about the new node's
        // own children.
        node->m_MetaFlag = (m_Current->m_MetaFlag | metaFlags) & ~(uint32_t)kMetaFlagAnyChildAligns;
    }
    node->m_Name = name;
    node->m_Type = typeName;
    node->m_ByteSize = 0;
    node->m_Index = m_NodeCount++;
    node->m_DataAddress = const_cast<void*>(dataAddress);
    if (dataAddress != nullptr && m_ObjectStart != nullptr)
    {
        const uint8_t* address = (const uint8_t*)dataAddress;
        // Sample elements of containers are temporaries, so their addresses fall outside the
        // object and set no offset.
        if (address >= m_ObjectStart && (size_t)(address - m_ObjectStart) < m_ObjectSize)
            node->m_ByteOffset = (int32_t)(address - m_ObjectStart);
    }
    m_Current = node;
}

void TypeTreeTransfer::EndNode()
{
    TypeTree* closed = m_Current;
    TypeTree* father = closed->m_Father;
    m_Current = father;
    if (father == nullptr)
        return;
    // A size of -1 sticks all the way up; otherwise sizes add, so three 4-byte fields give 12.
    if (closed->m_ByteSize == -1 || father->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += closed->m_ByteSize;
    if (closed->m_MetaFlag & kMetaFlagAnyChildAligns)
        father->m_MetaFlag |= kMetaFlagAnyChildAligns;
}

void TypeTreeTransfer::BeginArrayNode(const char* name, const char* typeName, const void* dataAddress,
                                      uint32_t metaFlags)
{
    BeginNode(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    BeginNode("size", "int", dataAddress, kNoTransferFlags);
    m_Current->m_ByteSize = 4;
    EndNode();
}

void TypeTreeTransfer::EndArrayNode()
{
    // Replaces the sum of the 4-byte count and one sample element, since the number of elements
    // varies; EndNode then hands the -1 to the father.
    m_Current->m_ByteSize = -1;
    EndNode();
}

void TypeTreeTransfer::Align()
{
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_MetaFlag |= kMetaFlagAlignBytes;
    m_Current->m_MetaFlag |= kMetaFlagAnyChildAligns;
}

void TypeTreeTransfer::TransferPPtr(int32_t& instanceID)
{
    int32_t fileID = 0, pathID = 0;
    Transfer(fileID, "m_FileID", kMetaFlagHideInEditor);
    Transfer(pathID, "m_PathID", kMetaFlagHideInEditor);
}

void TypeTreeTransfer::TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags)
{
    BeginArrayNode(name, "TypelessData", nullptr, metaFlags);
    BeginNode("data", "UInt8", nullptr, metaFlags);
    m_Current->m_ByteSize = 1;
    EndNode();
    EndArrayNode();
    Align();
}

void BuildObjectTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    // BeginNode fills the root in place and only appends children, so a tree used before must be
    // emptied first.
    tree = TypeTree();
    tree.m_ByteOffset = -1;
    tree.m_DataAddress = nullptr;
    const ClassRecord* record = FindObjectClass(object.GetClassID());
    TypeTreeTransfer transfer(tree, options, &object, record != nullptr ? record->size : 0);
    object.SerializeTypeTree(transfer);
}
