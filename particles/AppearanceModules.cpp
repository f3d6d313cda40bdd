// What the colour, size, rotation and texture-sheet modules (over lifetime and by speed) do. The
// colour, size and sheet modules change only the renderer's per-draw arrays; the two rotation
// modules add to the particles' angular velocity in every step.
#include <algorithm>
#include <cmath>

#include "foundation/math/Gradient.h"
#include "particles/ParticleBuffer.h"
#include "particles/ParticleRandom.h"
#include "particles/ParticleSystemModules.h"

namespace
{
// Normalised age: 0 at birth, 1 at death.
float NormalizedAge(const ParticleBuffer& ps, size_t i)
{
    // The remaining lifetime counts down, so a particle that started with 5 and has 4 left is at
    // (5 - 4) / 5 = 0.2. The starting lifetime must not be zero.
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

// The 8-bit random weight of the colour modules: bits 15..22 of the generator's first value.
uint32_t RandomByte(uint32_t seed, uint32_t salt)
{
    XorShift128 random(seed + salt);
    // The mask keeps 23 bits and the shift drops 15 of them, which leaves 0..255.
    return (random.Get() & 0x7FFFFFu) >> 15;
}

// A gradient's segment table evaluated in 16-bit fixed point.
PackedColorRGBA EvaluateTable(const GradientSegmentTable& table, float t)
{
    // A table with fewer than two keys has no segment to blend. White leaves the particle's colour
    // as it was, because MultiplyPackedColor returns its second argument unchanged for 255.
    if (table.count < 2)
        return PackedColorRGBA(255, 255, 255, 255);
    // Written so that a NaN fails the comparison and becomes 0 before the cast to an integer.
    const float clamped = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    uint32_t T = (uint32_t)(clamped * 65535.0f + 0.5f);
    // Holding T between the first and last key keeps the unsigned subtraction below from wrapping.
    T = std::min(std::max(T, table.times[0]), table.times[table.count - 1]);
    int j = 0;
    // Stops at the last segment at the latest, so j + 1 is always a valid key.
    while (j + 2 < table.count && T > table.times[j + 1])
        ++j;
    // The scale is stored with the key that ends the segment. The weight comes out in 256ths, to
    // match the shift by 8 in the blend.
    const uint32_t f = ((T - table.times[j]) * table.spanScale[j + 1]) >> 16;
    const PackedColorRGBA& c0 = table.colors[j];
    const PackedColorRGBA& c1 = table.colors[j + 1];
    PackedColorRGBA out;
    // The difference has to be signed because a channel may fall: from 200 to 0 with f = 128 it is
    // 200 + (-25600 >> 8) = 100.
    for (int k = 0; k < 4; ++k)
        out[k] = (uint8_t)((int)c0[k] + ((((int)c1[k] - (int)c0[k]) * (int)f) >> 8));
    return out;
}

// colors[i] times the gradient at t(i): the optimised tables for one or two gradients, the plain
// evaluation otherwise.
template <class Parameter>
void ApplyGradient(const MinMaxGradient& gradient, const ParticleBuffer& ps, PackedColorRGBA* colors, size_t first,
                   size_t end, uint32_t salt, Parameter parameter)
{
    const int state = gradient.minMaxState;
    if (state == kMMGGradient || state == kMMGRandomBetweenTwoGradients)
    {
        GradientSegmentTable maxTable, minTable;
        // The tables are built once per call and not per particle. The minimum table is read only
        // when blending between two gradients.
        gradient.PrepareTables(maxTable, minTable);
        for (size_t i = first; i < end; ++i)
        {
            const float t = parameter(i);
            PackedColorRGBA c = EvaluateTable(maxTable, t);
            // The weight depends only on the particle's seed and the module's salt, so a particle
            // keeps its place between the two gradients from frame to frame.
            if (state == kMMGRandomBetweenTwoGradients)
                c = BlendPackedColor(EvaluateTable(minTable, t), c, RandomByte(ps.randomSeed[i], salt));
            colors[i] = MultiplyPackedColor(c, colors[i]);
        }
        return;
    }
    for (size_t i = first; i < end; ++i)
        colors[i] = MultiplyPackedColor(gradient.Evaluate(parameter(i), RandomByte(ps.randomSeed[i], salt)), colors[i]);
}

// Multiplies into the sizes already there, so the lifetime and speed modules combine. Negative
// factors count as 0, so a curve can shrink a particle to nothing but never turn it inside out.
template <class Parameter>
void ScaleSizes(MinMaxCurve& curve, const ParticleBuffer& ps, float* sizes, size_t first, size_t end, uint32_t salt,
                Parameter parameter)
{
    if (curve.minMaxState == kMMCScalar)
    {
        const float k = std::max(0.0f, curve.scalar);
        for (size_t i = first; i < end; ++i)
            sizes[i] *= k;
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const float v = curve.Evaluate(parameter(i), RandomFromSeed(ps.randomSeed[i], salt));
        sizes[i] *= v > 0.0f ? v : 0.0f;
    }
}

// Adds to the rates and never clears them, so the two rotation modules sum up, and a second call
// over the same range would count the curve twice.
template <class Parameter>
void AddAngularVelocity(MinMaxCurve& curve, ParticleBuffer& ps, size_t first, size_t end, uint32_t salt,
                        Parameter parameter)
{
    if (!ps.hasAngularVelocity)
        return;
    if (curve.minMaxState == kMMCScalar)
    {
        for (size_t i = first; i < end; ++i)
            ps.angularVelocity[i] += curve.scalar;
        return;
    }
    for (size_t i = first; i < end; ++i)
        ps.angularVelocity[i] += curve.Evaluate(parameter(i), RandomFromSeed(ps.randomSeed[i], salt));
}

// Wraps to 0..1: 2.25 gives 0.25 and -0.25 gives 0.75. A whole number gives 0, so a finished cycle
// starts again at the first frame.
float Fraction(float x)
{
    return x - std::floor(x);
}
}  // namespace

float SpeedFraction(const ParticleBuffer& ps, size_t i, const Vector2f& range)
{
    // A linear map of the range to 0..1: for a range of 2 to 6, k is 0.25 and m is -0.5, so a
    // speed of 4 gives 0.5. If both ends are the same non-negative number the sum is NaN, which
    // the last comparison turns into 0.
    const float k = 1.0f / (range.y - range.x);
    const float m = -range.x * k;
    const float s = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]) * k + m;
    return s > 0.0f ? std::min(s, 1.0f) : 0.0f;
}

