#include "scripting/bindings/PhysicsComponentAccess.h"

namespace
{
const PhysicsComponentAccess* g_PhysicsComponentAccess = nullptr;
}

void SetPhysicsComponentAccess(const PhysicsComponentAccess* access)
{
    g_PhysicsComponentAccess = access;
}

const PhysicsComponentAccess* GetPhysicsComponentAccess()
{
    return g_PhysicsComponentAccess;
}
