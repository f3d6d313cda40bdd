#pragma once

// Runs the settings managers' field walks through the engine's transfer visitors: an object's
// stored bytes (write entry point), reading stored bytes into an object (read entry point), its
// type tree as text, and a byte builder for fixtures written by hand in the stored form.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"

namespace testtransfer
{
typedef std::vector<uint8_t> ByteVector;

inline ByteVector WriteObject(Object& object, uint32_t options = 0)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, options);
    object.SerializeWrite(transfer);
    transfer.Complete();
    ByteVector bytes(writer.GetFileLength());
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

struct ReadResult
{
    size_t consumed;
    bool error;
};

// Reads `bytes` into the object in blocks of `blockSize` (a multiple of 4).
inline ReadResult ReadObject(Object& object, const ByteVector& bytes, size_t blockSize = 64, uint32_t options = 0)
{
    std::vector<ByteVector> storage;
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < bytes.size() || storage.empty(); offset += blockSize)
    {
        storage.emplace_back(blockSize, 0);
        if (offset < bytes.size())
            std::memcpy(storage.back().data(), bytes.data() + offset, std::min(blockSize, bytes.size() - offset));
    }
    for (ByteVector& block : storage)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks reader(blocks.data(), bytes.size(), blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    object.SerializeRead(transfer);
    const bool error = transfer.GetCursor().HasError();
    return ReadResult{transfer.GetCursor().Finish(), error};
}

// One line per node: indentation by depth, name, type, meta flags in hex without the alignment
// bits, " vN" for a version other than 1 and " align" for a node the binary form pads after.
// The inner nodes of strings are left out.
inline void DescribeNode(const TypeTree& node, int depth, std::string& text)
{
    char flags[32];
    std::snprintf(flags, sizeof(flags), " 0x%x", node.m_MetaFlag & ~(uint32_t)(kMetaFlagAlignBytes | kMetaFlagAnyChildAligns));
    text += std::string((size_t)depth * 2, ' ') + node.m_Name.c_str() + " " + node.m_Type.c_str() + flags;
    if (node.m_Version != 1)
        text += " v" + std::to_string(node.m_Version);
    if (node.m_MetaFlag & kMetaFlagAlignBytes)
        text += " align";
    text += "\n";
    if (std::strcmp(node.m_Type.c_str(), "string") == 0)
        return;
    for (const TypeTree& child : node.m_Children)
        DescribeNode(child, depth + 1, text);
}

inline std::string DescribeTypeTree(Object& object)
{
    TypeTree root;
    TypeTreeTransfer transfer(root, 0, nullptr, 0);
    object.SerializeTypeTree(transfer);
    std::string text;
    DescribeNode(root, 0, text);
    return text;
}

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
    ByteVector data;

private:
    Bytes& Raw(const void* p, size_t n)
    {
        data.insert(data.end(), (const uint8_t*)p, (const uint8_t*)p + n);
        return *this;
    }
};
}
