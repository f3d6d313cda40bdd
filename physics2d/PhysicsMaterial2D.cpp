/*
 * Holds a 2D material's friction to 0 to 100000 and its bounciness to 0 to 1, and sets their
 * defaults.
 */
#include "physics2d/PhysicsMaterial2D.h"

#include <algorithm>

#include "core/EngineClasses.h"

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN becomes 0, because std::max returns its first argument when the comparison fails.
    friction = std::min(100000.0f, std::max(0.0f, friction));
    bounciness = std::min(1.0f, std::max(0.0f, bounciness));
}

void PhysicsMaterial2D::ResetDefaults()
{
    Super::ResetDefaults();
    friction = 0.4f;
    bounciness = 0;
}

QUARN_IMPLEMENT_SERIALIZE(PhysicsMaterial2D)
QUARN_IMPLEMENT_ENGINE_CLASS(PhysicsMaterial2D, nullptr, nullptr, nullptr);
