// Starts the engine runtime as the player does before any test runs (main thread, allocators,
// runtime start callbacks, class registration and initialisation) with the application's
// preferences in a fresh folder of this process, and shuts it down afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "platform/host/HostUserDefaults.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{
class PlayerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/quarn_player_tests_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Home = pattern;
        HostUserDefaults::SetPreferencesFolder(m_Home + "/Library/Preferences");

        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterComponentRuleTestClasses;
        StartEngineRuntime(options);
    }

    void TearDown() override
    {
        StopEngineRuntime();
        const std::string command = "rm -rf '" + m_Home + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

private:
    std::string m_Home;
};

const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new PlayerTestEnvironment);
}
