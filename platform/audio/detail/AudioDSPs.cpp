/*
 * Filters blocks of interleaved stereo in place, choosing the algorithm by a type number. A caller
 * fills a parameter array with SetBuiltinDSPDefaults, changes values as it likes and passes the
 * array to ProcessBuiltinDSP for each block. What must last from one block to the next, such as
 * filter history, delay lines and phase, lives in the caller's BuiltinDSPState, so each running
 * effect needs its own. Parameters are clamped where they are used, and the stored values stay as
 * they were set.
 */
#include "platform/audio/detail/AudioDSPs.h"

#include <cmath>

namespace FMOD
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// One RBJ biquad per side, low-pass or high-pass.
void Biquad(bool highPass, float cutoff, float q, BuiltinDSPState& state, float* buffer, unsigned frames, int rate)
{
    // Staying below half the sample rate keeps w under pi and alpha positive. At 44100 Hz the
    // highest cutoff is 21609 Hz.
    const double f = Clamp(cutoff, 10.0f, 0.49f * (float)rate);
    const double w = 2.0 * kPi * f / rate;
    const double alpha = std::sin(w) / (2.0 * Clamp(q, 0.1f, 20.0f));
    const double c = std::cos(w);
    const double b0 = highPass ? (1 + c) / 2 : (1 - c) / 2;
    const double b1 = highPass ? -(1 + c) : 1 - c;
    const double b2 = b0;
    const double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    for (unsigned i = 0; i < frames; ++i)
        for (int side = 0; side < 2; ++side)
        {
            float* z = state.z[side];
            const double x = buffer[i * 2 + side];
            const double y = (b0 * x + b1 * z[0] + b2 * z[1] - a1 * z[2] - a2 * z[3]) / a0;
            // z holds the last two inputs, then the last two outputs. The older slot must be
            // filled before the newer one is overwritten.
            z[1] = z[0];
            z[0] = (float)x;
            z[3] = z[2];
            z[2] = (float)y;
            buffer[i * 2 + side] = (float)y;
        }
}

// Makes the line exactly this long. A changed length drops the old tail and starts again from
// silence, which also keeps delayAt inside the line. delayAt counts frames, not floats.
void EnsureDelay(BuiltinDSPState& state, size_t frames)
{
    if (state.delay.size() != frames * 2)
    {
        state.delay.assign(frames * 2, 0.0f);
        state.delayAt = 0;
    }
}
}  // namespace

// A type added here also needs its cases in the three switches below.
bool IsBuiltinDSPType(int type)
{
    return type == 3 || type == 5 || type == 6 || type == 8 || type == 12 || type == 17;
}

int BuiltinDSPParameterCount(int type)
{
    switch (type)
    {
        case 3:
        case 5: return 2;
        case 6: return 5;
        case 8: return 1;
        case 12: return 7;
        case 17: return 14;
        default: return 0;
    }
}

// Needs room for 16 floats, the size of DSP::Impl::parameters, whatever the type's own count is.
void SetBuiltinDSPDefaults(int type, float* p)
{
    for (int i = 0; i < 16; ++i)
        p[i] = 0.0f;
    switch (type)
    {
        case 3:
        case 5: p[0] = 5000.0f; p[1] = 1.0f; break;
        case 6: p[0] = 500.0f; p[1] = 0.5f; p[2] = 0.0f; p[3] = 1.0f; p[4] = 1.0f; break;
        case 8: p[0] = 0.5f; break;
        case 12: p[0] = 0.5f; p[1] = p[2] = p[3] = 0.5f; p[4] = 40.0f; p[5] = 0.8f; p[6] = 0.03f; break;
        // At -10000 the room gain is exactly 0, so a new reverb passes its input through until the
        // room level is raised.
        case 17: p[0] = 0.0f; p[1] = -10000.0f; p[2] = 0.0f; p[3] = 1.0f; p[4] = 0.5f; break;
        default: break;
    }
}

