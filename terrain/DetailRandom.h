#pragma once

#include <bit>
#include <cstdint>

// The detail placement's generator: xorshift128 over four 32-bit words. Seeding spreads one word
// over the four with the multiplier 1812433253, so every detail sample can be reseeded from its own
// index and placement never depends on the order patches are built in. Pure value type; any thread.
struct DetailRandom
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;

    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // 0..1, both ends included: the low 23 bits times the float just above 2^-23 (1 / 8388607).
    float GetFloat()
    {
        constexpr float kScale = std::bit_cast<float>(0x34000001u);
        return (float)(Get() & 0x7FFFFFu) * kScale;
    }
};
