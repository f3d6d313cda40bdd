// Starts the engine runtime and classes once per test process, with the physics tests' own component class.
#include "core/tests/EngineClassesTestEnvironment.h"

void RegisterVelocityListenerClass();

namespace
{
::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment(&RegisterVelocityListenerClass));
}  // namespace