// Adding 1 to the first factor makes 255 an exact identity with only a shift: 256 * 200 >> 8 =
// 200. The order of the arguments can matter by one step, as (127, 200) gives 100 and (200, 127)
// gives 99.
PackedColorRGBA MultiplyPackedColor(PackedColorRGBA a, PackedColorRGBA b)
{
    PackedColorRGBA out;
    for (int k = 0; k < 4; ++k)
        out[k] = (uint8_t)((((uint32_t)a[k] + 1u) * (uint32_t)b[k]) >> 8);
    return out;
}

void ColorModule::Update(const ParticleBuffer& ps, PackedColorRGBA* colors, size_t first, size_t end) const
{
    ApplyGradient(gradient, ps, colors, first, end, kColorModuleSalt, [&](size_t i) { return NormalizedAge(ps, i); });
}

void ColorBySpeedModule::Update(const ParticleBuffer& ps, PackedColorRGBA* colors, size_t first, size_t end) const
{
    ApplyGradient(gradient, ps, colors, first, end, kColorBySpeedModuleSalt,
                  [&](size_t i) { return SpeedFraction(ps, i, range); });
}

void SizeModule::Update(const ParticleBuffer& ps, float* sizes, size_t first, size_t end)
{
    ScaleSizes(curve, ps, sizes, first, end, kSizeModuleSalt, [&](size_t i) { return NormalizedAge(ps, i); });
}

void SizeBySpeedModule::Update(const ParticleBuffer& ps, float* sizes, size_t first, size_t end)
{
    ScaleSizes(curve, ps, sizes, first, end, kSizeBySpeedModuleSalt,
               [&](size_t i) { return SpeedFraction(ps, i, range); });
}

void RotationModule::Update(ParticleBuffer& ps, size_t first, size_t end)
{
    AddAngularVelocity(curve, ps, first, end, kRotationModuleSalt, [&](size_t i) { return NormalizedAge(ps, i); });
}

void RotationBySpeedModule::Update(ParticleBuffer& ps, size_t first, size_t end)
{
    AddAngularVelocity(curve, ps, first, end, kRotationBySpeedModuleSalt,
                       [&](size_t i) { return SpeedFraction(ps, i, range); });
}

// Finds the turn since birth in one go instead of step by step. The integral runs over normalised
// age, so it is scaled by the lifetime: a constant rate of 2 at half of a lifetime of 4 gives 1 *
// 4 = 4, the same as 2 for 2 seconds. It is added to the rotation, which must therefore hold the
// starting angle. The salt is the one Update uses, so both draw the same random value for a
// particle.
void RotationModule::UpdateProcedural(ParticleBuffer& ps) const
{
    const MinMaxCurveIntegral integral(curve, false);
    const size_t count = ps.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float f = integral.UsesFraction() ? RandomFromSeed(ps.randomSeed[i], kRotationModuleSalt) : 1.0f;
        ps.rotation[i] += ps.startLifetime[i] * integral.Evaluate(NormalizedAge(ps, i), f);
    }
}

void UVModule::Update(const ParticleBuffer& ps, float* frames, size_t first, size_t end)
{
    const float c = cycles;
    if (animationType == 0)
    {
        for (size_t i = first; i < end; ++i)
        {
            const float f = RandomFromSeed(ps.randomSeed[i], kUVModuleCurveSalt);
            // Three cycles with the curve at 0.5 give 1.5, which is halfway through the second
            // pass.
            frames[i] = Fraction(c * frameOverTime.Evaluate(NormalizedAge(ps, i), f));
        }
        return;
    }
    // Other animation types leave the frames untouched.
    if (animationType != 1)
        return;
    // The height of one row as a part of the sheet: 4 by 8 tiles give 4 * (1 / 32) = 0.125.
    const float h = (float)tilesX * (1.0f / ((float)tilesX * (float)tilesY));
    for (size_t i = first; i < end; ++i)
    {
        const float f = RandomFromSeed(ps.randomSeed[i], kUVModuleCurveSalt);
        const float p = Fraction(c * frameOverTime.Evaluate(NormalizedAge(ps, i), f));
        // The random row has its own salt, apart from the one for the curve. It comes from the
        // seed, so a particle stays in its row for life.
        const float row = randomRow ? std::floor((float)tilesY * RandomFromSeed(ps.randomSeed[i], kUVModuleRowSalt))
                                    : std::floor((float)tilesY * ((float)rowIndex * h));
        // Runs from the start of the row to the start of the next: row 3 with h = 0.125 and p =
        // 0.5 gives 0.4375. As p stays below 1, the frame doesn't reach the next row.
        frames[i] = row * h * (1.0f - p) + (row * h + h) * p;
    }
}
