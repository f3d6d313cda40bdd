#pragma once

#include "core/GameObject.h"
#include "foundation/math/AABB.h"

// The local box of a game object, as colliders size themselves from it in Reset: the bounds of
// its renderer (when that is enabled, allowed in the scene and active; refreshed first when its
// transform or bounds are dirty) brought into the game object's space, else its mesh filter's
// mesh bounds. False with the empty box (zero centre and extent) when it has neither. Main thread.
bool CalculateLocalAABB(Quarn::GameObject& gameObject, AABB& out);
