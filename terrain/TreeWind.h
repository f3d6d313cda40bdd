#pragma once

#include "foundation/math/AABB.h"
#include "foundation/math/Vector4.h"

class WindZoneList;

// The summed wind of the zones at a box at `time` seconds: x, y, z the direction times the main
// strength, w the turbulence, both pulsed. A spherical zone fades with the squared distance to the
// box over its squared radius and adds nothing at or past its radius. No zones: (0, 0, 0, 0).
Vector4f ComputeWindAtBounds(const WindZoneList& zones, const AABB& box, float time);
// The same over the global list at the time since the level was loaded.
Vector4f ComputeWindAtBounds(const AABB& box);
