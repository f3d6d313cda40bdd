// Starts the engine runtime and classes once per test process (the terrain tests need textures, materials and game objects).
#include "core/tests/EngineClassesTestEnvironment.h"

namespace
{
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment());
}  // namespace
