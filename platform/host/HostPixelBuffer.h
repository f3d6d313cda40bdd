#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Stands for the device's video pixel buffers: 32-bit BGRA pixels (8 bits per channel, bytes
// B, G, R, A), rows top first, each row padded to a multiple of 64 bytes as the device pads them
// (so BytesPerRow may exceed Width × 4). Reference counted: Create gives one reference, Retain adds
// one, Release drops one and frees the buffer with the last. The base address is reached only
// between LockBaseAddress and UnlockBaseAddress; the lock is a real lock, so a writer on one thread
// and a reader on another never overlap. The creation attributes the texture cache asks for are
// kept as two flags. Plain C++; any thread.
// The creation attributes a texture cache asks for.
struct HostPixelBufferAttributes
{
    bool openGLESCompatibility = false;  // the "OpenGLESCompatibility" key, yes
    bool hasSurfaceProperties = false;   // an (empty) surface-properties dictionary was given
};

class HostPixelBuffer
{
public:
    static constexpr uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'
    typedef HostPixelBufferAttributes Attributes;


    // Null for a size of 0 or less, or one whose bytes would not fit in 2^31.
    static HostPixelBuffer* Create(int width, int height, const Attributes& attributes = Attributes());

    void Retain() { m_References.fetch_add(1); }
    void Release();

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    size_t BytesPerRow() const { return m_BytesPerRow; }
    uint32_t PixelFormat() const { return kPixelFormatBGRA; }
    const Attributes& GetAttributes() const { return m_Attributes; }

    // The pixels, rows top first; valid until UnlockBaseAddress.
    uint8_t* LockBaseAddress();
    void UnlockBaseAddress();

    // Row y (0 = top) of a locked buffer.
    uint8_t* Row(int y) { return m_Pixels + (size_t)y * m_BytesPerRow; }

private:
    HostPixelBuffer(int width, int height, size_t bytesPerRow, const Attributes& attributes);
    ~HostPixelBuffer();

    int m_Width, m_Height;
    size_t m_BytesPerRow;
    Attributes m_Attributes;
    uint8_t* m_Pixels;
    std::atomic<int> m_References{1};
    std::mutex m_Lock;
};

// Holds one reference for its lifetime (Retain on copy, Release at the end).
class HostPixelBufferRef
{
public:
    HostPixelBufferRef() = default;
    explicit HostPixelBufferRef(HostPixelBuffer* adopt) : m_Buffer(adopt) {}
    HostPixelBufferRef(const HostPixelBufferRef& other) : m_Buffer(other.m_Buffer) { if (m_Buffer) m_Buffer->Retain(); }
    HostPixelBufferRef& operator=(const HostPixelBufferRef& other)
    {
        if (other.m_Buffer)
            other.m_Buffer->Retain();
        Reset();
        m_Buffer = other.m_Buffer;
        return *this;
    }
    ~HostPixelBufferRef() { Reset(); }
    void Reset()
    {
        if (m_Buffer)
            m_Buffer->Release();
        m_Buffer = nullptr;
    }
    HostPixelBuffer* Get() const { return m_Buffer; }
    HostPixelBuffer* operator->() const { return m_Buffer; }
    HostPixelBuffer& operator*() const { return *m_Buffer; }
    explicit operator bool() const { return m_Buffer != nullptr; }

private:
    HostPixelBuffer* m_Buffer = nullptr;
};
