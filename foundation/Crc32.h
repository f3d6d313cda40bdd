#pragma once

#include <cstddef>
#include <cstdint>

// The engine's one CRC-32 table: the reflected IEEE 802.3 polynomial (0x04C11DB7, reflected
// 0xEDB88320), 256 entries. It is built at compile time, so it is usable from any static
// initialiser; property-name hashing and the animation binding read it.
struct Crc32Table
{
    uint32_t entries[256];
    constexpr Crc32Table() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
    constexpr uint32_t operator[](size_t i) const { return entries[i]; }
};
inline constexpr Crc32Table kCrc32Table{};

// Continues a CRC over `length` bytes. Start with 0xFFFFFFFF and complement the final value (or use
// ComputeCrc32). A null pointer is fine when length is 0.
inline uint32_t UpdateCrc32(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        crc = kCrc32Table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc;
}

// The standard CRC-32 of the bytes (initial 0xFFFFFFFF, final complement): what zlib's crc32 gives
// for the same bytes.
inline uint32_t ComputeCrc32(const void* bytes, size_t length)
{
    return UpdateCrc32(0xFFFFFFFFu, bytes, length) ^ 0xFFFFFFFFu;
}
