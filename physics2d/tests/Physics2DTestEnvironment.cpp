// Starts the engine runtime and classes once per test process, with the 2D tests' own component class.
#include "core/tests/EngineClassesTestEnvironment.h"

void RegisterContactListenerClass();

namespace
{
::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment(&RegisterContactListenerClass));
}  // namespace