void ProcessBuiltinDSP(int type, const float* p, BuiltinDSPState& state, float* buffer, unsigned frames, int rate)
{
    switch (type)
    {
        case 3: Biquad(false, p[0], p[1], state, buffer, frames, rate); break;
        case 5: Biquad(true, p[0], p[1], state, buffer, frames, rate); break;
        case 6:
        {
            // 500 ms at 44100 Hz make 22050 frames.
            const size_t length = (size_t)(Clamp(p[0], 10.0f, 5000.0f) * rate / 1000.0f);
            EnsureDelay(state, length);
            const float decay = Clamp(p[1], 0.0f, 1.0f), dry = Clamp(p[3], 0.0f, 1.0f), wet = Clamp(p[4], 0.0f, 1.0f);
            for (unsigned i = 0; i < frames; ++i)
            {
                for (int side = 0; side < 2; ++side)
                {
                    float& tap = state.delay[state.delayAt * 2 + side];
                    const float x = buffer[i * 2 + side];
                    // The slot holds what was stored one delay length ago, so it is read before it
                    // is overwritten. With decay 0.5 a sample of 1 returns as 1, then 0.5, then
                    // 0.25.
                    const float echo = tap;
                    tap = x + echo * decay;
                    buffer[i * 2 + side] = x * dry + echo * wet;
                }
                state.delayAt = (state.delayAt + 1) % length;
            }
            break;
        }
        case 8:
        {
            // The cap below 1 keeps the next division finite. Level 0.5 gives k = 2, which lifts a
            // sample of 0.5 to 0.75 and leaves full scale at 1.
            const float level = Clamp(p[0], 0.0f, 0.999f);
            const float k = 2.0f * level / (1.0f - level);
            for (unsigned i = 0; i < frames * 2; ++i)
                buffer[i] = (1.0f + k) * buffer[i] / (1.0f + k * std::fabs(buffer[i]));
            break;
        }
        case 12:
        {
            const float delayMs = Clamp(p[4], 0.1f, 100.0f), depth = Clamp(p[6], 0.0f, 1.0f);
            // At full depth the sine doubles the delay, so the line holds twice the delay plus a
            // margin. 40 ms at 44100 Hz give 3574 frames, while the furthest tap lies 3528 back.
            const size_t length = (size_t)((delayMs * 2.0f + 1.0f) * rate / 1000.0f) + 2;
            EnsureDelay(state, length);
            const float dry = Clamp(p[0], 0.0f, 1.0f);
            const float wets[3] = {Clamp(p[1], 0.0f, 1.0f), Clamp(p[2], 0.0f, 1.0f), Clamp(p[3], 0.0f, 1.0f)};
            const double step = 2.0 * kPi * Clamp(p[5], 0.0f, 20.0f) / rate;
            for (unsigned i = 0; i < frames; ++i)
            {
                for (int side = 0; side < 2; ++side)
                    state.delay[state.delayAt * 2 + side] = buffer[i * 2 + side];
                for (int side = 0; side < 2; ++side)
                {
                    float out = buffer[i * 2 + side] * dry;
                    for (int tap = 0; tap < 3; ++tap)
                    {
                        // The three taps swing a third of a cycle apart around the base delay.
                        const double offset = delayMs * rate / 1000.0 *
                                              (1.0 + depth * std::sin(state.phase + tap * 2.0 * kPi / 3.0));
                        const size_t back = (size_t)offset % length;
                        // Adding length first keeps the unsigned subtraction from wrapping.
                        const size_t at = (state.delayAt + length - back) % length;
                        out += state.delay[at * 2 + side] * wets[tap];
                    }
                    buffer[i * 2 + side] = out;
                }
                state.delayAt = (state.delayAt + 1) % length;
                state.phase += step;
            }
            break;
        }
        case 17:
        {
            // Four feedback combs on the mono sum, their feedback set by the decay time.
            static const int kCombMs[4] = {29, 37, 41, 43};
            // Levels are in hundredths of a decibel, so -2000 gives a factor of 0.1.
            const float dry = std::pow(10.0f, Clamp(p[0], -10000.0f, 0.0f) / 2000.0f);
            const float room = p[1] <= -10000.0f ? 0.0f : std::pow(10.0f, Clamp(p[1], -10000.0f, 0.0f) / 2000.0f);
            const float decay = Clamp(p[3], 0.1f, 20.0f);
            for (int c = 0; c < 4; ++c)
            {
                const size_t length = (size_t)(kCombMs[c] * rate / 1000);
                if (state.combs[c].size() != length)
                {
                    state.combs[c].assign(length, 0.0f);
                    state.combAt[c] = 0;
                }
            }
            for (unsigned i = 0; i < frames; ++i)
            {
                const float mono = 0.5f * (buffer[i * 2] + buffer[i * 2 + 1]);
                float wet = 0.0f;
                for (int c = 0; c < 4; ++c)
                {
                    std::vector<float>& comb = state.combs[c];
                    // Chosen so that the loop has fallen to a thousandth, or 60 dB, after the
                    // decay time. For 29 ms and 1 s the factor is about 0.82.
                    const float feedback = std::pow(0.001f, (float)kCombMs[c] / 1000.0f / decay);
                    float& tap = comb[state.combAt[c]];
                    wet += tap;
                    tap = mono + tap * feedback;
                    state.combAt[c] = (state.combAt[c] + 1) % comb.size();
                }
                // The quarter averages the four combs.
                wet *= 0.25f * room;
                buffer[i * 2] = buffer[i * 2] * dry + wet;
                buffer[i * 2 + 1] = buffer[i * 2 + 1] * dry + wet;
            }
            break;
        }
        default: break;
    }
}
}  // namespace FMOD
