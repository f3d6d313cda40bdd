/*
 * Keeps one unguarded counter for the whole process, so seeds follow the order of calls and wrap
 * at 32 bits.
 */
#include "particles/ParticleRandom.h"

namespace
{
constexpr uint32_t kFirstAutomaticSeedCounter = 4919;
uint32_t s_AutomaticSeedCounter = kFirstAutomaticSeedCounter;
}

uint32_t NextAutomaticParticleSeed()
{
    return ++s_AutomaticSeedCounter;
}

void ResetAutomaticParticleSeedForTests()
{
    s_AutomaticSeedCounter = kFirstAutomaticSeedCounter;
}
