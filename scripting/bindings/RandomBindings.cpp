// Natives of QuarnEngine.Random: the script random generator, one process-wide xorshift128 state
// that only these calls draw from. Main thread only, like all script code: the state has no lock.
#include <cmath>
#include <cstdint>
#include <ctime>

#include "foundation/math/Vector3.h"
#include "scripting/InternalCalls.h"

namespace
{
struct ScriptingRandomState
{
    uint32_t s0, s1, s2, s3;
};

ScriptingRandomState g_State;

// s0 = seed; each next word is the previous one × 1812433253 + 1 (mod 2^32).
void Seed(ScriptingRandomState& state, uint32_t seed)
{
    state.s0 = seed;
    state.s1 = state.s0 * 1812433253u + 1u;
    state.s2 = state.s1 * 1812433253u + 1u;
    state.s3 = state.s2 * 1812433253u + 1u;
}

uint32_t Draw(ScriptingRandomState& state)
{
    const uint32_t t = state.s0 ^ (state.s0 << 11);
    state.s0 = state.s1;
    state.s1 = state.s2;
    state.s2 = state.s3;
    state.s3 = state.s3 ^ (state.s3 >> 19) ^ t ^ (t >> 8);
    return state.s3;
}

// The low 23 bits of a draw scaled onto [0, 1]: the factor is the float just above 2^-23, so the
// largest value rounds to exactly 1 and both ends are reachable.
float DrawUnit(ScriptingRandomState& state)
{
    return (float)(Draw(state) & 0x007FFFFFu) * 1.1920930376163597e-07f;
}

// r·min + (1 − r)·max: both bounds inclusive, min > max accepted.
float DrawRange(ScriptingRandomState& state, float min, float max)
{
    const float r = DrawUnit(state);
    return r * min + (1.0f - r) * max;
}

// At program load, before the engine starts: a launch that never sets the seed gets its own
// sequence.
struct SeedRandomFromTime
{
    SeedRandomFromTime() { Seed(g_State, (uint32_t)std::time(nullptr)); }
} s_SeedRandomFromTime;

void Random_Set_Custom_PropSeed(int seed)
{
    Seed(g_State, (uint32_t)seed);
}

float Random_CUSTOM_Range(float min, float max)
{
    return DrawRange(g_State, min, max);
}

// [min, max − 1] for min < max, [max + 1, min] for min > max, min (no draw) when equal. The
// difference and the remainder are unsigned 32-bit, so the full int range works.
int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    if (min == max)
        return min;
    if (min < max)
        return (int)((uint32_t)min + Draw(g_State) % ((uint32_t)max - (uint32_t)min));
    return (int)((uint32_t)min - Draw(g_State) % ((uint32_t)min - (uint32_t)max));
}

constexpr float kTwoPI = 6.2831855f;

Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    const float z = 1.0f - 2.0f * DrawUnit(g_State);
    const float angle = DrawRange(g_State, 0.0f, kTwoPI);
    const float radius = std::pow(DrawUnit(g_State), 0.33333334f);
    const float rho = std::sqrt(1.0f - z * z);
    return Vector3f(rho * std::cos(angle) * radius, rho * std::sin(angle) * radius, z * radius);
}

Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    const float z = 1.0f - 2.0f * DrawUnit(g_State);
    const float angle = DrawRange(g_State, 0.0f, kTwoPI);
    const float rho = std::sqrt(1.0f - z * z);
    return Vector3f(rho * std::cos(angle), rho * std::sin(angle), z);
}
}

void RegisterRandomBindings()
{
    RegisterInternalCall("QuarnEngine.Random::set_seed", &Random_Set_Custom_PropSeed);
    RegisterInternalCall("QuarnEngine.Random::Range", &Random_CUSTOM_Range);
    RegisterInternalCall("QuarnEngine.Random::RandomRangeInt", &Random_CUSTOM_RandomRangeInt);
    RegisterInternalCall("QuarnEngine.Random::get_insideUnitSphere", &Random_Get_Custom_PropInsideUnitSphere);
    RegisterInternalCall("QuarnEngine.Random::get_onUnitSphere", &Random_Get_Custom_PropOnUnitSphere);
}
