#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-1) of a byte run. Used for names (download-cache folders), not for security.

constexpr int kSHA1DigestSize = 20;

class SHA1
{
public:
    SHA1();
    // Feeds more bytes; may be called any number of times before Finish.
    void Update(const void* data, size_t length);
    // Writes the 20-byte digest; the object must not be fed afterwards.
    void Finish(uint8_t digest[kSHA1DigestSize]);

private:
    void ProcessBlock(const uint8_t* block);

    uint32_t m_State[5];
    uint64_t m_Length;      // bytes fed so far
    uint8_t m_Buffer[64];
    size_t m_Buffered;
};

void ComputeSHA1(const void* data, size_t length, uint8_t digest[kSHA1DigestSize]);
