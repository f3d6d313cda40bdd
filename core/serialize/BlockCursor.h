#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"

class ResourceImage;

// The resource images of the serialized file a cursor reads from (none for other readers).
struct ResourceImageGroup
{
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
};

// Reads values in place from the locked block of a CacheReaderBase, within the byte range of one
// object. A value that crosses the block end takes the slow path. A read outside the range (or
// past the reader's length) logs
//   "The file '<path>' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! <end> <op> <limit>]"
// once per failing test, sets the error state, and from then on every read yields zero bytes
// and Seek no longer moves. Holds exactly one block locked between Init and Finish; the reader
// must outlive the cursor.
class BlockReadCursor
{
public:
    BlockReadCursor();
    ~BlockReadCursor();
    BlockReadCursor(const BlockReadCursor&) = delete;
    BlockReadCursor& operator=(const BlockReadCursor&) = delete;

    // Limits reads to [position, position + size). The first block's end is clamped to that
    // range end; blocks reached later are not clamped.
    void Init(CacheReaderBase& reader, size_t position, size_t size);
    void Seek(size_t position);
    // The absolute position; releases the block.
    size_t Finish();

    size_t GetPosition() const { return (size_t)(m_Current - m_BlockStart) + (size_t)m_Block * m_BlockSize; }
    bool HasError() const { return (m_Error & 1) != 0; }

    uint8_t ReadByte() { return ReadValue<uint8_t>(); }
    int16_t ReadSInt16() { return ReadValue<int16_t>(); }
    uint16_t ReadUInt16() { return ReadValue<uint16_t>(); }
    int32_t ReadSInt32() { return ReadValue<int32_t>(); }
    uint32_t ReadUInt32() { return ReadValue<uint32_t>(); }
    float ReadFloat() { return ReadValue<float>(); }

    // A run of any length; whole blocks are read straight from the reader.
    void Read(void* destination, size_t size);
    void Skip(size_t size);
    // The next size bytes in place when the locked block holds them all (the cursor then stands
    // past them), else null and the cursor stays: the caller reads them with Read.
    const uint8_t* TakeInBlock(size_t size)
    {
        if (m_BlockEnd - m_Current < (ptrdiff_t)size)
            return nullptr;
        const uint8_t* bytes = m_Current;
        m_Current += size;
        return bytes;
    }
    // Moves on to the next multiple of 4 (block sizes are multiples of 4); no bounds check.
    void Align4() { m_Current = m_BlockStart + (((size_t)(m_Current - m_BlockStart) + 3) & ~(size_t)3); }

    void CheckBounds(size_t position, size_t size)
    {
        // Inside the range, and the range inside the file as it was at Init: nothing to report.
        if (m_Error == 0 && position >= m_RangeStart && position <= m_RangeEnd && size <= m_RangeEnd - position &&
            m_RangeEnd <= m_FileLengthAtInit)
            return;
        CheckBoundsSlow(position, size);
    }

    void SetResourceImages(const ResourceImageGroup& images) { m_ResourceImages = images; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }
    CacheReaderBase* GetReader() const { return m_Reader; }
    // The end of the range given to Init.
    size_t GetRangeEnd() const { return m_RangeEnd; }

    // Resource-image reads: the bytes of an array stored in a companion file of the serialized
    // file. Selects the image read: 0 "resG" (the default), 1 "res", 2 "resS".
    void SetActiveResourceImage(int kind) { m_ActiveResourceImage = kind; }
    // The address of size bytes at offset in the active image, valid while the image lives. When
    // the image is missing (or holds no data) or the bytes lie outside it, logs
    // "Resource image for '<path>' couldn't be loaded!" and gives null.
    const uint8_t* GetResourceImageData(size_t offset, size_t size);

private:
    template <typename T>
    T ReadValue()
    {
        T value;
        if (m_BlockEnd - m_Current >= (ptrdiff_t)sizeof(T))
        {
            std::memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            ReadAcrossBlocks(&value, sizeof(T));
        }
        return value;
    }

    void CheckBoundsSlow(size_t position, size_t size);
    void ReadAcrossBlocks(void* destination, size_t size);
    void LockBlock(int block);

    uint8_t* m_Current;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Reader;
    int m_Block;                // -1 when no block is locked
    size_t m_BlockSize;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    // The reader's length when Init ran (a reader's length never shrinks while it is read).
    size_t m_FileLengthAtInit;
    uint8_t m_Error;
    ResourceImageGroup m_ResourceImages;
    int m_ActiveResourceImage;
};

// Writes values in place into the locked block of a CacheWriterBase. A write that would fill the
// block exactly takes the slow path, so the cursor never rests at a block end. The writer must
// outlive the cursor.
class BlockWriteCursor
{
public:
    BlockWriteCursor();
    BlockWriteCursor(const BlockWriteCursor&) = delete;
    BlockWriteCursor& operator=(const BlockWriteCursor&) = delete;

    void Init(CacheWriterBase& writer);
    // The number of bytes written so far.
    size_t GetPosition() const { return (size_t)(m_Current - m_BlockStart) + (size_t)m_Block * m_Writer->GetCacheSize(); }
    // Releases the block and tells the writer the final size; the writer's answer (true when it
    // kept the data).
    bool Complete();

    void WriteByte(uint8_t value) { WriteValue(value); }
    void WriteSInt16(int16_t value) { WriteValue(value); }
    void WriteUInt16(uint16_t value) { WriteValue(value); }
    void WriteSInt32(int32_t value) { WriteValue(value); }
    void WriteUInt32(uint32_t value) { WriteValue(value); }
    void WriteFloat(float value) { WriteValue(value); }

    void Write(const void* source, size_t size);
    // Pads with zero bytes up to the next multiple of 4.
    void Align4();

private:
    template <typename T>
    void WriteValue(T value)
    {
        if (m_BlockEnd - m_Current > (ptrdiff_t)sizeof(T))
        {
            std::memcpy(m_Current, &value, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            WriteAcrossBlocks(&value, sizeof(T));
        }
    }

    void WriteAcrossBlocks(const void* source, size_t size);

    uint8_t* m_Current;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    int m_Block;
    CacheWriterBase* m_Writer;
};
