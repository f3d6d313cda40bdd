/*
 * Moves values between callers and fixed-size blocks locked one at a time in a reader or writer.
 * Both cursors derive their absolute position from the current pointer, the block start and the
 * block index, so these must change together. Requests that the locked block cannot satisfy leave
 * the inline fast paths and come here, where the reading side checks bounds before it changes
 * blocks. A read error lasts until the next Init.
 */
#include "core/serialize/BlockCursor.h"

#include <cstdint>

#include "core/serialize/ResourceImage.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"

BlockReadCursor::BlockReadCursor()
    : m_Current(nullptr), m_BlockStart(nullptr), m_BlockEnd(nullptr), m_Reader(nullptr), m_Block(-1), m_BlockSize(0),
      m_RangeStart(0), m_RangeEnd(0), m_FileLengthAtInit(0), m_Error(0), m_ActiveResourceImage(0)
{
}

BlockReadCursor::~BlockReadCursor()
{
    if (m_Block != -1)
        m_Reader->UnlockCacheBlock(m_Block);
}

void BlockReadCursor::LockBlock(int block)
{
    m_Reader->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
    m_Block = block;
    m_Current = m_BlockStart;
}

void BlockReadCursor::Init(CacheReaderBase& reader, size_t position, size_t size)
{
    if (m_Block != -1)
        m_Reader->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Reader = &reader;
    m_BlockSize = reader.GetCacheSize();
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_FileLengthAtInit = reader.GetFileLength();
    m_Error = 0;

    int block = (int)(position / m_BlockSize);
    LockBlock(block);
    size_t blockBegin = (size_t)block * m_BlockSize;
    // With 256-byte blocks, position 300 and size 50, block 1 begins at 256 and the range ends at
    // 350, so the view is cut to 94 bytes. Reads beyond them then leave the fast path and meet the
    // bounds check.
    size_t validToRangeEnd = m_RangeEnd > blockBegin ? m_RangeEnd - blockBegin : 0;
    if ((size_t)(m_BlockEnd - m_BlockStart) > validToRangeEnd)
        m_BlockEnd = m_BlockStart + validToRangeEnd;
    // Seek(position) with the block it would find already locked.
    CheckBounds(position, 0);
    if (!m_Error)
        m_Current = m_BlockStart + (position - blockBegin);
}

void BlockReadCursor::Seek(size_t position)
{
    CheckBounds(position, 0);
    if (m_Error)
        return;
    int block = (int)(position / m_BlockSize);
    // Staying in the same block keeps its lock, and with it the shortened end that Init may have
    // set.
    if (block != m_Block)
    {
        if (m_Block != -1)
            m_Reader->UnlockCacheBlock(m_Block);
        LockBlock(block);
    }
    m_Current = m_BlockStart + (position - (size_t)block * m_BlockSize);
}

size_t BlockReadCursor::Finish()
{
    // Taken before the pointers it is computed from are cleared. The check below also catches a
    // cursor that Align4 moved past the range.
    size_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Block != -1)
        m_Reader->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Current = m_BlockStart = m_BlockEnd = nullptr;
    return position;
}

void BlockReadCursor::CheckBoundsSlow(size_t position, size_t size)
{
    if (m_Error)
        return;
    // Saturates instead of wrapping, so a huge size cannot appear to end inside the range.
    size_t end = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    size_t fileLength = m_Reader->GetFileLength();
    const char* const format =
        "The file '%s' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! %zu %s %zu]";
    if (end > fileLength)
    {
        LogMessage(FormatString(format, m_Reader->GetPathName().c_str(), end, ">", fileLength).c_str(), 0, "",
                   __LINE__, kLogModeError2, 0, 0);
        m_Error |= 1;
    }
    if (end > m_RangeEnd)
    {
        LogMessage(FormatString(format, m_Reader->GetPathName().c_str(), end, ">", m_RangeEnd).c_str(), 0, "",
                   __LINE__, kLogModeError2, 0, 0);
        m_Error |= 1;
    }
    if (position < m_RangeStart)
    {
        LogMessage(FormatString(format, m_Reader->GetPathName().c_str(), end, "<", m_RangeStart).c_str(), 0, "",
                   __LINE__, kLogModeError2, 0, 0);
        m_Error |= 1;
    }
    // From now on no byte is left in the block view, so every read takes the slow path, which
    // yields zeros in the error state.
    if (m_Error)
        m_BlockEnd = m_Current;
}

// Handles a run that crosses at most one block boundary; size must not exceed a block, because the
// second part is copied from a single block.
void BlockReadCursor::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = (uint8_t*)destination;
    size_t position = GetPosition();
    CheckBounds(position, size);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }
    // The cursor may rest at the end of its block, or beyond it after a direct read; this locks
    // the block that holds the position.
    Seek(position);
    ptrdiff_t available = m_BlockEnd - m_Current;
    size_t first = available <= 0 ? 0 : ((size_t)available < size ? (size_t)available : size);
    std::memcpy(out, m_Current, first);
    if (first < size)
    {
        // Seeking to the end of the run locks the next block and also places the cursor. With
        // 256-byte blocks, 4 bytes at 254 take 2 from block 0 and 2 from block 1, and the cursor
        // ends at 258.
        Seek(position + size);
        std::memcpy(out + first, m_BlockStart, size - first);
    }
    else
    {
        m_Current += size;
    }
}

