#include <gtest/gtest.h>

#include <memory>

#include "tools/ToolEngine.h"

namespace
{
// The engine as the builder runs it, for the whole test process.
class BuilderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Engine = std::make_unique<ToolEngine>(); }
    void TearDown() override { m_Engine.reset(); }

private:
    std::unique_ptr<ToolEngine> m_Engine;
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BuilderEnvironment);
}
