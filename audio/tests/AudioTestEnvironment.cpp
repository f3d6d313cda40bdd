// Starts the engine runtime and classes once per test process.
#include "core/tests/EngineClassesTestEnvironment.h"

namespace
{
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment());
}  // namespace
