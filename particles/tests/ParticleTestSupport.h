/*
 * Round-trips a value through the binary write and read transfers, so tests can compare what went
 * in with what came back. One helper joins the writer's blocks into a single byte vector, another
 * cuts such a vector into blocks of the same size and reads it, and the last chains both and
 * expects success.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"

// A value's binary form through the write walk.
template <class T>
std::vector<uint8_t> WriteParticleValue(T& value)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    transfer.Transfer(value, "value");
    transfer.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer keeps its output in separate blocks, so they are joined here. With 256-byte
    // blocks, 300 bytes would copy as 256 and then 44.
    for (size_t at = 0; at < bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + at, writer.GetCacheBlocks()[at / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - at));
    return bytes;
}

// Reads bytes into out through the read walk (and its clamps); false on a read error or when the
// walk did not consume every byte.
template <class T>
bool ReadParticleValue(T& out, const std::vector<uint8_t>& bytes)
{
    const size_t blockSize = BlockMemoryCacheWriter::kBlockSize;
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> blocks;
    // The second condition lets empty input in once, so the reader still gets one zeroed block;
    // the break then ends the loop.
    for (size_t at = 0; at < bytes.size() || at == 0; at += blockSize)
    {
        storage.emplace_back(blockSize, 0);
        if (!bytes.empty())
            std::memcpy(storage.back().data(), bytes.data() + at, std::min(blockSize, bytes.size() - at));
        if (bytes.empty())
            break;
    }
    for (std::vector<uint8_t>& block : storage)
        blocks.push_back(block.data());
    MemoryCacherReadBlocks reader(blocks.data(), bytes.size(), blockSize);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    transfer.Transfer(out, "value");
    const bool error = transfer.GetCursor().HasError();
    return !error && transfer.GetCursor().Finish() == bytes.size();
}

template <class T>
void WriteThenRead(T& value, T& out)
{
    EXPECT_TRUE(ReadParticleValue(out, WriteParticleValue(value)));
}
