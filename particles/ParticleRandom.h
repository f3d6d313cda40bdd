#pragma once

#include <cstdint>
#include <cstring>

// The particle system's random generator: a 128-bit xorshift whose seeding spreads one 32-bit seed
// over the four words, and whose float form keeps the low 23 bits of a value.
struct XorShift128
{
    uint32_t x, y, z, w;

    // The state seed 0 gives: (0, 1, 0x6C078966, 0x714ACB3F).
    XorShift128() { Seed(0); }
    explicit XorShift128(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed)
    {
        x = seed;
        y = 1812433253u * x + 1u;
        z = 1812433253u * y + 1u;
        w = 1812433253u * z + 1u;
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

    float GetFloat() { return ToFloat(Get()); }

    // (value & 0x7fffff) times the float one unit above 2^-23: always in [0, 1).
    static float ToFloat(uint32_t value)
    {
        const uint32_t bits = 0x34000001u;
        float scale;
        std::memcpy(&scale, &bits, sizeof(scale));
        return (float)(value & 0x7fffffu) * scale;
    }
};

// The stable per-particle, per-property random value in [0, 1): the first value of a generator
// seeded with particleSeed + salt.
inline float RandomFromSeed(uint32_t particleSeed, uint32_t salt)
{
    XorShift128 random(particleSeed + salt);
    return random.GetFloat();
}

// The salt of a particle's start-speed choice.
constexpr uint32_t kParticleStartSpeedSalt = 0x96aa4de3u;

// The process-wide counter behind automatic seeds (a system's seed 0): each call adds one and
// returns the new value; the first call gives 4920. Main thread only.
uint32_t NextAutomaticParticleSeed();
// Puts the counter back to its start (tests).
void ResetAutomaticParticleSeedForTests();
