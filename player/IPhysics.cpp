/*
 * Holds the one installed physics interface pointer, null until set.
 */
#include "player/IPhysics.h"

namespace
{
IPhysics* g_Physics;
}

IPhysics* GetIPhysics()
{
    return g_Physics;
}

void SetIPhysics(IPhysics* physics)
{
    g_Physics = physics;
}
