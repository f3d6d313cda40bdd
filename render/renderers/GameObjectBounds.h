#pragma once

#include "core/GameObject.h"
#include "foundation/math/AABB.h"

// The world box of what a game object shows: its renderer's world box when that renderer is
// enabled, allowed in the scene and active, else its mesh filter's mesh bounds carried into world
// space by its transform. False with the empty box (zero centre and extent) when it has neither.
// Main thread.
bool GetGameObjectWorldBounds(Quarn::GameObject& gameObject, AABB& out);
