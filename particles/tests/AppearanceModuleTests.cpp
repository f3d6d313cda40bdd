// The colour, size, rotation and texture-sheet modules: their parameters, combination rules and
// load clamps, and the sheet frames the renderer turns their values into.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/AnimationCurve.h"
#include "particles/ParticleBuffer.h"
#include "particles/ParticleGeometry.h"
#include "particles/ParticleSystemModules.h"
#include "particles/tests/ParticleTestSupport.h"

namespace
{
// One particle at speed `speed` along x and normalised age `age` of a 2 s life.
ParticleBuffer OneParticle(float speed, float age = 0.5f)
{
    ParticleBuffer ps;
    ps.SetParticleCount(1);
    ps.position[0] = Vector3f(0, 0, 0);
    ps.velocity[0] = Vector3f(speed, 0, 0);
    ps.animatedVelocity[0] = Vector3f(0, 0, 0);
    ps.rotation[0] = 0.0f;
    ps.size[0] = 1.0f;
    ps.color[0] = PackedColorRGBA(200, 100, 50, 255);
    ps.randomSeed[0] = 1234;
    ps.startLifetime[0] = 2.0f;
    ps.lifetime[0] = 2.0f * (1.0f - age);
    return ps;
}

// A curve of value t over [0, 1].
AnimationCurve Linear(float from, float to)
{
    AnimationCurve curve;
    Keyframe a(0.0f, from), b(1.0f, to);
    a.outSlope = b.inSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

void UseCurve(MinMaxCurve& curve, const AnimationCurve& keys)
{
    curve.minMaxState = kMMCCurve;
    curve.scalar = 1.0f;
    curve.maxCurve = keys;
    curve.isOptimized = curve.BuildOptimizedForm();
}
}  // namespace

TEST(AppearanceModules, ColoursMultiplyChannelByChannel)
{
    ParticleBuffer ps = OneParticle(0.0f);
    PackedColorRGBA colors[1];
    struct Case
    {
        PackedColorRGBA gradientColor;
        PackedColorRGBA expected;
    } cases[] = {
        {PackedColorRGBA(255, 255, 255, 255), PackedColorRGBA(200, 100, 50, 255)},  // white keeps the colour
        {PackedColorRGBA(128, 128, 128, 255), PackedColorRGBA(100, 50, 25, 255)},
        {PackedColorRGBA(0, 0, 0, 0), PackedColorRGBA(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        ColorModule module;
        module.gradient.minMaxState = kMMGColor;
        module.gradient.maxColor = c.gradientColor;
        colors[0] = ps.color[0];
        module.Update(ps, colors, 0, 1);
        EXPECT_EQ(colors[0], c.expected);
    }
    // A one-gradient module (the fixed-point tables): the default white gradient keeps the colour.
    ColorModule gradient;
    gradient.gradient.minMaxState = kMMGGradient;
    colors[0] = ps.color[0];
    gradient.Update(ps, colors, 0, 1);
    EXPECT_EQ(colors[0], PackedColorRGBA(200, 100, 50, 255));
}

TEST(AppearanceModules, SpeedRangesGiveTheCurveParameter)
{
    // Size by speed over (0, 10) with the size equal to t: speed 20 clamps to 1, speed 5 is 0.5.
    SizeBySpeedModule module;
    module.range = Vector2f(0.0f, 10.0f);
    UseCurve(module.curve, Linear(0.0f, 1.0f));
    struct Case
    {
        float speed, size;
    } cases[] = {{20.0f, 1.0f}, {5.0f, 0.5f}, {0.0f, 0.0f}, {-3.0f, 0.3f}};
    for (const Case& c : cases)
    {
        ParticleBuffer ps = OneParticle(c.speed);
        float sizes[1] = {1.0f};
        module.Update(ps, sizes, 0, 1);
        EXPECT_NEAR(sizes[0], c.size, 1e-5f) << "speed " << c.speed;
    }
}

TEST(AppearanceModules, SizeNeverBelowZero)
{
    SizeModule module;
    UseCurve(module.curve, Linear(-1.0f, 1.0f));
    ParticleBuffer young = OneParticle(0.0f, 0.1f);
    ParticleBuffer old = OneParticle(0.0f, 0.75f);
    float sizes[1] = {4.0f};
    module.Update(young, sizes, 0, 1);
    EXPECT_EQ(sizes[0], 0.0f);
    sizes[0] = 4.0f;
    module.Update(old, sizes, 0, 1);
    EXPECT_NEAR(sizes[0], 2.0f, 1e-4f);
    // A negative constant as well.
    module.curve.minMaxState = kMMCScalar;
    module.curve.scalar = -2.0f;
    sizes[0] = 4.0f;
    module.Update(young, sizes, 0, 1);
    EXPECT_EQ(sizes[0], 0.0f);
}

TEST(AppearanceModules, RotationAddsToAngularVelocityAndHasAClosedForm)
{
    // The constructor's module turns every particle at 1 rad/s.
    RotationModule module;
    ParticleBuffer ps = OneParticle(0.0f);
    module.Update(ps, 0, 1);  // no angular velocity array: nothing
    ps.EnableAngularVelocity();
    module.Update(ps, 0, 1);
    EXPECT_EQ(ps.angularVelocity[0], 1.0f);
    RotationBySpeedModule bySpeed;
    bySpeed.Update(ps, 0, 1);
    EXPECT_EQ(ps.angularVelocity[0], 2.0f);

    // The closed form: start lifetime 2 s, age 0.5: a constant 1 rad/s turns 1 rad; the curve t
    // integrates to a^2 / 2 over the normalised age, times the lifetime: 0.25 rad.
    module.UpdateProcedural(ps);
    EXPECT_NEAR(ps.rotation[0], 1.0f, 1e-5f);
    UseCurve(module.curve, Linear(0.0f, 1.0f));
    ps.rotation[0] = 0.0f;
    module.UpdateProcedural(ps);
    EXPECT_NEAR(ps.rotation[0], 0.25f, 1e-4f);
}

TEST(AppearanceModules, TextureSheetFrames)
{
    // Single row: 4 x 2 tiles, row 1, value 0.5: (1 + 0.5) / 2 = 0.75, frame 6 (row 1, column 2).
    UVModule row;
    row.tilesX = 4;
    row.tilesY = 2;
    row.animationType = 1;
    row.rowIndex = 1;
    row.randomRow = false;
    row.frameOverTime.scalar = 0.5f;
    ParticleBuffer ps = OneParticle(0.0f);
    float frames[1];
    row.Update(ps, frames, 0, 1);
    EXPECT_NEAR(frames[0], 0.75f, 1e-6f);
    EXPECT_EQ(GetParticleSheetFrame(frames[0], 8.0f).frame, 6u);

    // Whole sheet, 4 x 4, linear 0..1, one cycle: frames 0 to 15 over the life; two cycles: twice.
    UVModule sheet;
    sheet.tilesX = sheet.tilesY = 4;
    UseCurve(sheet.frameOverTime, Linear(0.0f, 1.0f));
    struct Case
    {
        float cycles, age;
        uint32_t frame;
    } cases[] = {{1, 0.0f, 0}, {1, 0.5f, 8}, {1, 0.99f, 15}, {2, 0.25f, 8}, {2, 0.75f, 8}};
    for (const Case& c : cases)
    {
        sheet.cycles = c.cycles;
        ParticleBuffer at = OneParticle(0.0f, c.age);
        sheet.Update(at, frames, 0, 1);
        EXPECT_EQ(GetParticleSheetFrame(frames[0], 16.0f).frame, c.frame) << c.cycles << " cycles, age " << c.age;
    }

    // Sheet tiles: frame 4 of 4 x 2 is row 1, column 0 (u 0..0.25, v 0..0.5); the next is frame 5.
    const ParticleSheetFrame four = GetParticleSheetFrame(0.5f, 8.0f);
    EXPECT_EQ(four.frame, 4u);
    EXPECT_EQ(four.next, 5u);
    EXPECT_EQ(four.blend, 0.0f);
    const ParticleSheetTile tile = GetParticleSheetTile(four.frame, 4, 0.25f, 0.5f);
    EXPECT_EQ(tile.uMin, 0.0f);
    EXPECT_EQ(tile.uMax, 0.25f);
    EXPECT_EQ(tile.vMin, 0.0f);
    EXPECT_EQ(tile.vMax, 0.5f);
    EXPECT_EQ(GetParticleSheetTile(four.next, 4, 0.25f, 0.5f).uMin, 0.25f);
    // The frame after the last is frame 0, never a tile below the sheet.
    const ParticleSheetFrame last = GetParticleSheetFrame(7.5f / 8.0f, 8.0f);
    EXPECT_EQ(last.frame, 7u);
    EXPECT_EQ(last.next, 0u);
    EXPECT_NEAR(last.blend, 0.5f, 1e-6f);
}

TEST(AppearanceModules, LoadClamps)
{
    UVModule uv;
    uv.tilesX = 0;
    uv.tilesY = 3;
    uv.cycles = 2.7f;
    uv.rowIndex = 9;
    UVModule read;
    WriteThenRead(uv, read);
    EXPECT_EQ(read.tilesX, 1);
    EXPECT_EQ(read.cycles, 2.0f);
    EXPECT_EQ(read.rowIndex, 2);

    ColorBySpeedModule color;
    color.range = Vector2f(5.0f, 5.0f);
    ColorBySpeedModule colorRead;
    WriteThenRead(color, colorRead);
    EXPECT_FLOAT_EQ(colorRead.range.x, 4.999f);
    EXPECT_EQ(colorRead.range.y, 5.0f);
}
