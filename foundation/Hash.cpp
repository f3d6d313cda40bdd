/*
 * Both hashes fold in whole little-endian words, then the leftover bytes, and end with shifts and
 * a multiply that carry high bits down into low ones. The 32-bit hash mixes the length in last,
 * while the 64-bit one puts it into the starting value. All state is local, so calls on different
 * threads do not affect each other.
 */
#include "foundation/Hash.h"

namespace
{
inline uint32_t Load32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline uint64_t Load64(const unsigned char* p)
{
    return (uint64_t)Load32(p) | ((uint64_t)Load32(p + 4) << 32);
}

constexpr uint32_t kM32 = 0x5bd1e995u;
constexpr int kR32 = 24;

// The mixing step shared by the words, the tail and the length.
inline void Mix(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
}

uint32_t MurmurHash2(const void* bytes, int length, uint32_t seed)
{
    const unsigned char* data = (const unsigned char*)bytes;
    const uint32_t total = (uint32_t)length;
    uint32_t h = seed;
    int remaining = length;
    while (remaining >= 4)
    {
        Mix(h, Load32(data));
        data += 4;
        remaining -= 4;
    }

    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= (uint32_t)data[2] << 16;
        [[fallthrough]];
    case 2:
        tail ^= (uint32_t)data[1] << 8;
        [[fallthrough]];
    case 1:
        tail ^= data[0];
    }
    // Runs even when no bytes are left: a zero tail still multiplies h by kM32, so skipping it
    // would change the hash for lengths divisible by four.
    Mix(h, tail);
    Mix(h, total);

    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* bytes, int length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    const unsigned char* data = (const unsigned char*)bytes;
    uint64_t h = seed ^ ((uint64_t)(int64_t)length * m);

    const int words = length / 8;
    for (int i = 0; i < words; ++i, data += 8)
    {
        uint64_t k = Load64(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // For length 13 one word is already consumed and 13 & 7 is 5, so bytes 4 down to 0 of the rest
    // are folded in. Length 16 matches no case and skips the multiply too.
    switch (length & 7)
    {
    case 7:
        h ^= (uint64_t)data[6] << 48;
        [[fallthrough]];
    case 6:
        h ^= (uint64_t)data[5] << 40;
        [[fallthrough]];
    case 5:
        h ^= (uint64_t)data[4] << 32;
        [[fallthrough]];
    case 4:
        h ^= (uint64_t)data[3] << 24;
        [[fallthrough]];
    case 3:
        h ^= (uint64_t)data[2] << 16;
        [[fallthrough]];
    case 2:
        h ^= (uint64_t)data[1] << 8;
        [[fallthrough]];
    case 1:
        h ^= (uint64_t)data[0];
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
