/*
 * Allocates, locks and frees pixel buffers. Create checks the size before the constructor
 * allocates zeroed pixels, and Release destroys the object.
 */
#include "platform/host/HostPixelBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

HostPixelBuffer* HostPixelBuffer::Create(int width, int height, const Attributes& attributes)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Rounds up to a multiple of 64: width 17 gives 68 + 63 = 131, masked to 128, while width 16
    // stays at 64.
    const size_t rowBytes = (((size_t)width * 4) + 63) & ~(size_t)63;
    if (rowBytes * (size_t)height > (size_t)0x7fffffff)
        return nullptr;
    return new HostPixelBuffer(width, height, rowBytes, attributes);
}

HostPixelBuffer::HostPixelBuffer(int width, int height, size_t bytesPerRow, const Attributes& attributes)
    : m_Width(width), m_Height(height), m_BytesPerRow(bytesPerRow), m_Attributes(attributes),
      m_Pixels(static_cast<uint8_t*>(std::calloc(bytesPerRow * (size_t)height, 1)))
{
    if (m_Pixels == nullptr)
        throw std::bad_alloc();
}

HostPixelBuffer::~HostPixelBuffer()
{
    std::free(m_Pixels);
}

void HostPixelBuffer::Release()
{
    // fetch_sub returns the count before the subtraction, so only the call that drops the last
    // reference sees 1.
    if (m_References.fetch_sub(1) == 1)
        delete this;
}

uint8_t* HostPixelBuffer::LockBaseAddress()
{
    m_Lock.lock();
    return m_Pixels;
}

void HostPixelBuffer::UnlockBaseAddress()
{
    m_Lock.unlock();
}
