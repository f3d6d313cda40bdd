// The 2D components' access record (their managed Collision2D is made in PhysicsCollision.cpp).
#include "scripting/bindings/Physics2DComponentAccess.h"


namespace
{
const Physics2DComponentAccess* g_Access = nullptr;
}  // namespace

void SetPhysics2DComponentAccess(const Physics2DComponentAccess* access)
{
    g_Access = access;
}

const Physics2DComponentAccess* GetPhysics2DComponentAccess()
{
    return g_Access;
}
