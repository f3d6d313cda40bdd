/*
 * Collects written data in separately allocated blocks, added when first locked and trimmed once
 * the final size is known. Growing the list does not move the blocks, so addresses already handed
 * out stay valid.
 */
#include "core/serialize/CacheWriter.h"

#include "foundation/Log.h"
#include "foundation/Memory.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemoryLabel label)
    : m_Size(0), m_LockCount(0), m_Label(label), m_Blocks(label)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

int BlockMemoryCacheWriter::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    while (m_Blocks.size() < (size_t)block + 1)
        m_Blocks.push_back((uint8_t*)QUARN_MALLOC_ALIGNED(m_Label, kBlockSize, 16));
    *start = m_Blocks[block];
    *end = *start + kBlockSize;
    return ++m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    // The added one keeps the block that holds the end position: a size of exactly two blocks
    // keeps three.
    size_t keep = size / kBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    return true;
}
