#pragma once

#include <cstdint>

#include "foundation/math/Vector2.h"
#include "foundation/math/Vector3.h"
#include "physics/PhysicsManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"

// The managed QuarnEngine.RaycastHit as it lies in memory: the native hit's fields, then the
// managed collider (a reference, pointer-sized).
struct ManagedRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f barycentric;
    ScriptingObjectPtr collider;
};

// Copies a native hit into a managed one; the collider becomes its managed object (or the given
// one), stored through the collector's barrier.
inline void ConvertRaycastHitToManaged(const RaycastHit& in, ManagedRaycastHit& out, ScriptingObjectPtr collider)
{
    out.point = in.point;
    out.normal = in.normal;
    out.faceID = in.faceID;
    out.distance = in.distance;
    out.barycentric = in.barycentric;
    StoreScriptingReference(&out.collider, collider);
}
