#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

namespace
{
// The engine as the builder runs it: memory, start callbacks, every engine class registered.
class BuilderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        RegisterAllClasses();
    }
    void TearDown() override
    {
        CleanupAllClasses();
        RunRuntimeCleanupCallbacks();
        MemoryManager::ThreadCleanup();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BuilderEnvironment);
}
