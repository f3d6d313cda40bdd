// Starts the engine runtime and classes once per test process (the asset tests create engine objects and log).
#include "core/tests/EngineClassesTestEnvironment.h"

namespace
{
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment());
}  // namespace
