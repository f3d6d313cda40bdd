#pragma once

// The built-in filter DSPs of the mixer: simple algorithms of our own over interleaved stereo.
//   3 low-pass (0 cutoff Hz, 1 resonance Q)        5 high-pass (0 cutoff Hz, 1 resonance Q)
//   6 echo (0 delay ms, 1 decay ratio, 2 unused, 3 dry mix, 4 wet mix)
//   8 distortion (0 level 0..1)                    12 chorus (0 dry, 1-3 wet taps, 4 delay ms, 5 rate Hz, 6 depth)
//   17 reverb (0 dry level mB, 1 room mB, 2 room HF mB, 3 decay time s, 4 decay HF ratio, 5-13 kept)

#include <cstddef>
#include <vector>

namespace FMOD
{
struct BuiltinDSPState
{
    float z[2][4] = {};          // biquad history per side
    std::vector<float> delay;     // delay line (interleaved stereo)
    size_t delayAt = 0;
    double phase = 0.0;
    std::vector<float> combs[4];  // reverb combs (mono)
    size_t combAt[4] = {};
};

bool IsBuiltinDSPType(int type);
int BuiltinDSPParameterCount(int type);
void SetBuiltinDSPDefaults(int type, float* parameters);
void ProcessBuiltinDSP(int type, const float* parameters, BuiltinDSPState& state, float* buffer, unsigned frames,
                       int rate);
}  // namespace FMOD
