/*
 * Sets the defaults of the shape, texture-sheet and collision modules and forces loaded settings
 * into range. The Transfer of each module clamped here calls its CheckConsistency once all fields
 * are read, so a clamp may depend on another field. Bad values are replaced in place, without a
 * report.
 */
#include "particles/ParticleSystemModules.h"

#include <algorithm>
#include <cmath>

namespace
{
// Not a number reads as lo.
float ClampFloat(float value, float lo, float hi)
{
    return value >= lo ? std::min(value, hi) : lo;
}

constexpr float kMinSpeedRange = 0.001f;
}  // namespace

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kCone), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f), boxY(1.0f),
      boxZ(1.0f), placementMode(0), randomDirection(false)
{
}

void ShapeModule::CheckConsistency()
{
    // An unknown shape snaps to the nearest valid one: 12 becomes 9, kConeVolumeShell.
    type = std::min(std::max(type, (int32_t)0), (int32_t)9);
    placementMode = std::min(std::max(placementMode, (int32_t)0), (int32_t)2);
    angle = ClampFloat(angle, 0.0f, 90.0f);
    radius = radius > 0.01f ? radius : 0.01f;
    // The upper bound is the largest float, so an infinite length becomes finite.
    length = ClampFloat(length, 0.0f, 3.402823466e+38f);
    boxX = ClampFloat(boxX, 0.0f, 3.402823466e+38f);
    boxY = ClampFloat(boxY, 0.0f, 3.402823466e+38f);
    boxZ = ClampFloat(boxZ, 0.0f, 3.402823466e+38f);
}

void ColorBySpeedModule::CheckConsistency()
{
    // The lower end gives way: (2, 1) becomes (0.999, 1).
    range.x = std::min(range.x, range.y - kMinSpeedRange);
}

void SizeBySpeedModule::CheckConsistency()
{
    range.x = std::min(range.x, range.y - kMinSpeedRange);
}

void RotationBySpeedModule::CheckConsistency()
{
    // Here the upper end gives way instead: (2, 1) becomes (2, 2.001).
    range.y = std::max(range.y, range.x + kMinSpeedRange);
}

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true)
{
}

void UVModule::CheckConsistency()
{
    animationType = animationType < 0 ? 0 : (animationType >= 2 ? 1 : animationType);
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    // The whole number of cycles; not a number or below 2 gives 1.
    const float whole = std::trunc(cycles);
    // 2.9 cycles become 2; the cap is 2^24, up to which a float holds every whole number.
    cycles = whole >= 2.0f ? std::min(whole, 16777216.0f) : 1.0f;
    // Needs tilesY clamped first: with at least one row, the last index cannot be negative.
    rowIndex = std::min(std::max(rowIndex, (int32_t)0), tilesY - 1);
    ClampCurveScalar(frameOverTime, 0.0f, 1.0f);
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampFloat(dampen, 0.0f, 1.0f);
    x.isOptimized = x.BuildOptimizedForm();
    y.isOptimized = y.BuildOptimizedForm();
    z.isOptimized = z.BuildOptimizedForm();
    magnitude.isOptimized = magnitude.BuildOptimizedForm();
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(kPlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f),
      minKillSpeed(0.0f), particleRadius(0.01f), collidesWith(0xFFFFFFFFu), quality(0), voxelSize(0.5f),
      collisionMessages(false)
{
}

void CollisionModule::CheckConsistency()
{
    dampen = ClampFloat(dampen, 0.0f, 1.0f);
    bounce = ClampFloat(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampFloat(energyLossOnCollision, 0.0f, 1.0f);
    // Written as a comparison so that not a number also gives 0.01.
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
}