void BlockReadCursor::Read(void* destination, size_t size)
{
    if (m_BlockEnd - m_Current >= (ptrdiff_t)size)
    {
        std::memcpy(destination, m_Current, size);
        m_Current += size;
        return;
    }

    uint8_t* out = (uint8_t*)destination;
    size_t position = GetPosition();
    CheckBounds(position, size);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }

    size_t remaining = size;
    // The run is split into head, whole blocks and tail. With 256-byte blocks, 700 bytes from
    // position 200 become 56 up to the boundary, 512 read directly and 132 through the block view.
    size_t inBlock = position % m_BlockSize;
    if (inBlock != 0)
    {
        size_t part = m_BlockSize - inBlock < remaining ? m_BlockSize - inBlock : remaining;
        ReadAcrossBlocks(out, part);
        out += part;
        position += part;
        remaining -= part;
    }

    size_t fileLength = m_Reader->GetFileLength();
    size_t limit = position + remaining < fileLength ? position + remaining : fileLength;
    size_t wholeBlocks = limit > position ? (limit - position) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        size_t bytes = wholeBlocks * m_BlockSize;
        m_Reader->DirectRead(out, position, bytes);
        // The cursor now stands past its locked block; the next read that needs bytes seeks
        // (the position stays exact: it is computed from current, block start and block index).
        m_Current += bytes;
        out += bytes;
        position += bytes;
        remaining -= bytes;
    }

    while (remaining > 0)
    {
        size_t part = remaining < m_BlockSize ? remaining : m_BlockSize;
        ReadAcrossBlocks(out, part);
        out += part;
        remaining -= part;
    }
}

void BlockReadCursor::Skip(size_t size)
{
    // The sign is tested first because the current pointer can lie past the block end after a
    // direct read, and a negative distance cast to size_t would look enormous.
    if (m_BlockEnd - m_Current >= 0 && (size_t)(m_BlockEnd - m_Current) >= size)
    {
        m_Current += size;
        return;
    }
    size_t position = GetPosition();
    Seek(size > SIZE_MAX - position ? SIZE_MAX : position + size);
}

const uint8_t* BlockReadCursor::GetResourceImageData(size_t offset, size_t size)
{
    const ResourceImage* image = m_ActiveResourceImage >= 0 && m_ActiveResourceImage < 3
                                     ? m_ResourceImages.images[m_ActiveResourceImage]
                                     : nullptr;
    // The offset is tested before the subtraction, which therefore cannot wrap.
    if (image == nullptr || image->GetData() == nullptr || offset > image->GetSize() ||
        size > image->GetSize() - offset)
    {
        EngineString path = m_Reader != nullptr ? m_Reader->GetPathName() : EngineString();
        LogMessage(("Resource image for '" + path + "' couldn't be loaded!").c_str(), 0, "", __LINE__, kLogModeError,
                   0, 0);
        return nullptr;
    }
    return image->GetData() + offset;
}

BlockWriteCursor::BlockWriteCursor()
    : m_Current(nullptr), m_BlockStart(nullptr), m_BlockEnd(nullptr), m_Block(-1), m_Writer(nullptr)
{
}

void BlockWriteCursor::Init(CacheWriterBase& writer)
{
    m_Writer = &writer;
    m_Block = 0;
    m_Writer->LockCacheBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Current = m_BlockStart;
}

bool BlockWriteCursor::Complete()
{
    // The position depends on m_Block, so it is taken before the index is reset. The block is
    // released before the writer finishes, since finishing may free blocks.
    size_t position = GetPosition();
    m_Writer->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return m_Writer->CompleteWriting(position);
}

// Fills the current block, then puts the rest at the start of the next, so size may be at most one
// block. With 256-byte blocks, 10 bytes at 250 put 6 in block 0 and 4 in block 1. A run ending
// exactly on the boundary still locks the next block, with nothing left to copy.
void BlockWriteCursor::WriteAcrossBlocks(const void* source, size_t size)
{
    const uint8_t* in = (const uint8_t*)source;
    size_t blockSize = m_Writer->GetCacheSize();
    size_t position = GetPosition();
    size_t available = (size_t)(m_BlockEnd - m_Current);
    size_t first = available < size ? available : size;
    std::memcpy(m_Current, in, first);

    size_t target = position + size;
    int block = (int)(target / blockSize);
    if (block != m_Block)
    {
        m_Writer->UnlockCacheBlock(m_Block);
        m_Writer->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
        m_Block = block;
    }
    m_Current = m_BlockStart + (target - (size_t)block * blockSize);
    std::memcpy(m_BlockStart, in + first, size - first);
}

void BlockWriteCursor::Write(const void* source, size_t size)
{
    if (m_BlockEnd - m_Current > (ptrdiff_t)size)
    {
        std::memcpy(m_Current, source, size);
        m_Current += size;
        return;
    }
    const uint8_t* in = (const uint8_t*)source;
    size_t blockSize = m_Writer->GetCacheSize();
    while (size > 0)
    {
        size_t part = size < blockSize ? size : blockSize;
        WriteAcrossBlocks(in, part);
        in += part;
        size -= part;
    }
}

void BlockWriteCursor::Align4()
{
    // Unsigned: block start − current is never positive, and its residue modulo 4 is the padding.
    size_t padding = (size_t)(uintptr_t)(m_BlockStart - m_Current) % 4;
    // At 6 bytes into the block the difference is -6, whose unsigned residue is 2, so two zeros
    // bring the cursor to 8.
    for (size_t i = 0; i < padding; ++i)
        WriteByte(0);
}
