/*
 * Binds the write cursor to its output and stores each object reference as two words, matching the
 * pair the reader consumes.
 */
#include "core/serialize/BinaryWriteTransfer.h"

#include "core/PPtr.h"

BinaryWriteTransfer::BinaryWriteTransfer(CacheWriterBase& writer, uint32_t options)
    : m_Options(options), m_IDMapper(nullptr)
{
    m_Cursor.Init(writer);
}

void BinaryWriteTransfer::TransferPPtr(int32_t& instanceID)
{
    // Without the file option these defaults are written unchanged: instance ID 42 becomes 42, 0.
    int32_t fileID = instanceID;
    int32_t pathID = 0;
    if (m_Options & kReadWriteFromSerializedFile)
    {
        if (m_IDMapper != nullptr)
            m_IDMapper->InstanceIDToFileAndPathID(instanceID, fileID, pathID);
        else
            InstanceIDToFileAndPathID(instanceID, fileID, pathID);
    }
    m_Cursor.WriteSInt32(fileID);
    m_Cursor.WriteSInt32(pathID);
}
