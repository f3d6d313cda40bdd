#pragma once

// A test executable's global environment that starts the engine runtime and classes the way the
// player does, once per process: for suites that make engine objects (game objects, components,
// assets) and log. A test file adds it with
//   ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineClassesTestEnvironment());
// and passes a function that registers the suite's own component classes when it has some.
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "core/MessageHandler.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"

class EngineClassesTestEnvironment : public ::testing::Environment
{
public:
    explicit EngineClassesTestEnvironment(void (*registerTestClasses)() = nullptr) : m_RegisterTestClasses(registerTestClasses) {}

    void SetUp() override
    {
        Thread::SetMainThread();
        MemoryManager::ThreadInitialize(0);
        RunRuntimeInitCallbacks();
        RegisterEngineClasses();
        if (m_RegisterTestClasses != nullptr)
            m_RegisterTestClasses();
        RegisterAllClasses();
        InitMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
    }

private:
    void (*m_RegisterTestClasses)();
};
