/*
 * Loads one companion file into an aligned block at construction, or for a streamed image only
 * remembers its path, and frees the block on destruction.
 */
#include "core/serialize/ResourceImage.h"

#include <cstring>

#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"

ResourceImage::ResourceImage(const EngineString& path, bool streamed) : m_Data(nullptr), m_Size(0)
{
    if (streamed)
    {
        m_Path = path;
        return;
    }
    m_Size = (size_t)GetFileLength(path);
    if (m_Size > 0)
    {
        m_Data = (uint8_t*)QUARN_MALLOC_ALIGNED(kMemResource, m_Size, 16);
        if (m_Data == nullptr)
        {
            // The memory manager has reported the exhaustion.
            m_Size = 0;
            return;
        }
        // Cleared before the read because a read that stops short must leave zeros, not stale heap
        // bytes, in the tail.
        std::memset(m_Data, 0, m_Size);
    }
    if (!ReadFileBytes(path, m_Data, m_Size))
        LogMessage("Resource image couldn't be loaded completely", 0, "", __LINE__, kLogModeError, 0, 0);
}

ResourceImage::~ResourceImage()
{
    FreeWithLabel(m_Data, kMemResource);
}
