// Starts the engine runtime as the player does before any test runs (main thread, allocators,
// runtime start callbacks, class registration and initialisation) with the application's
// preferences in a fresh folder of this process, and shuts it down afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
        // A death test's child process (the binary run again) uses its parent's folder: it ends
        // without this TearDown, so a folder of its own would be left behind.
        if (const char* parent = std::getenv("QUARN_PLAYER_TESTS_HOME"))
        {
            m_Home = parent;
        }
        else
        {
            char pattern[] = "/tmp/quarn_player_tests_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Home = pattern;
            m_Owned = true;
            setenv("QUARN_PLAYER_TESTS_HOME", pattern, 1);
        }
        HostUserDefaults::SetPreferencesFolder(m_Home + "/Library/Preferences");

        EngineRuntimeOptions options;
        options.registerHostClasses = &RegisterComponentRuleTestClasses;
        StartEngineRuntime(options);
    }

    void TearDown() override
    {
        StopEngineRuntime();
        if (m_Owned)
        {
            std::error_code error;
            std::filesystem::remove_all(m_Home, error);
            EXPECT_FALSE(error) << m_Home << ": " << error.message();
        }
    }

private:
    std::string m_Home;
    bool m_Owned = false;
};

const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new PlayerTestEnvironment);
}
