#pragma once

#include "scripting/ScriptingTypes.h"

// Registers the internal calls of QuarnEngine.Physics2D, Collider2D, BoxCollider2D,
// EdgeCollider2D, PolygonCollider2D and Rigidbody2D (Physics2DBindings.cpp and its neighbours);
// the module's binding step. Without the 2D world (before the settings class is initialised and
// after its clean-up) colliders have no rigid body, the setters change nothing and queries find
// nothing.
void RegisterPhysics2DBindings();

// The managed Collision2D of a 2D collision message's record (a ContactRecord2D), as its current
// receiver sees it; the maker the module installs for its collision messages.
ScriptingObjectPtr MakeManagedCollision2D(void* record);
