/*
 * Reads the parts of the binary encoding that do not depend on a field's type: checked counts,
 * object references, raw byte blocks and resource-image lookups. All of them advance one shared
 * cursor, so calls must follow the order of the data, a block's size before its bytes.
 */
#include "core/serialize/BinaryReadTransfer.h"

#include "core/PPtr.h"

int32_t BinaryReadTransfer::ReadCount(size_t minElementBytes)
{
    int32_t count = m_Cursor.ReadSInt32();
    if (count == 0)
        return 0;
    size_t position = m_Cursor.GetPosition();
    size_t rangeEnd = m_Cursor.GetRangeEnd();
    size_t remaining = rangeEnd > position ? rangeEnd - position : 0;
    // A negative count is taken as its unsigned 32-bit value, which no range can hold.
    uint64_t needed = (uint64_t)(uint32_t)count * (uint64_t)(minElementBytes > 0 ? minElementBytes : 1);
    // With 10 bytes left, 3 elements of at least 4 bytes need 12 and are refused, while 2 need 8
    // and pass.
    if (count < 0 || needed > remaining)
    {
        m_Cursor.CheckBounds(position, needed > SIZE_MAX ? SIZE_MAX : (size_t)needed);
        return 0;
    }
    return count;
}

void BinaryReadTransfer::TransferPPtr(int32_t& instanceID)
{
    // Both words are consumed in either mode; skipping the unused second one would shift every
    // later field.
    int32_t fileID = m_Cursor.ReadSInt32();
    int32_t pathID = m_Cursor.ReadSInt32();
    if (m_Options & kReadWriteFromSerializedFile)
        instanceID = FileAndPathIDToInstanceID(fileID, pathID);
    else
        instanceID = fileID;
}

void BinaryReadTransfer::TransferTypelessDataSize(int32_t& size, const char* name, uint32_t metaFlags)
{
    if (m_ResourceImageMode)
    {
        ReadResourceImageReference(1);
        // A size of 0 makes the following TransferTypelessDataBytes return before it reads or
        // aligns, as the block's bytes are not in this stream.
        size = 0;
        return;
    }
    size = ReadCount(1);
}

void BinaryReadTransfer::TransferTypelessDataBytes(int32_t size, void* data, uint32_t metaFlags)
{
    if (size <= 0)
        return;
    if (data != nullptr)
        m_Cursor.Read(data, (size_t)size);
    else
        m_Cursor.Skip((size_t)size);
    m_Cursor.Align4();
}

void BinaryReadTransfer::SetResourceImageMode(int imageKind)
{
    m_ResourceImageMode = true;
    m_Cursor.SetActiveResourceImage(imageKind);
}

void BinaryReadTransfer::ReadResourceImageReference(size_t elementSize)
{
    m_ResourceImageMode = false;
    uint32_t count = m_Cursor.ReadUInt32();
    uint32_t offset = m_Cursor.ReadUInt32();
    size_t bytes = (size_t)count * elementSize;
    m_ResourceImageData = m_Cursor.GetResourceImageData(offset, bytes);
    m_ResourceImageDataSize = m_ResourceImageData != nullptr ? bytes : 0;
}
